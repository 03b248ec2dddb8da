// Linux tests only: a window system table, installed for the lifetime of a
// TRecordingWindowSystem, that records what the add-on asks of the window
// system and answers with what the test set.
#pragma once
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "platform/posix_host_api.h"

struct TWindowSystemRecord {
  int messageBoxes = 0;
  uintptr_t owner = 0;
  std::string caption, text, initialFolder, opened;
  unsigned flags = 0;
  int answer = 0;
  std::set<int> keysDown;
  std::string chosenFolder;  // empty: the picker is cancelled
};

class TRecordingWindowSystem {
 public:
  TRecordingWindowSystem() {
    Record() = TWindowSystemRecord();
    platform::SetPosixWindowSystem(&kTable);
  }
  ~TRecordingWindowSystem() { platform::SetPosixWindowSystem(nullptr); }
  TRecordingWindowSystem(const TRecordingWindowSystem&) = delete;
  TRecordingWindowSystem& operator=(const TRecordingWindowSystem&) = delete;

  static TWindowSystemRecord& Record() {
    static TWindowSystemRecord record;
    return record;
  }

 private:
  static int MessageBox(uintptr_t owner, const char* caption, const char* text, unsigned flags) {
    TWindowSystemRecord& r = Record();
    ++r.messageBoxes;
    r.owner = owner;
    r.caption = caption;
    r.text = text;
    r.flags = flags;
    return r.answer;
  }
  static int IsKeyDown(int key) { return Record().keysDown.count(key) ? 1 : 0; }
  static int Browse(uintptr_t owner, const char* title, const char* initial, char* out, int size) {
    TWindowSystemRecord& r = Record();
    r.owner = owner;
    r.caption = title;
    r.initialFolder = initial;
    if (r.chosenFolder.empty()) return 0;
    std::strncpy(out, r.chosenFolder.c_str(), size - 1);
    return 1;
  }
  static int ShellOpen(const char* file) {
    Record().opened = file;
    return 1;
  }

  static constexpr KyxWindowSystem kTable = {nullptr, nullptr, &MessageBox, &IsKeyDown, &Browse,
                                             &ShellOpen};
};
