// The libraries and the database kyx export holds while the add-on runs,
// each released when its holder goes: a library loaded by the host (the
// engine stand-in, the add-on) and the database open in the engine.
#pragma once
#include <cstdint>
#include <string>

#include "grvdll/engine_error.h"
#include "grvdll/grv_api.h"
#include "host/command.h"

namespace kyxhost {

// Throws CommandError "cannot load the WHAT PATH: reason".
class HostLibrary {
 public:
  HostLibrary(const std::string& path, const char* what);
  ~HostLibrary();
  HostLibrary(const HostLibrary&) = delete;
  HostLibrary& operator=(const HostLibrary&) = delete;

  // The module handle, as it goes into the parameter block.
  uintptr_t Handle() const { return reinterpret_cast<uintptr_t>(library_); }
  // A function the library exports; throws CommandError when it has none
  // of that name.
  template <class Fn>
  Fn Export(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }

 private:
  void* Symbol(const char* name) const;

  std::string path_;
  void* library_ = nullptr;
};

// The engine's pending error (error_words.h turns it into words).
grv::ErrorTexts PendingTexts(const HostLibrary& engine);

// The database the host has open, read-write as a host opens it; throws
// CommandError with the engine's message when it cannot be opened.
class OpenDatabase {
 public:
  OpenDatabase(const HostLibrary& engine, const std::string& path);
  ~OpenDatabase();
  OpenDatabase(const OpenDatabase&) = delete;
  OpenDatabase& operator=(const OpenDatabase&) = delete;

  GrvHandle Handle() const { return handle_; }

  // The engine path of the first item below the data root, "" when there
  // is none: the item a host selects when it opens a database.
  std::string FirstItem() const;
  // Whether the engine path names an item of the database.
  bool HasItem(const std::string& path) const;

 private:
  grv_close_fn close_;
  grv_enum_entries_fn enumEntries_;
  grv_get_folder_fn getFolder_ = nullptr;
  GrvHandle handle_ = 0;
};

}  // namespace kyxhost
