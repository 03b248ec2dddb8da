/*
 * Loads a library, looks up its functions by name and opens a database through those of the
 * engine. OpenDatabase keeps plain function pointers into the engine and calls one in its
 * destructor, so the HostLibrary must outlive it. Failures are thrown as CommandError.
 */
#include "host/host_library.h"

#include "grvdll/host_layout.h"
#include "grvdll/sys.h"
#include "host/error_words.h"

namespace kyxhost {

HostLibrary::HostLibrary(const std::string& path, const char* what) : path_(path) {
  std::string error;
  library_ = grv::sys::OpenLibrary(path, &error);
  if (!library_)
    throw CommandError(std::string("cannot load the ") + what + " " + path + ": " +
                       LoadFailureWords(path, error));
}

HostLibrary::~HostLibrary() { grv::sys::CloseLibrary(library_); }

void* HostLibrary::Symbol(const char* name) const {
  void* proc = grv::sys::FindSymbol(library_, name);
  if (!proc) throw CommandError(path_ + " does not export " + name);
  return proc;
}

// The function that closes is looked up before the database is opened, so an engine without it is
// refused early.
OpenDatabase::OpenDatabase(const HostLibrary& engine, const std::string& path)
    : close_(engine.Export<grv_close_fn>("grv_close")),
      enumEntries_(engine.Export<grv_enum_entries_fn>("grv_enum_entries")) {
  auto open = engine.Export<grv_open_ex_fn>("grv_open_ex");
  handle_ = open(path.c_str(), 0, 0, 0);
  if (handle_ == 0) {
    throw CommandError("cannot open the database " + path + ": " +
                       EngineReason(PendingTexts(engine)));
  }
  getFolder_ = engine.Export<grv_get_folder_fn>("grv_get_folder");
}

bool OpenDatabase::HasItem(const std::string& path) const {
  // An empty path is answered here without asking the engine.
  return !path.empty() && getFolder_(handle_, path.c_str(), 0) != 0;
}

grv::ErrorTexts PendingTexts(const HostLibrary& engine) {
  auto text = [&](const char* name) {
    // A null text becomes an empty string, as std::string cannot be built from null.
    const char* t = engine.Export<grv_error_text_fn>(name)();
    return std::string(t ? t : "");
  };
  return {text("_error_getid"), text("_error_getmsg"), text("_error_getwhere"),
          text("_error_getparameters"), text("_error_getcomments")};
}

OpenDatabase::~OpenDatabase() { close_(handle_); }

namespace {

uint8_t GRV_CALL TakeFirstFolder(uint8_t isFolder, const char* name, const char*, int32_t,
                                 void* context) {
  // Returning 1 goes on to the next entry and 0 ends the listing, so files are passed over and the
  // first folder's name is kept.
  if (!isFolder || !name) return 1;
  *static_cast<std::string*>(context) = name;
  return 0;
}

}  // namespace

std::string OpenDatabase::FirstItem() const {
  std::string first;
  enumEntries_(handle_, grv::kDataRoot, &TakeFirstFolder, 0, &first);
  return first.empty() ? first : grv::kDataRoot + first;
}

}  // namespace kyxhost
