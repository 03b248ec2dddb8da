// The binding of the storage engine: its functions looked up by exported name
// in a module that the host already loaded. The binding does not own the
// module unless told to; a name the module lacks is bound to a stand-in that
// fails (0, false or a negative result, empty texts), so callers never call
// through an empty pointer.
//
// Process-wide state: the current binding (owned by the export command, it
// stays current until the next export) and the current template pack handle
// (set while one export runs).
#pragma once
#include <string>

#include "grvdll/grv_api.h"
#include "platform/types.h"

class _TDllLoader {
 public:
  _TDllLoader(platform::ModuleRef module, bool owns);
  virtual ~_TDllLoader();  // frees the module only when owned
  _TDllLoader(const _TDllLoader&) = delete;
  _TDllLoader& operator=(const _TDllLoader&) = delete;
  platform::ModuleRef Module() const { return FModule; }
  void* Proc(const char* name) const;

 private:
  platform::ModuleRef FModule;
  bool FOwns;
};

class TGRV_DllWrapper : public _TDllLoader {
 public:
  // Binds the functions from a module it does not own. Every member is set
  // afterwards: a name the module lacks (or every name, for module 0) gets a
  // stand-in that reports failure the way the engine itself would:
  //   grv_open_ex, grv_get_folder, grv_get_file, grv_folder_getfile: 0;
  //   grv_islocked: 0 (not locked); grv_enum_entries: 0 (failed);
  //   grv_folder_subfoldercount, grv_entry_getappattr: 0;
  //   grv_entry_gettime: 0, the record zero-filled;
  //   grv_export_file, grv_file_exportto: -1;
  //   grv_entry_gethint and the five error getters: "" (never null);
  //   grv_close: does nothing.
  // Only the functions the add-on calls are bound; the engine's other
  // exports are not looked up.
  explicit TGRV_DllWrapper(platform::ModuleRef module);

  grv_open_ex_fn grv_open_ex;
  grv_close_fn grv_close;
  grv_islocked_fn grv_islocked;
  grv_get_folder_fn grv_get_folder;
  grv_get_file_fn grv_get_file;
  grv_folder_getfile_fn grv_folder_getfile;
  grv_folder_subfoldercount_fn grv_folder_subfoldercount;
  grv_enum_entries_fn grv_enum_entries;
  grv_entry_gethint_fn grv_entry_gethint;
  grv_entry_getappattr_fn grv_entry_getappattr;
  grv_entry_gettime_fn grv_entry_gettime;
  grv_export_file_fn grv_export_file;
  grv_file_exportto_fn grv_file_exportto;
  grv_error_text_fn _error_getid;
  grv_error_text_fn _error_getmsg;
  grv_error_text_fn _error_getwhere;
  grv_error_text_fn _error_getparameters;
  grv_error_text_fn _error_getcomments;

  // How many of the functions the module really exports.
  int BoundCount() const { return FBound; }

 private:
  int FBound = 0;
};

// Why the binding is of no use, for the box that stops the export: when not
// one of the engine's functions could be found through the module handle
// (a number that is no loaded library, or a library that is not the
// engine), a text that says so, with the handle; "" when any was bound.
std::string UnboundEngineText(const TGRV_DllWrapper& engine);

// The current binding; nullptr when none.
TGRV_DllWrapper* CurrentGrvBinding();
void SetCurrentGrvBinding(TGRV_DllWrapper* binding);

// The template pack handle of the running export; 0 when none.
GrvHandle CurrentTemplPackHandle();
void SetCurrentTemplPackHandle(GrvHandle handle);

// The text ShowEngineError shows for the engine's pending error: the message
// trimmed of blanks and control characters, then "\n\nMsgID=" and the id,
// and the where, parameters and comments blocks of those that are not empty.
// Empty when the trimmed message is empty (nothing to show); the other
// getters are then not called.
std::string EngineErrorText(const TGRV_DllWrapper& engine);

// Shows the engine's pending error in a message box (error icon); shows
// nothing when the engine holds no message text. The engine's error is left
// as it is.
void ShowEngineError(const TGRV_DllWrapper& engine);
