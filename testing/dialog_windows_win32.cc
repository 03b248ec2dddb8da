/*
 * Finds this process's visible dialogs, reads their controls through messages and posts button
 * clicks. Both enumeration callbacks get a pointer to a local of their caller, valid because the
 * enumeration ends before the caller returns.
 */
#include "testing/dialog_windows_win32.h"

#include <vector>

namespace kyxtest {

namespace {

struct Search {
  const std::function<bool(HWND)>* accepts;
  HWND found = nullptr;
};

BOOL CALLBACK Consider(HWND window, LPARAM data) {
  Search* search = reinterpret_cast<Search*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && ClassOf(window) == "#32770" && IsWindowVisible(window) &&
      (*search->accepts)(window)) {
    search->found = window;
    // Ends the enumeration, so the first accepted dialog wins.
    return FALSE;
  }
  return TRUE;
}

// Only the statics are asked for their text: every question is a message
// to the picker's thread, which is busy filling its tree.
BOOL CALLBACK ReadStatus(HWND child, LPARAM data) {
  if (ClassOf(child) != "Static") return TRUE;
  std::string text = CaptionOf(child);
  // The walk goes on, so the last match wins; C:\Temp matches, \\server\share does not.
  if (text.find(":\\") != std::string::npos) *reinterpret_cast<std::string*>(data) = text;
  return TRUE;
}

}  // namespace

std::string TextOf(HWND window) {
  int n = static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
  // Holds the terminator even at length 0, with slack should the text grow between the messages: n
  // = 3 gives 8 bytes.
  std::vector<char> text(2 * n + 2, '\0');
  SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

HWND FindDialog(const std::function<bool(HWND dialog)>& accepts) {
  Search search{&accepts};
  EnumWindows(&Consider, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string PickerStatus(HWND picker) {
  std::string status;
  EnumChildWindows(picker, &ReadStatus, reinterpret_cast<LPARAM>(&status));
  return status;
}

void Press(HWND dialog, int id) {
  // Posted, not sent, so the caller never waits for the handler.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 50) {
    if (done()) return true;
    Sleep(50);
  }
  // Asks again after the last sleep: 120 ms asks at about 0, 50, 100 and 150; zero asks once.
  return done();
}

}  // namespace kyxtest
