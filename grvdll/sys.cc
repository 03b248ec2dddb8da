// The parts of the system layer that are the same on every system.
#include "grvdll/sys.h"

#include "textops/ascii.h"

namespace grv {
namespace sys {

namespace {
// The folder part of a path ("" when there is none).
std::string ParentOf(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && textops::IsPathSeparator(path[end - 1])) --end;   // trailing separators
  while (end > 0 && !textops::IsPathSeparator(path[end - 1])) --end;  // last name
  while (end > 1 && textops::IsPathSeparator(path[end - 1])) --end;   // keep a lone root
  return path.substr(0, end);
}
}  // namespace

bool CreateParentFolders(const std::string& nativePath) {
  std::vector<std::string> missing;
  for (std::string dir = ParentOf(nativePath); !dir.empty() && !IsFolder(dir);) {
    missing.push_back(dir);
    std::string up = ParentOf(dir);
    if (up == dir) break;
    dir = up;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (!MakeFolder(*it)) return false;
  }
  return true;
}

}  // namespace sys
}  // namespace grv
