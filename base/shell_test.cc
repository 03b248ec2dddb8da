/*
 * Checks the shell helpers' rule for the picker's starting folder, their answer to item pointers
 * and the exclusion of the two system families.
 */
#include "base/shell.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowseForFolderTest, StartFolderDropsOneTrailingBackslash) {
  struct Case {
    const char* initial;
    const char* start;
  };
  // clang-format off
  static const Case kCases[] = {
      {"C:\\", "C:\\"},          {"C:", "C:"},
      {"C:\\Web\\", "C:\\Web"},  {"C:\\Web\\\\", "C:\\Web\\"},
      {"C:\\Web", "C:\\Web"},    {"", ""},
      {"\\\\srv\\share\\", "\\\\srv\\share"},
  };
  // clang-format on
  for (const Case& c : kCases) EXPECT_EQ(PickerStartFolder(c.initial), c.start) << c.initial;
}

TEST(ShellHelpersTest, ShellItemsAndSystemFamily) {
  EXPECT_TRUE(FreeShellItem(nullptr));
  int notAnItem = 0;
  EXPECT_FALSE(FreeShellItem(&notAnItem));
  // Both may be false, so the check also holds on a system of neither family.
  EXPECT_FALSE(IsWinNT4OrLater() && IsWin95()) << "the two families exclude each other";
}

}  // namespace
