/*
 * Cuts engine paths into names and judges single names; both work on the caller's text without
 * changing it.
 */
#include "grvdll/engine_path.h"

#include "textops/ascii.h"

namespace grv {

// The views point into path's own text, so that text must outlive the result.
std::vector<std::string_view> SplitEnginePath(std::string_view path) {
  std::vector<std::string_view> names;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && textops::IsPathSeparator(path[i])) ++i;
    size_t start = i;
    while (i < path.size() && !textops::IsPathSeparator(path[i])) ++i;
    // Nothing is left after trailing separators: "a\" gives just "a".
    if (i > start) names.push_back(path.substr(start, i - start));
  }
  return names;
}

std::string CheckEntryName(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name == "." || name == "..") return "the name is a relative folder step";
  for (char c : name) {
    if (textops::IsPathSeparator(c)) return "the name contains a path separator";
    if (c == '\0') return "the name contains a zero byte";
  }
  return "";
}

}  // namespace grv
