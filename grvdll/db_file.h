// Databases and exported files on disk: opening a database that begins at a
// byte offset of a file (a database file of its own at 0, or one appended to
// another file), and exporting a file entry to a target path.
//
// Paths are 8-bit texts with backslashes, as the host passes them (see
// sys.h for how they reach the system). Failures throw grv::Error.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "grvdll/db_reader.h"

namespace grv {

// The file stays open, read-only, for the life of the Database.
std::unique_ptr<Database> OpenDatabaseFile(const std::string& path, uint64_t offset);

// Writes the file's data to target, creating the target's missing folders
// first (below the deepest existing one; nothing is ever removed). The data
// goes to a temporary file beside the target that replaces it only when all
// of it was written and matched its checksum, so a failed export leaves an
// existing target as it was.
void ExportToFile(const Database& db, Database::Index file, const std::string& target);

}  // namespace grv
