// The converter against the plain-text reader: every RTF file of the test
// data gives a page with all the text the plain-text reader sees; and the
// check itself tells a page that lost text from one that shows it
// otherwise on purpose.
#include "rtf/text_oracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rtf/document.h"
#include "rtf/html_writer.h"
#include "rtf/plain_text.h"

namespace rtf {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TextComparison Check(const std::string& rtf) {
  Document doc;
  ReadDocument(rtf, &doc, nullptr);
  HtmlOptions options;
  options.pictureFolder = "note_files";
  return CompareWithPlainText(rtf, doc, WriteHtmlPage(doc, options).html);
}

TEST(TextOracle, EveryRtfFileOfTheTestDataLosesNoText) {
  const char* source = std::getenv("KYX_SOURCE");
  const std::filesystem::path root = std::filesystem::path(source ? source : "..") / "testdata";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".rtf")
      files.push_back(entry.path());
  ASSERT_GE(files.size(), 20u) << root;
  for (const auto& path : files) {
    const std::string rtf = ReadAll(path);
    if (!LooksLikeRtf(rtf)) continue;
    const TextComparison c = Check(rtf);
    EXPECT_TRUE(c.same) << path.string() << ": the plain text goes on with \"" << c.plainNext
                        << "\", the page with \"" << c.pageNext << "\"";
  }
}

// The check itself: pages that lose text are told from those that show it
// otherwise on purpose.
TEST(TextOracle, TellsLostTextFromDeliberateDifferences) {
  const std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}{\\f2\\fcharset2 Symbol;}}";
  const struct {
    const char* what;
    std::string rtf;
    std::string page;  // a page made by hand; empty: the converter's own
    bool same;
    // clang-format off
  } kCases[] = {
      {"the converter's page of plain paragraphs", head + "One two\\par three}", "", true},
      {"a word missing", head + "One two\\par three}",
       "<body><p>One two</p></body>", false},
      {"words in another order", head + "One two}", "<body><p>two One</p></body>", false},
      {"blanks, lines and inline markup differ only", head + "One two\\par three}",
       "<body><p>One&nbsp;&nbsp;two<br>t<em>hree</em></p></body>", true},
      {"a word twice", head + "One two\\par three}",
       "<body><p>One two three</p><p>&#116;hree</p></body>", false},
      {"a word the plain text lacks", head + "One}", "<body><p>One more</p></body>", false},
      {"markup and references decoded", head + "a<b & \"c\"}",
       "<body><p><strong>a&lt;b</strong> &amp; &quot;c&#34;</p></body>", true},
      {"list markers", head + "{\\listtext 1.\\tab}Item\\par}", "<body><ol><li>Item</li></ol></body>", true},
      {"footnotes", head + "Text{\\footnote Note}\\par}",
       "<body><p>Text<sup><a class=\"zorbelsoft-rtf-fnref\" href=\"#f\">1</a></sup></p>"
       "<ol class=\"zorbelsoft-rtf-footnotes\"><li><ol><li>x</li></ol>Note</li></ol></body>",
       true},
      {"hidden text", head + "Shown{\\v hidden} too}", "", true},
      {"symbol font", head + "x {\\f2 a} y}", "", true},
      {"nested tables' stand-in", head + "{\\*\\nesttableprops}{\\nonesttables flat}Cell\\par}",
       "<body><p>Cell</p></body>", true},
      {"a picture's link", head + "A}", "<body><p>A<a class=\"zorbelsoft-rtf-picture\" href=\"p\">[WMF picture]</a></p></body>", true},
      {"a shape's text box, which the plain text does not read",
       head + "a{\\shp{\\*\\shpinst{\\shptxt boxed\\par}}{\\shprslt fallback}}b\\par c\\par}", "", true},
      {"a drawing object's text box", head + "{\\do\\dptxbx{\\dptxbxtext boxed\\par}}a\\par}", "", true},
      {"a drawing object's other text lost", head + "{\\do\\dptxbx{\\dptxbxtext boxed\\par}after}a\\par}",
       "<body><p>a</p><div><p>boxed</p></div></body>", false},
      {"a SYMBOL field's character", head + "a{\\field{\\*\\fldinst SYMBOL 65 \\\\f Times}{\\fldrslt }}\\par}", "", true},
      {"the non-breaking hyphen", head + "non\\_stop}", "", true},
      {"the non-breaking hyphen lost", head + "non\\_stop}", "<body><p>nonstop</p></body>", false},
  };
  // clang-format on
  for (const auto& c : kCases) {
    Document doc;
    ASSERT_TRUE(ReadDocument(c.rtf, &doc, nullptr)) << c.what;
    HtmlOptions options;
    const std::string page = c.page.empty() ? WriteHtmlPage(doc, options).html : c.page;
    const TextComparison r = CompareWithPlainText(c.rtf, doc, page);
    EXPECT_EQ(r.same, c.same) << c.what << ": plain \"" << r.plainNext << "\", page \""
                              << r.pageNext << "\"";
  }
}

// Inputs the fuzz target made, each a way the page once lost text: a
// style sheet inside the font table, a style named between the entries of
// the style sheet, a second style sheet, a drawing object's word without
// its group.
TEST(TextOracle, FoundByFuzzingLoseNoTextAnyMore) {
  for (const char* rtf :
       {"{\\rtf{\\fonttbl\\v\\stylesheet{}}\\s\xff}", "{\\rtf{\\stylesheet{\\v}\\s{}}\\s\xef}",
        "{\\rtf{\\stylesheet{}}\\v{\\stylesheet{}}\\s\xfd}", "{\\rtf\\do/}",
        "{\\rtf x{\\do{a\\dptxbxtext b}c}d\\par}"}) {
    const TextComparison c = Check(rtf);
    EXPECT_TRUE(c.same) << rtf << ": the plain text goes on with \"" << c.plainNext
                        << "\", the page with \"" << c.pageNext << "\"";
  }
}

TEST(TextOracle, CountsTheWordsOfEachSide) {
  const TextComparison c = Check("{\\rtf1\\ansi One two\\tab three\\par four{\\v five}}");
  EXPECT_TRUE(c.same);
  EXPECT_EQ(c.plainWords, 4u);
  EXPECT_EQ(c.pageWords, 4u);
}

}  // namespace
}  // namespace rtf
