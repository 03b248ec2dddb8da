// The engine's process-wide state behind the C interface: the open
// databases with their 32-bit handles, the 32-bit entry values that stand
// for their entries, and the pending error.
//
// An open database takes a range of entry values [first, first + entries):
// entry value = first + index, so a value names its database and its entry
// without pointers, and stays 32-bit on 64-bit systems. Ranges of closed
// databases are not handed out again until the value space wraps, so a
// stale entry is reported instead of silently naming another database's
// entry. Lookups are logarithmic in the number of open databases.
//
// Databases are shared: a call that works on one keeps it alive, so that a
// callback that closes the database in the middle of an enumeration cannot
// pull it away from under the enumeration.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "grvdll/db_reader.h"
#include "grvdll/engine_error.h"

namespace grv {

struct DbRef {
  std::shared_ptr<const Database> db;
  uint32_t firstEntry = 0;
  uint32_t EntryOf(Database::Index index) const { return firstEntry + index; }
};

struct EntryRef {
  DbRef ref;
  Database::Index index = 0;
};

class OpenDatabases {
 public:
  // The handle of the newly added database; throws when no handle or entry
  // range is left.
  uint32_t Add(std::unique_ptr<const Database> db);
  // False when the handle is unknown.
  bool Remove(uint32_t handle);
  // Throw InvalidHandleError / InvalidEntryError.
  DbRef Get(uint32_t handle) const;
  EntryRef Resolve(uint32_t entry) const;

  void SetError(const ErrorTexts& texts);
  // Stays valid until the next failure.
  const ErrorTexts& LastError() const { return error_; }

 private:
  bool RangeIsFree(uint64_t first, uint64_t count) const;

  mutable std::mutex mutex_;
  std::map<uint32_t, DbRef> byHandle_;
  std::map<uint32_t, uint32_t> handleByFirstEntry_;
  uint32_t nextHandle_ = 1;
  uint64_t nextEntry_ = 1;
  ErrorTexts error_;
};

OpenDatabases& TheOpenDatabases();

}  // namespace grv
