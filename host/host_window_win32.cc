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

#include "host/dialog_reading_win32.h"
#include "host/host_window.h"
#include "options/dialog_controls.h"

namespace {

constexpr char kWindowClass[] = "KyxHostMainWindow";
// wParam: a dialog window that activated.
constexpr UINT kMsgAnswerDialog = WM_APP + 0x51;
constexpr char kDialogClass[] = "#32770";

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
    default: return CaptionOf(control);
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
  return CaptionOf(dialog) == kDialogCaption && GetDlgItem(dialog, kIdTargetFolder) != nullptr;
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
    const DialogParts parts = ReadDialog(dialog);
    if (parts.folderTree) {
      // kyx has no folder to offer: the picker is cancelled.
      FSession->BrowseForFolder(CaptionOf(dialog), "");
      Press(dialog, IDCANCEL);
      return;
    }
    const unsigned flags = parts.buttonFlags | parts.iconFlag;
    const int id = FSession->MessageBox(CaptionOf(dialog), parts.text, flags);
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
    if (!FSession->AnswerDialog(CaptionOf(dialog), fields)) {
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
      if (message >= WM_USER) return g_window->FSession->WindowMessage(message, wParam, lParam);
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
bool TerminalAnswersMessageBoxes() { return false; }
