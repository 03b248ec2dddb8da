#include "webgen/driver.h"

#include <algorithm>

#include "base/autostrings.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/staging.h"
#include "platform/fs.h"
#include "base/shell.h"
#include "platform/builtin_word.h"
#include "platform/richedit.h"
#include "platform/window.h"
#include "webgen/export_run.h"
#include "webgen/itemtree.h"
#include "webgen/items.h"
#include "webgen/navigation.h"
#include "webgen/notebuffer.h"
#include "webgen/notetext.h"
#include "webgen/pages.h"
#include "webgen/searchindex.h"
#include "webgen/templates.h"

const char kScanningPhase1[] = "Scanning 1 ...";
const char kScanningPhase2[] = "Scanning 2 ...";

namespace {

const char kWordProgId[] = "Word.Application";
const char kOleFailedMessage[] = "Failed to initialize OLE!";
const char kNoWordMessage[] = "Could not create [Word.Application] object, RTF=>HTML disabled!";
const char kDoneQuestion[] =
    "Successfully generated the Webloom. Do you wish to test it within your default web browser?";
const char kIndexPage[] = "index.html";
const char kGenerationFailedMessage[] = "Problems creating Webloom!";

// Holds the output folder for one export, so that a second export into it
// is refused instead of mixing its pages in; let go, its file removed, when
// the export ends however it ends (the system lets it go when the process
// dies). A lock that cannot be had for another reason than another holder
// raises the open error of its file. The lock has an identity of its own,
// which the lock file holds and the export's staging files carry.
class TAutoFolderLock {
 public:
  explicit TAutoFolderLock(const std::string& folder)
      : FPath(JoinPath(folder, kExportLockFileName)),
        FHandle(platform::TakeFolderLock(FPath, &FHeldElsewhere)),
        FIdentity(NewStagingIdentity()) {
    if (FHandle == platform::kInvalidFile && !FHeldElsewhere) {
      int errCode = platform::LastError();
      RaiseOpenFileErr(FPath.c_str(), errCode);
    }
    if (FHandle != platform::kInvalidFile) {
      // Only for whoever looks into the folder: nothing reads it back.
      const std::string text = "kyx2web export " + FIdentity + "\r\n";
      platform::WriteFile(FHandle, text.data(), static_cast<int>(text.size()));
    }
  }
  ~TAutoFolderLock() { platform::ReleaseFolderLock(FHandle, FPath); }
  TAutoFolderLock(const TAutoFolderLock&) = delete;
  TAutoFolderLock& operator=(const TAutoFolderLock&) = delete;
  bool Held() const { return FHandle != platform::kInvalidFile; }
  const std::string& Identity() const { return FIdentity; }

 private:
  std::string FPath;
  bool FHeldElsewhere = false;
  platform::FileHandle FHandle;
  std::string FIdentity;
};

const int32_t kSOk = 0, kSFalse = 1;
// The results of OLE initialisation that end the export before anything is
// written. RPC_E_CHANGED_MODE (OLE already set up otherwise on this thread)
// is not among them: the export goes on.
// clang-format off
const uint32_t kOleStopResults[] = {
    0x80070057u,  // E_INVALIDARG
    0x8007000Eu,  // E_OUTOFMEMORY
    0x8000FFFFu,  // E_UNEXPECTED
    0x8004000Eu,  // OLE_E_WRONGCOMPOBJ
};
// clang-format on

const TAutomationServices kPlatformAutomation = {
    &platform::OleInit,          &platform::OleUninit,
    &platform::ProgIdRegistered, &platform::AttachRunningObject,
    &platform::CreateAutoObject,
};
const TAutomationServices* g_testAutomation = nullptr;

const TAutomationServices& Automation() {
  return g_testAutomation ? *g_testAutomation : kPlatformAutomation;
}

// The word processor of one export, held while the notes are converted. Once
// the export is under way (QuitAtEnd), the object is told to "Quit" when it
// goes, whatever ends the export, also when it was running before; before
// that it is only released.
class TWordProcessor {
 public:
  TWordProcessor() = default;
  ~TWordProcessor() {
    if (FQuitAtEnd && FObject) {
      try {
        platform::AutoValue ignored;
        FObject->CallMethod("Quit", {}, &ignored);
      } catch (...) {
        // Ending the word processor must not hide the error that may be
        // leaving the driver, nor turn a finished export into a failure.
      }
    }
    FObject.reset();
  }
  TWordProcessor(const TWordProcessor&) = delete;
  TWordProcessor& operator=(const TWordProcessor&) = delete;

  // Attaches to a running instance, else starts one; hidden either way.
  // Where none is registered, or the user asked for it, the built-in
  // converter answers instead (it never fails to be made); it titles its
  // pages with *noteTitle as it stands when it writes one, and reads the
  // notes from the export's note buffer instead of opening their file again.
  void Connect(TExportSettings& settings, const std::string* noteTitle, TNoteBuffer& notes) {
    const TAutomationServices& automation = Automation();
    const bool registered = automation.ProgIdRegistered(kWordProgId);
    if (!settings.KeepRtfFormatting()) return;
    if (!registered || settings.BuiltinConverter()) {
      platform::BuiltinWordOptions options;
      options.detectLinks = settings.URLDetect();
      options.pageTitle = [noteTitle] { return *noteTitle; };
      options.noteBytes = [&notes](const std::string& path, std::string* bytes) {
        return notes.ReadIfHeld(path, bytes);
      };
      FObject = platform::CreateBuiltinWordProcessor(options);
      return;
    }
    try {
      FObject = automation.AttachRunningObject(kWordProgId);
    } catch (...) {
      FObject.reset();
    }
    if (!FObject) {
      std::string error;
      try {
        FObject = automation.CreateAutoObject(kWordProgId, &error);
      } catch (const std::exception& e) {
        FObject.reset();
        error = e.what();
      } catch (...) {
        FObject.reset();
      }
      if (!FObject) {
        // The system's reason for the failed creation under the first line.
        ShowMsgBox(error.empty() ? std::string(kNoWordMessage)
                                 : std::string(kNoWordMessage) + "\n\n" + error,
                   kMsgInformation);
        return;
      }
    }
    FObject->PutProperty("Visible", platform::AutoValue::FromBool(false));
  }
  void QuitAtEnd() { FQuitAtEnd = true; }
  platform::AutoObject* Get() const { return FObject.get(); }

 private:
  std::shared_ptr<platform::AutoObject> FObject;
  bool FQuitAtEnd = false;
};

}  // namespace

void SetAutomationServicesForTesting(const TAutomationServices* services) {
  g_testAutomation = services;
}

__TAutoOleInit::__TAutoOleInit() : FResult(Automation().OleInit()) {}

__TAutoOleInit::~__TAutoOleInit() {
  if (Succeeded(FResult)) Automation().OleUninit();
}

bool __TAutoOleInit::Succeeded(int32_t result) { return result == kSOk || result == kSFalse; }

bool __TAutoOleInit::StopsExport(int32_t result) {
  for (uint32_t stop : kOleStopResults)
    if (static_cast<uint32_t>(result) == stop) return true;
  return false;
}

std::string IncompleteSiteMessage(int itemsLeftOut, int itemsScanned, int templatesMissing,
                                  const std::string& outputFolder, bool keptEarlierFrameset) {
  std::string text = "The Webloom in '" + outputFolder + "' is not complete:";
  if (itemsLeftOut > 0)
    text += "\n" + std::to_string(itemsLeftOut) + " of " + std::to_string(itemsScanned) +
            (itemsLeftOut == 1 ? " items was" : " items were") +
            " left out, as the messages before said.";
  if (templatesMissing > 0)
    text += "\n" + std::to_string(templatesMissing) +
            (templatesMissing == 1 ? " template was" : " templates were") +
            " not to be had, as the messages before said.";
  if (keptEarlierFrameset)
    text += "\nThe site that was in the folder before still opens as it was: its '" +
            std::string(kIndexPage) + "' was kept.";
  return text;
}

std::string FolderBusyMessage(const std::string& outputFolder) {
  return std::string(kGenerationFailedMessage) + "\n\nThe folder '" + outputFolder +
         "' is being written by another export. Nothing was written; export again when it "
         "has finished.";
}

std::string DocumentTitleOf(const std::string& dbFilePath) {
  return ChangeFileExt(ExtractFileName(dbFilePath), "");
}

bool GenerateTreeWeb(const TExportRequest& request) {
  TGRV_DllWrapper& engine = *request.Engine;
  const GrvHandle db = request.Database;
  const std::string& scope = request.Scope;
  const std::string& outputFolder = request.OutputFolder;
  const std::string& dbFilePath = request.DatabaseFile;
  const std::string& itemLinksFilePath = request.ItemLinksFile;
  TAutoStrings scopeList;
  int roots = ResolveScopePaths(scope, engine, db, scopeList);
  if (roots == 0) return false;
  // Every root is checked before anything is written.
  int phase1Range = 0;
  for (int i = 0; i < roots; ++i) {
    GrvEntry root = engine.grv_get_folder(db, scopeList.Get(i).c_str(), 0);
    if (!root) {
      ShowEngineError(engine);
      return false;
    }
    phase1Range += std::max(engine.grv_folder_subfoldercount(root, 1), 0);
  }

  // Before anything is written: one export at a time per folder.
  TAutoFolderLock folderLock(outputFolder);
  if (!folderLock.Held()) {
    ShowMsgBox(FolderBusyMessage(outputFolder), kMsgError);
    return false;
  }
  // What an export that was killed left in the folder goes now; this one's
  // staging files go with the area, unless its final step moved them.
  TStagingArea staging(outputFolder, folderLock.Identity());

  __TAutoOleInit ole;
  if (__TAutoOleInit::StopsExport(ole.Result())) {
    ShowMsgBox(kOleFailedMessage, kMsgQuestionYesNo);  // the answer changes nothing
    return true;
  }

  std::string noteLosses;
  {
    // The links and the items go when the run goes: after the rich-edit
    // control and the word processor, which the run only refers to.
    TExportRun run(request);
    TWordProcessor word;
    word.Connect(run.Settings, &run.NoteTitle, run.Notes);
    std::unique_ptr<platform::RichEditControl> richEdit =
        platform::CreateRichEditControl(request.MainWindow);
    word.QuitAtEnd();
    run.Word = word.Get();
    run.RichEdit = richEdit.get();
    run.Staging = &staging;

    run.SendProgressRange(phase1Range, kScanningPhase1);
    InstallSiteFiles(run);
    for (int i = 0; i < roots; ++i)
      if (!ScanItemTree(run, scopeList.Get(i), 0)) return false;
    run.Word = nullptr;
    run.RichEdit = nullptr;

    run.SendProgressRange(2 * run.Items.Count(), kScanningPhase2);
    LoadItemLinks(run, itemLinksFilePath);
    std::unique_ptr<TSearchIndex> search;
    if (run.Settings.Search()) search.reset(new TSearchIndex);
    run.Search = search.get();
    BuildItemPages(run);
    // The search index is written with the frameset, at the end.
    // Nothing after the pages needs the links, and the navigation pane that
    // comes next is the largest text of the export.
    run.Links.Clear();

    std::string documentTitle = DocumentTitleOf(dbFilePath);
    if (run.Settings.SimpleOutline())
      BuildOutlinePage(run, documentTitle);
    else
      BuildScriptTreePage(run, scopeList, documentTitle);

    // A site with holes is not announced as a success. Notes that lost
    // some of their formatting are said in the closing message, whichever.
    const int templatesMissing = run.Templates.Failures();
    noteLosses = NoteLossesText(run);
    if (run.ItemsLeftOut > 0 || templatesMissing > 0) {
      std::string text =
          IncompleteSiteMessage(run.ItemsLeftOut, run.Items.Count(), templatesMissing, outputFolder,
                                run.KeptEarlierFrameset);
      if (!noteLosses.empty()) text += "\n\n" + noteLosses;
      ShowMsgBox(text, kMsgError);
      return false;
    }
  }

  const std::string done =
      noteLosses.empty() ? std::string(kDoneQuestion) : noteLosses + "\n\n" + kDoneQuestion;
  if (ShowMsgBox(done, kMsgQuestionYesNo) == platform::kIdYes)
    ShellOpen(JoinPath(outputFolder, kIndexPage), platform::kSwShow);
  return true;
}
