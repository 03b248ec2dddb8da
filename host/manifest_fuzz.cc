// libFuzzer target over the manifests of kyx build: any bytes as a manifest
// whose source files are looked for in a folder of one small file. The
// manifest is refused with a positioned error or an engine error, or it
// builds a database that the engine opens.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "grvdll/db_reader.h"
#include "grvdll/db_writer.h"
#include "grvdll/engine_error.h"
#include "host/json.h"
#include "host/manifest.h"

namespace {

std::string SourceFolder() {
  static const std::string folder = [] {
    // The same for every process: it is only read.
    std::string f = "manifest_fuzz_sources";
    mkdir(f.c_str(), 0777);
    if (FILE* file = std::fopen((f + "/a.txt").c_str(), "wb")) {
      std::fputs("source bytes", file);
      std::fclose(file);
    }
    return f;
  }();
  return folder;
}

// Sources are the user's files: only those inside the source folder are
// read here (a manifest may name /dev/zero, whose reading never ends).
bool SourcesStayInside(const kyxhost::json::Value& v) {
  for (const kyxhost::json::Member& m : v.members) {
    if (m.key == "source" && m.value.kind == kyxhost::json::Value::kString) {
      const std::string& s = m.value.text;
      if (s.empty() || s[0] == '/' || s[0] == '\\' || s.find("..") != std::string::npos)
        return false;
    }
    if (!SourcesStayInside(m.value)) return false;
  }
  for (const kyxhost::json::Value& item : v.items)
    if (!SourcesStayInside(item)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    if (!SourcesStayInside(kyxhost::json::Parse(text))) return 0;
  } catch (const kyxhost::PositionedError&) {
    return 0;
  }
  grv::DbWriter db;
  try {
    kyxhost::BuildFromManifest(text, SourceFolder(), &db);
  } catch (const kyxhost::PositionedError&) {
    return 0;
  } catch (const grv::Error&) {
    return 0;
  }
  std::string bytes;
  try {
    bytes = db.ToBytes();
  } catch (const grv::Error&) {
    return 0;  // a source that cannot be read whole (a folder)
  }
  try {
    grv::Database::Open(std::make_unique<grv::MemorySource>(bytes), 0);
  } catch (const grv::Error&) {
    __builtin_trap();  // what kyx build writes the engine must open
  }
  return 0;
}
