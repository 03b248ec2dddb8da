// Libraries on POSIX: dlopen with every symbol bound at once and kept local,
// so that two loaded libraries never resolve each other's names.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // dlinfo and struct link_map
#endif
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <link.h>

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

namespace {

// dlsym reads through the handle it is given, so a number that is no
// library's handle would crash it. The handles of the GNU loader are the
// entries of its list of loaded objects; a value is used only when it is
// one of them, compared as a number, never read.
bool IsLoadedLibrary(ModuleRef module) {
  void* self = dlopen(nullptr, RTLD_NOW);
  if (self == nullptr) return false;
  struct link_map* map = nullptr;
  bool found = false;
  if (dlinfo(self, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) {
    while (map->l_prev != nullptr) map = map->l_prev;
    for (; map != nullptr && !found; map = map->l_next)
      found = reinterpret_cast<ModuleRef>(map) == module;
  }
  dlclose(self);
  return found;
}

}  // namespace

void* GetProcAddress(ModuleRef module, const char* name) {
  if (module == 0 || name == nullptr || !IsLoadedLibrary(module)) return nullptr;
  return dlsym(reinterpret_cast<void*>(module), name);
}

}  // namespace platform
