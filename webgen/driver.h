// The generation driver: one export of the chosen part of the open database
// into a website, run synchronously on the host's user-interface thread.
//
// It checks the scope roots, initialises OLE, attaches to or starts the word
// processor when the setting allows, makes a hidden rich-edit control, copies
// the fixed site files, then runs three progress phases: the tree scan, the
// item pages, the navigation pane and frameset. Afterwards it offers to open
// the site in the default browser.
//
// For one export the driver owns the scope list, OLE, the word processor
// object, the rich-edit control and the export run (export_run.h: the item
// list, the links and the rest of the export's state, handed to every step);
// they are released in reverse order of creation, also when an error passes
// (errors are not caught here: the export command reports them). Files
// written stay in the output folder in every case.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/grv_wrapper.h"
#include "platform/automation.h"
#include "platform/types.h"
#include "webgen/export_run.h"

// Progress status texts, passed by address as lParam of the range message.
extern const char kScanningPhase1[];  // "Scanning 1 ..."
extern const char kScanningPhase2[];  // "Scanning 2 ..."
// Phase 3's text is sent by the navigation pane (navigation.cc).

// False when there is nothing to export (no scope root), when a scope root
// is not in the database (the engine's error shown; nothing written) and
// when the tree scan stopped, and when the site is not complete (items left
// out, templates missing: said in a closing message instead of the
// question that offers the site); true otherwise, also when OLE could not
// be initialised (then nothing is written). A file that cannot be written
// raises its error, which leaves the driver. While it writes, the export
// holds the output folder's lock file (kExportLockFileName); when another
// export holds it, FolderBusyMessage is shown, nothing is written and the
// result is false.
bool GenerateTreeWeb(const TExportRequest& request);

// The closing message of an export that went on past failures: how many of
// the items scanned have no page, how many templates could not be had, and
// whether the frameset of a site already in the folder was kept.
std::string IncompleteSiteMessage(int itemsLeftOut, int itemsScanned, int templatesMissing,
                                  const std::string& outputFolder,
                                  bool keptEarlierFrameset = false);

// The lock file an export keeps in its output folder while it writes, gone
// when it ends.
inline constexpr char kExportLockFileName[] = ".kyx2web.lock";
// The message of an export refused because another one writes the folder.
std::string FolderBusyMessage(const std::string& outputFolder);

// "Work" for "C:\Notes\Work.kyx".
std::string DocumentTitleOf(const std::string& dbFilePath);

// The OLE initialisation of one export: OleUninit when the destructor runs,
// if the initialisation gave a success code.
class __TAutoOleInit {
 public:
  __TAutoOleInit();
  virtual ~__TAutoOleInit();
  __TAutoOleInit(const __TAutoOleInit&) = delete;
  __TAutoOleInit& operator=(const __TAutoOleInit&) = delete;

  int32_t Result() const { return FResult; }
  // S_OK or S_FALSE.
  static bool Succeeded(int32_t result);
  // One of the four results that stop the export (E_INVALIDARG,
  // E_OUTOFMEMORY, E_UNEXPECTED, OLE_E_WRONGCOMPOBJ); any other goes on.
  static bool StopsExport(int32_t result);

 private:
  int32_t FResult;
};

// The automation services the driver uses, platform::* by default. Tests
// replace them to stand in for OLE and a word processor; nullptr restores
// the platform's.
struct TAutomationServices {
  int32_t (*OleInit)();
  void (*OleUninit)();
  bool (*ProgIdRegistered)(const std::string& progId);
  std::shared_ptr<platform::AutoObject> (*AttachRunningObject)(const std::string& progId);
  std::shared_ptr<platform::AutoObject> (*CreateAutoObject)(const std::string& progId,
                                                            std::string* error);
};
void SetAutomationServicesForTesting(const TAutomationServices* services);
