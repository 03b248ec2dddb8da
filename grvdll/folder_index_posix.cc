#include "grvdll/folder_index_posix.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "grvdll/engine_path.h"

namespace grv {
namespace sys {

namespace {
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
}  // namespace

FolderIndex::FolderIndex() : notify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderIndex::~FolderIndex() {
  if (notify_ >= 0) close(notify_);
}

FolderIndex& TheFolderIndex() {
  static FolderIndex index;
  return index;
}

std::string FolderIndex::Lookup(const std::string& folder, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  Index& index = Fresh(folder, st);
  auto it = index.names.find(FoldCase(name));
  return it == index.names.end() ? "" : *it->second.begin();
}

void FolderIndex::NoteCreated(const std::string& folder, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Drain();
  auto it = indexes_.find(folder);
  if (it == indexes_.end()) return;
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) {
    Forget(it);
    return;
  }
  it->second.names[FoldCase(name)].insert(name);
  it->second.changed = st.st_mtim;
}

FolderIndex::Index& FolderIndex::Fresh(const std::string& folder, const struct stat& st) {
  Drain();
  auto it = indexes_.find(folder);
  if (it != indexes_.end()) {
    const Index& known = it->second;
    bool same = known.device == st.st_dev && known.inode == st.st_ino;
    if (same && (known.watch >= 0 || SameTime(known.changed, st.st_mtim))) return it->second;
    Forget(it);
  }
  if (indexes_.size() >= kMaxFolders) ForgetAll();
  Index& index = indexes_[folder];
  index.device = st.st_dev;
  index.inode = st.st_ino;
  index.changed = st.st_mtim;
  // Watch first, then list: a change in between shows in both, and applying
  // it twice does no harm.
  if (notify_ >= 0) {
    int watch = inotify_add_watch(notify_, folder.c_str(), kWatchedEvents);
    // The same folder under another spelling shares its watch: keep the
    // watch with the first one, let this one go by its change time.
    if (watch >= 0 && folderOfWatch_.emplace(watch, folder).second) index.watch = watch;
  }
  ++listings_;
  if (DIR* dir = opendir(folder.c_str())) {
    while (struct dirent* e = readdir(dir)) {
      std::string real = e->d_name;
      if (real != "." && real != "..") index.names[FoldCase(real)].insert(real);
    }
    closedir(dir);
  }
  return index;
}

void FolderIndex::Drain() {
  if (notify_ < 0) return;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(notify_, buffer, sizeof buffer);
    if (n <= 0) return;  // EAGAIN: nothing more
    for (char* p = buffer; p < buffer + n;) {
      const struct inotify_event* e = reinterpret_cast<const struct inotify_event*>(p);
      p += sizeof(struct inotify_event) + e->len;
      if (e->mask & IN_Q_OVERFLOW) {
        ForgetAll();
        continue;
      }
      auto owner = folderOfWatch_.find(e->wd);
      if (owner == folderOfWatch_.end()) continue;
      auto it = indexes_.find(owner->second);
      if (it == indexes_.end()) continue;
      if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
        Forget(it);
        continue;
      }
      std::string name = e->len > 0 ? e->name : "";
      auto& names = it->second.names;
      if (e->mask & (IN_CREATE | IN_MOVED_TO)) names[FoldCase(name)].insert(name);
      if (e->mask & (IN_DELETE | IN_MOVED_FROM)) {
        auto slot = names.find(FoldCase(name));
        if (slot != names.end() && slot->second.erase(name) > 0 && slot->second.empty()) {
          names.erase(slot);
        }
      }
    }
  }
}

void FolderIndex::Forget(Map::iterator it) {
  if (it->second.watch >= 0) {
    inotify_rm_watch(notify_, it->second.watch);
    folderOfWatch_.erase(it->second.watch);
  }
  indexes_.erase(it);
}

void FolderIndex::ForgetAll() {
  while (!indexes_.empty()) Forget(indexes_.begin());
}

}  // namespace sys
}  // namespace grv
