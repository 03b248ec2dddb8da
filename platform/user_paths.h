// Paths as the user of this system sees, types and stores them. The core's
// paths have backslashes between levels on every target; a Windows user's
// are the same, a Linux user's are POSIX paths with slashes. The edges that
// face the user (the Linux settings file, the options form on Linux, kyx's
// own output) convert with these; nothing inside the core does.
//
// Only the separators change: no letter case is matched and nothing is
// looked up on disk (that is NativePath's work at the system call).
#pragma once
#include <string>

namespace platform {

// The user's form of a core path: "/tmp/site" for "\tmp\site" on Linux;
// unchanged on Windows.
std::string UserPath(const std::string& corePath);

// The core's form of a path the user gave: "\tmp\site" for "/tmp/site" on
// Linux; unchanged on Windows. A core path given here stays as it is, so
// what older builds stored with backslashes reads the same.
std::string CorePathFromUser(const std::string& userPath);

// Whether a settings value of the add-on holds a path: the "PathHistory..."
// values (letter case ignored), such as the last target folder.
bool IsPathSetting(const std::string& name);

}  // namespace platform
