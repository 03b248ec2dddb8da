// POSIX only, private to the file layer: where a change below the output
// folder is made, so that no link can lead it elsewhere, not even one put
// in place of a folder after it was checked.
//
// A path with folders between it and the output folder is reached from the
// output folder's own handle, one folder at a time with O_NOFOLLOW: the
// change is then made by name in the handle of the last folder (openat,
// mkdirat, unlinkat, renameat), never by the path again. A folder between
// that is a link ends the walk with ELOOP. A path straight in the output
// folder, or not below it, is used as it is (the output folder and the
// folders above it are taken as they are; the file layer refuses a link as
// the last name itself).
#pragma once
#include <fcntl.h>

#include <string>

namespace platform {
namespace posix {

class Beneath {
 public:
  // nativePath: a native path as the name index resolved it.
  explicit Beneath(const std::string& nativePath);
  ~Beneath();
  Beneath(const Beneath&) = delete;
  Beneath& operator=(const Beneath&) = delete;

  // False, with errno set (ELOOP for a link), when the walk failed.
  bool ok() const { return ok_; }
  // The folder handle the name is taken in (AT_FDCWD for a path used as
  // it is) and the name there.
  int dir() const { return fd_ >= 0 ? fd_ : AT_FDCWD; }
  const char* name() const { return name_.c_str(); }
  // Whether the walk went through folders below the output folder.
  bool walked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool ok_ = true;
  std::string name_;
};

}  // namespace posix
}  // namespace platform
