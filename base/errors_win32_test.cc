// ShowMsgBox against the real Win32 message box: a watcher thread finds the
// box by its caption, reads its text and presses a button.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/errors.h"

namespace {

struct TSeenBox {
  std::string text;
  HWND owner = nullptr;
  std::string buttons;  // the answers it offers, e.g. "YNC"
  bool found = false;
};

// Waits (up to 20 s) for a dialog captioned caption, records it and presses
// button.
void AnswerBox(const std::string& caption, int button, TSeenBox* seen) {
  for (int i = 0; i < 400 && !seen->found; ++i) {
    HWND box = FindWindowA("#32770", caption.c_str());
    if (box) {
      char text[512] = {0};
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
      seen->text = text;
      seen->owner = GetWindow(box, GW_OWNER);
      static const struct {
        int id;
        char letter;
      } kButtons[] = {{IDOK, 'O'}, {IDYES, 'Y'}, {IDNO, 'N'}, {IDCANCEL, 'C'}};
      for (const auto& b : kButtons)
        if (GetDlgItem(box, b.id)) seen->buttons += b.letter;
      seen->found = true;
      PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      return;
    }
    Sleep(50);
  }
}

TEST(ShowMsgBoxWin32Test, CaptionTextFlagsAndAnswer) {
  struct Case {
    const char* text;
    unsigned flags;
    int button;
    const char* buttons;
  };
  static const Case kCases[] = {
      {"Done.", kMsgInformation, IDOK, "O"},
      {"Open it?", kMsgQuestionYesNo, IDNO, "YN"},
      {"Go on?", kMsgErrorOkCancel, IDCANCEL, "OC"},
      {"Which?", kMsgErrorYesNoCancel, IDYES, "YNC"},
  };
  // A hidden window standing in for the host's main window.
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  SetApplicationWindow(reinterpret_cast<platform::WindowRef>(owner));
  SetApplicationTitle("kyx base message box test");
  for (const Case& c : kCases) {
    TSeenBox seen;
    std::thread watcher(AnswerBox, ApplicationTitle(), c.button, &seen);
    int answer = ShowMsgBox(c.text, c.flags);
    watcher.join();
    ASSERT_TRUE(seen.found) << c.text;
    EXPECT_EQ(answer, c.button) << c.text;
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(seen.buttons, c.buttons) << c.text;
    EXPECT_EQ(seen.owner, owner) << c.text;
  }
  SetApplicationWindow(0);
  SetApplicationTitle("Tessaly");
  DestroyWindow(owner);
}

}  // namespace
