// Paths as kyx export hands them on: the core's form (backslashes between
// the levels) that goes into the parameter block and the settings, the
// system's form kyx itself opens, and the engine path of an item.
#pragma once
#include <string>

namespace kyxhost {

// The core's form of a path of the system's: backslashes between levels.
std::string CorePath(const std::string& path);
// The system's form of a core path.
std::string NativePath(const std::string& path);
// The path made absolute against the working folder and normalized; the
// path itself when the system cannot tell.
std::string AbsolutePath(const std::string& path);
// "index.html" in a folder of the core's form.
std::string JoinedIndexPath(std::string folder);
// The file name + the library suffix of the target, in kyx's own folder,
// or in the library folder of an installed kyx (library_folder.h).
std::string BesideKyx(const std::string& name);

// The engine path of --item: a path beginning with a backslash is taken as
// it is; any other names an item below "\Organizer\data\", its levels
// separated by "\" or "/". An empty one stays empty (no item selected).
std::string ItemEnginePath(const std::string& item);

}  // namespace kyxhost
