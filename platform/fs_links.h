// Private to the file layer: what each platform's file layer tells the
// shared check of links below the output folder (fs_links.cc).
#pragma once
#include <string>

namespace platform {
namespace links {

enum class EntryKind { kNone, kLink, kOther };
// What is at path, without following a link there.
EntryKind KindOfEntry(const std::string& path);
// KindOfEntry, and the folder at path held until ReleaseHeld: on Windows
// opened, and told apart by that handle, without delete sharing, so that
// nobody can rename it or put a reparse point in its place before the
// change that the check was for is made. POSIX holds nothing: its changes
// walk from the output folder's handle instead (fs_beneath_posix.h).
EntryKind HoldEntry(const std::string& path);
// Lets go every folder HoldEntry held.
void ReleaseHeld();
// Whether the letter case of folder names counts when a path is matched
// against the output folder (as the system resolves names).
bool FolderNamesIgnoreCase();

}  // namespace links
}  // namespace platform
