// kyx import: a database from a folder tree as a user keeps notes on disk.
// The folder given is the root; each sub-folder becomes an item below
// "\Organizer\data\" (sub-folders of those its sub-items), titled by its
// name. In an item's folder, "notes.rtf" becomes the item's note
// "_~_~_notes.rtf"; without one, "notes.txt" is wrapped as minimal RTF and
// becomes the note; every other file is an attachment. Names are matched
// without regard to letter case. Entries keep an order that does not depend
// on the system's listing: the note, then files, then sub-items, each by
// name. Times are the files' and folders' modification times.
//
// Files directly in the root folder belong to no item and are skipped;
// links to folders (which could loop) and special files are skipped too.
// Each skip is reported as a warning.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "grvdll/db_writer.h"

namespace kyxhost {

struct ImportReport {
  int items = 0;
  int files = 0;
  std::vector<std::string> warnings;
};

// Throws CommandError when the folder cannot be listed or a name cannot be
// a database name (it names the path at fault).
ImportReport ImportFolder(const std::string& folder, grv::DbWriter* db);

// Plain text as a minimal RTF document: "\", "{" and "}" escaped, line
// breaks (LF, CR LF or CR) as paragraphs, tabs as \tab, other bytes below
// 32 and bytes from 128 up as \'hh, so the bytes come back unchanged.
std::string WrapTextAsRtf(std::string_view text);

}  // namespace kyxhost
