// Where the host keeps things inside a database, as the add-on expects
// them: info items below "\Organizer\data\", each item's note as its file
// "_~_~_notes.rtf", and the links between items in the text file
// "\Organizer\itemlinks.txt" (lines "first<::>second" joined by CR LF).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "grvdll/db_writer.h"

namespace grv {

extern const char kDataRoot[];       // "\Organizer\data\"
extern const char kItemLinksPath[];  // "\Organizer\itemlinks.txt"
extern const char kNoteFileName[];   // "_~_~_notes.rtf"

using ItemLink = std::pair<std::string, std::string>;

// "first<::>second" lines joined by CR LF, no line break after the last.
std::string ItemLinksText(const std::vector<ItemLink>& links);

// Adds the item-links file with the given content (and "\Organizer" if it
// is missing).
void AddItemLinksFile(DbWriter& db, std::string text, const EntryInfo& info = {});

}  // namespace grv
