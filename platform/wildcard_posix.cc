#include "platform/wildcard_posix.h"

#include "textops/ascii.h"

namespace platform {
namespace posix {
namespace {

bool GlobMatch(const char* mask, const char* name) {
  const char* starMask = nullptr;
  const char* starName = nullptr;
  while (*name) {
    if (*mask == '*') {
      starMask = ++mask;
      starName = name;
    } else if (*mask == '?' ||
               (*mask && textops::AsciiLower(*mask) == textops::AsciiLower(*name))) {
      ++mask;
      ++name;
    } else if (starMask) {
      mask = starMask;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == 0;
}

}  // namespace

bool MaskMatches(const std::string& mask, const std::string& name) {
  if (mask.empty()) return false;
  if (GlobMatch(mask.c_str(), name.c_str())) return true;
  size_t n = mask.size();
  if (n >= 2 && mask.compare(n - 2, 2, ".*") == 0) {
    // "a.*" fails on "a" for want of a dot, so "a" is tried.
    return GlobMatch(mask.substr(0, n - 2).c_str(), name.c_str());
  }
  if (mask.back() == '.' && name.find('.') == std::string::npos) {
    return GlobMatch(mask.substr(0, n - 1).c_str(), name.c_str());
  }
  return false;
}

}  // namespace posix
}  // namespace platform
