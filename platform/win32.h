// Windows only, private to the platform layer: <windows.h> for its
// *_win32.cc files (code of other folders includes platform/ui_win32.h). The SDK maps names such as
// GetFileAttributes or MessageBox to their A/W variants with macros; the platform interfaces use
// the same plain names, so those macros are removed here. Include this before
// any platform header.
#pragma once
#include <windows.h>

#include <string>

#undef CreateDirectory
#undef DeleteFile
#undef GetFileAttributes
#undef GetTempPath
#undef LoadLibrary
#undef MessageBox
#undef RemoveDirectory
#undef SetFileAttributes

namespace platform {

// A core text (the ANSI code page) in the form the wide system calls take.
std::wstring WideFromAnsi(const std::string& text);

}  // namespace platform
