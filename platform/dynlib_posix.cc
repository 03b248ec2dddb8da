// Libraries on POSIX: dlopen with every symbol bound at once and kept local,
// so that two loaded libraries never resolve each other's names.
#include "platform/dynlib.h"

#include <dlfcn.h>

#include "platform/posix_path.h"

namespace platform {

ModuleRef LoadLibrary(const std::string& path, std::string* error) {
  dlerror();
  void* handle = dlopen(posix::NativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr && error != nullptr) {
    const char* text = dlerror();
    *error = text ? text : "cannot load " + path;
  }
  return reinterpret_cast<ModuleRef>(handle);
}

void FreeLibrary(ModuleRef module) {
  if (module != 0) dlclose(reinterpret_cast<void*>(module));
}

void* GetProcAddress(ModuleRef module, const char* name) {
  if (module == 0 || name == nullptr) return nullptr;
  return dlsym(reinterpret_cast<void*>(module), name);
}

}  // namespace platform
