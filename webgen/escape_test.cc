#include "webgen/escape.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "platform/text.h"
#include "webgen/testing/webgen_fixture.h"

namespace {

using webgen_testing::ReadWholeFile;
using webgen_testing::ScratchDir;
using webgen_testing::WriteWholeFile;

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(ScriptStringTextTest, EscapesWhatCouldEndTheStringOrTheScript) {
  const TextCase cases[] = {
      {"", ""},
      {"News", "News"},
      {"Q&A: it's 100% > 99", "Q&A: it's 100% > 99"},
      {"Say \"hi\" \\ now", "Say \\\"hi\\\" \\\\ now"},
      {"a\tb\r\nc\x01" "d\x1f", "abcd"},
      {"</script><!--", "\\x3C/script>\\x3C!--"},
      {"\\\"", "\\\\\\\""},
      {"caf\xc3\xa9 \x7f", "caf\xc3\xa9 \x7f"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ScriptStringText(c.input), c.expected) << c.input;
}

TEST(PageHrefTest, EncodesUrlSyntaxThenHtml) {
  const TextCase cases[] = {
      {"news.html", "news.html"},
      {"kyx2web_absent.html", "kyx2web_absent.html"},
      {"50%#1?.html", "50%25%231%3F.html"},
      {"a&b'c\"d<e>.html", "a&amp;b&#39;c&quot;d&lt;e&gt;.html"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(PageHref(c.input), c.expected) << c.input;
}

TEST(FillDataPlaceholdersTest, FillsEveryPlaceholderOnceWithoutSearchingValues) {
  struct FillCase {
    std::string text;
    std::string expected;
  };
  const std::vector<std::string> names = {"%A%", "%B%"};
  const std::vector<std::string> values = {"<%B%>", "[%a%]"};
  const FillCase cases[] = {
      {"", ""},
      {"no placeholder", "no placeholder"},
      {"%a%%B%%b%", "<%B%>[%a%][%a%]"},
      {"x%A%y%A", "x<%B%>y%A"},
      {"%%A%%", "%<%B%>%"},
  };
  for (const FillCase& c : cases)
    EXPECT_EQ(FillDataPlaceholders(c.text, names, values), c.expected) << c.text;
}

TEST(FillDataPlaceholdersTest, ListsOfDifferentLengthsAreMisuse) {
  EXPECT_THROW(FillDataPlaceholders("%A%", {"%A%"}, {}), int);
}

TEST(FormatTextTest, FormatsTextsOfAnyLength) {
  std::string longTitle(100000, 'x');
  EXPECT_EQ(FormatText("%d-%s", 7, "ab"), "7-ab");
  EXPECT_EQ(FormatText("(%s)", longTitle.c_str()), "(" + longTitle + ")");
  EXPECT_EQ(FormatText("%s", ""), "");
}

TEST(PageCharsetTest, PagesDeclareThePlatformCharset) {
  EXPECT_EQ(PageCharsetText(), "charset=\"" + platform::PageCharset() + "\"");
  const std::string page = "<head><meta charset=\"utf-8\"></head>";
  std::string expected = "<head><meta " + PageCharsetText() + "></head>";
  EXPECT_EQ(WithPageCharset(page), expected);
  if (platform::PageCharset() == "utf-8") EXPECT_EQ(WithPageCharset(page), page);

  // A value that holds the declaration is put in after the charset is made
  // right, so it stays as it is.
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  std::string file = JoinPath(dir.path(), "page.html");
  ASSERT_TRUE(WriteWholeFile(file, page + "%V%"));
  FillTemplatePage(file, {"%V%"}, {"charset=\"utf-8\""});
  EXPECT_EQ(ReadWholeFile(file), expected + "charset=\"utf-8\"");
}

}  // namespace
