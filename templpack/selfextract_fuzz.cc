// libFuzzer target over the template pack reader: any bytes as the add-on's
// file, read from its end as the export command reads it. The reader gives
// the entry, no entry, or its stream error; an entry it gives lies inside
// the file, before the index.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/errors.h"
#include "templpack/selfextract.h"

namespace {

// One file per fuzzing process, written again for every input.
std::string InputFile() {
  static const std::string path = "selfextract_fuzz_input." + std::to_string(getpid()) + ".bin";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& file = InputFile();
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  for (const char* name : {kTemplPackName, "LOOMWEBTEMPL.KYX", "other.kyx"}) {
    __TPackFileEntry entry;
    try {
      if (!FindPackEntry(file, name, entry)) continue;
    } catch (const EMyLocaleException&) {
      continue;
    }
    if (entry.Position <= 0 || entry.Length <= 0) __builtin_trap();
    if (static_cast<uint64_t>(entry.Position) + static_cast<uint64_t>(entry.Length) +
            kPackTrailerSize >
        size)
      __builtin_trap();
  }
  std::remove(file.c_str());
  return 0;
}
