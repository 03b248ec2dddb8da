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
#include "webgen/hashslots.h"
#include "webgen/items.h"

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

// One end of a link: its path, in the bytes of the link it belongs to.
class TLinkEnd : public std::string_view {
 public:
  using std::string_view::string_view;
  operator std::string() const { return std::string(data(), size()); }
};

// One undirected link; both paths end in exactly one backslash. Both paths
// are kept in one allocation of the link's, where two strings take one each
// and twice the room for their bookkeeping.
class __TFolderLink {
  std::unique_ptr<char[]> FBytes;  // first, then second

 public:
  __TFolderLink(const std::string& first, const std::string& second);
  __TFolderLink(const __TFolderLink&) = delete;
  __TFolderLink& operator=(const __TFolderLink&) = delete;

  const TLinkEnd First;
  const TLinkEnd Second;
};

// The links in the order of the item-links file. Indexed two ways, kept
// current as links are added: by the unordered pair (HasLink in O(1)) and by
// path (the links touching one item, in stored order).
class __TFolderLinks : public TIndexedObjList<__TFolderLink> {
 public:
  // False (nothing added) when both name the same item; true otherwise,
  // adding the pair unless it is there already in either direction.
  bool AddLink(const std::string& first, const std::string& second);
  // Whether a stored link joins first and second (either direction, ASCII
  // letters in any case), the paths compared as given.
  bool HasLink(const std::string& first, const std::string& second) const;
  // Positions, in stored order, of the links whose First or Second names
  // path (compared with one trailing backslash, letters in any case).
  std::vector<int> LinksOf(const std::string& path) const;
  // The same for the folder of item, without making its path; others, when
  // given, gets for each position the path at the link's other end.
  std::vector<int> LinksOf(const __TTreeWebItem& item,
                           std::vector<std::string>* others = nullptr) const;

 protected:
  void IndexSlot(int index) const override;
  void ClearIndex() const override;

 private:
  // Both by hashes of the keys, candidates checked against the links
  // themselves: the keys are not kept a second time.
  mutable THashSlots FPairs;  // hash of the pair key -> position
  mutable THashSlots FPaths;  // ItemKeyHash of either end -> position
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

// A fresh, empty "~zq" file in the system's temporary folder, deleted
// (read-only or not) when the holder goes; or, given a pool, one of the
// pool's, given back to it when the holder goes.
class TScopedTempFile {
 public:
  explicit TScopedTempFile(class TTempFilePool* pool = nullptr);
  ~TScopedTempFile();
  TScopedTempFile(const TScopedTempFile&) = delete;
  TScopedTempFile& operator=(const TScopedTempFile&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  class TTempFilePool* FPool;
  std::string FPath;
};

// The temporary files of one export (TExportRun holds the pool). An export
// needs a few temporary files per item; a file given back is emptied and
// handed to the next TScopedTempFile instead of being deleted and a new one
// made, because on some file systems (ext4 without a journal) making a file
// costs more the more files were deleted just before. A file that cannot be
// emptied (gone, read-only, held open) is deleted at once; every pooled file
// is deleted when the pool goes.
class TTempFilePool {
 public:
  TTempFilePool() = default;
  ~TTempFilePool();
  TTempFilePool(const TTempFilePool&) = delete;
  TTempFilePool& operator=(const TTempFilePool&) = delete;

  // An empty temporary file: a pooled one, else a fresh one (TTempFile).
  std::string Take();
  // path back to the pool, emptied; deleted when that cannot be done.
  void Give(const std::string& path);

 private:
  std::vector<std::string> FFree;
};
