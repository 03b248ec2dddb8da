#include "webgen/escape.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"

namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

// One pass over the text: an entity written for one character is never
// escaped again ("&" among them), and bytes outside the table stay as they
// are, zero bytes and non-ASCII letters included.
TEST(HtmlEscapeTest, WritesTheFiveCharactersAsEntities) {
  // clang-format off
  const TextCase cases[] = {
      {"", ""},
      {"Plain title", "Plain title"},
      {"<a href=\"x\">'&'</a>", "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;"},
      {"&lt; &amp;", "&amp;lt; &amp;amp;"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"caf\xc3\xa9 \\ %", "caf\xc3\xa9 \\ %"},
  };
  // clang-format on
  for (const TextCase& c : cases) EXPECT_EQ(HtmlEscape(c.input), c.expected) << c.input;
}

TEST(ScriptStringTextTest, EscapesWhatCouldEndTheStringOrTheScript) {
  // clang-format off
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
  // clang-format on
  for (const TextCase& c : cases) EXPECT_EQ(ScriptStringText(c.input), c.expected) << c.input;
}

TEST(PageHrefTest, EncodesUrlSyntaxThenHtml) {
  // clang-format off
  const TextCase cases[] = {
      {"news.html", "news.html"},
      {"kyx2web_absent.html", "kyx2web_absent.html"},
      {"50%#1?.html", "50%25%231%3F.html"},
      {"a&b'c\"d<e>.html", "a&amp;b&#39;c&quot;d&lt;e&gt;.html"},
  };
  // clang-format on
  for (const TextCase& c : cases) EXPECT_EQ(PageHref(c.input), c.expected) << c.input;
}

// Names are the engine's text (the ANSI code page on Windows); links are
// their Unicode form as percent-encoded UTF-8, whatever the page's charset.
TEST(PageHrefTest, WritesNamesBeyondAsciiAsPercentEncodedUtf8) {
  // clang-format off
  const TextCase cases[] = {
      {"R\xC3\xA9sum\xC3\xA9 #1.txt", "R%C3%A9sum%C3%A9 %231.txt"},
      {"Stra\xC3\x9F" "e&.gif", "Stra%C3%9Fe&amp;.gif"},
      {"\xCE\xA3\xCE\xB7.html", "%CE%A3%CE%B7.html"},
      {"\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE.gif", "%D0%A4%D0%BE%D1%82%D0%BE.gif"},
  };
  // clang-format on
  int held = 0;
  for (const TextCase& c : cases) {
    std::string ansi;
    if (!platform::Utf8ToAnsi(c.input, &ansi)) continue;  // not in this code page
    ++held;
    EXPECT_EQ(PageHref(ansi), c.expected) << c.input;
  }
  EXPECT_GT(held, 0);
}

}  // namespace
