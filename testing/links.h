// Symbolic links for the tests of writes that must not go through one.
//
// On POSIX a link is symlink(2). On Windows it is CreateSymbolicLinkA where
// the system makes one; under wine, whose CreateSymbolicLinkA makes nothing,
// it is a Unix symbolic link made by ln(1) through wine's mapping of its
// drives (wine shows a Unix link to a folder as a reparse point, a link to a
// file as the file itself and one that leads nowhere not at all). Paths of
// either form (scratch_folder.h).
#pragma once
#include <string>

namespace kyxtest {

// Makes link lead to target (which need not exist; toFolder says what it
// is on Windows). False when this system cannot make one.
bool MakeSymbolicLink(const std::string& target, const std::string& link, bool toFolder);
// Removes the link itself, never what it leads to (a scratch folder's own
// removal would follow a link to a folder under wine); false when it could
// not be asked (under wine the removal itself is not seen).
bool RemoveSymbolicLink(const std::string& link);

}  // namespace kyxtest
