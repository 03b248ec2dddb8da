// kyx tree: the item tree of a database as the engine reports it, read
// through the engine's C interface only (as the add-on reads it), one line
// an entry, indented two blanks a level:
//
//   database notes.kyx: not locked
//   \Organizer\data\ (the folder shown, as given)
//     + Home "Home page" attr=0 appattr=0 time=2024-05-01 10:00:00
//       - _~_~_notes.rtf "" attr=0 appattr=0 time=2024-05-01 10:00:00
//       + News "News" attr=0 appattr=0 time=2024-05-01 10:00:00
//   item links:
//     \Organizer\data\Home<::>\Organizer\data\Home\News
//
// "+" marks a folder (an item), "-" a file. Entries come in the engine's
// order. Titles are quoted, with '"' and '\' escaped by a backslash and
// other bytes below 32 as \xHH. The item links are the lines of
// "\Organizer\itemlinks.txt" as stored ("item links: none" without it).
#pragma once
#include <ostream>
#include <string>

#include "grvdll/engine_library.h"

namespace kyxhost {

// Prints the tree below folder (normally "\Organizer\data\"). Throws
// CommandError with the engine's error when the engine fails.
void PrintTree(const grv::EngineLibrary& engine, GrvHandle db, const std::string& title,
               const std::string& folder, std::ostream& out);

std::string QuotedTitle(const std::string& text);

}  // namespace kyxhost
