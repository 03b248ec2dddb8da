#include "textops/ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiTest, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(textops::AsciiLowered("AbZ@[`{ 09"), "abz@[`{ 09");
  // Bytes of other code-page letters stay as they are (0xC4 is an upper-case
  // letter in code page 1252, 0xE4 its lower-case form).
  EXPECT_EQ(textops::AsciiLowered("\xC4X"), "\xC4x");
  EXPECT_TRUE(textops::AsciiEqualNoCase("Home.HTML", "home.html"));
  EXPECT_FALSE(textops::AsciiEqualNoCase("\xC4", "\xE4"));
  EXPECT_FALSE(textops::AsciiEqualNoCase("ab", "abc"));
}

TEST(AsciiTest, BlanksAndControlsAreTheBytesOneToThirtyTwo) {
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(textops::IsBlankOrControl(static_cast<char>(c)), c >= 1 && c <= 32) << c;
}

TEST(AsciiTest, ConvertsSeparators) {
  EXPECT_EQ(textops::WithSlashes("\\tmp\\a b\\c.html"), "/tmp/a b/c.html");
  EXPECT_EQ(textops::WithBackslashes("/tmp/x/"), "\\tmp\\x\\");
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(textops::IsPathSeparator(static_cast<char>(c)), c == '/' || c == '\\') << c;
}

TEST(AsciiTest, SplitsAtEveryByteOfTheKindEmptyPiecesKept) {
  const struct {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {{"", {""}}, {"a", {"a"}}, {"a\tb", {"a", "b"}}, {"\ta\t\t", {"", "a", "", ""}}};
  for (const auto& c : cases) EXPECT_EQ(c.pieces, textops::SplitAt(c.text, '\t')) << c.text;
  EXPECT_EQ(std::vector<std::string>({"x", "y"}), textops::SplitAt(std::string("x\0y", 3), '\0'));
}

}  // namespace
