#include "platform/share_modes_posix.h"

#include <errno.h>
#include <sys/file.h>

#include <algorithm>

namespace platform {
namespace posix {
namespace {

bool Compatible(const Opener& a, const Opener& b) {
  if (!(a.read || a.write) || !(b.read || b.write)) return true;
  return (!a.read || b.shareRead) && (!a.write || b.shareWrite) && (!b.read || a.shareRead) &&
         (!b.write || a.shareWrite);
}

// False only when another process holds a conflicting lock; file systems
// without flock support do not hold an open back.
bool FlockMode(int fd, bool exclusive) {
  if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
  return errno != EWOULDBLOCK;
}

}  // namespace

bool ShareTable::Add(int fd, const nameindex::FileKey& key, const Opener& op,
                     const std::string& folder) {
  std::lock_guard<std::mutex> lock(mu_);
  bool fresh = files_.count(key) == 0;
  File& file = files_[key];
  if (fresh) {
    file.local =
        std::find(lockedFolders_.begin(), lockedFolders_.end(), folder) != lockedFolders_.end();
  }
  for (const auto& h : file.handles) {
    if (!Compatible(h.second, op)) return Refuse(key);
  }
  bool wantExclusive = !op.shareRead || file.exclusive;
  if (file.local) {
    // Only this process uses the folder: the table's rules are all there is.
  } else if (file.lockFd < 0) {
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

void ShareTable::Remove(int fd) {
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
  if (file.local) {
    // No flock to hand over.
  } else if (file.lockFd == fd) {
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

bool ShareTable::IsOpen(const nameindex::FileKey& key) {
  std::lock_guard<std::mutex> lock(mu_);
  return files_.count(key) != 0;
}

bool ShareTable::Refuse(const nameindex::FileKey& key) {
  auto it = files_.find(key);
  if (it != files_.end() && it->second.handles.empty()) files_.erase(it);
  errno = EBUSY;
  return false;
}

void ShareTable::FolderLocked(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mu_);
  lockedFolders_.push_back(folder);
}

void ShareTable::FolderUnlocked(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = std::find(lockedFolders_.begin(), lockedFolders_.end(), folder);
  if (it != lockedFolders_.end()) lockedFolders_.erase(it);
}

ShareTable& Shares() {
  static ShareTable* table = new ShareTable;  // lives as long as the process
  return *table;
}

}  // namespace posix
}  // namespace platform
