// File services on POSIX, behaving as the Windows calls the core was written
// against:
//
// - Letter case. Paths are resolved component by component: an entry that
//   exists with the given case is used as it is, otherwise the folder's index
//   of lower-cased names supplies an entry that differs only in case. Case is
//   folded for ASCII letters only, so UTF-8 names stay intact. An index is one
//   readdir, then kept up to date by inotify, which reports every change made
//   in the folder (by this process, another library in it such as the storage
//   engine, or another process) without reading the folder again; the writes
//   of an export into a folder of 100,000 files so cost nothing extra. While
//   a watch is kept, the index answers for the folder's names by itself
//   (after taking the events that are waiting), so a name that is not there
//   costs no search of the folder on disk; a parent folder renamed or
//   replaced under the same path is the one change a watch does not report.
//   Where no watch can be had, the index is kept up to date by this process's own
//   creates and deletes and rebuilt when the folder's modification time moved
//   behind our back; such a folder read in the same clock tick as its last
//   change is read once more after that tick, and a change made by someone
//   else in the same tick as one of this process's own can go unseen until
//   the folder changes again.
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
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
// The names of one folder, kept compact (an output folder may hold 300,000):
// the bytes of every name one after another in one text, each after a
// length byte (names are at most 255 bytes), and an open addressing table
// of their offsets, hashed on the name with ASCII letters lower-cased.
// Removed names leave a mark in the table and their bytes unused until the
// table is made anew (when names and marks fill half of it).

class NameSet {
 public:
  NameSet() : slots_(16, kEmpty) {}

  // Adds name unless this very spelling is there.
  void Add(const std::string& name) {
    if (name.empty() || name.size() > 255 || Locate(name) != kNotFound) return;
    if ((used_ + removed_ + 1) * 2 > slots_.size()) Rebuild(used_ + 1);
    size_t at = FreeSlotFor(name);
    if (slots_[at] == kRemoved) --removed_;
    slots_[at] = static_cast<uint32_t>(bytes_.size());
    bytes_ += static_cast<char>(name.size());
    bytes_ += name;
    ++used_;
  }

  void Remove(const std::string& name) {
    size_t at = Locate(name);
    if (at == kNotFound) return;
    slots_[at] = kRemoved;
    --used_;
    ++removed_;
  }

  bool Has(const std::string& name) const { return Locate(name) != kNotFound; }

  // The smallest spelling equal to name ignoring ASCII case; false when
  // there is none.
  bool SmallestSpelling(const std::string& name, std::string* best) const {
    bool found = false;
    for (size_t at = Home(name);; at = (at + 1) & Mask()) {
      uint32_t slot = slots_[at];
      if (slot == kEmpty) return found;
      if (slot == kRemoved) continue;
      std::string spelling = NameAt(slot);
      if (SameIgnoringCase(spelling, name) && (!found || spelling < *best)) {
        *best = spelling;
        found = true;
      }
    }
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu, kRemoved = 0xFFFFFFFEu;
  static constexpr size_t kNotFound = static_cast<size_t>(-1);

  static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
  static bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
  }
  size_t Mask() const { return slots_.size() - 1; }
  size_t Home(const std::string& name) const {
    uint64_t h = 1469598103934665603ull;  // FNV-1a of the lower-cased name
    for (char c : name) h = (h ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ull;
    return static_cast<size_t>(h) & Mask();
  }
  std::string NameAt(uint32_t offset) const {
    return bytes_.substr(offset + 1, static_cast<unsigned char>(bytes_[offset]));
  }
  bool NameAtIs(uint32_t offset, const std::string& name) const {
    return static_cast<unsigned char>(bytes_[offset]) == name.size() &&
           bytes_.compare(offset + 1, name.size(), name) == 0;
  }
  // The slot holding exactly name, or kNotFound.
  size_t Locate(const std::string& name) const {
    for (size_t at = Home(name);; at = (at + 1) & Mask()) {
      uint32_t slot = slots_[at];
      if (slot == kEmpty) return kNotFound;
      if (slot != kRemoved && NameAtIs(slot, name)) return at;
    }
  }
  size_t FreeSlotFor(const std::string& name) const {
    size_t at = Home(name);
    while (slots_[at] != kEmpty && slots_[at] != kRemoved) at = (at + 1) & Mask();
    return at;
  }
  // A table for at least count names (at most half full), without the
  // removed ones.
  void Rebuild(size_t count) {
    std::vector<std::string> names;
    names.reserve(used_);
    for (uint32_t slot : slots_)
      if (slot != kEmpty && slot != kRemoved) names.push_back(NameAt(slot));
    size_t size = 16;
    while (size < count * 2 + 2) size *= 2;
    slots_.assign(size, kEmpty);
    bytes_.clear();
    used_ = removed_ = 0;
    for (const std::string& name : names) {
      slots_[FreeSlotFor(name)] = static_cast<uint32_t>(bytes_.size());
      bytes_ += static_cast<char>(name.size());
      bytes_ += name;
      ++used_;
    }
  }

  std::string bytes_;
  std::vector<uint32_t> slots_;
  size_t used_ = 0, removed_ = 0;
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
    struct stat st;
    return stat(folder.c_str(), &st) == 0 ? Of(st) : Stamp();
  }
  // The stamp of a status just taken.
  static Stamp Of(const struct stat& st) {
    Stamp s;
    s.valid = true;
    s.key = {st.st_dev, st.st_ino};
    s.mtime = st.st_mtim;
    return s;
  }

  CaseIndex() : notify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

  // The existing entry of folder whose name equals leaf ignoring case, and
  // its lstat status when found is given. folderStat, when given, is the
  // folder's status just taken (saves taking it again).
  bool Find(const std::string& folder, const std::string& leaf, std::string* actual,
            struct stat* found = nullptr, const struct stat* folderStat = nullptr) {
    KeepErrno keep;
    std::lock_guard<std::mutex> lock(mu_);
    for (int attempt = 0; attempt < 2; ++attempt) {
      Folder* f = Current(folder, attempt > 0, folderStat);
      if (f == nullptr) return false;
      // Several spellings may exist side by side on POSIX; take the smallest
      // so the choice does not depend on hash order.
      std::string best;
      if (!f->names.SmallestSpelling(leaf, &best)) return false;
      struct stat st;
      if (lstat(JoinNative(folder, best).c_str(), &st) == 0) {
        *actual = best;
        if (found) *found = st;
        return true;
      }
      // Gone behind our back within one clock tick: read the folder again.
    }
    return false;
  }

  // What a watched folder's index says of leaf, without taking the folder's
  // status: the watch reports the folder's own removal or renaming, and
  // every change of its names, so after the pending events are applied its
  // index is exact. (A parent folder renamed or replaced under the same path
  // is not reported; the output folders of an export are not.)
  enum class Known { kUnwatched, kAbsent, kFound };
  Known FindInWatched(const std::string& folder, const std::string& leaf, std::string* actual,
                      struct stat* found) {
    KeepErrno keep;
    std::lock_guard<std::mutex> lock(mu_);
    auto path = watchedPaths_.find(folder);
    if (path == watchedPaths_.end()) return Known::kUnwatched;
    // A name the index holds as given is asked of the system at once: when
    // it is there, it is the answer whatever the waiting events say.
    auto indexed = folders_.find(path->second);
    if (indexed != folders_.end() && indexed->second.names.Has(leaf) &&
        lstat(JoinNative(folder, leaf).c_str(), found) == 0) {
      *actual = leaf;
      return Known::kFound;
    }
    Drain();
    path = watchedPaths_.find(folder);
    if (path == watchedPaths_.end()) return Known::kUnwatched;
    auto it = folders_.find(path->second);
    if (it == folders_.end()) return Known::kUnwatched;
    // The spelling as given when it is there, as the system would find it.
    std::string best = leaf;
    if (!it->second.names.Has(leaf) && !it->second.names.SmallestSpelling(leaf, &best))
      return Known::kAbsent;
    if (lstat(JoinNative(folder, best).c_str(), found) != 0) return Known::kUnwatched;
    *actual = best;
    return Known::kFound;
  }

  // The stamp Changed needs for a change about to be made in folder: none
  // for a watched folder (its watch and Changed keep it current), else the
  // folder's status now.
  Stamp StampUnlessWatched(const std::string& folder) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (watchedPaths_.count(folder)) return Stamp();
    }
    return Take(folder);
  }

  // Records that this process added or removed leaf in folder. For a watched
  // folder the change is noted at once (its event, read later, notes it
  // again). Otherwise before is the folder's stamp taken just before the
  // change: when the index was current then, it is updated and stays
  // current; otherwise it is dropped.
  void Changed(const std::string& folder, const Stamp& before, const std::string& leaf,
               bool added) {
    KeepErrno keep;
    std::lock_guard<std::mutex> lock(mu_);
    auto path = watchedPaths_.find(folder);
    if (path != watchedPaths_.end()) {
      auto watched = folders_.find(path->second);
      if (watched != folders_.end()) Note(watched->second, leaf, added);
      return;
    }
    if (!before.valid) return;
    Drain();
    auto it = folders_.find(before.key);
    if (it == folders_.end()) return;
    Folder& f = it->second;
    if (f.watch >= 0) {
      // The watch reports the change too; taking it now as well does no harm.
      Note(f, leaf, added);
      return;
    }
    Stamp after = Take(folder);
    if (!SameTime(f.mtime, before.mtime) || !after.valid) {
      Erase(it);
      return;
    }
    Note(f, leaf, added);
    f.mtime = after.mtime;
  }

  void Forget(const Stamp& folder) {
    if (!folder.valid) return;
    std::lock_guard<std::mutex> lock(mu_);
    auto it = folders_.find(folder.key);
    if (it != folders_.end()) Erase(it);
  }

  // How often a folder was read whole since the process started.
  uint64_t Listings() {
    std::lock_guard<std::mutex> lock(mu_);
    return listings_;
  }

 private:
  struct Folder {
    timespec mtime{};
    bool racy = false;
    int64_t recheckAt = 0;  // nanoseconds
    int watch = -1;         // inotify watch: the index follows its events
    std::vector<std::string> paths;  // the paths it is known by in watchedPaths_
    NameSet names;
  };
  using FolderMap = std::map<FileKey, Folder>;
  static constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                             IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

  static void Note(Folder& f, const std::string& leaf, bool added) {
    if (added)
      f.names.Add(leaf);
    else
      f.names.Remove(leaf);
  }

  // A watched folder is known by the path just found to lead to it.
  void KnowAs(FileKey key, Folder& f, const std::string& folder) {
    if (f.watch < 0 || !watchedPaths_.emplace(folder, key).second) return;
    f.paths.push_back(folder);
  }

  void Erase(FolderMap::iterator it) {
    for (const std::string& path : it->second.paths) watchedPaths_.erase(path);
    if (it->second.watch >= 0) {
      inotify_rm_watch(notify_, it->second.watch);
      folderOfWatch_.erase(it->second.watch);
    }
    folders_.erase(it);
  }

  void EraseAll() {
    while (!folders_.empty()) Erase(folders_.begin());
  }

  // Applies the changes the watches reported since the last call.
  void Drain() {
    if (notify_ < 0) return;
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
      ssize_t n = read(notify_, buffer, sizeof buffer);
      if (n <= 0) return;  // EAGAIN: nothing more
      // A read leaving room for the largest event took every pending one.
      bool all = static_cast<size_t>(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buffer;
      for (char* p = buffer; p < buffer + n;) {
        const struct inotify_event* e = reinterpret_cast<const struct inotify_event*>(p);
        p += sizeof(struct inotify_event) + e->len;
        if (e->mask & IN_Q_OVERFLOW) {  // events were lost: read every folder again
          EraseAll();
          continue;
        }
        auto owner = folderOfWatch_.find(e->wd);
        if (owner == folderOfWatch_.end()) continue;
        auto it = folders_.find(owner->second);
        if (it == folders_.end()) continue;
        if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
          Erase(it);
          continue;
        }
        if (e->len == 0) continue;
        std::string name = e->name;
        if (e->mask & (IN_CREATE | IN_MOVED_TO)) Note(it->second, name, true);
        if (e->mask & (IN_DELETE | IN_MOVED_FROM)) Note(it->second, name, false);
      }
      if (all) return;
    }
  }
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

  Folder* Current(const std::string& folder, bool forceRead, const struct stat* folderStat) {
    Drain();
    struct stat st;
    if (folderStat && S_ISDIR(folderStat->st_mode)) {
      st = *folderStat;
    } else if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return nullptr;
    }
    FileKey key{st.st_dev, st.st_ino};
    auto it = folders_.find(key);
    bool trusted = false;
    if (it != folders_.end() && !forceRead && it->second.watch >= 0) {
      KnowAs(key, it->second, folder);
      return &it->second;
    }
    if (it != folders_.end() && !forceRead && SameTime(it->second.mtime, st.st_mtim)) {
      if (!it->second.racy || Nanos(Now()) < it->second.recheckAt) return &it->second;
      trusted = true;  // the tick of the racy read has passed: one more read settles it
    }
    if (it != folders_.end()) {
      Erase(it);
    } else if (folders_.size() >= kMaxFolders) {
      EraseAll();
    }
    Folder& f = folders_[key];
    // Watch first, then read: a change in between shows in both, and taking
    // it twice does no harm. One folder under two paths shares its watch
    // (and its entry, which is by identity).
    if (notify_ >= 0) {
      int watch = inotify_add_watch(notify_, folder.c_str(), kWatchedEvents);
      if (watch >= 0) {
        f.watch = watch;
        folderOfWatch_[watch] = key;
        KnowAs(key, f, folder);
      }
    }
    ++listings_;
    f.mtime = st.st_mtim;  // taken before reading: a change while reading shows next time
    // A change made in the same clock tick as this read, after it, would
    // leave the time stamp as it is; such a read is checked once more later.
    int64_t changed = Nanos(st.st_mtim);
    f.racy = !trusted && Nanos(Now()) - changed < kTickNanos;
    f.recheckAt = changed + kTickNanos;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
      Erase(folders_.find(key));
      return nullptr;
    }
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      f.names.Add(name);
    }
    closedir(dir);
    return &f;
  }

  std::mutex mu_;
  int notify_ = -1;
  FolderMap folders_;
  std::unordered_map<int, FileKey> folderOfWatch_;
  std::unordered_map<std::string, FileKey> watchedPaths_;  // folder path -> watched folder
  uint64_t listings_ = 0;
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
  bool haveStatus = false;  // status holds the lstat of path (taken on the way)
  struct stat status;
  bool haveFolderStatus = false;  // folderStatus: the lstat of folder, likewise
  struct stat folderStatus;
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
  size_t lastSlash = native.find_last_of('/');
  bool plainLeaf = lastSlash != std::string::npos && lastSlash > 0 &&
                   lastSlash + 1 < native.size() &&
                   native.compare(lastSlash + 1, std::string::npos, ".") != 0 &&
                   native.compare(lastSlash + 1, std::string::npos, "..") != 0;
  CaseIndex::Known known = CaseIndex::Known::kUnwatched;
  std::string actual;
  if (plainLeaf && (known = Index().FindInWatched(native.substr(0, lastSlash),
                                                  native.substr(lastSlash + 1), &actual,
                                                  &r.status)) != CaseIndex::Known::kUnwatched) {
    // A name in a folder whose index a watch keeps exact (the output
    // folder): the index answers, and a name that is not there costs no
    // search of the folder on disk.
    r.exists = r.haveStatus = known == CaseIndex::Known::kFound;
    r.path = r.exists ? native.substr(0, lastSlash + 1) + actual : native;
  } else if (lstat(native.c_str(), &st) == 0) {
    r.path = native;
    r.exists = true;
    r.haveStatus = true;
    r.status = st;
  } else if (plainLeaf && lstat(native.substr(0, lastSlash).c_str(), &st) == 0) {
    // The folder is there as written (the common case: a name looked up in
    // the output folder): only the last name needs the index, and the walk
    // below would reach the same entry.
    std::string folder = native.substr(0, lastSlash), leaf = native.substr(lastSlash + 1);
    r.haveFolderStatus = true;
    r.folderStatus = st;
    r.exists = Index().Find(folder, leaf, &actual, &r.status, &r.folderStatus);
    r.haveStatus = r.exists;
    r.path = r.exists ? folder + "/" + actual : native;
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
  // What resolving found is the entry's status, unless a link is to be
  // followed.
  if (r->haveStatus && (!followLinks || !S_ISLNK(r->status.st_mode))) {
    *st = r->status;
    return true;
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
      // The first handle's own descriptor holds the lock (no copy of it to
      // make and close for every file opened).
      if (!FlockMode(fd, wantExclusive)) return Refuse(key);
      file.lockFd = fd;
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
      files_.erase(it);  // the lock goes with the descriptor being closed
      return;
    }
    bool exclusive = std::any_of(file.handles.begin(), file.handles.end(),
                                 [](const auto& h) { return !h.second.shareRead; });
    if (file.lockFd == fd) {
      // The descriptor that holds the lock is about to close: another
      // handle's takes it over. Two descriptions of one file do not share a
      // flock, so the old one lets go first (another process could step in
      // between, as with any approximation of share modes across processes).
      flock(fd, LOCK_UN);
      file.lockFd = file.handles.front().first;
      FlockMode(file.lockFd, exclusive);
    } else if (file.exclusive && !exclusive && file.lockFd >= 0) {
      FlockMode(file.lockFd, false);
    }
    file.exclusive = exclusive;
  }

  bool IsOpen(const FileKey& key) {
    std::lock_guard<std::mutex> lock(mu_);
    return files_.count(key) != 0;
  }

 private:
  struct File {
    std::vector<std::pair<int, Opener>> handles;
    int lockFd = -1;  // one of the handles' descriptors: holds this process's flock on the file
    bool exclusive = false;
  };

  bool Refuse(const FileKey& key) {
    auto it = files_.find(key);
    if (it != files_.end() && it->second.handles.empty()) files_.erase(it);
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
  int oflags = access | O_CLOEXEC | (flags.createAlways ? O_CREAT : 0);
  CaseIndex::Stamp before;
  bool creating = flags.createAlways && !r.exists;
  if (creating) {
    // The folder's status from resolving the name was taken just now.
    before = r.haveFolderStatus && S_ISDIR(r.folderStatus.st_mode)
                 ? CaseIndex::Of(r.folderStatus)
                 : Index().StampUnlessWatched(r.folder);
  }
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

namespace {
std::atomic<uint64_t> g_attributeQueries{0};
}  // namespace

FileLayerCounts FileLayerWorkCounts() {
  FileLayerCounts counts;
  counts.attributeQueries = g_attributeQueries.load();
  counts.folderReads = Index().Listings();
  return counts;
}

uint32_t GetFileAttributes(const std::string& path) {
  ++g_attributeQueries;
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

bool EmptyFile(const std::string& path) {
  Resolved r;
  struct stat st;
  if (!StatPath(path, true, &r, &st) || !MayChangeFile(st)) return false;
  if (st.st_size == 0) return true;
  // Through a descriptor, not truncate(2): ext4 marks a file cut to zero so
  // that the close after its next write pushes the data to disk at once
  // (auto_da_alloc); closing the descriptor here clears that mark while the
  // file is still empty.
  int fd = open(r.path.c_str(), O_WRONLY | O_CLOEXEC);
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
  CaseIndex::Stamp before = Index().StampUnlessWatched(r.folder);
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
  CaseIndex::Stamp before = Index().StampUnlessWatched(r.folder);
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
    for (unsigned v = number; v != 0; v >>= 4) digits.insert(digits.begin(), kHex[v & 0xF]);
    std::string leaf = prefix.substr(0, 3) + digits + ".tmp";
    Resolved candidate = Resolve(base + leaf);
    if (candidate.exists) continue;  // taken, perhaps in another letter case
    CaseIndex::Stamp before = Index().StampUnlessWatched(candidate.folder);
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
