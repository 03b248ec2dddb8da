// Language tags: the table, and the language a page of a document names.
#include "rtf/language.h"

#include <gtest/gtest.h>

#include <string>

#include "rtf/document.h"
#include "rtf/html_writer.h"

namespace rtf {
namespace {

// Hits come from the short and the full tags. The misses cover the places a search can go wrong:
// before the first row (0, -5), in the gap between 42 and 1025 (1024), and past the last row
// (99999).
TEST(LanguageTag, KnownIdentifiersAndTheRest) {
  const struct {
    int lcid;
    const char* tag;
  } kCases[] = {{1033, "en-US"}, {1031, "de-DE"}, {2057, "en-GB"},  {3082, "es-ES"},
                {2052, "zh-CN"}, {9, "en"},       {16393, "en-IN"}, {1024, ""},
                {0, ""},         {-5, ""},        {99999, ""}};
  for (const auto& c : kCases) EXPECT_EQ(LanguageTag(c.lcid), c.tag) << c.lcid;
}

TEST(LanguageTag, ThePageNamesTheDocumentsLanguage) {
  // Leaves the outer group open; the closing brace at the end of the case that uses it ends the
  // document.
  const std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}";
  const struct {
    const char* what;
    std::string rtf;
    const char* html;  // the page's opening element
    // clang-format off
  } kCases[] = {
      {"the default language", "{\\rtf1\\ansi\\deflang1031 Text}", "<html lang=\"de-DE\">"},
      {"the first text's over the default", "{\\rtf1\\ansi\\deflang1031\\pard\\lang1036 Texte\\par\\lang1031 Text}",
       "<html lang=\"fr-FR\">"},
      {"no language on the first text", "{\\rtf1\\ansi\\deflang1033\\pard\\lang1024 Code}", "<html lang=\"en-US\">"},
      {"the Normal style's", head + "{\\stylesheet{\\s0\\lang1040 Normal;}}\\pard\\plain\\s0 Testo}",
       "<html lang=\"it-IT\">"},
      {"a language not in the table", "{\\rtf1\\ansi\\deflang55555 Text}", "<html>"},
      {"none given", "{\\rtf1\\ansi Text}", "<html>"},
      {"a \\deflang inside a group is no default", "{\\rtf1\\ansi{\\deflang1031}Text}", "<html>"},
  };
  // clang-format on
  for (const auto& c : kCases) {
    Document doc;
    // Without a document there is no page to look at, so a failed read ends the whole test, while
    // a wrong page below lets the other cases run.
    ASSERT_TRUE(ReadDocument(c.rtf, &doc, nullptr)) << c.what;
    const std::string html = WriteHtmlPage(doc, HtmlOptions()).html;
    // The newlines on both sides make the element fill the line after the doctype. A plain
    // "<html>" therefore matches only when no lang attribute was written.
    EXPECT_NE(html.find(std::string("<!DOCTYPE html>\n") + c.html + "\n"), std::string::npos)
        << c.what << "\n"
        << html;
  }
}

}  // namespace
}  // namespace rtf
