// File services on POSIX, behaving as the Windows calls the core was written
// against:
//
// - Letter case. Paths are resolved component by component: an entry that
//   exists with the given case is used as it is, otherwise the folder's index
//   of lower-cased names (one readdir, then kept up to date by this process's
//   own creates and deletes, rebuilt when the folder's modification time moved
//   behind our back) supplies an entry that differs only in case. Case is
//   folded for ASCII letters only, so UTF-8 names stay intact. A folder read
//   in the same clock tick as its last change is read once more after that
//   tick; a change made by someone else in the same tick as one of this
//   process's own can go unseen until the folder changes again.
// - Share modes. Within this process they are exact: a table of open handles
//   per file applies the Windows rules (a new handle's access must be shared
//   by every open handle, and its share mode must allow their access). Across
//   processes they are approximated with one flock per file and process:
//   exclusive while some handle of ours denies reading, shared otherwise. So
//   a created (exclusive) file keeps other users of this layer out, shared
//   readers coexist; programs that do not flock are not held back.
// - Windows refusals that POSIX lacks: a file with the read-only attribute
//   (no owner write permission) cannot be opened for writing or deleted, an
//   open file cannot be deleted (within this process), a folder cannot be
//   opened as a file.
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
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <random>
#include <unordered_map>
#include <utility>

#include "platform/posix_path.h"
#include "platform/text.h"

namespace platform {
namespace {

std::string JoinNative(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Folder and last component of a native path ("." for a bare name).
void SplitNative(const std::string& path, std::string* folder, std::string* leaf) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *leaf = path;
  } else {
    *folder = slash == 0 ? "/" : path.substr(0, slash);
    *leaf = path.substr(slash + 1);
  }
}

struct FileKey {
  dev_t dev;
  ino_t ino;
  bool operator<(const FileKey& o) const {
    return dev != o.dev ? dev < o.dev : ino < o.ino;
  }
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Errno survives the clean-up calls made after a failure.
class KeepErrno {
 public:
  KeepErrno() : saved_(errno) {}
  ~KeepErrno() { errno = saved_; }

 private:
  int saved_;
};

// ---------------------------------------------------------------------------
// Index of lower-cased names per folder.

class CaseIndex {
 public:
  // A folder's identity and modification time, taken before a change this
  // process makes in it.
  struct Stamp {
    bool valid = false;
    FileKey key{};
    timespec mtime{};
  };

  static Stamp Take(const std::string& folder) {
    Stamp s;
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) {
      s.valid = true;
      s.key = {st.st_dev, st.st_ino};
      s.mtime = st.st_mtim;
    }
    return s;
  }

  // The existing entry of folder whose name equals leaf ignoring case.
  bool Find(const std::string& folder, const std::string& leaf, std::string* actual) {
    KeepErrno keep;
    std::lock_guard<std::mutex> lock(mu_);
    for (int attempt = 0; attempt < 2; ++attempt) {
      Folder* f = Current(folder, attempt > 0);
      if (f == nullptr) return false;
      auto range = f->names.equal_range(AnsiLowerCase(leaf));
      if (range.first == range.second) return false;
      // Several spellings may exist side by side on POSIX; take the smallest
      // so the choice does not depend on hash order.
      std::string best = range.first->second;
      for (auto it = range.first; it != range.second; ++it) best = std::min(best, it->second);
      struct stat st;
      if (lstat(JoinNative(folder, best).c_str(), &st) == 0) {
        *actual = best;
        return true;
      }
      // Gone behind our back within one clock tick: read the folder again.
    }
    return false;
  }

  // Records that this process added or removed leaf in folder. before is the
  // folder's stamp taken just before the change: when the index was current
  // then, it is updated and stays current; otherwise it is dropped.
  void Changed(const std::string& folder, const Stamp& before, const std::string& leaf,
               bool added) {
    if (!before.valid) return;
    KeepErrno keep;
    std::lock_guard<std::mutex> lock(mu_);
    auto it = folders_.find(before.key);
    if (it == folders_.end()) return;
    Folder& f = it->second;
    Stamp after = Take(folder);
    if (!SameTime(f.mtime, before.mtime) || !after.valid) {
      folders_.erase(it);
      return;
    }
    std::string lower = AnsiLowerCase(leaf);
    auto range = f.names.equal_range(lower);
    auto found = std::find_if(range.first, range.second,
                              [&](const auto& e) { return e.second == leaf; });
    if (added && found == range.second) f.names.emplace(lower, leaf);
    if (!added && found != range.second) f.names.erase(found);
    f.mtime = after.mtime;
  }

  void Forget(const Stamp& folder) {
    if (!folder.valid) return;
    std::lock_guard<std::mutex> lock(mu_);
    folders_.erase(folder.key);
  }

 private:
  struct Folder {
    timespec mtime{};
    bool racy = false;
    int64_t recheckAt = 0;  // nanoseconds
    std::unordered_multimap<std::string, std::string> names;  // lower-cased -> actual
  };
  // Bounds the memory an export over many folders can pin.
  static constexpr size_t kMaxFolders = 64;
  // Longer than the coarse clock tick that file time stamps are taken from.
  static constexpr int64_t kTickNanos = 20 * 1000 * 1000;

  static int64_t Nanos(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }
  static timespec Now() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
  }

  Folder* Current(const std::string& folder, bool forceRead) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    FileKey key{st.st_dev, st.st_ino};
    auto it = folders_.find(key);
    bool trusted = false;
    if (it != folders_.end() && !forceRead && SameTime(it->second.mtime, st.st_mtim)) {
      if (!it->second.racy || Nanos(Now()) < it->second.recheckAt) return &it->second;
      trusted = true;  // the tick of the racy read has passed: one more read settles it
    }
    if (it == folders_.end() && folders_.size() >= kMaxFolders) folders_.clear();
    Folder& f = folders_[key];
    f.names.clear();
    f.mtime = st.st_mtim;  // taken before reading: a change while reading shows next time
    // A change made in the same clock tick as this read, after it, would
    // leave the time stamp as it is; such a read is checked once more later.
    int64_t changed = Nanos(st.st_mtim);
    f.racy = !trusted && Nanos(Now()) - changed < kTickNanos;
    f.recheckAt = changed + kTickNanos;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
      folders_.erase(key);
      return nullptr;
    }
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      f.names.emplace(AnsiLowerCase(name), name);
    }
    closedir(dir);
    return &f;
  }

  std::mutex mu_;
  std::map<FileKey, Folder> folders_;
};

CaseIndex& Index() {
  static CaseIndex* index = new CaseIndex;  // lives as long as the process
  return *index;
}

// A core path resolved to the system's spelling.
struct Resolved {
  std::string path;  // native
  bool exists = false;
  std::string folder;
  std::string leaf;
};

Resolved Resolve(const std::string& corePath) {
  Resolved r;
  std::string native = corePath;
  std::replace(native.begin(), native.end(), '\\', '/');
  struct stat st;
  if (native.empty()) {
    errno = ENOENT;
    return r;
  }
  if (lstat(native.c_str(), &st) == 0) {
    r.path = native;
    r.exists = true;
  } else {
    std::vector<std::string> parts;
    for (size_t pos = 0; pos <= native.size();) {
      size_t slash = native.find('/', pos);
      if (slash == std::string::npos) slash = native.size();
      if (slash > pos) parts.push_back(native.substr(pos, slash - pos));
      pos = slash + 1;
    }
    std::string cur = native[0] == '/' ? "/" : "";
    r.exists = true;
    for (const std::string& part : parts) {
      std::string candidate = JoinNative(cur, part);
      std::string actual;
      if (!r.exists || part == "." || part == ".." ||
          lstat(candidate.c_str(), &st) == 0) {
        cur = candidate;
      } else if (Index().Find(cur.empty() ? "." : cur, part, &actual)) {
        cur = JoinNative(cur, actual);
      } else {
        r.exists = false;  // this and the remaining parts are kept as given
        cur = candidate;
      }
    }
    r.path = cur.empty() ? native : cur;
  }
  SplitNative(r.path, &r.folder, &r.leaf);
  return r;
}

bool IsReadOnlyMode(mode_t mode) { return (mode & S_IWUSR) == 0; }

// Resolves path and reads its entry's status (through links or not); false
// with errno set when there is none.
bool StatPath(const std::string& path, bool followLinks, Resolved* r, struct stat* st) {
  *r = Resolve(path);
  if (!r->exists) {
    if (errno == 0) errno = ENOENT;
    return false;
  }
  return (followLinks ? stat(r->path.c_str(), st) : lstat(r->path.c_str(), st)) == 0;
}

// ---------------------------------------------------------------------------
// Open handles and their share modes.

struct Opener {
  bool read, write, shareRead, shareWrite;
};

bool Compatible(const Opener& a, const Opener& b) {
  if (!(a.read || a.write) || !(b.read || b.write)) return true;
  return (!a.read || b.shareRead) && (!a.write || b.shareWrite) &&
         (!b.read || a.shareRead) && (!b.write || a.shareWrite);
}

class ShareTable {
 public:
  // Registers fd (just opened on the file key) or explains why Windows
  // would have refused it: false with errno EBUSY.
  bool Add(int fd, const FileKey& key, const Opener& op) {
    std::lock_guard<std::mutex> lock(mu_);
    File& file = files_[key];
    for (const auto& h : file.handles) {
      if (!Compatible(h.second, op)) return Refuse(key);
    }
    bool wantExclusive = !op.shareRead || file.exclusive;
    if (file.lockFd < 0) {
      file.lockFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (file.lockFd >= 0 && !FlockMode(file.lockFd, wantExclusive)) {
        close(file.lockFd);
        file.lockFd = -1;
        return Refuse(key);
      }
    } else if (wantExclusive && !file.exclusive && !FlockMode(file.lockFd, true)) {
      FlockMode(file.lockFd, false);  // conversion may have dropped the shared lock
      return Refuse(key);
    }
    file.exclusive = wantExclusive;
    file.handles.emplace_back(fd, op);
    byFd_[fd] = key;
    return true;
  }

  void Remove(int fd) {
    std::lock_guard<std::mutex> lock(mu_);
    auto k = byFd_.find(fd);
    if (k == byFd_.end()) return;
    auto it = files_.find(k->second);
    byFd_.erase(k);
    if (it == files_.end()) return;
    File& file = it->second;
    file.handles.erase(std::remove_if(file.handles.begin(), file.handles.end(),
                                      [fd](const auto& h) { return h.first == fd; }),
                       file.handles.end());
    if (file.handles.empty()) {
      if (file.lockFd >= 0) close(file.lockFd);
      files_.erase(it);
      return;
    }
    bool exclusive = std::any_of(file.handles.begin(), file.handles.end(),
                                 [](const auto& h) { return !h.second.shareRead; });
    if (file.exclusive && !exclusive && file.lockFd >= 0) FlockMode(file.lockFd, false);
    file.exclusive = exclusive;
  }

  bool IsOpen(const FileKey& key) {
    std::lock_guard<std::mutex> lock(mu_);
    return files_.count(key) != 0;
  }

 private:
  struct File {
    std::vector<std::pair<int, Opener>> handles;
    int lockFd = -1;  // holds this process's flock on the file
    bool exclusive = false;
  };

  bool Refuse(const FileKey& key) {
    auto it = files_.find(key);
    if (it != files_.end() && it->second.handles.empty()) {
      if (it->second.lockFd >= 0) close(it->second.lockFd);
      files_.erase(it);
    }
    errno = EBUSY;
    return false;
  }

  // False only when another process holds a conflicting lock; file systems
  // without flock support do not hold an open back.
  static bool FlockMode(int fd, bool exclusive) {
    if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
    return errno != EWOULDBLOCK;
  }

  std::mutex mu_;
  std::map<FileKey, File> files_;
  std::map<int, FileKey> byFd_;
};

ShareTable& Shares() {
  static ShareTable* table = new ShareTable;
  return *table;
}

int Fd(FileHandle h) { return static_cast<int>(h); }

// "*" any run, "?" one character, letters without regard to case; a mask
// ending in ".*" also matches names without that extension ("a.*" matches
// "a") and one ending in "." matches names without a dot, as FindFirstFile
// does.
bool GlobMatch(const char* mask, const char* name) {
  const char* starMask = nullptr;
  const char* starName = nullptr;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  while (*name) {
    if (*mask == '*') {
      starMask = ++mask;
      starName = name;
    } else if (*mask == '?' || (*mask && lower(*mask) == lower(*name))) {
      ++mask;
      ++name;
    } else if (starMask) {
      mask = starMask;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == 0;
}

bool MaskMatches(const std::string& mask, const std::string& name) {
  if (mask.empty()) return false;
  if (GlobMatch(mask.c_str(), name.c_str())) return true;
  size_t n = mask.size();
  if (n >= 2 && mask.compare(n - 2, 2, ".*") == 0) {
    return GlobMatch(mask.substr(0, n - 2).c_str(), name.c_str());
  }
  if (mask.back() == '.' && name.find('.') == std::string::npos) {
    return GlobMatch(mask.substr(0, n - 1).c_str(), name.c_str());
  }
  return false;
}

}  // namespace

namespace posix {

std::string NativePath(const std::string& corePath) { return Resolve(corePath).path; }

std::string CorePath(const std::string& nativePath) {
  std::string s = nativePath;
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

}  // namespace posix

FileHandle OpenFile(const std::string& path, const OpenFlags& flags) {
  Resolved r = Resolve(path);
  if (r.path.empty()) return kInvalidFile;
  struct stat st;
  if (r.exists && stat(r.path.c_str(), &st) == 0) {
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
  int oflags = access | O_CLOEXEC | (flags.createAlways ? O_CREAT : 0);
  CaseIndex::Stamp before;
  bool creating = flags.createAlways && !r.exists;
  if (creating) before = CaseIndex::Take(r.folder);
  int fd = open(r.path.c_str(), oflags, 0666);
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
  if (!Shares().Add(fd, FileKey{st.st_dev, st.st_ino}, op)) {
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
// and short counts; a read stops early only at the end of the file.
template <typename Buffer, typename Call>
int Transfer(FileHandle h, Buffer* buffer, int count, Call call) {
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
  }
  return done;
}
}  // namespace

int ReadFile(FileHandle h, void* buffer, int count) {
  return Transfer(h, static_cast<char*>(buffer), count, ::read);
}

int WriteFile(FileHandle h, const void* buffer, int count) {
  return Transfer(h, static_cast<const char*>(buffer), count, ::write);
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

bool SetEndOfFile(FileHandle h) {
  off_t pos = lseek(Fd(h), 0, SEEK_CUR);
  return pos >= 0 && ftruncate(Fd(h), pos) == 0;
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
void SetLastError(int code) { errno = code; }

uint32_t GetFileAttributes(const std::string& path) {
  Resolved r;
  struct stat st;
  if (!StatPath(path, true, &r, &st)) return kInvalidAttributes;
  uint32_t attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : 0;
  if (IsReadOnlyMode(st.st_mode)) attributes |= kAttrReadOnly;
  return attributes == 0 ? kAttrNormal : attributes;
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

bool DeleteFile(const std::string& path) {
  Resolved r;
  struct stat st;
  if (!StatPath(path, false, &r, &st)) return false;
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
  CaseIndex::Stamp before = CaseIndex::Take(r.folder);
  if (unlink(r.path.c_str()) != 0) return false;
  Index().Changed(r.folder, before, r.leaf, false);
  return true;
}

bool CreateDirectory(const std::string& path) {
  Resolved r = Resolve(path);
  if (r.path.empty()) return false;
  if (r.exists) {
    errno = EEXIST;
    return false;
  }
  CaseIndex::Stamp before = CaseIndex::Take(r.folder);
  if (mkdir(r.path.c_str(), 0777) != 0) return false;
  Index().Changed(r.folder, before, r.leaf, true);
  return true;
}

bool RemoveDirectory(const std::string& path) {
  Resolved r = Resolve(path);
  if (!r.exists) {
    if (errno == 0) errno = ENOENT;
    return false;
  }
  CaseIndex::Stamp self = CaseIndex::Take(r.path);
  CaseIndex::Stamp before = CaseIndex::Take(r.folder);
  if (rmdir(r.path.c_str()) != 0) return false;
  Index().Forget(self);
  Index().Changed(r.folder, before, r.leaf, false);
  return true;
}

bool GetTempFolder(std::string* folder) {
  const char* env = getenv("TMPDIR");
  std::string dir = (env && *env) ? env : "/tmp";
  dir = posix::CorePath(dir);
  if (dir.back() != '\\') dir += '\\';
  *folder = dir;
  return true;
}

bool MakeTempFileName(const std::string& folder, const std::string& prefix,
                      std::string* name) {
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
  static const char kHex[] = "0123456789ABCDEF";
  unsigned start = std::random_device{}() % 0xFFFF;
  for (unsigned i = 0; i < 0xFFFF; ++i) {
    unsigned number = (start + i) % 0xFFFF + 1;
    std::string digits;
    for (unsigned v = number; v != 0; v >>= 4) digits.insert(digits.begin(), kHex[v & 0xF]);
    std::string leaf = prefix.substr(0, 3) + digits + ".tmp";
    Resolved candidate = Resolve(base + leaf);
    if (candidate.exists) continue;  // taken, perhaps in another letter case
    CaseIndex::Stamp before = CaseIndex::Take(candidate.folder);
    int fd = open(candidate.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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
    if (dladdr1(reinterpret_cast<void*>(&ModuleFileName), &info,
                reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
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
    if (!MaskMatches(mask, name)) continue;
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
