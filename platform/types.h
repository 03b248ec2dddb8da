// Opaque values that cross the platform boundary. Shared headers never name
// HANDLE, HWND or HMODULE: a window, module or process is an integer that only
// the platform layer interprets.
#pragma once
#include <cstdint>

namespace platform {

using WindowRef = uintptr_t;   // a window handle; 0 means none
using ModuleRef = uintptr_t;   // a loaded library (HMODULE / dlopen handle)
using ProcessRef = uintptr_t;  // a process handle the caller owns; 0 means none

}  // namespace platform
