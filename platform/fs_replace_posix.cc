// Whole-file replacement and folder locks on POSIX: rename(2), which swaps
// the directory entry in one step and never follows a link at the target,
// and flock(2), which the kernel drops with the last descriptor of the
// holder, also when it is killed. Both keep the name index current.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "nameindex/resolve_posix.h"
#include "platform/fs_beneath_posix.h"
#include "platform/fs.h"
#include "platform/share_modes_posix.h"

namespace platform {
namespace {

using nameindex::FolderIndex;
using nameindex::KeepErrno;
using nameindex::Resolve;
using nameindex::Resolved;

FolderIndex& Index() { return nameindex::ProcessIndex(); }

}  // namespace

bool MoveFileOver(const std::string& from, const std::string& to) {
  Resolved source = Resolve(from), target = Resolve(to);
  if (source.path.empty() || target.path.empty()) return false;
  if (!source.exists) {
    if (errno == 0) errno = ENOENT;
    return false;
  }
  // The permissions of the file replaced stay (a fresh temporary file is
  // its owner's alone).
  // Both names below the output folder are taken in their folders' handles
  // (fs_beneath_posix.h).
  posix::Beneath from_at(source.path), to_at(target.path);
  if (!from_at.ok() || !to_at.ok()) return false;
  struct stat old;
  if (target.exists && fstatat(to_at.dir(), to_at.name(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(old.st_mode) && fchmodat(from_at.dir(), from_at.name(), old.st_mode & 07777, 0) != 0)
    return false;
  FolderIndex::Stamp before = Index().StampUnlessWatched(source.folder);
  if (renameat(from_at.dir(), from_at.name(), to_at.dir(), to_at.name()) != 0) return false;
  Index().Changed(source.folder, before, source.leaf, false);
  // Nothing else changed the folder since the first note: its stamp now is
  // the one from before the second.
  FolderIndex::Stamp between = Index().StampUnlessWatched(target.folder);
  Index().Changed(target.folder, between, target.leaf, true);
  return true;
}

FileHandle TakeFolderLock(const std::string& lockPath, bool* heldElsewhere) {
  *heldElsewhere = false;
  // A holder removes the file before it lets the lock go: a file locked
  // after it was removed is no lock, and the name is opened again.
  for (int attempt = 0; attempt < 16; ++attempt) {
    Resolved r = Resolve(lockPath);
    if (r.path.empty()) return kInvalidFile;
    FolderIndex::Stamp before = Index().StampUnlessWatched(r.folder);
    int fd = open(r.path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return kInvalidFile;
    if (!r.exists) Index().Changed(r.folder, before, r.leaf, true);
    int locked;
    do {
      locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      KeepErrno keep;
      *heldElsewhere = errno == EWOULDBLOCK;
      close(fd);
      return kInvalidFile;
    }
    struct stat held, named;
    if (fstat(fd, &held) == 0 && lstat(r.path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      posix::Shares().FolderLocked(r.folder);
      return fd;
    }
    close(fd);
  }
  errno = EAGAIN;
  return kInvalidFile;
}

void ReleaseFolderLock(FileHandle lock, const std::string& lockPath) {
  if (lock == kInvalidFile) return;
  Resolved r = Resolve(lockPath);
  posix::Shares().FolderUnlocked(r.folder);
  struct stat held, named;
  // Only the file this lock is on: never one that took its name since.
  if (r.exists && fstat(static_cast<int>(lock), &held) == 0 && lstat(r.path.c_str(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
    FolderIndex::Stamp before = Index().StampUnlessWatched(r.folder);
    if (unlink(r.path.c_str()) == 0) Index().Changed(r.folder, before, r.leaf, false);
  }
  close(static_cast<int>(lock));
}

}  // namespace platform
