// POSIX side of the engine's system layer (see sys.h).
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "grvdll/sys.h"
#include "nameindex/resolve_posix.h"

namespace grv {
namespace sys {

namespace {

// Splits a timestamp into local calendar fields. tm_year counts from 1900 and tm_mon from 0, so
// 124 and 0 become 2024 and 1; 250000000 nanoseconds become 250 milliseconds.
void ToTime(const struct timespec& when, TimeRecord* out) {
  struct tm local;
  time_t seconds = when.tv_sec;
  localtime_r(&seconds, &local);
  out->year = static_cast<uint16_t>(local.tm_year + 1900);
  out->month = static_cast<uint16_t>(local.tm_mon + 1);
  out->day = static_cast<uint16_t>(local.tm_mday);
  out->hour = static_cast<uint16_t>(local.tm_hour);
  out->minute = static_cast<uint16_t>(local.tm_min);
  out->second = static_cast<uint16_t>(std::min(local.tm_sec, 59));  // leap seconds
  out->millisecond = static_cast<uint16_t>(when.tv_nsec / 1000000);
  out->reserved = 0;
}

int Fd(intptr_t handle) { return static_cast<int>(handle); }

// One change this process makes to the entry at a native path, told to the
// name index: the folder's stamp is taken before the change, Done notes it.
class FolderChange {
 public:
  // Must be constructed before the system call that makes the change, or the stamp would already
  // include it.
  explicit FolderChange(const std::string& nativePath) {
    nameindex::SplitNative(nativePath, &folder_, &name_);
    before_ = nameindex::ProcessIndex().StampUnlessWatched(folder_);
  }
  // Called only after the change succeeded; added is false for a removal.
  void Done(bool added) { nameindex::ProcessIndex().Changed(folder_, before_, name_, added); }

 private:
  std::string folder_, name_;
  nameindex::FolderIndex::Stamp before_;
};

}  // namespace

const char kLibrarySuffix[] = ".so";
const char kExecutableSuffix[] = "";
const char kSeparator[] = "/";

// An unset or empty TMPDIR gives "/tmp". Trailing slashes go, so "/var/tmp//" becomes "/var/tmp",
// but a lone "/" stays.
std::string TempFolder() {
  const char* tmp = getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

unsigned ProcessId() {
  // Asked once: a process that forks gets names with its parent's number,
  // which the exclusive create and the counter keep apart.
  static const unsigned id = static_cast<unsigned>(getpid());
  return id;
}

// unlink takes away the name itself: a symbolic link goes and its target stays.
bool RemoveFile(const std::string& nativePath) { return unlink(nativePath.c_str()) == 0; }

// Ask straight after the failure, since later library calls may overwrite errno.
int LastErrorCode() { return errno; }

// Code 0 is what ReadAt leaves when a file ends early.
std::string DescribeError(int code) { return code == 0 ? "no system error" : strerror(code); }

std::string ToNativePath(const std::string& path, PathFacts* facts) {
  nameindex::Resolved r = nameindex::Resolve(path);
  if (facts) {
    *facts = PathFacts();
    facts->folderThere = r.folderThere;
    // What resolving found, unless it is a link (whose target counts).
    if (r.exists && r.haveStatus && !S_ISLNK(r.status.st_mode)) {
      facts->kind = S_ISDIR(r.status.st_mode) ? EntryKind::kFolder : EntryKind::kOther;
      facts->emptyFile = S_ISREG(r.status.st_mode) && r.status.st_size == 0;
    } else if (r.exists) {
      // KindOf follows the link, so a dangling one gives kNone. emptyFile stays false here, which
      // keeps links away from the seenEmpty way of CreateInPlaceIfEmpty.
      facts->kind = KindOf(r.path);
    }
  }
  return r.path;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ >= 0) close(Fd(handle_));
}

bool ReadOnlyFile::Open(const std::string& nativePath) {
  int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // POSIX lets a folder be opened for reading, so open succeeding does not yet mean there is a
  // file to read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    errno = code;
    return false;
  }
  handle_ = fd;
  return true;
}

// Asks the descriptor, not the path, so the answer is for the opened file even if the path has
// since been given to another.
bool ReadOnlyFile::Size(uint64_t* size) const {
  struct stat st;
  if (fstat(Fd(handle_), &st) != 0) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

// pread leaves the file position alone, so this does not disturb a sequence of Read calls. A short
// read is continued: 6 of 10 bytes leave 4 to fetch at offset + 6.
bool ReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t size) const {
  char* p = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t n = pread(Fd(handle_), p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = 0;  // the file ends early: no system error
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// One read may deliver fewer bytes than asked before the end, so callers go on until *got is 0. On
// failure *got is not set.
bool ReadOnlyFile::Read(void* buffer, size_t size, size_t* got) {
  for (;;) {
    ssize_t n = read(Fd(handle_), buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    *got = static_cast<size_t>(n);
    return true;
  }
}

// Undoes whatever was not committed. This also covers a failed Commit, which has already closed
// the handle but leaves temp_ and madeNew_ set.
AtomicFile::~AtomicFile() {
  if (handle_ >= 0) {
    // Needs the open descriptor, so it comes before close.
    if (inPlace_ && !committed_) (void)ftruncate(Fd(handle_), 0);
    close(Fd(handle_));
  }
  if (!temp_.empty() && !committed_) unlink(temp_.c_str());
  if (madeNew_ && !committed_) {
    FolderChange change(target_);
    if (unlink(target_.c_str()) == 0) change.Done(false);
  }
}

bool AtomicFile::CreateNew(const std::string& nativeTarget) {
  FolderChange change(nativeTarget);
  // O_EXCL makes the check and the creation one step, so an entry that appears at the last moment
  // is never opened or cut.
  int fd = open(nativeTarget.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST && Create(nativeTarget);
  handle_ = fd;
  target_ = nativeTarget;
  // inPlace_ makes Commit skip the rename; madeNew_ makes the destructor remove the name.
  inPlace_ = madeNew_ = true;
  change.Done(true);
  return true;
}

bool AtomicFile::CreateInPlaceIfEmpty(const std::string& nativeTarget, bool seenEmpty) {
  // Not through a link: Create would put a file in the link's place.
  // Seen empty just now: the open alone does it (what another writer put
  // there since is cut away, as the write would replace it anyway; a pipe
  // put in its place fails to open rather than block).
  if (seenEmpty) {
    // There is no O_CREAT, so a target that has vanished fails here and goes to Create, as a link
    // does through O_NOFOLLOW.
    int fd = open(nativeTarget.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_TRUNC | O_NONBLOCK);
    if (fd >= 0) {
      handle_ = fd;
      target_ = nativeTarget;
      inPlace_ = true;
      return true;
    }
    return Create(nativeTarget);
  }
  int fd = open(nativeTarget.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    struct stat st;
    // Checked on the descriptor, so the file judged is the file written. One with contents is
    // closed untouched and left to Create.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
      handle_ = fd;
      target_ = nativeTarget;
      inPlace_ = true;
      return true;
    }
    close(fd);
  }
  return Create(nativeTarget);
}

// Writes beside the target so that the rename stays within one folder. For "t.bin", process 1234
// and counter 0 the name is "t.bin.~1234-0.tmp".
bool AtomicFile::Create(const std::string& nativeTarget) {
  // Shared by all AtomicFile objects and atomic, so threads writing the same target get different
  // names.
  static std::atomic<unsigned> counter{0};
  target_ = nativeTarget;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = nativeTarget + ".~" + std::to_string(ProcessId()) + "-" +
                       std::to_string(counter++) + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      handle_ = fd;
      temp_ = temp;
      return true;
    }
    // A name already taken is worth another try with the next number; other errors would only
    // repeat.
    if (errno != EEXIST) return false;
  }
  return false;
}

// Continues after partial writes. A result of 0 counts as failure, so the loop cannot spin without
// progress; size 0 succeeds at once.
bool AtomicFile::Write(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(Fd(handle_), p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// pwrite does not move the file position: after Write of 9 bytes and WriteAt(0, ..., 4), the next
// Write still starts at 9.
bool AtomicFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = pwrite(Fd(handle_), p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool AtomicFile::Commit(bool durable) {
  if (handle_ < 0) return false;
  // The data is flushed before the rename, so that the new name does not reach the disk ahead of
  // its contents.
  bool ok = !durable || fsync(Fd(handle_)) == 0;
  int code = errno;
  if (!ok && inPlace_) (void)ftruncate(Fd(handle_), 0);  // as it was
  // close stands left of the && so that it runs even when the flush failed.
  ok = close(Fd(handle_)) == 0 && ok;
  // Cleared on success and failure alike, or the destructor would close the descriptor a second
  // time.
  handle_ = -1;
  if (!ok) {
    errno = code;
    return false;
  }
  if (inPlace_) {
    committed_ = true;
    return true;
  }
  FolderChange change(target_);
  // On failure committed_ stays false and the destructor removes the temporary file.
  if (rename(temp_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  // The rename is durable only once the folder is on disk too.
  std::string folder, name;
  nameindex::SplitNative(target_, &folder, &name);
  int dirFd = durable ? open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  change.Done(true);
  return true;
}

// Fails also when the name is taken, even by a folder; CreateParentFolders therefore asks IsFolder
// first.
bool MakeFolder(const std::string& nativePath) {
  FolderChange change(nativePath);
  if (mkdir(nativePath.c_str(), 0777) != 0) return false;
  change.Done(true);
  return true;
}

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& nativePath) {
  struct stat st;
  return stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Any failure of stat gives kNone, a dangling link included.
EntryKind KindOf(const std::string& nativePath) {
  struct stat st;
  if (stat(nativePath.c_str(), &st) != 0) return EntryKind::kNone;
  return S_ISDIR(st.st_mode) ? EntryKind::kFolder : EntryKind::kOther;
}

bool ModifiedTime(const std::string& nativePath, TimeRecord* time) {
  struct stat st;
  if (stat(nativePath.c_str(), &st) != 0) return false;
  ToTime(st.st_mtim, time);
  return true;
}

// Uses the wall clock and the same conversion as ModifiedTime, so the two results can be compared.
TimeRecord LocalTimeNow() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  TimeRecord t;
  ToTime(now, &t);
  return t;
}

// The list is cleared only once the folder is open; if that fails, the caller's items stay as they
// were.
bool ListFolder(const std::string& nativePath, std::vector<FolderItem>* items) {
  DIR* dir = opendir(nativePath.c_str());
  if (!dir) return false;
  items->clear();
  while (struct dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string full = nativePath + "/" + name;
    struct stat link, target;
    FolderItem item;
    item.name = name;
    // lstat looks at the item itself and stat at what it leads to; both are needed to tell a
    // folder from a link to one.
    if (lstat(full.c_str(), &link) != 0 || stat(full.c_str(), &target) != 0) {
      item.kind = FolderItem::kOther;  // a dangling link
    } else if (S_ISDIR(target.st_mode)) {
      item.kind = S_ISLNK(link.st_mode) ? FolderItem::kOther : FolderItem::kFolder;
    } else {
      // Only the target is asked, so a link to a regular file counts as a file.
      item.kind = S_ISREG(target.st_mode) ? FolderItem::kFile : FolderItem::kOther;
    }
    items->push_back(item);
  }
  closedir(dir);
  return true;
}

// RTLD_NOW makes unresolved symbols fail here instead of at a first call; RTLD_LOCAL keeps the
// library's symbols from serving libraries loaded later.
void* OpenLibrary(const std::string& nativePath, std::string* error) {
  void* library = dlopen(nativePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library && error) *error = dlerror();
  return library;
}

void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) {
  if (library) dlclose(library);
}

std::string ExecutableFolder() {
  char path[4096];
  // readlink adds no terminating zero, so the string below is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string exe(path, static_cast<size_t>(n));
  size_t slash = exe.find_last_of('/');
  // "/usr/bin/tool" gives "/usr/bin", and "/tool" gives "/" rather than an empty text.
  return slash == std::string::npos ? "." : slash == 0 ? "/" : exe.substr(0, slash);
}

// Inode numbers are unique only within a device, so both must match. If either path cannot be
// looked up, the answer is false.
bool SameFile(const std::string& nativePathA, const std::string& nativePathB) {
  struct stat a, b;
  return stat(nativePathA.c_str(), &a) == 0 && stat(nativePathB.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace sys
}  // namespace grv
