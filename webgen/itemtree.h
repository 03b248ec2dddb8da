// The generator's model of what is exported: the scope roots, the item tree
// scanned through the engine into a flat list (depth-first, every item before
// its sub-items, sub-items in the engine's order), and the links between
// items read from the host's item-links file.
//
// The export run (export_run.h) owns the item list and the links; this
// module only fills them. The tree scan also hands each item's
// note to the note conversion (notetext.h). Temporary files made here live
// only for the step that uses them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/autostrings.h"
#include "base/files.h"
#include "engine/grv_wrapper.h"
#include "platform/automation.h"
#include "platform/richedit.h"
#include "platform/types.h"
#include "webgen/itemlinks.h"
#include "webgen/items.h"
#include "webgen/tempfiles.h"

// One enumeration of a folder's entries. Each name in Files and Folders
// carries the entry's attribute value as its tag (AttributeOf reads it back);
// the hint lists run parallel to the name lists.
class TFindEntries {
 public:
  enum : uint32_t { kCollectFiles = 0x1, kCollectFolders = 0x2 };

  TFindEntries() = default;
  virtual ~TFindEntries() = default;

  TAutoStrings Files;
  TAutoStrings Folders;
  int32_t AttrMask = -5;  // every bit but 4: entries of attribute value 4 are skipped
  TAutoStrings FileHints;
  TAutoStrings FolderHints;
  uint32_t Kinds = kCollectFiles | kCollectFolders;

  static int32_t AttributeOf(const TAutoStrings& names, int index);
};

// The item folder under which the host keeps all info items.
extern const char kItemsRootFolder[];  // "\Organizer\data\"
// The note of an item, a file entry of its folder.
extern const char kNoteFileName[];  // "_~_~_notes.rtf"

// Fills scopeList with the scope roots (the top-level items when scope is
// empty) and returns their number.
int ResolveScopePaths(const std::string& scope, const TGRV_DllWrapper& engine, GrvHandle db,
                      TAutoStrings& scopeList);

// The names of path's sub-items into entries.Folders: their number, or -1
// when the engine reports failure.
int EnumSubItems(const TGRV_DllWrapper& engine, GrvHandle db, const std::string& path,
                 TFindEntries& entries);
// The engine's enumeration callback; context is a TFindEntries. Always 1.
uint8_t GRV_CALL EnumEntryCallback(uint8_t isFolder, const char* name, const char* second,
                                   int32_t attributes, void* context);

class TExportRun;

// Appends to run.Items the record of path at level and, depth-first, of its
// sub-items, giving each item with a note its page (through run.Word, else
// run.RichEdit). Sends one progress step per item. False stops the export:
// a folder the engine cannot give (its error shown), or a note step the
// user or the page template ended.
bool ScanItemTree(TExportRun& run, const std::string& path, int level);

// Reads the item-links file at linksPath in the database into run.Links; a
// missing or unreadable file gives no links.
void LoadItemLinks(TExportRun& run, const std::string& linksPath);
