#include "nameindex/folder_index_posix.h"

#include <dirent.h>
#include <limits.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace nameindex {
namespace {

constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Longer than the coarse clock tick that file time stamps are taken from.
constexpr int64_t kTickNanos = 20 * 1000 * 1000;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t Nanos(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

int64_t NowNanos() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return Nanos(t);
}

}  // namespace

std::string JoinNative(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

FolderIndex::Stamp FolderIndex::Take(const std::string& folder) {
  struct stat st;
  return stat(folder.c_str(), &st) == 0 ? Of(st) : Stamp();
}

FolderIndex::Stamp FolderIndex::Of(const struct stat& st) {
  Stamp s;
  s.valid = true;
  s.key = {st.st_dev, st.st_ino};
  s.mtime = st.st_mtim;
  return s;
}

FolderIndex::FolderIndex(bool watch)
    : notify_(watch ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1) {}

FolderIndex::~FolderIndex() {
  if (notify_ >= 0) close(notify_);  // takes its watches with it
}

FolderIndex& ProcessIndex() {
  static FolderIndex* index = new FolderIndex;
  return *index;
}

bool FolderIndex::Find(const std::string& folder, const std::string& leaf, std::string* actual,
                       struct stat* found, const struct stat* folderStat) {
  KeepErrno keep;
  std::lock_guard<std::mutex> lock(mu_);
  for (int attempt = 0; attempt < 2; ++attempt) {
    Folder* f = Current(folder, attempt > 0, folderStat);
    if (f == nullptr) return false;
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

FolderIndex::Known FolderIndex::FindInWatched(const std::string& folder, const std::string& leaf,
                                              std::string* actual, struct stat* found) {
  KeepErrno keep;
  std::lock_guard<std::mutex> lock(mu_);
  auto path = watchedPaths_.find(folder);
  if (path == watchedPaths_.end()) return Known::kUnwatched;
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
  std::string best = leaf;
  if (!it->second.names.Has(leaf) && !it->second.names.SmallestSpelling(leaf, &best))
    return Known::kAbsent;
  if (lstat(JoinNative(folder, best).c_str(), found) != 0) return Known::kUnwatched;
  *actual = best;
  return Known::kFound;
}

FolderIndex::Stamp FolderIndex::StampUnlessWatched(const std::string& folder) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (watchedPaths_.count(folder)) return Stamp();
  }
  return Take(folder);
}

void FolderIndex::Changed(const std::string& folder, const Stamp& before, const std::string& leaf,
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

void FolderIndex::Forget(const Stamp& folder) {
  if (!folder.valid) return;
  std::lock_guard<std::mutex> lock(mu_);
  auto it = folders_.find(folder.key);
  if (it != folders_.end()) Erase(it);
}

uint64_t FolderIndex::Listings() {
  std::lock_guard<std::mutex> lock(mu_);
  return listings_;
}

void FolderIndex::Note(Folder& f, const std::string& leaf, bool added) {
  if (added)
    f.names.Add(leaf);
  else
    f.names.Remove(leaf);
}

// A watched folder is known by the path just found to lead to it.
void FolderIndex::KnowAs(FileKey key, Folder& f, const std::string& folder) {
  if (f.watch < 0 || !watchedPaths_.emplace(folder, key).second) return;
  f.paths.push_back(folder);
}

void FolderIndex::Erase(FolderMap::iterator it) {
  for (const std::string& path : it->second.paths) watchedPaths_.erase(path);
  if (it->second.watch >= 0) {
    inotify_rm_watch(notify_, it->second.watch);
    folderOfWatch_.erase(it->second.watch);
  }
  folders_.erase(it);
}

void FolderIndex::EraseAll() {
  while (!folders_.empty()) Erase(folders_.begin());
}

void FolderIndex::Drain() {
  if (notify_ < 0) return;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(notify_, buffer, sizeof buffer);
    if (n <= 0) return;  // EAGAIN: nothing more
    // A read leaving room for the largest event took every pending one.
    bool all =
        static_cast<size_t>(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buffer;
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

FolderIndex::Folder* FolderIndex::Current(const std::string& folder, bool forceRead,
                                          const struct stat* folderStat) {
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
    if (!it->second.racy || NowNanos() < it->second.recheckAt) return &it->second;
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
  f.racy = !trusted && NowNanos() - changed < kTickNanos;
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

}  // namespace nameindex
