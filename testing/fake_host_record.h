// Private to the FakeHost: what both targets record and answer, under one
// mutex (on Windows the watching thread writes it while the test's thread
// reads it).
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "testing/fake_host.h"
#include "testing/scratch_folder.h"

namespace kyxtest {

class FakeHostRecord {
 public:
  // Records the box and gives the button to press for it.
  int AnswerBox(const ShownBox& seen);
  // Counts and records a message to the main window; gives its answer.
  intptr_t Message(unsigned message, uintptr_t wParam, intptr_t lParam);
  // Records a picker shown; false when it is to be cancelled, else true
  // and the folder it returns.
  bool ShowPicker(platform::WindowRef owner, const std::string& title, const std::string& start,
                  std::string* folder);
  bool LeftAlone(const std::string& caption) const;
  void Opened(const std::string& file);
  bool KeyDown(int key) const;

  mutable std::mutex mutex;
  std::deque<int> answers;
  std::vector<ShownBox> boxes;
  std::set<std::string> leftAlone;
  bool watchProgress = false;
  unsigned rangeMessage = 0, stepMessage = 0;
  std::function<intptr_t(unsigned, uintptr_t, intptr_t)> handler;
  std::vector<ProgressPhase> phases;
  std::map<unsigned, int> sent;
  bool pickerAccepts = true;
  std::string pickerChoice;
  int pickerShown = 0;
  platform::WindowRef pickerOwner = 0;
  std::string pickerTitle, pickerStart;
  std::vector<std::string> opened;
  std::set<int> keys;
  std::vector<std::unique_ptr<ScratchFolder>> pickerFolders;
};

}  // namespace kyxtest
