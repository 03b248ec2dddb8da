// The engine's C interface (grv_api.h): the 18 functions the add-on binds by
// name. Each one catches every failure, stores it as the pending error that
// the _error_* getters return, and gives its failure value; nothing is
// thrown across the interface. Successful calls leave the pending error as
// it is.
#include <cstring>
#include <new>
#include <type_traits>

#include "grvdll/db_file.h"
#include "grvdll/grv_api.h"
#include "grvdll/open_databases.h"

using grv::Database;
using grv::TheOpenDatabases;

namespace {

// Results of the two export functions.
constexpr int32_t kExportDone = 1;
// Passed to Guarded as the failure value of both exports. It is negative, so a host can test for a
// result below 0, as the tests do.
constexpr int32_t kExportFailed = -1;

// Runs the body of one export and turns every exception into the pending error plus the given
// failure value. Result is named explicitly at each call, so the body's value and the failure
// value both convert to the exported return type. Anything that can throw, argument checks
// included, has to stay inside the body.
template <typename Result, typename Body>
Result Guarded(const char* where, Result failure, Body body) {
  try {
    // A success returns here without touching the pending error, so a host must look at the return
    // value first and read the getters only after a failure.
    return body();
  } catch (grv::Error& e) {
    // Code further down does not know which export was called, so the export's name is filled in
    // here. The error is caught by non-const reference for that, and the change must come before
    // the texts are stored.
    e.SetWhereIfEmpty(where);
    TheOpenDatabases().SetError(e.texts());
  } catch (const std::bad_alloc&) {
    // Reported under an id of its own, apart from the internal errors below, with the failed
    // export as its place.
    TheOpenDatabases().SetError(
        {"GrvEngine.OutOfMemory", "Out of memory!", where, "ErrCode=8", ""});
  } catch (...) {
    // The last resort for exceptions of other types, such as those of the standard library.
    // Letting one pass would unwind into a caller that may not be C++.
    TheOpenDatabases().SetError(
        {"GrvEngine.InternalErr", "Internal error of the storage engine!", where, "ErrCode=0", ""});
  }
  return failure;
}

// Passes a C string through unless it is null. The text after "no " ends up in the error
// parameters: "file name" gives the line "Argument = no file name".
const char* NonNull(const char* text, const char* what) {
  if (text == nullptr) throw grv::InvalidArgumentError(std::string("no ") + what);
  return text;
}

// Resolves an entry value and insists on a folder. Resolve throws for values that no open database
// owns, so the kind is tested only on a real index. A file entry is reported as "Folder not
// found!" with the path of that file. The returned reference keeps the database alive for the rest
// of the call.
grv::EntryRef Folder(GrvEntry entry) {
  grv::EntryRef e = TheOpenDatabases().Resolve(entry);
  if (!e.ref.db->IsFolder(e.index)) {
    throw grv::NotFoundError(true, e.ref.db->PathOf(e.index), "the entry is a file");
  }
  return e;
}

// The counterpart of Folder: a folder entry is reported as "File not found!", so the error kind
// follows what the caller asked for, not what the entry is.
grv::EntryRef File(GrvEntry entry) {
  grv::EntryRef e = TheOpenDatabases().Resolve(entry);
  if (e.ref.db->IsFolder(e.index)) {
    throw grv::NotFoundError(false, e.ref.db->PathOf(e.index), "the entry is a folder");
  }
  return e;
}

// The entry of kind folder (or file) that path names from `from`.
Database::Index Lookup(const Database& db, Database::Index from, const char* path, bool folder) {
  // The search starts at `from`, which is the root for full paths and a folder's index for plain
  // names.
  Database::Index found = db.Find(from, path);
  // kNone must be excluded first, since IsFolder needs a real index. An entry of the wrong kind
  // falls through to the errors below.
  if (found != Database::kNone && db.IsFolder(found) == folder) return found;
  // Only a failure pays for the whole path of the message.
  std::string shown = from == Database::kRoot ? path : db.PathOf(from) + "\\" + path;
  // Tells the two causes apart in the "Problem" line only; the error id is the same for a missing
  // entry and for one of the other kind.
  if (found == Database::kNone) throw grv::NotFoundError(folder, shown, "no such entry");
  throw grv::NotFoundError(folder, shown, folder ? "the entry is a file" : "the entry is a folder");
}

}  // namespace

extern "C" {

// Opens the database that starts `offset` bytes into the file, which allows one appended to
// another file. The result is a handle that is never 0, because 0 is the failure value. `reserved`
// is ignored.
GrvHandle GRV_CALL grv_open_ex(const char* path, uint8_t readOnly, int32_t reserved,
                               int32_t offset) {
  // The C interface only reads; readOnly 0 opens the same way.
  return Guarded<GrvHandle>("grv_open_ex()", 0, [&] {
    NonNull(path, "file name");
    if (offset < 0) {
      // Has to come before the cast below, which would turn -1 into a huge unsigned offset.
      throw grv::InvalidArgumentError("negative offset " + std::to_string(offset));
    }
    // Ownership moves into the table. If Add finds no free handle or entry range it throws, and
    // the database is destroyed with its unique_ptr.
    return TheOpenDatabases().Add(grv::OpenDatabaseFile(path, static_cast<uint64_t>(offset)));
  });
}

// Has no return value, so an unknown or already closed handle shows only in the pending error. The
// 1 and 0 inside merely satisfy Guarded.
void GRV_CALL grv_close(GrvHandle db) {
  Guarded<int>("grv_close()", 0, [&] {
    // Drops the table's reference only; a call still working on the database holds its own and
    // finishes normally.
    if (!TheOpenDatabases().Remove(db)) throw grv::InvalidHandleError(db);
    return 1;
  });
}

// Gives 0 for an unlocked database and also for a bad handle; the latter sets the pending error as
// well.
uint8_t GRV_CALL grv_islocked(GrvHandle db) {
  return Guarded<uint8_t>("grv_islocked()", 0, [&] {
    return static_cast<uint8_t>(TheOpenDatabases().Get(db).db->locked() ? 1 : 0);
  });
}

// The handle is checked before the path, so with both wrong the handle is reported. The result is
// the database's first entry value plus the index, and is not 0 for a found folder because ranges
// start at 1.
GrvEntry GRV_CALL grv_get_folder(GrvHandle db, const char* path, int32_t reserved) {
  return Guarded<GrvEntry>("grv_get_folder()", 0, [&] {
    grv::DbRef ref = TheOpenDatabases().Get(db);
    return ref.EntryOf(Lookup(*ref.db, Database::kRoot, NonNull(path, "path"), true));
  });
}

GrvEntry GRV_CALL grv_get_file(GrvHandle db, const char* path, int32_t reserved) {
  return Guarded<GrvEntry>("grv_get_file()", 0, [&] {
    grv::DbRef ref = TheOpenDatabases().Get(db);
    return ref.EntryOf(Lookup(*ref.db, Database::kRoot, NonNull(path, "path"), false));
  });
}

// Needs no database handle, as the entry value already identifies the database. The name is looked
// up relative to that folder.
GrvEntry GRV_CALL grv_folder_getfile(GrvEntry folder, const char* name, int32_t reserved) {
  return Guarded<GrvEntry>("grv_folder_getfile()", 0, [&] {
    grv::EntryRef e = Folder(folder);
    return e.ref.EntryOf(Lookup(*e.ref.db, e.index, NonNull(name, "file name"), false));
  });
}

// Fails with -1 because 0 is a valid count for a folder without sub-folders.
int32_t GRV_CALL grv_folder_subfoldercount(GrvEntry folder, int32_t flag) {
  // flag 1 counts every folder below, at any depth; 0 only direct ones.
  return Guarded<int32_t>("grv_folder_subfoldercount()", -1, [&] {
    grv::EntryRef e = Folder(folder);
    return static_cast<int32_t>(e.ref.db->SubfolderCount(e.index, flag != 0));
  });
}

// Reports the direct children of one folder, without descending. Stopping early through the
// callback still counts as success and returns 1.
uint8_t GRV_CALL grv_enum_entries(GrvHandle db, const char* path, GrvEnumCallback callback,
                                  uint8_t flag, void* context) {
  // flag is reserved. The callback runs without any lock held, so it may
  // call the engine again; the reference keeps the database alive.
  return Guarded<uint8_t>("grv_enum_entries()", 0, [&] {
    grv::DbRef ref = TheOpenDatabases().Get(db);
    if (callback == nullptr) throw grv::InvalidArgumentError("no callback");
    const Database& d = *ref.db;
    Database::Index folder = Lookup(d, Database::kRoot, NonNull(path, "path"), true);
    for (Database::Index i = d.FirstChild(folder); i != Database::kNone; i = d.NextSibling(i)) {
      // A result of 0 ends the loop after the entry just delivered. The context goes through
      // untouched.
      if (!callback(d.IsFolder(i) ? 1 : 0, d.Name(i), d.Hint(i), d.Attributes(i), context)) {
        break;
      }
    }
    return static_cast<uint8_t>(1);
  });
}

// The failure value is an empty string, not null, so a host may read the result unchecked. This
// call's reference to the database ends on return, so use the text only while the database is
// open.
const char* GRV_CALL grv_entry_gethint(GrvEntry entry) {
  return Guarded<const char*>("grv_entry_gethint()", "", [&] {
    grv::EntryRef e = TheOpenDatabases().Resolve(entry);
    return e.ref.db->Hint(e.index);
  });
}

uint32_t GRV_CALL grv_entry_getappattr(GrvEntry entry) {
  return Guarded<uint32_t>("grv_entry_getappattr()", 0, [&] {
    grv::EntryRef e = TheOpenDatabases().Resolve(entry);
    return e.ref.db->AppAttributes(e.index);
  });
}

// Fills the caller's 16-byte record. The copy is the last step, so a failed call leaves the record
// as it was.
int32_t GRV_CALL grv_entry_gettime(void* record16, GrvEntry entry, int32_t flag) {
  // Times are stored as local wall-clock times; flag (1: local) changes
  // nothing.
  return Guarded<int32_t>("grv_entry_gettime()", 0, [&] {
    if (record16 == nullptr) throw grv::InvalidArgumentError("no time record");
    grv::EntryRef e = TheOpenDatabases().Resolve(entry);
    std::memcpy(record16, &e.ref.db->Time(e.index), sizeof(grv::TimeRecord));
    return 1;
  });
}

// The target is checked only after the lookup, so a missing file is reported ahead of a null
// target.
int32_t GRV_CALL grv_export_file(GrvHandle db, const char* path, const char* target) {
  return Guarded<int32_t>("grv_export_file()", kExportFailed, [&] {
    grv::DbRef ref = TheOpenDatabases().Get(db);
    Database::Index file = Lookup(*ref.db, Database::kRoot, NonNull(path, "path"), false);
    grv::ExportToFile(*ref.db, file, NonNull(target, "target file name"));
    return kExportDone;
  });
}

int32_t GRV_CALL grv_file_exportto(GrvEntry file, const char* target) {
  return Guarded<int32_t>("grv_file_exportto()", kExportFailed, [&] {
    grv::EntryRef e = File(file);
    grv::ExportToFile(*e.ref.db, e.index, NonNull(target, "target file name"));
    return kExportDone;
  });
}

// The getters bypass Guarded and point straight into the stored error. A host must copy a text it
// wants to keep past the next failing call.
const char* GRV_CALL _error_getid(void) { return TheOpenDatabases().LastError().id.c_str(); }
const char* GRV_CALL _error_getmsg(void) { return TheOpenDatabases().LastError().message.c_str(); }
const char* GRV_CALL _error_getwhere(void) { return TheOpenDatabases().LastError().where.c_str(); }
const char* GRV_CALL _error_getparameters(void) {
  return TheOpenDatabases().LastError().parameters.c_str();
}
const char* GRV_CALL _error_getcomments(void) {
  return TheOpenDatabases().LastError().comments.c_str();
}

}  // extern "C"

// The exports must have exactly the types the add-on binds them with.
#define GRV_SAME_TYPE(name) \
  static_assert(std::is_same<decltype(&name), name##_fn>::value, #name " has the wrong type")
// A mismatch stops the build here. A host that finds functions by name gets no such check and
// would call with the wrong arguments or calling convention.
GRV_SAME_TYPE(grv_open_ex);
GRV_SAME_TYPE(grv_close);
GRV_SAME_TYPE(grv_islocked);
GRV_SAME_TYPE(grv_get_folder);
GRV_SAME_TYPE(grv_get_file);
GRV_SAME_TYPE(grv_folder_getfile);
GRV_SAME_TYPE(grv_folder_subfoldercount);
GRV_SAME_TYPE(grv_enum_entries);
GRV_SAME_TYPE(grv_entry_gethint);
GRV_SAME_TYPE(grv_entry_getappattr);
GRV_SAME_TYPE(grv_entry_gettime);
GRV_SAME_TYPE(grv_export_file);
GRV_SAME_TYPE(grv_file_exportto);
// The five getters share one pointer type, so the macro, which derives a type name from each
// function, does not fit them.
static_assert(std::is_same<decltype(&_error_getid), grv_error_text_fn>::value, "");
static_assert(std::is_same<decltype(&_error_getmsg), grv_error_text_fn>::value, "");
static_assert(std::is_same<decltype(&_error_getwhere), grv_error_text_fn>::value, "");
static_assert(std::is_same<decltype(&_error_getparameters), grv_error_text_fn>::value, "");
static_assert(std::is_same<decltype(&_error_getcomments), grv_error_text_fn>::value, "");
