/*
 * Checks UTF-8 writing and reading back at the first and last code point of each encoded length.
 */
#include "textops/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Test, EveryLengthsEdgesGoThereAndBack) {
  // A surrogate would fail here: it is written as three bytes, and each reads back as U+FFFD.
  const struct {
    char32_t cp;
    size_t bytes;
  } cases[] = {{0, 1},      {0x7F, 1},   {0x80, 2},    {0x7FF, 2},   {0x800, 3},
               {0xFFFD, 3}, {0xFFFF, 3}, {0x10000, 4}, {0x10FFFF, 4}};
  for (const auto& c : cases) {
    std::string bytes;
    textops::AppendUtf8(c.cp, &bytes);
    EXPECT_EQ(c.bytes, bytes.size()) << std::hex << c.cp;
    EXPECT_EQ(std::u32string(1, c.cp), textops::DecodeUtf8Replacing(bytes)) << std::hex << c.cp;
  }
  EXPECT_EQ("a\xC3\xA9\xE2\x82\xAC", textops::EncodeUtf8(U"a\u00E9\u20AC"));
}

}  // namespace
