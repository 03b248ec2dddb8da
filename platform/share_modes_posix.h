// POSIX only, private to the platform layer: Windows share modes for the
// file handles of this process.
//
// Within this process they are exact: a table of open handles per file
// applies the Windows rules (a new handle's access must be shared by every
// open handle, and its share mode must allow their access). Across processes
// they are approximated with one flock per file and process: exclusive while
// some handle of ours denies reading, shared otherwise. So a created
// (exclusive) file keeps other users of this layer out, shared readers
// coexist; programs that do not flock are not held back.
//
// Files straight in a folder whose folder lock (TakeFolderLock) this process
// holds take no flock: every other user of the folder waits for that lock
// first (the output folder of an export), so within this process is all
// there is to check.
#pragma once
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "nameindex/folder_index_posix.h"

namespace platform {
namespace posix {

// What a handle may do, and what it lets other handles do.
struct Opener {
  bool read, write, shareRead, shareWrite;
};

class ShareTable {
 public:
  // Registers fd (just opened on the file key, in the native folder) or
  // explains why Windows would have refused it: false with errno EBUSY.
  bool Add(int fd, const nameindex::FileKey& key, const Opener& op, const std::string& folder);
  // Forgets fd, which is about to be closed.
  void Remove(int fd);
  // Some handle of this process is open on the file.
  bool IsOpen(const nameindex::FileKey& key);

  // The native folder whose folder lock this process took, or let go.
  void FolderLocked(const std::string& folder);
  void FolderUnlocked(const std::string& folder);

 private:
  struct File {
    std::vector<std::pair<int, Opener>> handles;
    int lockFd = -1;  // one of the handles' descriptors: holds this process's flock on the file
    bool exclusive = false;
    bool local = false;  // in a folder this process holds locked: no flock
  };

  bool Refuse(const nameindex::FileKey& key);

  std::mutex mu_;
  std::map<nameindex::FileKey, File> files_;
  std::map<int, nameindex::FileKey> byFd_;
  std::vector<std::string> lockedFolders_;
};

// The table of this process.
ShareTable& Shares();

}  // namespace posix
}  // namespace platform
