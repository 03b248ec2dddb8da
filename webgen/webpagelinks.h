// What the export keeps of its items' web pages between saving them and
// linking them to each other (webcontent.h does both); the run holds it.
#pragma once
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "webgen/items.h"

// The web pages of an export's items, so that pages saved together, which
// link each other by their file names, link each other's item pages: the
// items by the name of their web page, and the links of each web page that
// named no file of its own item. Filled by ExportItemFiles; read by
// LinkWebPagesToEachOther once every item has its page.
struct TWebPageLinks {
  // lower-cased web page name, as the item holds the file -> the items, in
  // the list's order
  std::unordered_map<std::string, std::vector<const __TTreeWebItem*>> ByName;
  // a page's item and its link values still to look up
  std::vector<std::pair<const __TTreeWebItem*, std::vector<std::string>>> Open;
};
