/*
 * Reads the product version from a file's version resource: its size, the block, the first
 * language pair, then the string.
 */
#include <windows.h>

#include <vector>

#include "host/addon_version.h"

namespace kyxhost {

// The product version string of the first language block, as Explorer's
// Details page shows it.
std::string AddonFileVersion(const std::string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return "";
  std::vector<char> info(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return "";
  struct Translation {
    WORD language, codePage;
  };
  Translation* translations = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translations), &length) ||
      length < sizeof(Translation))
    return "";
  // Language 0x0409 with code page 0x04b0 gives "\StringFileInfo\040904b0\ProductVersion", 39
  // characters and the terminator, so 64 is enough.
  char query[64];
  wsprintfA(query, "\\StringFileInfo\\%04x%04x\\ProductVersion", translations[0].language,
            translations[0].codePage);
  char* text = nullptr;
  if (!VerQueryValueA(info.data(), query, reinterpret_cast<void**>(&text), &length) || !text)
    return "";
  // text points into info, so it is copied before that buffer is freed.
  return std::string(text);
}

}  // namespace kyxhost
