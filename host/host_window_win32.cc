// The host's main window on Windows: a real, hidden top-level window. Its
// procedure hands the add-on's progress and translated-text messages to the
// session. A computer-based training hook of this thread sees every window
// of the thread activate; for a dialog window (a message box, the options
// dialog, the folder picker) it posts the window to the host window, whose
// procedure then runs inside the dialog's own modal loop: it reads the
// dialog as a user sees it (caption, text, buttons and icon; the options
// dialog's fields) and presses the button the session chooses with a
// WM_COMMAND, as clicking it does. Nothing in the add-on knows about it.
#include "platform/ui_win32.h"

#include <io.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "host/host_window.h"
#include "options/dialog_controls.h"

namespace {

constexpr char kWindowClass[] = "KyxHostMainWindow";
// wParam: a dialog window that activated.
constexpr UINT kMsgAnswerDialog = WM_APP + 0x51;
constexpr char kDialogClass[] = "#32770";

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  int length = GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  length = GetWindowTextA(window, &text[0], length + 1);
  text.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return text;
}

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

// What a message box shows: its longest text and its icon.
struct BoxParts {
  std::string text;
  unsigned iconFlag = 0;
  bool folderTree = false;  // the folder picker, not a message box
};

BOOL CALLBACK ReadBoxPart(HWND child, LPARAM data) {
  BoxParts* parts = reinterpret_cast<BoxParts*>(data);
  const std::string name = ClassOf(child);
  if (name == "SysTreeView32") parts->folderTree = true;
  if (name != "Static") return TRUE;
  if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    HICON shown = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    for (const IconStyle& s : kIconStyles)
      if (shown && shown == LoadIconA(nullptr, s.icon)) parts->iconFlag = s.flag;
    return TRUE;
  }
  std::string text = TextOf(child);
  if (text.size() > parts->text.size()) parts->text = text;
  return TRUE;
}

bool HasButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return button && IsWindowVisible(button);
}

unsigned ButtonFlags(HWND dialog) {
  for (const ButtonStyle& s : kButtonStyles) {
    bool all = true;
    for (int id : s.buttons) all = all && (id == 0 || HasButton(dialog, id));
    if (all) return s.flag;
  }
  return MB_OK;
}

void Press(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The value of a field of the options dialog as its form names it.
std::string DialogFieldValue(HWND dialog, const TDialogControl& c) {
  HWND control = GetDlgItem(dialog, c.Id);
  switch (c.Kind) {
    case TControlKind::RadioGroup:
      for (int i = 0; i < c.ItemCount; ++i)
        if (SendMessageA(GetDlgItem(dialog, RadioItemId(c.Id, i)), BM_GETCHECK, 0, 0) ==
            BST_CHECKED)
          return std::to_string(i);
      return "-1";
    case TControlKind::CheckBox:
      return SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0";
    default:
      return TextOf(control);
  }
}

const TDialogControl* FieldControl(const char* name) {
  int count = 0;
  const TDialogControl* controls = DialogControls(&count);
  for (int i = 0; i < count; ++i)
    if (controls[i].FieldName && std::string(controls[i].FieldName) == name) return &controls[i];
  return nullptr;
}

bool IsOptionsDialog(HWND dialog) {
  return TextOf(dialog) == kDialogCaption && GetDlgItem(dialog, kIdTargetFolder) != nullptr;
}

class Win32HostWindow;
Win32HostWindow* g_window = nullptr;

class Win32HostWindow : public HostWindow {
 public:
  explicit Win32HostWindow(HostSession* session) : FSession(session) {}
  ~Win32HostWindow() override {
    if (FHook) UnhookWindowsHookEx(FHook);
    if (FWindow) DestroyWindow(FWindow);
    HoldKeys(false);
    g_window = nullptr;
  }
  Win32HostWindow(const Win32HostWindow&) = delete;
  Win32HostWindow& operator=(const Win32HostWindow&) = delete;

  bool Create(std::string* error) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);  // fails harmlessly when it is registered already
    FWindow = CreateWindowExA(0, kWindowClass, "Tessaly", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 400, 300, nullptr, nullptr, wc.hInstance, nullptr);
    if (!FWindow) {
      *error = "cannot create the host window (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
    FHook = SetWindowsHookExA(WH_CBT, &CbtHook, nullptr, GetCurrentThreadId());
    if (!FHook) {
      *error = "cannot watch the add-on's windows (error " + std::to_string(GetLastError()) + ")";
      return false;
    }
    g_window = this;
    HoldKeys(true);
    return true;
  }

  uintptr_t Handle() const override { return reinterpret_cast<uintptr_t>(FWindow); }

 private:
  // The keys the session holds down, in this thread's keyboard state, where
  // the add-on's key checks read them.
  void HoldKeys(bool hold) {
    static const int kKeys[][3] = {{VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                                   {VK_MENU, VK_LMENU, VK_RMENU},
                                   {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}};
    BYTE state[256] = {};
    GetKeyboardState(state);
    for (const int* keys : kKeys) {
      const BYTE down = hold && FSession->KeyDown(keys[0]) ? 0x80 : 0;
      for (int i = 0; i < 3; ++i) state[keys[i]] = down;
    }
    SetKeyboardState(state);
  }

  static LRESULT CALLBACK CbtHook(int code, WPARAM wParam, LPARAM lParam) {
    if (g_window && code == HCBT_ACTIVATE) g_window->Activated(reinterpret_cast<HWND>(wParam));
    if (g_window && code == HCBT_DESTROYWND)
      g_window->FAnswered.erase(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  // A dialog that activates is answered once, from the host window's
  // procedure: the hook itself runs in the middle of the activation.
  void Activated(HWND window) {
    if (window == FWindow || ClassOf(window) != kDialogClass) return;
    if (!FAnswered.insert(window).second) return;
    PostMessageA(FWindow, kMsgAnswerDialog, reinterpret_cast<WPARAM>(window), 0);
  }

  void Answer(HWND dialog) {
    if (!IsWindow(dialog)) return;
    if (IsOptionsDialog(dialog)) {
      AnswerOptionsDialog(dialog);
      return;
    }
    BoxParts parts;
    EnumChildWindows(dialog, &ReadBoxPart, reinterpret_cast<LPARAM>(&parts));
    if (parts.folderTree) {
      // kyx has no folder to offer: the picker is cancelled.
      FSession->BrowseForFolder(TextOf(dialog), "");
      Press(dialog, IDCANCEL);
      return;
    }
    const unsigned flags = ButtonFlags(dialog) | parts.iconFlag;
    const int id = FSession->MessageBox(TextOf(dialog), parts.text, flags);
    Press(dialog, id ? id : IDOK);
  }

  // Reads what the dialog shows, then does what a user who agrees does:
  // leaves the folder field (its check may warn) and clicks OK; or clicks
  // Cancel. With --interactive the user does it himself.
  void AnswerOptionsDialog(HWND dialog) {
    if (FSession->Interactive()) return;
    std::vector<ShownField> fields;
    for (const char* name : kShownDialogFields) {
      const TDialogControl* c = FieldControl(name);
      fields.push_back({name, c ? DialogFieldValue(dialog, *c) : ""});
    }
    if (!FSession->AnswerDialog(TextOf(dialog), fields)) {
      Press(dialog, IDCANCEL);
      return;
    }
    for (int id : {static_cast<int>(kIdTargetFolder), IDOK})
      SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
    Press(dialog, IDOK);
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_window && window == g_window->FWindow) {
      if (message == kMsgAnswerDialog) {
        g_window->Answer(reinterpret_cast<HWND>(wParam));
        return 0;
      }
      if (message >= WM_USER)
        return g_window->FSession->WindowMessage(message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  HostSession* FSession;
  HWND FWindow = nullptr;
  HHOOK FHook = nullptr;
  std::set<HWND> FAnswered;
};

}  // namespace

std::unique_ptr<HostWindow> CreateHostWindow(HostSession* session, std::string* error) {
  auto window = std::make_unique<Win32HostWindow>(session);
  if (!window->Create(error)) return nullptr;
  return window;
}

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }
