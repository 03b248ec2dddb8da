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
#pragma once
#include <map>
#include <mutex>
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
  // Registers fd (just opened on the file key) or explains why Windows
  // would have refused it: false with errno EBUSY.
  bool Add(int fd, const nameindex::FileKey& key, const Opener& op);
  // Forgets fd, which is about to be closed.
  void Remove(int fd);
  // Some handle of this process is open on the file.
  bool IsOpen(const nameindex::FileKey& key);

 private:
  struct File {
    std::vector<std::pair<int, Opener>> handles;
    int lockFd = -1;  // one of the handles' descriptors: holds this process's flock on the file
    bool exclusive = false;
  };

  bool Refuse(const nameindex::FileKey& key);

  std::mutex mu_;
  std::map<nameindex::FileKey, File> files_;
  std::map<int, nameindex::FileKey> byFd_;
};

// The table of this process.
ShareTable& Shares();

}  // namespace posix
}  // namespace platform
