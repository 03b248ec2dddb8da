// Engine paths and entry names. A path is a list of names separated by
// backslashes ("\Organizer\data\Home\News"); slashes separate too, so that a
// web page's link into a sub-folder of its item ("img/logo.gif") resolves.
// Empty levels (leading, trailing or doubled separators) are ignored, so
// "\Organizer\data\" and "Organizer\data" name the same folder. Names compare
// without regard to letter case (ASCII letters; other bytes as they are:
// textops/ascii.h).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace grv {

std::vector<std::string_view> SplitEnginePath(std::string_view path);

// Empty when name may name an entry; otherwise what is wrong with it.
// Names that could never be looked up are refused: empty, "." and "..",
// and names with a separator or a zero byte.
std::string CheckEntryName(std::string_view name);

}  // namespace grv
