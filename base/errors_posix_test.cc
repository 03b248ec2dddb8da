/*
 * Checks ShowMsgBox through a recording window system: each case sets window and title, scripts an
 * answer and compares the recorded box with the expected one.
 */
#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/test_window_system_posix.h"
#include "platform/window.h"

namespace {

TEST(ShowMsgBoxTest, OwnedByTheApplicationWindowAndCaptionedWithItsTitle) {
  struct Case {
    platform::WindowRef window;
    const char* title;
    const char* text;
    unsigned flags;
    int answer;
  };
  static const Case kCases[] = {
      {0, "Tessaly", "Done.", kMsgInformation, platform::kIdOk},
      {0x42, "My Notes - Tessaly", "Failed!", kMsgError, platform::kIdOk},
      {0x42, "T", "Open it?", kMsgQuestionYesNo, platform::kIdNo},
      {7, "T", "Go on?", kMsgErrorOkCancel, platform::kIdCancel},
      {7, "T", "Which?", kMsgErrorYesNoCancel, platform::kIdYes},
      {7, "T", "unshowable", kMsgError, 0},
  };
  TRecordingWindowSystem windows;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    SetApplicationWindow(c.window);
    SetApplicationTitle(c.title);
    // Must be set before the call, which has to return this value unchanged, including 0 for a box
    // that cannot be shown.
    TRecordingWindowSystem::Record().answer = c.answer;
    EXPECT_EQ(ShowMsgBox(c.text, c.flags), c.answer);
    const TWindowSystemRecord& r = TRecordingWindowSystem::Record();
    EXPECT_EQ(r.owner, c.window);
    EXPECT_EQ(r.caption, c.title);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.flags, c.flags);
  }
  // One box per case, so a box shown twice would be noticed here.
  EXPECT_EQ(TRecordingWindowSystem::Record().messageBoxes, 6);
  // Both settings outlive the test, so the defaults are put back for later tests.
  SetApplicationWindow(0);
  SetApplicationTitle("Tessaly");
}

}  // namespace
