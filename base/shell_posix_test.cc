/*
 * Runs the shell helpers against a FakeHost: a test sets what the host answers, calls the helper
 * and reads back what reached the host. The helpers take no host argument, so the FakeHost has to
 * be alive when they are called.
 */
#include <gtest/gtest.h>

#include "base/shell.h"
#include "platform/window.h"
#include "testing/fake_host.h"

namespace {

TEST(KeyStateTest, AsksForTheRightKeys) {
  struct Case {
    int key;
    bool ctrl, shift, alt;
  };
  // clang-format off
  static const Case kCases[] = {
      {platform::kVkControl, true, false, false},
      {platform::kVkShift, false, true, false},
      {platform::kVkMenu, false, false, true},
      {0x41, false, false, false},
  };
  // clang-format on
  kyxtest::FakeHost host;
  for (const Case& c : kCases) {
    // Replaces the keys held in the round before, or Ctrl would still count as down in the Shift
    // row.
    host.HoldKeys({c.key});
    EXPECT_EQ(IsCtrlDown(), c.ctrl) << "key " << c.key;
    EXPECT_EQ(IsShiftDown(), c.shift) << "key " << c.key;
    EXPECT_EQ(IsAltDown(), c.alt) << "key " << c.key;
  }
}

TEST(BrowseForFolderTest, PassesTheStartFolderAndTheAnswer) {
  kyxtest::FakeHost host;
  host.SetPickerChoice("C:\\Web\\Out");
  EXPECT_EQ(BrowseForFolder(0x99, "Target folder", "C:\\"), "C:\\Web\\Out");
  EXPECT_EQ(host.PickerOwner(), 0x99u);
  EXPECT_EQ(host.PickerTitle(), "Target folder");
  EXPECT_EQ(host.PickerStart(), "C:\\");
  EXPECT_EQ(BrowseForFolder(0, "t", "C:\\Web\\"), "C:\\Web\\Out");
  // The trailing backslash is gone here, while the bare drive above kept its own.
  EXPECT_EQ(host.PickerStart(), "C:\\Web");
  host.SetPickerAccepts(false);
  EXPECT_EQ(BrowseForFolder(0, "t", "C:\\Web"), "") << "cancelled";
}

TEST(ShellOpenTest, GoesToTheHostsWindowSystem) {
  kyxtest::FakeHost host;
  EXPECT_TRUE(ShellOpen("C:\\Web\\index.html", platform::kSwShowNormal));
  EXPECT_EQ(host.Opened(), std::vector<std::string>{"C:\\Web\\index.html"});
}

}  // namespace
