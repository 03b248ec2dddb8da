/*
 * Checks digit reading at the edges of its ranges, byte writing and reading as a round trip in
 * both letter cases, and number writing against a table of widths.
 */
#include "textops/hex.h"

#include <gtest/gtest.h>

namespace {

TEST(HexTest, ReadsDigitsOfEitherCaseAndNothingElse) {
  // The refused characters include the neighbours of the accepted ranges: '/' and ':' around the
  // digits, '@' and 'G', '`' and 'g' around the letters. 0xC1 is 'A' with its top bit set, so a
  // reader that masked to seven bits would fail here.
  const struct {
    char c;
    int value;
  } cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'F', 15}, {'f', 15}, {'g', -1},  {'G', -1},
               {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {'\0', -1}, {'\xC1', -1}};
  for (const auto& c : cases)
    EXPECT_EQ(textops::HexDigitValue(c.c), c.value) << "byte " << int(c.c);
}

TEST(HexTest, ReadsAndWritesBytes) {
  EXPECT_EQ(textops::HexByteValue("4a"), 0x4A);
  EXPECT_EQ(textops::HexByteValue("fF"), 0xFF);
  EXPECT_EQ(textops::HexByteValue("g0"), -1);
  EXPECT_EQ(textops::HexByteValue("0g"), -1);
  for (int b = 0; b < 256; ++b) {
    std::string upper, lower;
    textops::AppendHexByte(&upper, static_cast<unsigned char>(b));
    textops::AppendHexByte(&lower, static_cast<unsigned char>(b), textops::HexCase::kLower);
    ASSERT_EQ(textops::HexByteValue(upper.c_str()), b);
    ASSERT_EQ(textops::HexByteValue(lower.c_str()), b);
    ASSERT_EQ(upper.find_first_of("abcdef"), std::string::npos) << upper;
    ASSERT_EQ(lower.find_first_of("ABCDEF"), std::string::npos) << lower;
  }
}

TEST(HexTest, WritesNumbersWithTheirDigitsAndAtLeastAWidth) {
  // The width is a minimum: 0x2A at 4 gains two zeros, while the nine digits of 0x123456789 stay
  // whole at 8.
  const struct {
    unsigned long long value;
    size_t width;
    textops::HexCase letters;
    const char* text;
  } kCases[] = {
      {0, 1, textops::HexCase::kUpper, "0"},
      {0xAB, 1, textops::HexCase::kLower, "ab"},
      {0x1F600, 1, textops::HexCase::kUpper, "1F600"},
      {0x2A, 4, textops::HexCase::kUpper, "002A"},
      {0xFFFFFFFF, 8, textops::HexCase::kUpper, "FFFFFFFF"},
      {0x123456789, 8, textops::HexCase::kLower, "123456789"},
  };
  for (const auto& c : kCases) {
    std::string text = "x";
    textops::AppendHexNumber(&text, c.value, c.width, c.letters);
    EXPECT_EQ(text, std::string("x") + c.text);
  }
}

}  // namespace
