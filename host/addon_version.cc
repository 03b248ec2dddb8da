#include "host/addon_version.h"

#include <cctype>

#include "webloom_version.h"

namespace kyxhost {

std::string VersionAfterMark(const std::string& bytes) {
  const std::string mark = WEBLOOM_VERSION_MARK;
  for (size_t at = bytes.find(mark); at != std::string::npos; at = bytes.find(mark, at + 1)) {
    const size_t begin = at + mark.size();
    size_t end = begin;
    while (end < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == '.'))
      ++end;
    if (end > begin && end < bytes.size() && bytes[end] == '\n')
      return bytes.substr(begin, end - begin);
  }
  return "";
}

}  // namespace kyxhost
