/*
 * Checks the texts and the copy rule by calling the functions directly, without loading the
 * library. The menu entry counter is shared by the tests of the program, so those that format
 * entries read it first and expect numbers relative to it, which keeps them independent of the
 * order they run in.
 */
#include "addon/host_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Joins the expected entry piece by piece instead of using the format string under test.
std::string Entry(int n, int popmenu, const std::string& caption, const std::string& hint,
                  const std::string& procname, const std::string& localeid,
                  const std::string& shortcut, int menupos) {
  const std::string m = "\nmenu[" + std::to_string(n) + "].";
  return m + "popmenu=" + std::to_string(popmenu) + m + "caption=" + caption + m + "hint=" + hint +
         m + "procname=" + procname + m + "localeid=" + localeid + m + "shortcut=" + shortcut + m +
         "menupos=" + std::to_string(menupos);
}

TEST(AddonDescription, NamesTheVersionAndTheKeyFeature) {
  const std::string text = AddonDescription();
  const std::string head = "Webloom Ver 1.5 for Tessaly 4.70+\r\n";
  const std::string tail =
      "\r\n------ Key Features ------\r\nConvert Tessaly .kyx databases into Webloom and "
      "webpages.\r\n";
  // Without this, the subtractions below could wrap around.
  ASSERT_GT(text.size(), head.size() + tail.size());
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // Between them: two copyright lines, each ended by CR LF.
  const std::string notice = text.substr(head.size(), text.size() - head.size() - tail.size());
  const size_t first = notice.find("\r\n");
  ASSERT_NE(first, std::string::npos) << notice;
  EXPECT_GT(first, 0u);
  // The second CR LF must be the last two characters of the notice, which proves that there are
  // exactly two lines.
  EXPECT_EQ(notice.find("\r\n", first + 2), notice.size() - 2) << notice;
  EXPECT_NE(notice.find("Copyright"), std::string::npos);
}

TEST(FormatMenuEntry, NumbersEachEntryWithTheCounter) {
  const int before = MenuEntryCounter();
  // The percent signs must come through literally, and -3 shows that popmenu is printed as a
  // signed number.
  EXPECT_EQ(FormatMenuEntry(-3, "Cap 100%", "Hint %s", "proc", "Loc", "Ctrl+W", 7),
            Entry(before, -3, "Cap 100%", "Hint %s", "proc", "Loc", "Ctrl+W", 7));
  EXPECT_EQ(MenuEntryCounter(), before + 1);
  EXPECT_EQ(FormatMenuEntry(6, "", "", "", "", "", -1),
            Entry(before + 1, 6, "", "", "", "", "", -1));
  EXPECT_EQ(MenuEntryCounter(), before + 2);
}

TEST(MenuRegistrationText, RegistersTheSeparatorAndTheCommand) {
  // Must be read before the text is built, which moves the counter on by two.
  const int n = MenuEntryCounter();
  const std::string text = MenuRegistrationText();
  EXPECT_EQ(text,
            Entry(n, 6, "-", "", "", "", "", -1) +
                Entry(n + 1, 6, "Webloom ...", "Convert .kyx database into Webloom and webpages",
                      "_tsq_addon_kyx2webloom", "Menu_ExportToWebloom", "", -1));
  EXPECT_EQ(MenuEntryCounter(), n + 2);
}

TEST(CopyToHostBuffer, CutsAndTerminates) {
  struct Case {
    int length;
    std::string expected;  // what the buffer holds up to its terminator
  };
  // Length 5 cuts to four characters, 6 is the exact fit for "abcde" and its terminator, and 9
  // leaves spare room.
  static const Case kCases[] = {{1, ""}, {2, "a"}, {5, "abcd"}, {6, "abcde"}, {9, "abcde"}};
  for (const Case& c : kCases) {
    std::vector<char> buffer(12, 'Z');
    CopyToHostBuffer("abcde", buffer.data(), c.length);
    EXPECT_EQ(std::string(buffer.data()), c.expected) << "length " << c.length;
    // The first byte behind the terminator. At length 9 this is index 6, inside the given length,
    // so the copy must not pad the rest either.
    EXPECT_EQ(buffer[c.expected.size() + 1], 'Z') << "wrote past the text, length " << c.length;
  }
}

TEST(CopyToHostBuffer, WritesNothingWithoutRoom) {
  for (int length : {0, -1, -100}) {
    // The array has no terminator, hence the explicit count of 4 when it is compared.
    char buffer[4] = {'Z', 'Z', 'Z', 'Z'};
    CopyToHostBuffer("abc", buffer, length);
    EXPECT_EQ(std::string(buffer, 4), "ZZZZ") << "length " << length;
  }
  CopyToHostBuffer("abc", nullptr, 10);  // must not crash
}

}  // namespace
