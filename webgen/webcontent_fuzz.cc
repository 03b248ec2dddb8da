// libFuzzer target over the web page link scanner: any bytes as a page of
// an item, scanned for the values of its "background", "src" and "href"
// attributes as the export scans it. Every value it gives is a non-empty
// piece of the page, short, no script call, and given once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "base/mystring.h"
#include "textops/ascii.h"
#include "webgen/items.h"
#include "webgen/webcontent.h"

namespace {

std::string PageFile() {
  static const std::string path = "webcontent_fuzz_page." + std::to_string(getpid()) + ".html";
  return path;
}

void CheckValues(const std::string& text, const std::vector<std::string>& values) {
  std::set<std::string> seen;
  for (const std::string& value : values) {
    if (value.empty() || value.size() > 260) __builtin_trap();
    if (text.find(value) == std::string::npos) __builtin_trap();
    if (FindNoCase(value, "javascript:") != std::string::npos) __builtin_trap();
    if (!seen.insert(textops::AsciiLowered(value)).second) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  TPageLinks links;
  CollectAttributeValues(text, "src", links);
  CheckValues(text, links.Values());

  const std::string& page = PageFile();
  FILE* f = std::fopen(page.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CheckValues(text, CollectPageLinks(page));
  std::remove(page.c_str());
  return 0;
}
