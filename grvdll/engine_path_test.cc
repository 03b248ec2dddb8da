/*
 * Checks the splitting of engine paths and the check of entry names with tables of inputs and
 * expected results.
 */
#include "grvdll/engine_path.h"

#include <gtest/gtest.h>

namespace grv {
namespace {

// Brackets show where each name begins and ends, so a wrongly cut or empty name changes the text:
// "a\b" gives "[a][b]", an empty list "".
std::string Joined(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::string_view n : names) out += "[" + std::string(n) + "]";
  return out;
}

TEST(EnginePath, Split) {
  struct Case {
    const char* path;
    const char* names;
  };
  // clang-format off
  const Case cases[] = {
      {"\\Organizer\\data\\Home\\News", "[Organizer][data][Home][News]"},
      {"\\Organizer\\data\\", "[Organizer][data]"},
      {"Organizer\\data", "[Organizer][data]"},
      {"\\\\Organizer\\\\\\data\\\\", "[Organizer][data]"},
      {"\\Organizer\\data\\Home\\img/logo.gif", "[Organizer][data][Home][img][logo.gif]"},
      {"", ""},
      {"\\", ""},
      {"/\\/", ""},
      {"a", "[a]"},
      {"..\\x", "[..][x]"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(Joined(SplitEnginePath(c.path)), c.names) << c.path;
}

TEST(EnginePath, GoodNames) {
  for (const char* name :
       {"Home", "_~_~_notes.rtf", "a b", "...", ".hidden", "\xC3\xA9t\xC3\xA9"}) {
    EXPECT_EQ(CheckEntryName(name), "") << name;
  }
}

TEST(EnginePath, BadNames) {
  struct Case {
    // A std::string, since a plain C string would end at the zero byte of the last case.
    std::string name;
    const char* problem;
  };
  const Case cases[] = {
      {"", "empty"},         {".", "relative"},    {"..", "relative"},
      {"a\\b", "separator"}, {"a/b", "separator"}, {std::string("a\0b", 3), "zero byte"},
  };
  for (const Case& c : cases) {
    // Looks for a key word only, so the messages can be reworded around it.
    EXPECT_NE(CheckEntryName(c.name).find(c.problem), std::string::npos) << "'" << c.name << "'";
  }
}

}  // namespace
}  // namespace grv
