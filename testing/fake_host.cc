// The FakeHost's record and answers, the same on both targets.
#include "testing/fake_host.h"

#include "platform/window.h"
#include "testing/fake_host_record.h"

namespace kyxtest {

namespace {

// The mask keeps the button bits and drops the icon bits, so a Yes/No box with a question icon
// still gives kIdYes. Every button set without a Yes gives kIdOk.
int FirstButton(unsigned flags) {
  unsigned buttons = flags & 0x0F;
  return buttons == platform::kMbYesNo || buttons == platform::kMbYesNoCancel ? platform::kIdYes
                                                                              : platform::kIdOk;
}

}  // namespace

// Whatever answer the caller put in seen is overwritten. With the script {Cancel, No}, the first
// two boxes take those and the third falls back to FirstButton.
int FakeHostRecord::AnswerBox(const ShownBox& seen) {
  std::lock_guard<std::mutex> lock(mutex);
  ShownBox box = seen;
  if (!answers.empty()) {
    box.answer = answers.front();
    answers.pop_front();
  } else {
    box.answer = FirstButton(box.flags);
  }
  // Stored only now, so that the recorded copy carries the button that was chosen.
  boxes.push_back(box);
  return box.answer;
}

// Counting and recording happen under the lock, the handler call after it. A message is thus
// already in the counts and phases when the handler looks.
intptr_t FakeHostRecord::Message(unsigned message, uintptr_t wParam, intptr_t lParam) {
  std::function<intptr_t(unsigned, uintptr_t, intptr_t)> answer;
  {
    std::lock_guard<std::mutex> lock(mutex);
    ++sent[message];
    // Both message numbers are 0 until WatchProgress is called; the flag keeps a message 0 from
    // matching them.
    if (watchProgress && message == rangeMessage) {
      // lParam is taken as a pointer to a C string and its text is copied at once, so the sender's
      // buffer need not outlive the call.
      phases.push_back({lParam ? reinterpret_cast<const char*>(lParam) : "<null>", wParam, 0});
    } else if (watchProgress && message == stepMessage) {
      // Only a step with wParam 0 and lParam 1 counts, on the latest phase. Any other becomes a
      // marker phase with its wParam as range, so a comparison of phases shows it; good steps
      // after a marker count on the marker.
      if (wParam == 0 && lParam == 1 && !phases.empty())
        ++phases.back().steps;
      else
        phases.push_back({"<step before any range or with other parameters>", wParam, 0});
    }
    // The copy lets SetMessageHandler replace the handler while this call still runs the old one.
    answer = handler;
  }
  // Unlocked: the handler may ask the FakeHost for what it recorded.
  return answer ? answer(message, wParam, lParam) : 0;
}

// The folder is filled in even when the result is false, so callers must go by the result.
// Cancelled pickers count as shown too; owner, title and start are those of the last call only.
bool FakeHostRecord::ShowPicker(platform::WindowRef owner, const std::string& title,
                                const std::string& start, std::string* folder) {
  std::lock_guard<std::mutex> lock(mutex);
  ++pickerShown;
  pickerOwner = owner;
  pickerTitle = title;
  pickerStart = start;
  *folder = pickerChoice.empty() ? start : pickerChoice;
  return pickerAccepts;
}

bool FakeHostRecord::LeftAlone(const std::string& caption) const {
  std::lock_guard<std::mutex> lock(mutex);
  return leftAlone.count(caption) != 0;
}

void FakeHostRecord::Opened(const std::string& file) {
  std::lock_guard<std::mutex> lock(mutex);
  opened.push_back(file);
}

bool FakeHostRecord::KeyDown(int key) const {
  std::lock_guard<std::mutex> lock(mutex);
  return keys.count(key) != 0;
}

// The accessors of the record; the target's files hold the rest.

void FakeHost::WatchProgress(unsigned rangeMessage, unsigned stepMessage) {
  // One lock covers all three fields, so Message cannot see the flag set with stale numbers.
  // Phases recorded earlier are kept.
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  FRecord->watchProgress = true;
  FRecord->rangeMessage = rangeMessage;
  FRecord->stepMessage = stepMessage;
}

void FakeHost::SetMessageHandler(std::function<intptr_t(unsigned, uintptr_t, intptr_t)> handler) {
  // An empty function takes the handler away again, and messages then get 0.
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  FRecord->handler = std::move(handler);
}

std::vector<ProgressPhase> FakeHost::Progress() const {
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  return FRecord->phases;
}

int FakeHost::MessagesSent(unsigned message) const {
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  // Looked up with find, since operator[] would add an entry and is not available on a const map.
  auto it = FRecord->sent.find(message);
  return it == FRecord->sent.end() ? 0 : it->second;
}

void FakeHost::SetAnswers(std::vector<int> answers) {
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  // Replaces what is left of the script; boxes already recorded stay.
  FRecord->answers.assign(answers.begin(), answers.end());
}

std::vector<ShownBox> FakeHost::Boxes() const {
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  return FRecord->boxes;
}

std::string FakeHost::BoxTexts() const {
  std::string all;
  // Boxes() takes the lock itself and returns a copy. Holding the mutex here as well would lock it
  // twice in one thread, which std::mutex does not allow.
  for (const ShownBox& box : Boxes()) all += box.text + "\n";
  return all;
}

void FakeHost::LeaveDialogAlone(const std::string& caption) {
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  FRecord->leftAlone.insert(caption);
}

void FakeHost::SetPickerAccepts(bool accepts) {
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  FRecord->pickerAccepts = accepts;
}

void FakeHost::SetPickerChoice(const std::string& folder) {
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  // An empty folder brings back the default, where the picker gives its start folder.
  FRecord->pickerChoice = folder;
}

int FakeHost::PickerShown() const {
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  return FRecord->pickerShown;
}

platform::WindowRef FakeHost::PickerOwner() const {
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  return FRecord->pickerOwner;
}

std::string FakeHost::PickerTitle() const {
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  return FRecord->pickerTitle;
}

std::string FakeHost::PickerStart() const {
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  return FRecord->pickerStart;
}

std::vector<std::string> FakeHost::Opened() const {
  std::lock_guard<std::mutex> lock(FRecord->mutex);
  return FRecord->opened;
}

}  // namespace kyxtest
