// The FakeHost on Windows: a hidden main window whose procedure records and
// answers, and a thread that watches this process's dialog windows and
// answers them as the user would.
#include "testing/dialog_windows_win32.h"

#include <atomic>
#include <thread>

#include "testing/fake_host.h"
#include "testing/fake_host_record.h"

namespace kyxtest {

struct FakeHost::State : FakeHostRecord {
  HWND window = nullptr;
  std::atomic<bool> stop{false};
  std::thread watcher;
  std::vector<std::string> rootFolders;  // made by MakePickerFolder
};

namespace {

constexpr char kWindowClass[] = "KyxTestHostWindow";

FakeHost::State*& Current() {
  static FakeHost::State* current = nullptr;
  return current;
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER && Current() && window == Current()->window)
    return Current()->Message(message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

// The picker selects its start folder as it fills its tree and shows the
// selected path in its status line: it is ready once that line names a
// folder and stays put.
std::string SettledStatus(HWND picker) {
  std::string status, last;
  for (int still = 0, i = 0; still < 3 && i < 100; ++i) {
    Sleep(100);
    status = PickerStatus(picker);
    still = !status.empty() && status == last ? still + 1 : 0;
    last = status;
  }
  return status;
}

void Answer(FakeHost::State* s, HWND dialog) {
  const std::string caption = CaptionOf(dialog);
  const auto owner = reinterpret_cast<platform::WindowRef>(GetWindow(dialog, GW_OWNER));
  DialogParts parts = ReadDialog(dialog);
  if (parts.folderTree) {
    std::string ignored;  // the picker gives the folder it selected itself
    bool accepts = s->ShowPicker(owner, caption, SettledStatus(dialog), &ignored);
    Press(dialog, accepts ? IDOK : IDCANCEL);
  } else {
    Press(dialog,
          s->AnswerBox({owner, caption, parts.text, parts.buttonFlags | parts.iconFlag, 0}));
  }
}

void Watch(FakeHost::State* s) {
  while (!s->stop) {
    // A box or picker has a caption and controls; a dialog of the test's
    // own on its way out may have neither.
    HWND found = FindDialog([s](HWND dialog) {
      std::string caption = CaptionOf(dialog);
      return GetWindow(dialog, GW_CHILD) && !caption.empty() && !s->LeftAlone(caption);
    });
    if (found) {
      Answer(s, found);
      WaitFor([found] { return !IsWindow(found) || !IsWindowVisible(found); });
    }
    Sleep(10);
  }
}

}  // namespace

FakeHost::FakeHost(std::vector<int> answers) : FState(new State), FRecord(FState.get()) {
  FState->answers.assign(answers.begin(), answers.end());
  static const bool registered = [] {
    WNDCLASSA cls = {};
    cls.lpfnWndProc = &Procedure;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = kWindowClass;
    return RegisterClassA(&cls) != 0;
  }();
  (void)registered;
  Current() = FState.get();
  FState->window = CreateWindowExA(0, kWindowClass, "Tessaly", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                                   nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  HoldKeys({});
  FState->watcher = std::thread(&Watch, FState.get());
}

FakeHost::~FakeHost() {
  FState->stop = true;
  FState->watcher.join();
  HoldKeys({});
  if (FState->window) DestroyWindow(FState->window);
  for (const std::string& folder : FState->rootFolders) RemoveDirectoryA(folder.c_str());
  Current() = nullptr;
}

platform::WindowRef FakeHost::Window() const {
  return reinterpret_cast<platform::WindowRef>(FState->window);
}

void FakeHost::HoldKeys(const std::set<int>& keys) {
  BYTE state[256] = {};
  GetKeyboardState(state);
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL,
                  VK_LMENU, VK_RMENU, int('A')})
    state[key] = 0;
  for (int key : keys) state[key & 0xFF] = 0x80;
  SetKeyboardState(state);
}

std::string FakeHost::MakePickerFolder() {
  for (int n = 0; n < 1000; ++n) {
    std::string folder = "C:\\kyx-picker-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(FState->rootFolders.size() + n);
    if (CreateDirectoryA(folder.c_str(), nullptr)) {
      FState->rootFolders.push_back(folder);
      return folder;
    }
  }
  return std::string();
}

bool FakeHost::SeesShellOpen() { return false; }

void FakeHost::SetFormRunner(int (*)(uintptr_t, const KyxForm*)) {}

}  // namespace kyxtest
