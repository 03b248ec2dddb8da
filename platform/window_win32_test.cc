// The Win32 window layer where it can run unattended: windows, cursor and
// version checks (message boxes and the folder picker wait for a person).
#include "platform/win32.h"

#include "gtest/gtest.h"
#include "platform/window.h"

namespace platform {
namespace {

TEST(WindowWin32Test, WindowsAndVersion) {
  EXPECT_TRUE(IsWindow(reinterpret_cast<WindowRef>(GetDesktopWindow())));
  EXPECT_FALSE(IsWindow(0));
  EXPECT_TRUE(IsWinNT4OrLater());
  EXPECT_FALSE(IsWin95());
  EXPECT_FALSE(IsKeyDown(kVkShift));
}

TEST(WindowWin32Test, MessagesReachAWindow) {
  HWND w = CreateWindowExA(0, "STATIC", "probe", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(w, nullptr);
  WindowRef ref = reinterpret_cast<WindowRef>(w);
  ASSERT_EQ(SendWindowMessage(ref, WM_SETTEXT, 0, reinterpret_cast<intptr_t>("changed")), TRUE);
  char text[32] = {};
  EXPECT_EQ(SendWindowMessage(ref, WM_GETTEXT, sizeof text, reinterpret_cast<intptr_t>(text)), 7);
  EXPECT_STREQ(text, "changed");
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(ref));
}

TEST(WindowWin32Test, WaitCursorComesAndGoes) {
  HCURSOR wait = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
  uintptr_t previous = ShowWaitCursor();
  EXPECT_EQ(GetCursor(), wait);
  RestoreCursor(previous);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(GetCursor()), previous);
}

}  // namespace
}  // namespace platform
