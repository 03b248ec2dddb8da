#include "platform/fs_beneath_posix.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "nameindex/resolve_posix.h"
#include "platform/fs.h"

namespace platform {
namespace posix {

namespace {

// The names of path below folder (both native), or false when it is not
// below it.
bool NamesBelow(const std::string& path, std::string folder, std::vector<std::string>* names) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || path.size() <= folder.size() + 1 ||
      path.compare(0, folder.size(), folder) != 0 || (path[folder.size()] != '/' && folder != "/"))
    return false;
  size_t at = folder == "/" ? 1 : folder.size() + 1;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (end > at) names->push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return !names->empty();
}

// The output folder as a native path, resolved once per folder named (a
// write straight in it then costs no lookup more than before).
const std::string& NativeOutputFolder(const std::string& output) {
  static std::string named, native;
  if (output != named || native.empty()) {
    named = output;
    native = nameindex::Resolve(output).path;
  }
  return native;
}

}  // namespace

Beneath::Beneath(const std::string& nativePath) : name_(nativePath) {
  const std::string& output = OutputFolder();
  if (output.empty()) return;
  std::vector<std::string> names;
  const std::string& folder = NativeOutputFolder(output);
  if (!NamesBelow(nativePath, folder, &names) || names.size() < 2) return;
  fd_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; fd_ >= 0 && i + 1 < names.size(); ++i) {
    int next = openat(fd_, names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      // A link with O_NOFOLLOW and O_DIRECTORY fails as "not a folder".
      int error = errno;
      struct stat st;
      if ((error == ENOTDIR || error == ELOOP) &&
          fstatat(fd_, names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        error = ELOOP;
      close(fd_);
      fd_ = -1;
      errno = error;
      ok_ = false;
      return;
    }
    close(fd_);
    fd_ = next;
  }
  if (fd_ < 0) {
    ok_ = false;
    return;
  }
  name_ = names.back();
}

Beneath::~Beneath() {
  if (fd_ >= 0) {
    int error = errno;
    close(fd_);
    errno = error;
  }
}

}  // namespace posix
}  // namespace platform
