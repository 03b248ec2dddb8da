/*
 * Reads back from an open dialog what a message box would have been called with: its text, its
 * icon flag and its button flag. ReadDialog first lets ReadPart visit the child windows, which
 * fill one shared DialogParts, then works out the button set from the visible buttons. A part that
 * is not recognised raises no error.
 */
#include "host/dialog_reading_win32.h"

namespace {

// The system icons a message box shows, with the style bit that asks for
// each.
struct IconStyle {
  // The IDI_ values are resource numbers cast to pointers, not text to be read.
  LPCSTR icon;
  unsigned flag;
};
// clang-format off
const IconStyle kIconStyles[] = {
    {IDI_HAND, MB_ICONHAND},
    {IDI_QUESTION, MB_ICONQUESTION},
    {IDI_EXCLAMATION, MB_ICONEXCLAMATION},
    {IDI_ASTERISK, MB_ICONASTERISK},
};
// clang-format on

// The button sets of message boxes by the buttons present, most buttons
// first.
struct ButtonStyle {
  // A 0 fills an unused place and counts as present.
  int buttons[3];
  unsigned flag;
};
// clang-format off
const ButtonStyle kButtonStyles[] = {
    {{IDYES, IDNO, IDCANCEL}, MB_YESNOCANCEL},
    {{IDYES, IDNO, 0}, MB_YESNO},
    {{IDOK, IDCANCEL, 0}, MB_OKCANCEL},
    {{IDOK, 0, 0}, MB_OK},
};
// clang-format on

BOOL CALLBACK ReadPart(HWND child, LPARAM data) {
  DialogParts* parts = reinterpret_cast<DialogParts*>(data);
  const std::string name = ClassOf(child);
  if (name == "SysTreeView32") parts->folderTree = true;
  if (name != "Static") return TRUE;
  // The type is only the low bits of the style, so the other bits are masked off first.
  if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    HICON shown = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    // System icons are shared: loading one again gives the same handle, so comparing handles is
    // enough.
    for (const IconStyle& s : kIconStyles)
      if (shown && shown == LoadIconA(nullptr, s.icon)) parts->iconFlag = s.flag;
    return TRUE;
  }
  std::string text = CaptionOf(child);
  // The longest label wins, so short captions do not replace the message.
  if (text.size() > parts->text.size()) parts->text = text;
  return TRUE;
}

bool HasButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return button && IsWindowVisible(button);
}

}  // namespace

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string CaptionOf(HWND window) {
  int length = GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  // The length asked for first may be larger than the text, so the string is cut to what was
  // really copied.
  length = GetWindowTextA(window, &text[0], length + 1);
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

DialogParts ReadDialog(HWND dialog) {
  DialogParts parts;
  EnumChildWindows(dialog, &ReadPart, reinterpret_cast<LPARAM>(&parts));
  parts.buttonFlags = MB_OK;
  // The first full match wins. Yes, No and Cancel together also satisfy the Yes/No row, which must
  // therefore come later.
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
