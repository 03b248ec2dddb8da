/*
 * Rewrites paths between the system's form and the core's; where the system's separator is a
 * backslash, both conversions return the path unchanged.
 */
#include "host/host_paths.h"

#include <filesystem>
#include <system_error>

#include "grvdll/host_layout.h"
#include "grvdll/sys.h"
#include "host/library_folder.h"
#include "textops/ascii.h"

namespace kyxhost {

// The system's separator is a slash or a backslash; the other one never
// separates levels there.
std::string CorePath(const std::string& path) {
  return grv::sys::kSeparator[0] == '/' ? textops::WithBackslashes(path) : path;
}

std::string NativePath(const std::string& path) {
  return grv::sys::kSeparator[0] == '/' ? textops::WithSlashes(path) : path;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ignored;
  // With an error code the call reports failure by an empty path instead of throwing, and the
  // given path is then returned.
  std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.lexically_normal().string();
}

std::string JoinedIndexPath(std::string folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  // Trailing separators are gone by now, so "C:\Out\" and "C:\Out" both give "C:\Out\index.html".
  return folder + "\\index.html";
}

std::string BesideKyx(const std::string& name) { return HostLibraryFile(name); }

std::string ItemEnginePath(const std::string& item) {
  // A path with a leading backslash keeps even its slashes; "Home/News" becomes "Home\News" below
  // the data root.
  if (item.empty() || item[0] == '\\') return item;
  return textops::WithBackslashes(grv::kDataRoot + item);
}

}  // namespace kyxhost
