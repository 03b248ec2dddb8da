// libFuzzer target over the document model and the HTML writer: any bytes
// give a page (or "not RTF"), never a crash, a hang or a picture named from
// the document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rtf/document.h"
#include "rtf/html_writer.h"
#include "rtf/plain_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  rtf::Document doc;
  rtf::ReadDocument(bytes, &doc, nullptr);
  rtf::HtmlOptions options;
  options.pictureFolder = "p_files";
  options.asciiOnly = size % 2 == 1;
  const rtf::HtmlPage page = rtf::WriteHtmlPage(doc, options);
  for (const rtf::PictureFile& f : page.pictures)
    if (f.name.find_first_of("/\\") != std::string::npos) std::abort();
  if (page.html.find("<script") != std::string::npos) std::abort();
  rtf::RtfToPlainText(bytes);
  return 0;
}
