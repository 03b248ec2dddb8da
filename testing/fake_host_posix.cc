// The FakeHost on Linux: the host process's window system table, answered
// from the record.
#include <cstring>

#include "platform/posix_host_api.h"
#include "testing/fake_host.h"
#include "testing/fake_host_record.h"

namespace kyxtest {

// The main window is a number the table knows; no other window exists.
constexpr platform::WindowRef kMainWindow = 0x4B59;

// The table lives inside the State, so it lasts as long as the record that its functions answer
// from.
struct FakeHost::State : FakeHostRecord {
  KyxWindowSystem table = {};
};

namespace {

// The table holds plain function pointers without a context argument, so its functions find the
// living FakeHost here. Returning a reference lets the constructor and destructor assign it.
FakeHost::State*& Current() {
  static FakeHost::State* current = nullptr;
  return current;
}

// A message to another window or below 0x0400 gets 0 without being counted or reaching the
// handler.
intptr_t SendOf(uintptr_t window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (!Current() || window != kMainWindow || message < 0x0400) return 0;
  return Current()->Message(message, wParam, lParam);
}

int IsWindowOf(uintptr_t window) { return window == kMainWindow ? 1 : 0; }

// Null strings become empty ones, since a std::string must not be built from null. The trailing 0
// is the answer, which AnswerBox fills in.
int MessageBoxOf(uintptr_t owner, const char* caption, const char* text, unsigned flags) {
  if (!Current()) return 0;
  return Current()->AnswerBox({owner, caption ? caption : "", text ? text : "", flags, 0});
}

int KeyDownOf(int key) { return Current() && Current()->KeyDown(key) ? 1 : 0; }

int BrowseOf(uintptr_t owner, const char* title, const char* initial, char* out, int size) {
  if (!Current() || !out || size < 1) return 0;
  std::string folder;
  if (!Current()->ShowPicker(owner, title ? title : "", initial ? initial : "", &folder)) return 0;
  // The size must leave room for the terminating zero: "C:\Web" has six characters and needs a
  // size of 7. A folder that does not fit reads as a cancel, though the picker is already
  // recorded.
  if (folder.empty() || folder.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(out, folder.c_str(), folder.size() + 1);
  return 1;
}

int ShellOpenOf(const char* file) {
  if (Current()) Current()->Opened(file ? file : "");
  return 1;
}

}  // namespace

// FRecord can be taken from FState in the initializer list because FState is declared first.
FakeHost::FakeHost(std::vector<int> answers) : FState(new State), FRecord(FState.get()) {
  FState->answers.assign(answers.begin(), answers.end());
  KyxWindowSystem& t = FState->table;
  t.send_message = &SendOf;
  t.is_window = &IsWindowOf;
  t.message_box = &MessageBoxOf;
  t.is_key_down = &KeyDownOf;
  t.browse_for_folder = &BrowseOf;
  t.shell_open = &ShellOpenOf;
  // Set before the table is installed, so that a call through the table finds the record.
  Current() = FState.get();
  platform::SetPosixWindowSystem(&FState->table);
}

FakeHost::~FakeHost() {
  // The table is withdrawn first, while the State holding it still exists; FState is destroyed
  // after this body.
  platform::SetPosixWindowSystem(nullptr);
  Current() = nullptr;
}

platform::WindowRef FakeHost::Window() const { return kMainWindow; }

void FakeHost::HoldKeys(const std::set<int>& keys) {
  std::lock_guard<std::mutex> lock(FState->mutex);
  FState->keys = keys;
}

std::string FakeHost::MakePickerFolder() {
  // Keeping the ScratchFolder in the record delays its removal until the FakeHost goes.
  FState->pickerFolders.emplace_back(new ScratchFolder);
  return FState->pickerFolders.back()->Path();
}

bool FakeHost::SeesShellOpen() { return true; }

void FakeHost::SetFormRunner(int (*runner)(uintptr_t owner, const KyxForm* form)) {
  FState->table.run_form = runner;
}

}  // namespace kyxtest
