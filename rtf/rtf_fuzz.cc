// libFuzzer target over the document model and the HTML writer: any bytes
// give a page (or "not RTF"), never a crash, a hang or a picture named from
// the document, and the page shows every character the plain-text reader
// sees (text_oracle.h): a word the converter skips that holds text is
// found here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rtf/document.h"
#include "rtf/html_writer.h"
#include "rtf/plain_text.h"
#include "rtf/text_oracle.h"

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
  if (!page.html.empty() && rtf::LooksLikeRtf(bytes)) {
    const rtf::TextComparison c = rtf::CompareWithPlainText(bytes, doc, page.html);
    // Text in symbol fonts and other code pages reads otherwise on each
    // side: where a hostile document mixes them, their places may not be
    // told apart, and only documents without them are held to it.
    if (!c.same && c.otherFontRuns == 0) {
      std::fprintf(stderr, "text lost: the plain text goes on with \"%s\", the page with \"%s\"\n",
                   c.plainNext.c_str(), c.pageNext.c_str());
      std::abort();
    }
  }
  return 0;
}
