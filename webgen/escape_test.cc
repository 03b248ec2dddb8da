#include "webgen/escape.h"

#include <gtest/gtest.h>

#include <string>


namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

// One pass over the text: an entity written for one character is never
// escaped again ("&" among them), and bytes outside the table stay as they
// are, zero bytes and non-ASCII letters included.
TEST(HtmlEscapeTest, WritesTheFiveCharactersAsEntities) {
  const TextCase cases[] = {
      {"", ""},
      {"Plain title", "Plain title"},
      {"<a href=\"x\">'&'</a>", "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;"},
      {"&lt; &amp;", "&amp;lt; &amp;amp;"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"caf\xc3\xa9 \\ %", "caf\xc3\xa9 \\ %"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(HtmlEscape(c.input), c.expected) << c.input;
}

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
      {std::string("a\0b", 3), "ab"},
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

}  // namespace
