/*
 * Reads the whole file into memory and hands it to VersionAfterMark.
 */
#include <fstream>
#include <iterator>

#include "host/addon_version.h"

namespace kyxhost {

std::string AddonFileVersion(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "";
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return VersionAfterMark(bytes);
}

}  // namespace kyxhost
