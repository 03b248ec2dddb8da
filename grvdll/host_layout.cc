/*
 * Spells out the fixed paths and file name of the host's database layout, and writes the link list
 * between items into its file.
 */
#include "grvdll/host_layout.h"

namespace grv {

const char kDataRoot[] = "\\Organizer\\data\\";
const char kItemLinksPath[] = "\\Organizer\\itemlinks.txt";
const char kNoteFileName[] = "_~_~_notes.rtf";

std::string ItemLinksText(const std::vector<ItemLink>& links) {
  std::string text;
  for (const ItemLink& link : links) {
    // Puts the break before each link but the first; even a link of two empty names leaves "<::>"
    // in the text.
    if (!text.empty()) text += "\r\n";
    text += link.first + "<::>" + link.second;
  }
  return text;
}

void AddItemLinksFile(DbWriter& db, std::string text, const EntryInfo& info) {
  db.AddFile(db.MakeFolders("\\Organizer"), "itemlinks.txt", std::move(text), info);
}

}  // namespace grv
