// One export run: what the generator's steps share while one export of the
// database into a website runs. The driver (GenerateTreeWeb) makes it from
// the export command's values, hands it by reference to every step and
// destroys it when the export ends, however it ends; nothing of it outlives
// the export.
//
// The run owns the item list and the links (the records of the exported
// items and their links), the memory of the templates read for this export,
// the settings read per item, the pool of temporary files and the memory of
// numbered page names. It refers to what others own: the host's main window
// and progress messages, the engine binding (the export command's), the
// rich-edit control and the word processor object (the driver's, for the
// length of the tree scan).
//
// The process-wide state the export uses is what the host contract or a
// layer below the run makes process-wide, and only this:
// - the current engine binding and the current template pack handle
//   (engine/grv_wrapper.h), through which templpack/ extracts the packed
//   templates;
// - the block of the running export command (addon/param_block.h), recorded
//   for the length of the host's call and cleared when it returns;
// - the host's main window and title for message boxes (base/errors.h),
//   set by the export command from the block, since a box may be shown from
//   any layer;
// - the output folder of the file layer's link check (platform/fs.h), set
//   for the run's length by OutputFolderScope below, since every write of
//   every layer is checked against it;
// - the extracted template files (templpack/template_files.h), empty
//   between two template operations;
// - the counter of untitled page names (base/mystring.h), which goes on
//   from export to export in one host session so that later untitled
//   pages do not take earlier ones' names.
// The templates that could not be had are counted in the run's template
// cache. Single-threaded, like the whole export.
#pragma once
#include <string>
#include <vector>

#include "engine/grv_wrapper.h"
#include "platform/automation.h"
#include "platform/fs.h"
#include "platform/richedit.h"
#include "platform/types.h"
#include "templpack/template_files.h"
#include "webgen/exportsettings.h"
#include "webgen/itemlinks.h"
#include "webgen/items.h"
#include "webgen/notebuffer.h"
#include "webgen/tempfiles.h"
#include "webgen/webpagelinks.h"

class TSearchIndex;
class TStagingArea;

// Attached files that could not be exported, left off their items' pages:
// how many, the first reason, the first few as "item title: file name".
struct TLeftOutFiles {
  int Count = 0;
  std::string FirstReason;
  std::vector<std::string> Shown;
};

// Notes whose formatting could not be kept whole (their pages show them
// without pictures, or their plain text): how many, and the first few as
// "'title': what the page shows and why".
struct TNoteLosses {
  int Count = 0;
  std::vector<std::string> Shown;
};

// One export as the export command asks for it: the host's values from its
// parameter block, the engine binding the command made, the part of the
// database and the folder the site goes into. The export command fills it
// once and hands it to GenerateTreeWeb, which makes the run from it.
struct TExportRequest {
  // The host's main window and its progress messages (below).
  platform::WindowRef MainWindow = 0;
  unsigned ProgressRangeMsg = 0;
  unsigned ProgressStepMsg = 0;
  // The binding the export command holds, and the open database.
  TGRV_DllWrapper* Engine = nullptr;
  GrvHandle Database = 0;
  // The scope roots, ";"-separated; "" exports the whole database.
  std::string Scope;
  std::string OutputFolder;
  // The database's file and its item-links file, as the host names them.
  std::string DatabaseFile;
  std::string ItemLinksFile;
};

class TExportRun {
 public:
  // The run of the request: its host, engine, database and output folder
  // (the scope and the database's files are the driver's).
  explicit TExportRun(const TExportRequest& request)
      : MainWindow(request.MainWindow),
        ProgressRangeMsg(request.ProgressRangeMsg),
        ProgressStepMsg(request.ProgressStepMsg),
        Engine(*request.Engine),
        Db(request.Database),
        OutputFolder(request.OutputFolder),
        OutputFolderScope(request.OutputFolder) {}
  TExportRun(const TExportRun&) = delete;
  TExportRun& operator=(const TExportRun&) = delete;

  // The host: progress goes to its main window as the range message
  // (wParam the number of steps, lParam the status text) and the step
  // message (wParam 0, lParam 1), sent synchronously.
  const platform::WindowRef MainWindow;
  const unsigned ProgressRangeMsg;
  const unsigned ProgressStepMsg;
  void SendProgressRange(int steps, const char* status) const;
  void SendProgressStep() const;

  // The database and the folder the site is written into.
  const TGRV_DllWrapper& Engine;
  const GrvHandle Db;
  const std::string OutputFolder;
  // The file layer knows the folder for the run: nothing is written below
  // it through a sub-folder that is a link.
  const platform::ScopedOutputFolder OutputFolderScope;

  // The converters of the notes, set by the driver for the tree scan; null
  // when there is none (no word processor, no rich-edit control).
  platform::RichEditControl* RichEdit = nullptr;
  platform::AutoObject* Word = nullptr;
  // The title of the item whose note Word converts, while it does: the
  // built-in converter titles the page with it.
  std::string NoteTitle;
  // The search index the item pages are added to, written with the
  // frameset at the end; null when the export writes none (the setting
  // "LoomwebSearch" off).
  TSearchIndex* Search = nullptr;
  // The staging files of the export (the driver's, for the folder it holds
  // locked): the site's own files are kept there and moved into place
  // together, the frameset last (navigation.h); null when the run has none
  // (then they are written in place of the old ones one by one).
  TStagingArea* Staging = nullptr;

  // What keeps the site from being complete although the export went on:
  // items whose note could not be exported, templates that could not be
  // had (each reported as it happened).
  int ItemsLeftOut = 0;
  // (The templates that could not be had are counted in Templates.)
  bool Complete() const { return ItemsLeftOut == 0 && Templates.Failures() == 0; }
  // Attached files that could not be exported, said once after the
  // pages' files.
  TLeftOutFiles FilesLeftOut;
  // Notes that lost some of their formatting, said in the closing message.
  TNoteLosses NoteLosses;
  // Set when the run, not complete, left the frameset of a site that was in
  // the folder before as it was, instead of one that opens a site with holes.
  bool KeptEarlierFrameset = false;

  TTreeWebItemList Items;
  __TFolderLinks Links;
  TTemplateCache Templates;
  TExportSettings Settings;
  TTempFilePool TempFiles;
  // The temporary file the notes pass through, one after the other.
  TNoteBuffer Notes;
  TPageNumberMemo PageNumbers;
  TWebPageLinks WebPages;
};
