// Manifests of kyx build: a JSON description of a database.
//
//   { "items": [ { "name": "Home", "hint": "Home", "attr": 0, "appattr": 0,
//                  "time": "2024-05-01",
//                  "files": [ { "name": "_~_~_notes.rtf", "source": "home.rtf" },
//                             { "name": "readme.txt", "text": "inline bytes",
//                               "hint": "", "attr": 0, "appattr": 0,
//                               "time": "2024-05-01 12:30" } ],
//                  "items": [ { "name": "News", "hint": "News" } ] } ],
//     "links": [ ["\\Organizer\\data\\Home", "\\Organizer\\data\\Home\\News"] ],
//     "linksText": "raw content of the item-links file (used instead of links)",
//     "locked": false }
//
// Top-level items go below "\Organizer\data\", in the order given; so do
// sub-items and files, which the engine keeps in that order. A file has
// either a source (a path relative to the manifest's folder, backslashes
// allowed) or inline text. hint defaults to empty, attr and appattr to 0,
// time to the source file's modification time or the time of the build.
// Times are "YYYY-MM-DD", optionally followed by " HH:MM[:SS]" or
// "THH:MM[:SS]". Links (or linksText) are written to
// "\Organizer\itemlinks.txt"; without either there is no such file.
//
// Keys are checked: an unknown key, a value of the wrong type or range, a
// file with both or neither of source and text, a bad or repeated name, a
// source that cannot be read: each throws a PositionedError at the value
// at fault.
#pragma once
#include <string>
#include <string_view>

#include "grvdll/db_writer.h"
#include "host/json.h"

namespace kyxhost {

// sourceFolder: where relative source paths start ("" for the current
// folder). Throws PositionedError.
void BuildFromManifest(std::string_view manifestText, const std::string& sourceFolder,
                       grv::DbWriter* db);

// Reads the manifest file and builds from it; throws CommandError with
// "PATH:LINE:COLUMN: message" (or a message naming the file it cannot read).
void BuildFromManifestFile(const std::string& path, grv::DbWriter* db);

// "2024-05-01", "2024-05-01 12:30", "2024-05-01T12:30:15"; false for
// anything else or an invalid date or time.
bool ParseManifestTime(const std::string& text, grv::TimeRecord* time);

}  // namespace kyxhost
