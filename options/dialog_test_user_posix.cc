// The test user on Linux: the host's window system table, answered from
// memory.
#include <cstring>
#include <mutex>

#include "base/test_support.h"
#include "options/dialog_test_user.h"
#include "platform/posix_host_api.h"

struct TTestUser::State : TTestUserRecord {
  std::set<int> keys;
  KyxWindowSystem table = {};
  std::vector<std::unique_ptr<TScratchFolder>> folders;
};

namespace {

// The window system table holds plain functions with no context argument, so they find their test
// user through this pointer. It has room for one: a second user alive at the same time would take
// over the first one's calls.
TTestUser::State*& Current() {
  static TTestUser::State* current = nullptr;
  return current;
}

int MessageBoxOf(uintptr_t, const char*, const char* text, unsigned flags) {
  TTestUser::State* s = Current();
  if (!s) return 0;
  std::lock_guard<std::mutex> lock(s->mutex);
  s->boxes.push_back({text ? text : "", flags});
  return 1;  // OK, the first button of every box the dialog shows
}

int KeyDownOf(int key) {
  TTestUser::State* s = Current();
  if (!s) return 0;
  std::lock_guard<std::mutex> lock(s->mutex);
  return s->keys.count(key) ? 1 : 0;
}

int BrowseOf(uintptr_t owner, const char*, const char* initial, char* out, int size) {
  TTestUser::State* s = Current();
  if (!s || !out || size < 1) return 0;
  std::lock_guard<std::mutex> lock(s->mutex);
  // Counted before the answer is chosen, so that a cancelled picker is recorded too.
  ++s->pickerShown;
  s->pickerOwner = owner;
  if (!s->pickerAccepts) return 0;
  std::string folder = initial ? initial : "";
  // The path must fit together with its terminator: a buffer of 10 takes at most 9 characters. A
  // longer or empty start folder counts as cancelled.
  if (folder.empty() || folder.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(out, folder.c_str(), folder.size() + 1);
  return 1;
}

}  // namespace

TTestUser::TTestUser() : FState(new State), FRecord(FState.get()) {
  FState->table.message_box = &MessageBoxOf;
  FState->table.is_key_down = &KeyDownOf;
  FState->table.browse_for_folder = &BrowseOf;
  // Set before the table is installed, so that the first call through it finds a state.
  Current() = FState.get();
  platform::SetPosixWindowSystem(&FState->table);
}

TTestUser::~TTestUser() {
  // The table goes first, as it is part of the state that is freed after this body.
  platform::SetPosixWindowSystem(nullptr);
  Current() = nullptr;
}

void TTestUser::HoldKeys(const std::set<int>& keys) {
  std::lock_guard<std::mutex> lock(FState->mutex);
  FState->keys = keys;
}

// The table starts zeroed and the constructor sets no runner, so run_form is null until this is
// called.
void TTestUser::SetFormRunner(int (*runner)(uintptr_t owner, const KyxForm* form)) {
  FState->table.run_form = runner;
}

std::string TTestUser::MakePickerFolder() {
  FState->folders.emplace_back(new TScratchFolder);
  return FState->folders.back()->Path();
}
