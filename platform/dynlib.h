// Loading libraries and looking up their functions by name.
#pragma once
#include <string>

#include "platform/types.h"

namespace platform {

ModuleRef LoadLibrary(const std::string& path, std::string* error);
void FreeLibrary(ModuleRef module);
// nullptr when the module is 0 or has no such export.
void* GetProcAddress(ModuleRef module, const char* name);

// A library loaded for a scope, for a caller that does without it when it
// is not there (no error text): Find gives nullptr then.
class ScopedLibrary {
 public:
  explicit ScopedLibrary(const std::string& path) : module_(LoadLibrary(path, nullptr)) {}
  ~ScopedLibrary() { FreeLibrary(module_); }
  ScopedLibrary(const ScopedLibrary&) = delete;
  ScopedLibrary& operator=(const ScopedLibrary&) = delete;

  bool Loaded() const { return module_ != 0; }
  void* Find(const char* name) const { return GetProcAddress(module_, name); }

 private:
  ModuleRef module_;
};

}  // namespace platform
