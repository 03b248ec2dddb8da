/*
 * Recognises path settings by their first letters alone, whatever follows them.
 */
#include "platform/user_paths.h"

#include "textops/ascii.h"

namespace platform {

bool IsPathSetting(const std::string& name) {
  static const char kPrefix[] = "PathHistory";
  // Leaves out the terminator: 12 - 1 = 11.
  const std::string::size_type length = sizeof kPrefix - 1;
  return name.size() >= length && textops::AsciiEqualNoCase(name.substr(0, length), kPrefix);
}

}  // namespace platform
