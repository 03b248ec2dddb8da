#include "webgen/itemtree.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/containers.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/mystring.h"
#include "base/streams.h"
#include "platform/fs.h"
#include "platform/window.h"
#include "templpack/temp_folder.h"
#include "webgen/export_run.h"
#include "webgen/notetext.h"
#include "textops/ascii.h"

const char kItemsRootFolder[] = "\\Organizer\\data\\";
const char kNoteFileName[] = "_~_~_notes.rtf";

namespace {

const char kLinkSeparator[] = "<::>";
const char kUntitled[] = "Untitled";

std::string TextOf(const char* text) { return text ? text : ""; }

// The note step of the scan: the item's page path, or "" when it gets none.
// False when the export has to stop.
bool MakeNotePage(TExportRun& run, GrvEntry folder, std::string candidate, const std::string& title,
                  std::string* page) {
  page->clear();
  GrvEntry note = run.Engine.grv_folder_getfile(folder, kNoteFileName, 0);
  if (!note) return true;
  TNoteBuffer& buffer = run.Notes;
  TNoteBufferUse emptiedAfter(buffer);
  const auto exported = [&] {
    const std::string& path = buffer.Path();
    return !path.empty() && run.Engine.grv_file_exportto(note, path.c_str()) >= 1;
  };
  // A note too large for memory goes through the temporary folder (and so
  // do the notes after it).
  if (!exported() && !(buffer.LeaveMemory() && exported())) {
    // A note that is there but cannot be read (damaged, cut short, no room
    // for its copy): the item goes without its page, and the user is told;
    // a full temporary folder stops the export instead.
    RaiseIfTempFolderFull();
    ShowEngineError(run.Engine);
    ++run.ItemsLeftOut;
    return true;
  }
  const std::string& rtfPath = buffer.Path();
  if (run.Word) {
    candidate = FinalPageFileName(candidate, &run.PageNumbers);
    std::string problem;
    run.NoteTitle = title;
    const bool converted =
        ConvertWithWordProcessor(run.Word, rtfPath, candidate, &problem, /*noteWritten=*/true);
    run.NoteTitle.clear();
    // A note that keeps less than its formatting is said at the end: a page
    // without its pictures, or one of plain text.
    if (!converted || !problem.empty()) AddNoteLoss(run, title, !converted, problem);
    if (converted) {
      *page = candidate;
      return true;
    }
  }
  return WriteRichEditNotePage(
      run, [&buffer] { return buffer.Read(); }, candidate, title, page);
}

}  // namespace

int32_t TFindEntries::AttributeOf(const TAutoStrings& names, int index) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(names.Tag(index)));
}

uint8_t GRV_CALL EnumEntryCallback(uint8_t isFolder, const char* name, const char* second,
                                   int32_t attributes, void* context) {
  TFindEntries* entries = static_cast<TFindEntries*>(context);
  if (!entries) return 1;
  if (attributes != 0 && (attributes & entries->AttrMask) == 0) return 1;
  void* tag = reinterpret_cast<void*>(static_cast<intptr_t>(attributes));
  if (isFolder) {
    if (entries->Kinds & TFindEntries::kCollectFolders) {
      entries->Folders.AddObject(TextOf(name), tag);
      entries->FolderHints.Add(TextOf(second));
    }
  } else if (entries->Kinds & TFindEntries::kCollectFiles) {
    entries->Files.AddObject(TextOf(name), tag);
    entries->FileHints.Add(TextOf(second));
  }
  return 1;
}

int EnumSubItems(const TGRV_DllWrapper& engine, GrvHandle db, const std::string& path,
                 TFindEntries& entries) {
  entries.AttrMask = -5;
  entries.Kinds = TFindEntries::kCollectFolders;
  if (!engine.grv_enum_entries(db, path.c_str(), EnumEntryCallback, 0, &entries)) return -1;
  return entries.Folders.Count();
}

// The top-level items are added one by one rather than joined with ";" and
// split again, so that a name holding ";" stays one scope root.
int ResolveScopePaths(const std::string& scope, const TGRV_DllWrapper& engine, GrvHandle db,
                      TAutoStrings& scopeList) {
  if (scope.empty()) {
    TFindEntries top;
    int n = EnumSubItems(engine, db, kItemsRootFolder, top);
    for (int i = 0; i < n; ++i) scopeList.Add(JoinPath(kItemsRootFolder, top.Folders.Get(i)));
  } else {
    TMyStrList pieces(scope.c_str(), ";");
    for (int i = 0; i < pieces.Count(); ++i)
      if (!IsNullOrEmpty(pieces.Get(i))) scopeList.Add(pieces.Get(i));
  }
  return scopeList.Count();
}

// Depth-first with a stack of its own instead of recursion, so that a
// database nested arbitrarily deep cannot exhaust the call stack. Each item's
// sub-items are enumerated right after its record is appended and are
// visited before its next sibling, as a recursive walk would. A sub-item
// waits as its parent's record and its name: the whole path is made only
// for the engine, in the list's reused buffer.
bool ScanItemTree(TExportRun& run, const std::string& path, int level) {
  const TGRV_DllWrapper& engine = run.Engine;
  struct TPending {
    const __TTreeWebItem* parent;
    std::string name;
    int level;
  };
  std::vector<TPending> pending;
  // Of its own: it may refer to a record that a failure below deletes.
  TItemPathBuffer paths;
  pending.push_back({nullptr, path, level});
  while (!pending.empty()) {
    std::unique_ptr<__TTreeWebItem> item(new __TTreeWebItem);
    item->Parent = pending.back().parent;
    item->Name = std::move(pending.back().name);
    item->Level = pending.back().level;
    pending.pop_back();

    run.SendProgressStep();
    GrvEntry folder = engine.grv_get_folder(run.Db, paths.Of(*item).c_str(), 0);
    if (!folder) {
      ShowEngineError(engine);
      return false;
    }
    std::string title = TextOf(engine.grv_entry_gethint(folder));
    if (title.empty()) title = kUntitled;

    std::string page;
    if (!MakeNotePage(run, folder, PageFileCandidate(run.OutputFolder, title), title, &page))
      return false;

    item->Title = title;
    item->PageFile = page;
    const __TTreeWebItem* record = item.get();
    run.Items.Add(item.get());
    item.release();

    TFindEntries subItems;
    int n = EnumSubItems(engine, run.Db, paths.Of(*record), subItems);
    for (int i = n - 1; i >= 0; --i)
      pending.push_back({record, subItems.Folders.Get(i), record->Level + 1});
  }
  return true;
}

void LoadItemLinks(TExportRun& run, const std::string& linksPath) {
  GrvEntry file = run.Engine.grv_get_file(run.Db, linksPath.c_str(), 0);
  if (!file) return;
  TScopedTempFile copy(&run.TempFiles);
  if (run.Engine.grv_file_exportto(file, copy.Path().c_str()) < 1) {
    RaiseIfTempFolderFull();
    return;
  }
  TAutoStrings lines;
  TryLoadListFromFile(lines, copy.Path());
  for (int i = 0; i < lines.Count(); ++i) {
    TMyStrList sides(TrimText(lines.Get(i)).c_str(), kLinkSeparator);
    std::string first = TrimText(sides.Get(0)), second = TrimText(sides.Get(1));
    if (!first.empty() && !second.empty()) run.Links.AddLink(first, second);
  }
}
