/*
 * Checks the HTML escaper over all 256 byte values and one mixed text, then a two-rule escape
 * table built with each value of its flag.
 */
#include "textops/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapeTest, HtmlEscapesTheFiveMarkupCharactersAndNoOtherByte) {
  int escaped = 0;
  for (int b = 0; b < 256; ++b) {
    const std::string_view of = textops::HtmlEscapeOf(static_cast<unsigned char>(b));
    if (of.empty()) continue;
    ++escaped;
    EXPECT_EQ('&', of.front()) << b;
    EXPECT_EQ(';', of.back()) << b;
  }
  EXPECT_EQ(5, escaped);
  EXPECT_EQ("a&lt;b&gt; &amp; &quot;c&#39;\xC3\xA9\t",
            textops::HtmlEscaped("a<b> & \"c'\xC3\xA9\t"));
}

TEST(EscapeTest, ATableKeepsDropsOrReplacesEachByte) {
  static constexpr textops::TCharRule kRules[] = {{'\\', "\\\\"}, {'\n', "\\n"}};
  static constexpr textops::TByteTable kTable = textops::MakeEscapeTable(kRules, true);
  // The byte 0x01 has no rule, so the table built with true drops it and the one built with false
  // keeps it. The literal is split because "\x01c" would be read as the single byte 0x1C.
  EXPECT_EQ("a\\\\b\\nc", textops::Escaped(std::string("a\\b\n\x01"
                                                       "c"),
                                           kTable, kRules));
  static constexpr textops::TByteTable kKeeping = textops::MakeEscapeTable(kRules, false);
  EXPECT_EQ("\x01", textops::Escaped("\x01", kKeeping, kRules));
}

}  // namespace
