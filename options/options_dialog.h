// The options dialog shown before every export: target folder, scope, frame
// layout, rich-text conversion and custom style sheet, on three pages
// ("General", "Style", "About"). The dialog loads its fields from the
// settings store when it is created and writes them back on OK; Cancel
// writes nothing.
//
// TDlgBox_CustomTreeWeb holds the dialog's logic (start steps and event
// handlers) over a toolkit-neutral set of fields (dialog_fields.h); a front
// end per target shows it: native controls on Windows
// (options_dialog_win32.cc, control ids in dialog_controls.h); on Linux the
// host's form runner (the terminal front end of `kyx export --interactive`)
// when the host offers one, otherwise the batch front end, which takes the
// fields as loaded, leaves the folder field once and presses OK
// (options_dialog_posix.cc). The export command creates the dialog, calls
// ShowModal and destroys it.
//
// The dialog owns its fields in memory; while a front end shows it, the
// handlers work on the front end's fields instead (AttachFields), which the
// front end fills from the memory ones and copies back when it closes.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/types.h"

class TDialogFields;
class TMemoryFields;

// Texts of the About page.
extern const char* const kDialogCopyright;
extern const char* const kDialogURL;
extern const char* const kDialogContact;
// The title of the folder picker and the two warnings of the folder field.
extern const char* const kBrowseTitle;
extern const char* const kFolderMissingMessage;  // followed by the typed text and "'"
extern const char* const kOwnFolderMessage;

class TDlgBox_CustomTreeWeb {
 public:
  // Performs the start steps; errors of reading the default style template
  // leave the constructor.
  explicit TDlgBox_CustomTreeWeb(const std::string& defaultStylePath);
  ~TDlgBox_CustomTreeWeb();
  TDlgBox_CustomTreeWeb(const TDlgBox_CustomTreeWeb&) = delete;
  TDlgBox_CustomTreeWeb& operator=(const TDlgBox_CustomTreeWeb&) = delete;

  // Shows the dialog modally, owned by the application window; 1 when
  // closed with OK, 2 when cancelled.
  int ShowModal();

  // The event handlers. They raise what fails; front ends call them through
  // RunEvent.
  // Writes the five settings; a style only when one is stored or the user
  // edited the memo.
  void OKBtnClick();
  // Warns (error icon) about a folder that does not exist and about the
  // add-on's own folder; never blocks.
  void Edit_TargetFolderExit();
  // The folder picker, starting at the stored folder (not the field's text).
  void Btn_BrowseClick();
  // The default style template's text into the memo (not an edit).
  void Btn_LoadDefClick();
  // Ctrl+A (neither Shift nor Alt down, by the current key states) selects
  // the memo's whole text.
  void Memo_TreeWebStyleKeyDown(int key);
  // Opens the users' manual beside the add-on.
  void Btn_HelpClick();
  // F12 writes a copy of the add-on with the pack file beside it appended
  // (when that file exists) and counts as handled; other keys are not
  // handled.
  bool FormShortCut(int key);

  // The platform's default handling of an event: runs handler and shows the
  // message text of whatever it raises (error icon); the dialog stays open.
  // False when it raised.
  bool RunEvent(const std::function<void()>& handler);
  // Runs a named event through RunEvent: "TargetFolderExit", "Browse",
  // "LoadDef", "SelectAll" (the memo's key-down of "A"), "F12", "OK". False
  // for any other name.
  bool FireEvent(const std::string& name);

  // The fields the handlers work on now.
  TDialogFields& Fields() { return *FFields; }
  // The fields held in memory, shown by no window.
  TMemoryFields& Memory() { return *FMemory; }
  // A front end's fields for the handlers while it shows the dialog;
  // nullptr returns to the memory ones.
  void AttachFields(TDialogFields* fields);

  const std::string& DefaultStylePath() const { return FDefaultStylePath; }

 private:
  platform::WindowRef Owner();

  std::string FDefaultStylePath;
  std::unique_ptr<TMemoryFields> FMemory;
  TDialogFields* FFields;
};
