// Linux only: the window system that a host process offers to add-ons loaded
// into it. The host executable exports kyxhost_window_system() (link it with
// -rdynamic); the add-on's POSIX platform layer looks it up in the process
// with dlsym(RTLD_DEFAULT, ...). Tests inside one executable can install a
// table directly with SetPosixWindowSystem.
#pragma once
#include <cstdint>

extern "C" {

// A form that an add-on offers to the host's form runner (run_form below):
// the add-on's dialog as a list of fields that the runner shows in its own
// way, read and changed by name, and the dialog's events fired by name. The
// add-on owns the form and everything it points to; it stays valid for the
// whole run_form call.
enum KyxFormFieldKind {
  KYX_FORM_TEXT = 1,    // one line of text
  KYX_FORM_CHOICE = 2,  // one of items; the value is the item's index in decimal
  KYX_FORM_CHECK = 3,   // a box; the value is "1" (ticked) or "0"
  KYX_FORM_MEMO = 4,    // lines of text separated by CR LF
  KYX_FORM_LABEL = 5,   // read-only text
  KYX_FORM_BUTTON = 6   // fire(name) presses it; "OK" and "Cancel" close the form
};

struct KyxFormField {
  int kind;
  const char* name;          // for get_text / set_text; a button's event name
  const char* caption;       // as the dialog shows it, with its "&" accelerator marks
  const char* page;          // the caption of the page the field is on
  const char* const* items;  // KYX_FORM_CHOICE: the captions of the items
  int item_count;
};

struct KyxForm {
  const char* caption;
  const KyxFormField* fields;  // in the dialog's order
  int field_count;
  void* context;  // passed back to the three functions
  // Writes the value of a field or label (at most size-1 bytes and a zero)
  // and returns its whole length; -1 for an unknown name.
  int (*get_text)(void* context, const char* name, char* out, int size);
  // 1 when the value was taken; 0 for an unknown or read-only name or a value
  // the field cannot hold. Setting the memo counts as the user's edit.
  // Setting the text field runs no check: fire "TargetFolderExit" when the
  // user leaves it.
  int (*set_text)(void* context, const char* name, const char* text);
  // Runs an event as the dialog would: "TargetFolderExit" (the text field
  // lost the focus), "Browse", "LoadDef", "SelectAll" (Ctrl+A in the memo,
  // by the current key states), "F12", "OK" (stores the fields). Failures
  // are shown by the add-on in message boxes. 1 for a known event, else 0.
  int (*fire)(void* context, const char* event);
};

struct KyxWindowSystem {
  intptr_t (*send_message)(uintptr_t window, unsigned message, uintptr_t wParam, intptr_t lParam);
  int (*is_window)(uintptr_t window);
  int (*message_box)(uintptr_t owner, const char* caption, const char* text, unsigned flags);
  int (*is_key_down)(int virtualKey);
  // Writes the chosen folder (at most size-1 bytes) and returns 1, or 0 when cancelled.
  int (*browse_for_folder)(uintptr_t owner, const char* title, const char* initial, char* out,
                           int size);
  // 1 when the host opened the document (e.g. with xdg-open), else 0.
  int (*shell_open)(const char* file);
  // Shows the form until the user closes it: 1 after firing "OK", 2 for
  // Cancel. Null when the host has no form runner: the add-on then takes the
  // fields as they are and presses OK itself (batch use).
  int (*run_form)(uintptr_t owner, const KyxForm* form);
};

typedef const KyxWindowSystem* (*KyxWindowSystemGetter)(void);
// Exported by a host executable.
const KyxWindowSystem* kyxhost_window_system(void);
}

namespace platform {
// nullptr restores the lookup in the process.
void SetPosixWindowSystem(const KyxWindowSystem* system);
// The table in use: the installed one, else the host process's; nullptr in
// batch use without a host.
const KyxWindowSystem* PosixWindowSystem();
}  // namespace platform
