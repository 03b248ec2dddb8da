#include "testing/dialog_windows_win32.h"

#include <vector>

namespace kyxtest {

namespace {

// The system icons a message box shows, with the style bit that asks for
// each.
struct IconStyle {
  LPCSTR icon;
  unsigned flag;
};
const IconStyle kIconStyles[] = {
    {IDI_HAND, MB_ICONHAND},
    {IDI_QUESTION, MB_ICONQUESTION},
    {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
    {IDI_ASTERISK, MB_ICONASTERISK},
};

// The button sets of message boxes by the buttons present, most buttons
// first.
struct ButtonStyle {
  int buttons[3];
  unsigned flag;
};
const ButtonStyle kButtonStyles[] = {
    {{IDYES, IDNO, IDCANCEL}, MB_YESNOCANCEL},
    {{IDYES, IDNO, 0}, MB_YESNO},
    {{IDOK, IDCANCEL, 0}, MB_OKCANCEL},
    {{IDOK, 0, 0}, MB_OK},
};

BOOL CALLBACK ReadPart(HWND child, LPARAM data) {
  DialogParts* parts = reinterpret_cast<DialogParts*>(data);
  const std::string name = ClassOf(child);
  if (name == "SysTreeView32") parts->folderTree = true;
  if (name != "Static") return TRUE;
  if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    HICON shown = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    for (const IconStyle& s : kIconStyles)
      if (shown && shown == LoadIconA(nullptr, s.icon)) parts->iconFlag = s.flag;
    return TRUE;
  }
  std::string text = CaptionOf(child);
  if (text.size() > parts->text.size()) parts->text = text;
  return TRUE;
}

bool HasButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return button && IsWindowVisible(button);
}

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
    return FALSE;
  }
  return TRUE;
}

// Only the statics are asked for their text: every question is a message
// to the picker's thread, which is busy filling its tree.
BOOL CALLBACK ReadStatus(HWND child, LPARAM data) {
  if (ClassOf(child) != "Static") return TRUE;
  std::string text = CaptionOf(child);
  if (text.find(":\\") != std::string::npos) *reinterpret_cast<std::string*>(data) = text;
  return TRUE;
}

}  // namespace

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string CaptionOf(HWND window) {
  char text[4096] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string TextOf(HWND window) {
  int n = static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
  std::vector<char> text(2 * n + 2, '\0');
  SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

HWND FindDialog(const std::function<bool(HWND dialog)>& accepts) {
  Search search{&accepts};
  EnumWindows(&Consider, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

DialogParts ReadDialog(HWND dialog) {
  DialogParts parts;
  EnumChildWindows(dialog, &ReadPart, reinterpret_cast<LPARAM>(&parts));
  parts.buttonFlags = MB_OK;
  for (const ButtonStyle& s : kButtonStyles) {
    bool all = true;
    for (int id : s.buttons) all = all && (id == 0 || HasButton(dialog, id));
    if (all) {
      parts.buttonFlags = s.flag;
      break;
    }
  }
  return parts;
}

std::string PickerStatus(HWND picker) {
  std::string status;
  EnumChildWindows(picker, &ReadStatus, reinterpret_cast<LPARAM>(&status));
  return status;
}

void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 50) {
    if (done()) return true;
    Sleep(50);
  }
  return done();
}

}  // namespace kyxtest
