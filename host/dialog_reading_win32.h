// Windows only: a dialog window of this process read as a user sees it.
// kyx's main window answers the add-on's boxes and picker with it, and the
// test library's fake host does the same from a thread of its own.
#pragma once
#include "platform/win32.h"

#include <string>

std::string ClassOf(HWND window);
// A window's text (GetWindowText): a top-level window's caption, the text
// of a static, a button or an edit control.
std::string CaptionOf(HWND window);

// What a dialog shows: its longest static text, the message box icon (as
// its MB_ICON style bit), whether it holds a folder tree (the folder
// picker), and the buttons of a message box (as their MB_ style bits).
struct DialogParts {
  std::string text;
  unsigned iconFlag = 0;
  bool folderTree = false;
  unsigned buttonFlags = 0;
};
DialogParts ReadDialog(HWND dialog);
