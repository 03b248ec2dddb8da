// The test user on Windows: a thread that answers this process's message
// boxes and folder pickers, and the calling thread's keyboard state.
#include "platform/win32.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "options/dialog_controls.h"
#include "options/dialog_test_user.h"
#include "platform/window.h"

struct TTestUser::State {
  std::mutex mutex;
  std::vector<TShownBox> boxes;
  bool pickerAccepts = true;
  int pickerShown = 0;
  std::atomic<bool> stop{false};
  std::thread watcher;
};

namespace {

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  char text[4096] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// A visible dialog window of this process other than the options dialog.
BOOL CALLBACK FindOtherDialog(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && ClassOf(window) == "#32770" && IsWindowVisible(window) &&
      TextOf(window) != kDialogCaption) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

struct TBoxParts {
  std::string text;  // the longest static text
  bool errorIcon = false;
  bool tree = false;  // a folder tree: the picker
};

BOOL CALLBACK ReadPart(HWND child, LPARAM data) {
  TBoxParts* parts = reinterpret_cast<TBoxParts*>(data);
  std::string name = ClassOf(child);
  if (name == "SysTreeView32") parts->tree = true;
  if (name != "Static") return TRUE;
  if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    HICON icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    parts->errorIcon = icon && icon == LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_HAND));
  } else {
    std::string text = TextOf(child);
    if (text.size() > parts->text.size()) parts->text = text;
  }
  return TRUE;
}

void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void Watch(TTestUser::State* s) {
  while (!s->stop) {
    HWND found = nullptr;
    EnumWindows(&FindOtherDialog, reinterpret_cast<LPARAM>(&found));
    if (found) {
      TBoxParts parts;
      EnumChildWindows(found, &ReadPart, reinterpret_cast<LPARAM>(&parts));
      if (parts.tree) {
        Sleep(300);  // the picker selects its start folder as it opens
        bool accepts;
        {
          std::lock_guard<std::mutex> lock(s->mutex);
          ++s->pickerShown;
          accepts = s->pickerAccepts;
        }
        Press(found, accepts ? IDOK : IDCANCEL);
      } else {
        unsigned flags = GetDlgItem(found, IDCANCEL) ? platform::kMbOkCancel : platform::kMbOk;
        if (parts.errorIcon) flags |= platform::kMbIconError;
        {
          std::lock_guard<std::mutex> lock(s->mutex);
          s->boxes.push_back({parts.text, flags});
        }
        Press(found, IDOK);
      }
      for (int i = 0; i < 500 && IsWindow(found) && IsWindowVisible(found); ++i) Sleep(10);
    }
    Sleep(10);
  }
}

}  // namespace

TTestUser::TTestUser() : FState(new State) {
  HoldKeys({});
  FState->watcher = std::thread(&Watch, FState.get());
}

TTestUser::~TTestUser() {
  FState->stop = true;
  FState->watcher.join();
  HoldKeys({});
}

void TTestUser::HoldKeys(const std::set<int>& keys) {
  BYTE state[256] = {};
  GetKeyboardState(state);
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL,
                  VK_LMENU, VK_RMENU, int('A')})
    state[key] = 0;
  for (int key : keys) state[key & 0xFF] = 0x80;
  SetKeyboardState(state);
}

void TTestUser::SetPickerAccepts(bool accepts) {
  std::lock_guard<std::mutex> lock(FState->mutex);
  FState->pickerAccepts = accepts;
}

std::vector<TShownBox> TTestUser::Boxes() const {
  std::lock_guard<std::mutex> lock(FState->mutex);
  return FState->boxes;
}

int TTestUser::PickerShown() const {
  std::lock_guard<std::mutex> lock(FState->mutex);
  return FState->pickerShown;
}
