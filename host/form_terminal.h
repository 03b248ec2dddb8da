// The host's form runner on a terminal, for `kyx export --interactive` on
// Linux: shows a form that the add-on offers (KyxForm, posix_host_api.h) as
// numbered lines with the dialog's captions and the fields' values, lets the
// user change a field by its number at a prompt (the memo in $EDITOR),
// fires the add-on's events as the dialog's controls would, and ends with OK
// or Cancel. The form belongs to the add-on; the runner keeps nothing of it
// after it returns.
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "platform/posix_host_api.h"

// Lets the user edit text; false when no editor could be run (the text is
// then left as it was).
using TextEditor = std::function<bool(std::string* text)>;

// The run_form member of the host's window system: the form on standard
// input and output, the memo in $EDITOR. 1 after OK, 2 after Cancel (also
// when the input ends).
int RunTerminalForm(uintptr_t owner, const KyxForm* form);

// The same on the given streams and editor.
int RunTerminalFormOn(const KyxForm* form, std::istream& in, std::ostream& out,
                      const TextEditor& editor);

// Runs $EDITOR on a temporary file holding text (LF line breaks) and reads
// it back; false when EDITOR is not set or the editor fails.
bool EditInEditor(std::string* text);
