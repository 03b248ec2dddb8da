/*
 * Loads the engine module at run time, binds its exports by name and reads its pending error
 * through them. Load works on locals and changes the members only once every function is found, so
 * a failed load leaves them as they were.
 */
#include "grvdll/engine_library.h"

#include "grvdll/engine_error.h"
#include "grvdll/sys.h"

namespace grv {

EngineLibrary::~EngineLibrary() { sys::CloseLibrary(library_); }

std::string EngineLibrary::FileName() { return std::string("grvdll") + sys::kLibrarySuffix; }

std::string EngineLibrary::DefaultPath() {
  return sys::ExecutableFolder() + sys::kSeparator + FileName();
}

bool EngineLibrary::Load(const std::string& path, std::string* error) {
  std::string why;
  void* library = sys::OpenLibrary(sys::ToNativePath(path), &why);
  if (!library) {
    *error = "cannot load the storage engine " + path + ": " + why;
    return false;
  }
  EngineFunctions fn;
  std::string missing;
// Missing names are gathered rather than stopping at the first, so the error lists them together.
#define GRV_ENGINE_BIND(name, type)                                  \
  fn.name = reinterpret_cast<type>(sys::FindSymbol(library, #name)); \
  if (!fn.name) missing += std::string(missing.empty() ? "" : ", ") + #name;
  GRV_ENGINE_FUNCTIONS(GRV_ENGINE_BIND)
#undef GRV_ENGINE_BIND
  if (!missing.empty()) {
    sys::CloseLibrary(library);
    *error = "the storage engine " + path + " lacks " + missing;
    return false;
  }
  sys::CloseLibrary(library_);
  library_ = library;
  fn_ = fn;
  return true;
}

std::string EngineLibrary::PendingError() const {
  // The library test comes first: until a Load succeeds the function pointers are null.
  if (!library_ || fn_._error_getmsg()[0] == 0) return "";
  return OneLine({fn_._error_getid(), fn_._error_getmsg(), fn_._error_getwhere(),
                  fn_._error_getparameters(), fn_._error_getcomments()});
}

}  // namespace grv
