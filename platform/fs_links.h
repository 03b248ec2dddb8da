// Private to the file layer: what each platform's file layer tells the
// shared check of links below the output folder (fs_links.cc).
#pragma once
#include <string>

namespace platform {
namespace links {

enum class EntryKind { kNone, kLink, kOther };
// What is at path, without following a link there.
EntryKind KindOfEntry(const std::string& path);
// Whether the letter case of folder names counts when a path is matched
// against the output folder (as the system resolves names).
bool FolderNamesIgnoreCase();

}  // namespace links
}  // namespace platform
