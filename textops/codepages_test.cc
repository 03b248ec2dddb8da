#include "textops/codepages.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePagesTest, Windows1252ReadsItsOwnLettersAndLeavesTheRestAsLatin1) {
  const struct {
    unsigned char byte;
    char32_t cp;
  } cases[] = {{'A', 'A'},     {0x7F, 0x7F}, {0x80, 0x20AC}, {0x81, 0x81},   {0x8D, 0x8D},
               {0x8F, 0x8F},   {0x90, 0x90}, {0x9D, 0x9D},   {0x85, 0x2026}, {0x92, 0x2019},
               {0x9F, 0x0178}, {0xA0, 0xA0}, {0xE9, 0xE9},   {0xFF, 0xFF}};
  for (const auto& c : cases)
    EXPECT_EQ(c.cp, textops::Windows1252Char(c.byte)) << std::hex << int(c.byte);
}

}  // namespace
