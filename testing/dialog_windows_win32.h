// Windows only: this process's dialog windows found, read as a user sees
// them (with the host's dialog reading) and their buttons pressed, from any
// thread. The FakeHost answers message boxes and the folder picker with
// these; tests that drive a dialog of their own find it and read its
// controls with them.
#pragma once
#include "platform/win32.h"

#include "host/dialog_reading_win32.h"

#include <functional>
#include <string>

namespace kyxtest {

using ::CaptionOf;
using ::ClassOf;
using ::DialogParts;
using ::ReadDialog;

// Asked of the control itself: an edit control's text is not the caption
// the system keeps.
std::string TextOf(HWND window);

// A visible dialog window (class "#32770") of this process that accepts
// takes; null when there is none.
HWND FindDialog(const std::function<bool(HWND dialog)>& accepts);

// The picker's status line: the path of the folder it has selected.
std::string PickerStatus(HWND picker);

// Posts the click of a button of the dialog, as the user's click does.
void Press(HWND dialog, int id);

// Polls done every 50 ms (gently: a question to a control is a message to
// the dialog's thread) until it holds or the time is up; its last answer.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000);

}  // namespace kyxtest
