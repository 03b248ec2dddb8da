// Loading libraries and looking up their functions by name.
#pragma once
#include <string>

#include "platform/types.h"

namespace platform {

ModuleRef LoadLibrary(const std::string& path, std::string* error);
void FreeLibrary(ModuleRef module);
// nullptr when the module is 0 or has no such export.
void* GetProcAddress(ModuleRef module, const char* name);

}  // namespace platform
