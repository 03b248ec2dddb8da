// The host application as a test meets it: a main window that records the
// messages the add-on sends it (progress ranges and steps among them) and
// answers them through a handler, message boxes answered from a script and
// recorded, the folder picker, keys held down, documents opened and (on
// Linux) the form runner. One FakeHost at a time; it is in place from its
// construction to its destruction.
//
// Linux: the FakeHost is the window system table of the host process
// (platform::SetPosixWindowSystem); what the add-on asks reaches it
// directly. Windows: the main window is a real hidden window of the thread
// that made the FakeHost, whose procedure records and answers; boxes and
// the picker are real windows, which a thread of the FakeHost watches for:
// it reads a box as a user sees it (caption, text, owner, buttons and
// icon), records it and presses the scripted button, and presses OK or
// Cancel in the picker, whose OK gives the folder it was opened at. Keys
// are held in the calling thread's keyboard state. Dialog windows of the
// caption given to LeaveDialogAlone (a dialog the test drives itself) are
// not touched.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/types.h"

struct KyxForm;

namespace kyxtest {

class FakeHostRecord;

// A message box as the user saw it and the button pressed.
struct ShownBox {
  platform::WindowRef owner = 0;
  std::string caption;
  std::string text;
  unsigned flags = 0;  // the buttons and icon bits of the box
  int answer = 0;
};

// A progress range message and the step messages that followed it.
struct ProgressPhase {
  std::string text;  // the status text the range message carried
  uintptr_t range = 0;
  int steps = 0;
  bool operator==(const ProgressPhase& o) const {
    return text == o.text && range == o.range && steps == o.steps;
  }
};

class FakeHost {
 public:
  // answers: the buttons of the next boxes, in order; once they are used
  // up every box gets its first button (Yes, or OK).
  explicit FakeHost(std::vector<int> answers = {});
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  // The host's main window, as it goes into the parameter block.
  platform::WindowRef Window() const;

  // Window messages from WM_USER up sent to the main window are counted;
  // the two progress messages are also recorded as phases. The handler (if
  // any) gives the answer of every message; else the answer is 0.
  void WatchProgress(unsigned rangeMessage, unsigned stepMessage);
  void SetMessageHandler(
      std::function<intptr_t(unsigned message, uintptr_t wParam, intptr_t lParam)> handler);
  std::vector<ProgressPhase> Progress() const;
  int MessagesSent(unsigned message) const;

  // Message boxes.
  void SetAnswers(std::vector<int> answers);
  std::vector<ShownBox> Boxes() const;
  // The texts of the boxes, one a line, for failure output.
  std::string BoxTexts() const;
  // Windows: dialogs of this caption are the test's own (Linux: no effect).
  void LeaveDialogAlone(const std::string& caption);

  // The folder picker: closed with OK (the default) or Cancel. OK gives the
  // folder chosen with SetPickerChoice (Linux only), else the start folder.
  void SetPickerAccepts(bool accepts);
  void SetPickerChoice(const std::string& folder);
  int PickerShown() const;
  platform::WindowRef PickerOwner() const;  // of the picker last shown
  std::string PickerTitle() const;          // Linux only
  std::string PickerStart() const;          // Linux only
  // A new empty folder for the picker to start at, removed with the
  // FakeHost. (Under wine the picker does not reliably select a folder deep
  // in the user's profile, so on Windows it is made at the root of C:.)
  std::string MakePickerFolder();

  // The keys (virtual key codes) that are down; all others are up.
  void HoldKeys(const std::set<int>& keys);

  // Documents the add-on asked the shell to open. The Windows shell opens
  // them itself (a browser would start), so only Linux sees them.
  static bool SeesShellOpen();
  std::vector<std::string> Opened() const;

  // Linux only: the host's form runner; null (the default) for batch use.
  void SetFormRunner(int (*runner)(uintptr_t owner, const KyxForm* form));

  // The record of both targets and what the target's part keeps; defined
  // in fake_host_posix.cc and fake_host_win32.cc.
  struct State;

 private:
  std::unique_ptr<State> FState;
  FakeHostRecord* FRecord;  // the record part of FState
};

}  // namespace kyxtest
