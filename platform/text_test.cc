#include "platform/text.h"

#include "gtest/gtest.h"

namespace platform {
namespace {

TEST(AnsiLowerCaseTest, LowersLetters) {
  struct Case {
    const char* in;
    const char* out;
  };
  // clang-format off
  static const Case kCases[] = {
      {"", ""},
      {"Note.HTML", "note.html"},
      {"ABCXYZ abcxyz 0189 @[`{", "abcxyz abcxyz 0189 @[`{"},
      {"Already lower", "already lower"},
  };
  // clang-format on
  for (const Case& c : kCases) EXPECT_EQ(AnsiLowerCase(c.in), c.out) << '"' << c.in << '"';
}

TEST(FormatShortDateTest, FormatsValidDates) {
  struct Case {
    int y, m, d;
    const char* dayText;
  };
  static const Case kCases[] = {
      {1999, 12, 31, "31"},
      {2000, 2, 29, "29"},
      {2024, 7, 14, "14"},
      {1601, 1, 1, "1"},
  };
  for (const Case& c : kCases) {
    std::string out;
    ASSERT_TRUE(FormatShortDate(c.y, c.m, c.d, &out)) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_NE(out.find(c.dayText), std::string::npos)
        << c.y << "-" << c.m << "-" << c.d << ": " << out;
    std::string year = std::to_string(c.y);
    EXPECT_NE(out.find(year.substr(2)), std::string::npos)
        << c.y << "-" << c.m << "-" << c.d << ": " << out;
  }
}

TEST(FormatShortDateTest, RefusesInvalidDates) {
  struct Case {
    int y, m, d;
  };
  static const Case kCases[] = {
      {2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31}, {2024, 13, 1},
      {2024, 0, 10}, {2024, 5, 0},  {1600, 6, 1},
  };
  for (const Case& c : kCases) {
    std::string out = "untouched";
    EXPECT_FALSE(FormatShortDate(c.y, c.m, c.d, &out)) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(out, "untouched");
  }
}

TEST(PageCharsetTest, NamesALowerCaseCharset) {
  std::string name = PageCharset();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(AnsiLowerCase(name), name);
  EXPECT_EQ(name.find(' '), std::string::npos) << name;
}

}  // namespace
}  // namespace platform
