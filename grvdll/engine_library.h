// The engine library (grvdll.so / grvdll.dll) loaded at run time, with the
// 18 functions of grv_api.h looked up by their exported names, as a host
// binds them. Used by the host stand-in and by the tests of the C interface,
// so both go through the real export table and calling convention.
//
// An EngineLibrary owns the loaded module and frees it when destroyed;
// moduleHandle() is the value a host passes to add-ons as the engine's
// module handle.
#pragma once
#include <cstdint>
#include <string>

#include "grvdll/grv_api.h"

#define GRV_ENGINE_FUNCTIONS(X)                              \
  X(grv_open_ex, grv_open_ex_fn)                             \
  X(grv_close, grv_close_fn)                                 \
  X(grv_islocked, grv_islocked_fn)                           \
  X(grv_get_folder, grv_get_folder_fn)                       \
  X(grv_get_file, grv_get_file_fn)                           \
  X(grv_folder_getfile, grv_folder_getfile_fn)               \
  X(grv_folder_subfoldercount, grv_folder_subfoldercount_fn) \
  X(grv_enum_entries, grv_enum_entries_fn)                   \
  X(grv_entry_gethint, grv_entry_gethint_fn)                 \
  X(grv_entry_getappattr, grv_entry_getappattr_fn)           \
  X(grv_entry_gettime, grv_entry_gettime_fn)                 \
  X(grv_export_file, grv_export_file_fn)                     \
  X(grv_file_exportto, grv_file_exportto_fn)                 \
  X(_error_getid, grv_error_text_fn)                         \
  X(_error_getmsg, grv_error_text_fn)                        \
  X(_error_getwhere, grv_error_text_fn)                      \
  X(_error_getparameters, grv_error_text_fn)                 \
  X(_error_getcomments, grv_error_text_fn)

namespace grv {

struct EngineFunctions {
#define GRV_ENGINE_FIELD(name, type) type name = nullptr;
  GRV_ENGINE_FUNCTIONS(GRV_ENGINE_FIELD)
#undef GRV_ENGINE_FIELD
};

class EngineLibrary {
 public:
  EngineLibrary() = default;
  ~EngineLibrary();
  EngineLibrary(const EngineLibrary&) = delete;
  EngineLibrary& operator=(const EngineLibrary&) = delete;

  // "grvdll.so" or "grvdll.dll".
  static std::string FileName();
  // The library beside the running executable.
  static std::string DefaultPath();

  // False with a description when the library cannot be loaded or lacks
  // one of the functions (all are then unbound).
  bool Load(const std::string& path, std::string* error);
  const EngineFunctions& fn() const { return fn_; }
  uintptr_t moduleHandle() const { return reinterpret_cast<uintptr_t>(library_); }

  // The pending engine error on one line: "message [id] where: parameters",
  // parameter lines joined by "; ". Empty when the engine holds none.
  std::string PendingError() const;

 private:
  void* library_ = nullptr;
  EngineFunctions fn_;
};

}  // namespace grv
