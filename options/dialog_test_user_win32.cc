// The test user on Windows: a thread that answers this process's message
// boxes and folder pickers, and the calling thread's keyboard state.
#include "platform/ui_win32.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "options/dialog_controls.h"
#include "options/dialog_test_user.h"
#include "options/dialog_test_win32.h"
#include "platform/window.h"

struct TTestUser::State : TTestUserRecord {
  std::vector<std::string> folders;
  std::atomic<bool> stop{false};
  std::thread watcher;
};

namespace {

// A visible dialog window of this process other than the options dialog.
BOOL CALLBACK FindOtherDialog(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // A box or picker has a caption and controls; the options dialog on its
  // way out may have neither.
  std::string caption = CaptionOf(window);
  if (process == GetCurrentProcessId() && ClassOf(window) == "#32770" && IsWindowVisible(window) &&
      GetWindow(window, GW_CHILD) && !caption.empty() && caption != kDialogCaption) {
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
    std::string text = CaptionOf(child);
    if (text.size() > parts->text.size()) parts->text = text;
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

// The picker's status line: the path of the selected folder.
std::string StatusOf(HWND picker) {
  std::string status;
  EnumChildWindows(picker, &ReadStatus, reinterpret_cast<LPARAM>(&status));
  return status;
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
        // The picker selects its start folder as it fills its tree and shows
        // the selected path in its status line: it is ready once that line
        // names a folder and stays put.
        std::string status, last;
        for (int still = 0, i = 0; still < 3 && i < 100; ++i) {
          Sleep(100);
          status = StatusOf(found);
          still = !status.empty() && status == last ? still + 1 : 0;
          last = status;
        }
        bool accepts;
        {
          std::lock_guard<std::mutex> lock(s->mutex);
          ++s->pickerShown;
          s->pickerOwner = reinterpret_cast<uintptr_t>(GetWindow(found, GW_OWNER));
          accepts = s->pickerAccepts;
        }
        Press(found, accepts ? IDOK : IDCANCEL);
      } else if (!parts.text.empty()) {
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

TTestUser::TTestUser() : FState(new State), FRecord(FState.get()) {
  HoldKeys({});
  FState->watcher = std::thread(&Watch, FState.get());
}

TTestUser::~TTestUser() {
  FState->stop = true;
  FState->watcher.join();
  HoldKeys({});
  for (const std::string& folder : FState->folders) RemoveDirectoryA(folder.c_str());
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

std::string TTestUser::MakePickerFolder() {
  for (int n = 0; n < 1000; ++n) {
    std::string folder = "C:\\kyx-picker-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(FState->folders.size() + n);
    if (CreateDirectoryA(folder.c_str(), nullptr)) {
      FState->folders.push_back(folder);
      return folder;
    }
  }
  return std::string();
}
