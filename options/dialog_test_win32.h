// Windows test support shared by the dialog's test user and its UI test:
// the class and text of a window of this process, from any thread.
#pragma once
#include "platform/ui_win32.h"

#include <string>
#include <vector>

inline std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

// The caption the system keeps: enough for top-level windows and for
// statics and buttons, and asks nothing of the window's thread.
inline std::string CaptionOf(HWND window) {
  char text[4096] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Asked of the control itself: an edit control's text is not the caption
// the system keeps.
inline std::string TextOf(HWND window) {
  int n = static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
  std::vector<char> text(2 * n + 2, '\0');
  SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}
