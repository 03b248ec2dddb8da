#include <gtest/gtest.h>

#include "base/shell.h"
#include "base/test_window_system_posix.h"
#include "platform/window.h"

namespace {

TEST(KeyStateTest, AsksForTheRightKeys) {
  struct Case {
    int key;
    bool ctrl, shift, alt;
  };
  static const Case kCases[] = {
      {platform::kVkControl, true, false, false},
      {platform::kVkShift, false, true, false},
      {platform::kVkMenu, false, false, true},
      {0x41, false, false, false},
  };
  TRecordingWindowSystem windows;
  for (const Case& c : kCases) {
    TRecordingWindowSystem::Record().keysDown = {c.key};
    EXPECT_EQ(IsCtrlDown(), c.ctrl) << "key " << c.key;
    EXPECT_EQ(IsShiftDown(), c.shift) << "key " << c.key;
    EXPECT_EQ(IsAltDown(), c.alt) << "key " << c.key;
  }
}

TEST(BrowseForFolderTest, PassesTheStartFolderAndTheAnswer) {
  TRecordingWindowSystem windows;
  TWindowSystemRecord& r = TRecordingWindowSystem::Record();
  r.chosenFolder = "C:\\Web\\Out";
  EXPECT_EQ(BrowseForFolder(0x99, "Target folder", "C:\\"), "C:\\Web\\Out");
  EXPECT_EQ(r.owner, 0x99u);
  EXPECT_EQ(r.caption, "Target folder");
  EXPECT_EQ(r.initialFolder, "C:\\");
  EXPECT_EQ(BrowseForFolder(0, "t", "C:\\Web\\"), "C:\\Web\\Out");
  EXPECT_EQ(r.initialFolder, "C:\\Web");
  r.chosenFolder.clear();
  EXPECT_EQ(BrowseForFolder(0, "t", "C:\\Web"), "") << "cancelled";
}

TEST(ShellOpenTest, GoesToTheHostsWindowSystem) {
  TRecordingWindowSystem windows;
  EXPECT_TRUE(ShellOpen("C:\\Web\\index.html", platform::kSwShowNormal));
  EXPECT_EQ(TRecordingWindowSystem::Record().opened, "C:\\Web\\index.html");
}

}  // namespace
