// Libraries on Windows: LoadLibraryA and its companions; load errors come
// back as the system's message text.
#include "platform/win32.h"

#include "platform/dynlib.h"

namespace platform {

ModuleRef LoadLibrary(const std::string& path, std::string* error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr && error != nullptr) {
    // Read at once, since later system calls may change it.
    DWORD code = GetLastError();
    char text[512] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    // Drops the line break that ends system messages; n shrinks along, so a text of nothing else
    // leaves only the number in the error.
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' '))
      text[--n] = 0;
    *error = "cannot load " + path + " (error " + std::to_string(code) +
             (n ? ": " + std::string(text) : "") + ")";
    // Puts the load's code back for callers that read LastError() after formatting.
    SetLastError(code);
  }
  return reinterpret_cast<ModuleRef>(module);
}

void FreeLibrary(ModuleRef module) {
  // The leading :: reaches the system's function; the plain name would find this wrapper.
  if (module != 0) ::FreeLibrary(reinterpret_cast<HMODULE>(module));
}

void* GetProcAddress(ModuleRef module, const char* name) {
  if (module == 0 || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}

}  // namespace platform
