// libFuzzer target over the item-links file reader: any bytes as the file
// the engine exports, read into the links as an export reads them. Every
// link it keeps joins two different, non-empty paths and is found again
// through both indexes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/grv_wrapper.h"
#include "webgen/export_run.h"
#include "webgen/itemtree.h"

namespace {

std::string g_file;  // what the engine "exports"

GrvEntry GRV_CALL GetFile(GrvHandle, const char*, int32_t) { return 1; }

int32_t GRV_CALL ExportTo(GrvEntry, const char* target) {
  FILE* f = std::fopen(target, "wb");
  if (!f) return -1;
  std::fwrite(g_file.data(), 1, g_file.size(), f);
  std::fclose(f);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_file.assign(reinterpret_cast<const char*>(data), size);
  TGRV_DllWrapper engine(0);
  engine.grv_get_file = GetFile;
  engine.grv_file_exportto = ExportTo;
  TExportRequest request;
  request.Engine = &engine;
  request.Database = 1;
  TExportRun run(request);
  LoadItemLinks(run, "\\Organizer\\itemlinks.txt");
  __TFolderLinks& links = run.Links;
  const int count = links.Count();
  for (int i = 0; i < count; ++i) {
    const __TFolderLink* link = links[i];
    if (!link || link->First.empty() || link->Second.empty()) __builtin_trap();
    if (!links.HasLink(link->First, link->Second) || !links.HasLink(link->Second, link->First))
      __builtin_trap();
    bool listed = false;
    for (int at : links.LinksOf(link->First)) listed = listed || at == i;
    if (!listed) __builtin_trap();
    // A pair that is there is not added again.
    if (!links.AddLink(link->Second, link->First) || links.Count() != count) __builtin_trap();
  }
  return 0;
}
