// The file layer on POSIX, behaving as the Windows calls the core was written
// against. Its parts:
//
// - Letter case: every path goes through the name index's resolver
//   (nameindex/resolve_posix.h), and every entry this layer creates or
//   removes is told to the index, so that names in large output folders are
//   found without reading the folder again.
// - Share modes: the table of open handles in share_modes_posix.h.
// - Wildcard masks of folder listings: wildcard_posix.h.
// - Links below the output folder: every change there is made through the
//   handle of its folder, walked from the output folder (fs_beneath_posix.h).
// - Windows refusals that POSIX lacks, here: a file with the read-only
//   attribute (no owner write permission) cannot be opened for writing or
//   deleted, an open file cannot be deleted (within this process), a folder
//   cannot be opened as a file.
//
// errno carries the error code; a sharing violation is EBUSY.
#include "platform/fs.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <random>

#include "nameindex/resolve_posix.h"
#include "platform/fs_beneath_posix.h"
#include "platform/fs_links.h"
#include "platform/posix_path.h"
#include "platform/share_modes_posix.h"
#include "platform/wildcard_posix.h"
#include "textops/ascii.h"
#include "textops/hex.h"

namespace platform {
namespace {

using nameindex::FileKey;
using nameindex::FolderIndex;
using nameindex::JoinNative;
using nameindex::KeepErrno;
using nameindex::Resolve;
using nameindex::Resolved;
using posix::Beneath;
using posix::Opener;
using posix::Shares;

FolderIndex& Index() { return nameindex::ProcessIndex(); }

bool IsReadOnlyMode(mode_t mode) { return (mode & S_IWUSR) == 0; }

// Resolves path and reads its entry's status (through links or not); false
// with errno set when there is none.
bool StatPath(const std::string& path, bool followLinks, Resolved* r, struct stat* st) {
  *r = Resolve(path);
  if (!r->exists) {
    if (errno == 0) errno = ENOENT;
    return false;
  }
  // What resolving found is the entry's status, unless a link is to be
  // followed.
  if (r->haveStatus && (!followLinks || !S_ISLNK(r->status.st_mode))) {
    *st = r->status;
    return true;
  }
  return (followLinks ? stat(r->path.c_str(), st) : lstat(r->path.c_str(), st)) == 0;
}

int Fd(FileHandle h) { return static_cast<int>(h); }

// Whether the resolved entry is a symbolic link (it need not lead anywhere).
bool IsLink(const Resolved& r) {
  struct stat st;
  if (!r.exists) return false;
  return r.haveStatus ? S_ISLNK(r.status.st_mode)
                      : lstat(r.path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

namespace posix {

std::string NativePath(const std::string& corePath) { return Resolve(corePath).path; }

std::string CorePath(const std::string& nativePath) { return textops::WithBackslashes(nativePath); }

}  // namespace posix

FileHandle OpenFile(const std::string& path, const OpenFlags& flags) {
  bool writing = flags.write || flags.createAlways;
  Resolved r = Resolve(path);
  if (r.path.empty()) return kInvalidFile;
  // Written below the output folder: through the handle of its folder, so
  // that no link swapped in for a folder since can lead the write outside.
  std::optional<Beneath> at;
  if (writing) {
    at.emplace(r.path);
    if (!at->ok()) return kInvalidFile;
  }
  struct stat st;
  if (flags.createAlways && flags.createNew && r.exists) {
    errno = EEXIST;
    return kInvalidFile;
  }
  if (writing && IsLink(r)) {
    // A new file takes the link's place; the link's target is not touched.
    if (!flags.createAlways) {
      errno = ELOOP;
      return kInvalidFile;
    }
    if (unlinkat(at->dir(), at->name(), 0) != 0) return kInvalidFile;
    r.exists = false;
    r.haveStatus = false;
  }
  bool known = r.exists && r.haveStatus && !S_ISLNK(r.status.st_mode);
  if (known) st = r.status;
  if (r.exists && (known || stat(r.path.c_str(), &st) == 0)) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return kInvalidFile;
    }
    if ((flags.write || flags.createAlways) && IsReadOnlyMode(st.st_mode)) {
      errno = EACCES;
      return kInvalidFile;
    }
  }
  int access = flags.read && flags.write ? O_RDWR : flags.write ? O_WRONLY : O_RDONLY;
  // Never O_TRUNC here: a file that another handle holds must survive the
  // refused open.
  // A link put in place since the check above is not followed either.
  int oflags = access | O_CLOEXEC | (flags.createAlways ? O_CREAT : 0) | (writing ? O_NOFOLLOW : 0);
  if (flags.createAlways && !r.exists) oflags |= O_EXCL;
  FolderIndex::Stamp before;
  bool creating = flags.createAlways && !r.exists;
  if (creating) {
    // The folder's status from resolving the name was taken just now.
    before = r.haveFolderStatus && S_ISDIR(r.folderStatus.st_mode)
                 ? FolderIndex::Of(r.folderStatus)
                 : Index().StampUnlessWatched(r.folder);
  }
  int fd =
      writing ? openat(at->dir(), at->name(), oflags, 0666) : open(r.path.c_str(), oflags, 0666);
  if (fd < 0) return kInvalidFile;
  if (creating) Index().Changed(r.folder, before, r.leaf, true);
  if (fstat(fd, &st) != 0) {
    KeepErrno keep;
    close(fd);
    return kInvalidFile;
  }
  if (S_ISDIR(st.st_mode)) {  // became a folder since the check above
    close(fd);
    errno = EISDIR;
    return kInvalidFile;
  }
  Opener op{flags.read, flags.write, flags.shareRead, flags.shareWrite};
  if (!Shares().Add(fd, FileKey{st.st_dev, st.st_ino}, op, r.folder)) {
    KeepErrno keep;
    close(fd);
    return kInvalidFile;
  }
  if (flags.createAlways && st.st_size != 0 && ftruncate(fd, 0) != 0) {
    KeepErrno keep;
    CloseFile(fd);
    return kInvalidFile;
  }
  return fd;
}

void CloseFile(FileHandle h) {
  if (h == kInvalidFile) return;
  Shares().Remove(Fd(h));
  close(Fd(h));
}

namespace {
// Whole transfers, as Windows gives them for files: retried after signals
// and short counts; a read stops early only at the end of the file. A read
// of a regular file that comes back short has met the end (it is not
// asked again only to be told 0).
template <typename Buffer, typename Call>
int Transfer(FileHandle h, Buffer* buffer, int count, Call call, bool shortMeansEnd) {
  if (count < 0) {
    errno = EINVAL;
    return -1;
  }
  int done = 0;
  while (done < count) {
    ssize_t n = call(Fd(h), buffer + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += static_cast<int>(n);
    if (shortMeansEnd && done < count) break;
  }
  return done;
}
}  // namespace

int ReadFile(FileHandle h, void* buffer, int count) {
  return Transfer(h, static_cast<char*>(buffer), count, ::read, true);
}

int WriteFile(FileHandle h, const void* buffer, int count) {
  return Transfer(h, static_cast<const char*>(buffer), count, ::write, false);
}

int ReadFileAt(FileHandle h, int64_t offset, void* buffer, int count) {
  if (count < 0 || offset < 0) {
    errno = EINVAL;
    return -1;
  }
  ssize_t n;
  do {
    n = ::pread(Fd(h), buffer, static_cast<size_t>(count), static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<int>(n);
}

int WriteFileAt(FileHandle h, int64_t offset, const void* buffer, int count) {
  if (count < 0 || offset < 0) {
    errno = EINVAL;
    return -1;
  }
  const char* bytes = static_cast<const char*>(buffer);
  int done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(Fd(h), bytes + done, static_cast<size_t>(count - done),
                               static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? done : -1;
    if (n == 0) break;
    done += static_cast<int>(n);
  }
  return done;
}

bool SeekFile(FileHandle h, int64_t offset, int origin, int64_t* newPosition) {
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) {
    errno = EINVAL;
    return false;
  }
  off_t pos = lseek(Fd(h), static_cast<off_t>(offset), kWhence[origin]);
  if (pos < 0) return false;
  if (newPosition) *newPosition = pos;
  return true;
}

bool GetFileSize(FileHandle h, int64_t* size) {
  struct stat st;
  if (fstat(Fd(h), &st) != 0) return false;
  *size = st.st_size;
  return true;
}

bool SetEndOfFile(FileHandle h) {
  off_t pos = lseek(Fd(h), 0, SEEK_CUR);
  return pos >= 0 && ftruncate(Fd(h), pos) == 0;
}

bool SetFileSize(FileHandle h, int64_t size) {
  if (size < 0) {
    errno = EINVAL;
    return false;
  }
  return ftruncate(Fd(h), static_cast<off_t>(size)) == 0;
}

bool FlushFile(FileHandle h) { return fsync(Fd(h)) == 0; }

namespace {
constexpr uint32_t kLockFailImmediately = 0x1;  // LOCKFILE_FAIL_IMMEDIATELY
constexpr uint32_t kLockExclusive = 0x2;        // LOCKFILE_EXCLUSIVE_LOCK

// Open-file-description locks belong to the handle, as Windows range locks
// do, so two handles of one process conflict with each other too. They are
// advisory: unlike Windows, a locked range can still be read and written.
bool RangeLock(FileHandle h, uint32_t offset, uint32_t length, short type, bool wait) {
  if (length == 0) return true;  // POSIX would read 0 as "to the end of the file"
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  return fcntl(Fd(h), wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0;
}
}  // namespace

bool LockFileRange(FileHandle h, uint32_t offset, uint32_t length, uint32_t flags) {
  return RangeLock(h, offset, length, (flags & kLockExclusive) ? F_WRLCK : F_RDLCK,
                   (flags & kLockFailImmediately) == 0);
}

bool UnlockFileRange(FileHandle h, uint32_t offset, uint32_t length) {
  return RangeLock(h, offset, length, F_UNLCK, false);
}

int LastError() { return errno; }

std::string SystemErrorText(int code) {
  if (code == 0) return std::string();
  char buffer[256] = {};
  // The GNU form returns its text, which need not be the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return text ? text : "";
}
void SetLastError(int code) { errno = code; }

namespace {
std::atomic<uint64_t> g_attributeQueries{0};
}  // namespace

FileLayerCounts FileLayerWorkCounts() {
  FileLayerCounts counts;
  counts.attributeQueries = g_attributeQueries.load();
  counts.folderReads = Index().Listings();
  return counts;
}

uint32_t GetFileAttributes(const std::string& path) { return GetFileFacts(path).attributes; }

FileFacts GetFileFacts(const std::string& path) {
  ++g_attributeQueries;
  FileFacts facts;
  Resolved r;
  struct stat st;
  if (!StatPath(path, true, &r, &st)) {
    // A link that leads nowhere still takes its name.
    KeepErrno keep;
    if (IsLink(r)) facts.attributes = kAttrNormal;
    return facts;
  }
  uint32_t attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : 0;
  if (IsReadOnlyMode(st.st_mode)) attributes |= kAttrReadOnly;
  facts.attributes = attributes == 0 ? kAttrNormal : attributes;
  facts.size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  return facts;
}

bool SetFileAttributes(const std::string& path, uint32_t attributes) {
  Resolved r;
  struct stat st;
  if (!StatPath(path, true, &r, &st)) return false;
  // Windows' read-only flag does not stop anyone creating files in a folder,
  // a missing write permission would: folders keep their permissions.
  if (S_ISDIR(st.st_mode)) return true;
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & kAttrReadOnly) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  return chmod(r.path.c_str(), mode) == 0;
}

namespace {
// The refusals Windows makes before a file is deleted or cut: a folder, a
// read-only file, a file this process holds open.
bool MayChangeFile(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (S_ISREG(st.st_mode) && IsReadOnlyMode(st.st_mode)) {
    errno = EACCES;
    return false;
  }
  if (Shares().IsOpen(FileKey{st.st_dev, st.st_ino})) {
    errno = EBUSY;
    return false;
  }
  return true;
}
}  // namespace

// An open descriptor neither blocks nor follows a rename over its name.
bool MayHoldFilesOthersWrite() { return true; }

bool EmptyFile(const std::string& path) {
  Resolved r;
  struct stat st;
  if (!StatPath(path, true, &r, &st) || !MayChangeFile(st)) return false;
  if (st.st_size == 0) return true;
  // Through a descriptor, not truncate(2): ext4 marks a file cut to zero so
  // that the close after its next write pushes the data to disk at once
  // (auto_da_alloc); closing the descriptor here clears that mark while the
  // file is still empty.
  Beneath at(r.path);
  if (!at.ok()) return false;
  int fd =
      openat(at.dir(), at.name(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);  // not what a link leads to
  if (fd < 0) return false;
  bool cut = ftruncate(fd, 0) == 0;
  KeepErrno keep;
  close(fd);
  return cut;
}

bool DeleteFile(const std::string& path) {
  Resolved r;
  struct stat st;
  if (!StatPath(path, false, &r, &st) || !MayChangeFile(st)) return false;
  Beneath at(r.path);
  if (!at.ok()) return false;
  FolderIndex::Stamp before = Index().StampUnlessWatched(r.folder);
  if (unlinkat(at.dir(), at.name(), 0) != 0) return false;
  Index().Changed(r.folder, before, r.leaf, false);
  return true;
}

bool CreateDirectory(const std::string& path) {
  Resolved r = Resolve(path);
  if (r.path.empty()) return false;
  Beneath at(r.path);
  if (!at.ok()) return false;
  if (r.exists) {
    errno = EEXIST;
    return false;
  }
  FolderIndex::Stamp before = Index().StampUnlessWatched(r.folder);
  if (mkdirat(at.dir(), at.name(), 0777) != 0) return false;
  Index().Changed(r.folder, before, r.leaf, true);
  return true;
}

bool RemoveDirectory(const std::string& path) {
  Resolved r = Resolve(path);
  if (!r.exists) {
    if (errno == 0) errno = ENOENT;
    return false;
  }
  Beneath at(r.path);
  if (!at.ok()) return false;
  FolderIndex::Stamp self = FolderIndex::Take(r.path);
  FolderIndex::Stamp before = FolderIndex::Take(r.folder);
  if (unlinkat(at.dir(), at.name(), AT_REMOVEDIR) != 0) return false;
  Index().Forget(self);
  Index().Changed(r.folder, before, r.leaf, false);
  return true;
}

// What the check of links below the output folder needs to know.
namespace links {

EntryKind KindOfEntry(const std::string& path) {
  Resolved r = Resolve(path);
  if (!r.exists) return EntryKind::kNone;
  return IsLink(r) ? EntryKind::kLink : EntryKind::kOther;
}

EntryKind HoldEntry(const std::string& path) { return KindOfEntry(path); }

void ReleaseHeld() {}

bool FolderNamesIgnoreCase() { return false; }

}  // namespace links

int LinkRefusedError() { return ELOOP; }

int FileExistsError() { return EEXIST; }

bool GetTempFolder(std::string* folder) {
  const char* env = getenv("TMPDIR");
  std::string dir = (env && *env) ? env : "/tmp";
  dir = posix::CorePath(dir);
  if (dir.back() != '\\') dir += '\\';
  *folder = dir;
  return true;
}

bool GetMemoryTempFolder(std::string* folder) {
  const char kShared[] = "/dev/shm";
  const long kTmpfsMagic = 0x01021994;
  struct statfs fs;
  if (statfs(kShared, &fs) != 0 || static_cast<long>(fs.f_type) != kTmpfsMagic ||
      access(kShared, W_OK | X_OK) != 0)
    return false;
  *folder = posix::CorePath(kShared) + '\\';
  return true;
}

bool MakeTempFileName(const std::string& folder, const std::string& prefix, std::string* name) {
  Resolved dir;
  struct stat st;
  if (!StatPath(folder, true, &dir, &st)) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  std::string base = folder;
  while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  base += '\\';
  // As GetTempFileNameA with unique number 0: numbers 1..FFFF tried in turn
  // from a random start until a name is free; O_EXCL makes the claim atomic
  // and refuses a planted link.
  // One generator for the process: a fresh random device per name costs
  // more than the rest of the call.
  static std::mutex numbersMutex;
  static std::minstd_rand numbers(std::random_device{}());
  unsigned start;
  {
    std::lock_guard<std::mutex> lock(numbersMutex);
    start = static_cast<unsigned>(numbers()) % 0xFFFF;
  }
  for (unsigned i = 0; i < 0xFFFF; ++i) {
    unsigned number = (start + i) % 0xFFFF + 1;
    std::string digits;
    textops::AppendHexNumber(&digits, number);
    std::string leaf = prefix.substr(0, 3) + digits + ".tmp";
    Resolved candidate = Resolve(base + leaf);
    if (candidate.exists) continue;  // taken, perhaps in another letter case
    Beneath at(candidate.path);
    if (!at.ok()) return false;
    FolderIndex::Stamp before = Index().StampUnlessWatched(candidate.folder);
    int fd = openat(at.dir(), at.name(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    close(fd);
    Index().Changed(candidate.folder, before, candidate.leaf, true);
    *name = base + leaf;
    return true;
  }
  errno = EEXIST;
  return false;
}

std::string ModuleFileName(ModuleRef module, int maxChars) {
  std::string path;
  link_map* map = nullptr;
  if (module == 0) {
    Dl_info info;
    if (dladdr1(reinterpret_cast<void*>(&ModuleFileName), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0) {
      map = nullptr;
    }
  } else if (dlinfo(reinterpret_cast<void*>(module), RTLD_DI_LINKMAP, &map) != 0) {
    return std::string();
  }
  // The main program's link map has no name; the kernel knows its file.
  if (map != nullptr && map->l_name != nullptr && map->l_name[0] != 0) {
    path = map->l_name;
  } else {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) path.assign(buf, static_cast<size_t>(n));
  }
  if (char* full = realpath(path.c_str(), nullptr)) {
    path = full;
    free(full);
  }
  path = posix::CorePath(path);
  if (maxChars >= 0 && path.size() > static_cast<size_t>(maxChars)) path.resize(maxChars);
  return path;
}

bool ListDirectory(const std::string& folder, const std::string& mask,
                   std::vector<DirEntry>* entries) {
  Resolved r = Resolve(folder);
  if (!r.exists) {
    if (errno == 0) errno = ENOENT;
    return false;
  }
  DIR* dir = opendir(r.path.c_str());
  if (dir == nullptr) return false;
  entries->clear();
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (!posix::MaskMatches(mask, name)) continue;
    DirEntry entry;
    entry.name = name;
    if (e->d_type == DT_DIR) {
      entry.isDirectory = true;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st;
      entry.isDirectory = stat(JoinNative(r.path, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    entries->push_back(std::move(entry));
  }
  closedir(dir);
  return true;
}

}  // namespace platform
