#include "bench/bench_export.h"

#include <sys/stat.h>

#include <exception>
#include <stdexcept>
#include <memory>

#include "addon/export_command.h"
#include "base/autostrings.h"
#include "engine/grv_wrapper.h"
#include "grvdll/host_layout.h"
#include "platform/dynlib.h"
#include "platform/window.h"
#include "settings/settings.h"
#include "testing/fake_host.h"
#include "textops/ascii.h"
#include "webgen/itemtree.h"

const char kBenchDoneQuestion[] =
    "Successfully generated the Webloom. Do you wish to test it within your default web browser?";

namespace {

// The host's progress messages, as kyx numbers them for the add-on.
const unsigned kRangeMsg = 0x8150, kStepMsg = 0x8151;

// ---------------------------------------------------------------------------
// Counting wrappers: each counts its call and passes it to the function the
// binding had.

struct TCounted {
  TGRV_DllWrapper real{0};
  std::map<std::string, int64_t>* calls = nullptr;
  const std::function<std::string()>* stopWhen = nullptr;
  int64_t total = 0;
  std::string stopped;  // why stopWhen ended the export
  void Count(const char* name) {
    if (!calls) return;
    ++(*calls)[name];
    if (stopWhen && *stopWhen && ++total % 256 == 0) {
      std::string why = (*stopWhen)();
      if (!why.empty()) {
        stopped = why;
        throw std::runtime_error(why);
      }
    }
  }
};
TCounted g_counted;

#define KYX_COUNT(name) g_counted.Count(#name)
GrvHandle GRV_CALL CountOpenEx(const char* p, uint8_t r, int32_t x, int32_t o) {
  KYX_COUNT(grv_open_ex);
  return g_counted.real.grv_open_ex(p, r, x, o);
}
void GRV_CALL CountClose(GrvHandle db) {
  KYX_COUNT(grv_close);
  g_counted.real.grv_close(db);
}
uint8_t GRV_CALL CountIsLocked(GrvHandle db) {
  KYX_COUNT(grv_islocked);
  return g_counted.real.grv_islocked(db);
}
GrvEntry GRV_CALL CountGetFolder(GrvHandle db, const char* p, int32_t x) {
  KYX_COUNT(grv_get_folder);
  return g_counted.real.grv_get_folder(db, p, x);
}
GrvEntry GRV_CALL CountGetFile(GrvHandle db, const char* p, int32_t x) {
  KYX_COUNT(grv_get_file);
  return g_counted.real.grv_get_file(db, p, x);
}
GrvEntry GRV_CALL CountFolderGetFile(GrvEntry f, const char* n, int32_t x) {
  KYX_COUNT(grv_folder_getfile);
  return g_counted.real.grv_folder_getfile(f, n, x);
}
int32_t GRV_CALL CountSubfolderCount(GrvEntry f, int32_t flag) {
  KYX_COUNT(grv_folder_subfoldercount);
  return g_counted.real.grv_folder_subfoldercount(f, flag);
}
uint8_t GRV_CALL CountEnumEntries(GrvHandle db, const char* p, GrvEnumCallback cb, uint8_t flag,
                                  void* context) {
  KYX_COUNT(grv_enum_entries);
  return g_counted.real.grv_enum_entries(db, p, cb, flag, context);
}
const char* GRV_CALL CountGetHint(GrvEntry e) {
  KYX_COUNT(grv_entry_gethint);
  return g_counted.real.grv_entry_gethint(e);
}
uint32_t GRV_CALL CountGetAppAttr(GrvEntry e) {
  KYX_COUNT(grv_entry_getappattr);
  return g_counted.real.grv_entry_getappattr(e);
}
int32_t GRV_CALL CountGetTime(void* r, GrvEntry e, int32_t flag) {
  KYX_COUNT(grv_entry_gettime);
  return g_counted.real.grv_entry_gettime(r, e, flag);
}
int32_t GRV_CALL CountExportFile(GrvHandle db, const char* p, const char* t) {
  KYX_COUNT(grv_export_file);
  return g_counted.real.grv_export_file(db, p, t);
}
int32_t GRV_CALL CountFileExportTo(GrvEntry f, const char* t) {
  KYX_COUNT(grv_file_exportto);
  return g_counted.real.grv_file_exportto(f, t);
}
#undef KYX_COUNT

// Puts the counting wrappers in place of binding's functions (the error
// getters are not counted).
void CountCallsOf(TGRV_DllWrapper& binding, std::map<std::string, int64_t>* calls) {
  TGRV_DllWrapper& real = g_counted.real;
  real.grv_open_ex = binding.grv_open_ex;
  real.grv_close = binding.grv_close;
  real.grv_islocked = binding.grv_islocked;
  real.grv_get_folder = binding.grv_get_folder;
  real.grv_get_file = binding.grv_get_file;
  real.grv_folder_getfile = binding.grv_folder_getfile;
  real.grv_folder_subfoldercount = binding.grv_folder_subfoldercount;
  real.grv_enum_entries = binding.grv_enum_entries;
  real.grv_entry_gethint = binding.grv_entry_gethint;
  real.grv_entry_getappattr = binding.grv_entry_getappattr;
  real.grv_entry_gettime = binding.grv_entry_gettime;
  real.grv_export_file = binding.grv_export_file;
  real.grv_file_exportto = binding.grv_file_exportto;
  g_counted.calls = calls;
  binding.grv_open_ex = &CountOpenEx;
  binding.grv_close = &CountClose;
  binding.grv_islocked = &CountIsLocked;
  binding.grv_get_folder = &CountGetFolder;
  binding.grv_get_file = &CountGetFile;
  binding.grv_folder_getfile = &CountFolderGetFile;
  binding.grv_folder_subfoldercount = &CountSubfolderCount;
  binding.grv_enum_entries = &CountEnumEntries;
  binding.grv_entry_gethint = &CountGetHint;
  binding.grv_entry_getappattr = &CountGetAppAttr;
  binding.grv_entry_gettime = &CountGetTime;
  binding.grv_export_file = &CountExportFile;
  binding.grv_file_exportto = &CountFileExportTo;
}

// The host's side of one run, released in reverse order of creation: the
// test library's fake host (its main window counts the progress messages
// into the report as they come, so that stopWhen sees them; the final
// question is answered No, so no browser starts), the engine library it
// loaded and the database it opened with a binding of its own, as kyx
// export has them when it calls the export command.
class THost {
 public:
  explicit THost(TBenchExportReport* report) : FHost({platform::kIdNo}), FReport(report) {
    FHost.SetMessageHandler([report](unsigned message, uintptr_t wParam, intptr_t) -> intptr_t {
      if (message == kStepMsg) ++report->progressSteps;
      // The last range message announces phase 3: one step per item.
      if (message == kRangeMsg && wParam != 0) report->items = static_cast<int>(wParam);
      return 0;
    });
  }
  ~THost() {
    // The binding the command left current would go at the next command;
    // there is none, and the engine library goes now.
    delete CurrentGrvBinding();
    SetCurrentGrvBinding(nullptr);
    g_counted.calls = nullptr;
    g_counted.stopWhen = nullptr;
    if (db_) engine_->grv_close(db_);
    engine_.reset();
    if (module_) platform::FreeLibrary(module_);
  }
  THost(const THost&) = delete;
  THost& operator=(const THost&) = delete;

  // The texts of the message boxes shown so far into the report.
  void ReportBoxes() {
    for (const kyxtest::ShownBox& box : FHost.Boxes()) FReport->messageBoxes.push_back(box.text);
  }

  // Loads the engine and opens the database; the parameter block of an
  // export of it into *params.
  bool Start(const TBenchExportArgs& args, TBenchExportReport* report, std::string* params) {
    std::string error;
    module_ = platform::LoadLibrary(args.engineLibrary, &error);
    if (!module_) return Fail(report, "cannot load " + args.engineLibrary + ": " + error);
    engine_.reset(new TGRV_DllWrapper(module_));
    db_ = engine_->grv_open_ex(args.databaseFile.c_str(), 1, 0, 0);
    if (!db_)
      return Fail(report, "cannot open " + args.databaseFile + ": " + EngineErrorText(*engine_));
    // The selected item, as kyx selects it by default: the first top-level
    // item.
    TAutoStrings topLevel;
    if (ResolveScopePaths("", *engine_, db_, topLevel) == 0)
      return Fail(report, args.databaseFile + " holds no items");
    mkdir(args.outputFolder.c_str(), 0777);

    const struct {
      const char* key;
      std::string value;
      // clang-format off
    } lines[] = {
        {"MainWindow.HWND", std::to_string(FHost.Window())},
        {"MainWindow.WM_PROGRESS_RANGE", std::to_string(kRangeMsg)},
        {"MainWindow.WM_PROGRESS_CONTROL", std::to_string(kStepMsg)},
        {"Application.VersionNum", std::to_string(0x04080000)},
        {"Database.HANDLE", std::to_string(db_)},
        {"Database.FullPath", textops::WithBackslashes(args.databaseFile)},
        {"Database.ItemLinksFile", grv::kItemLinksPath},
        {"TreeView.CurNode_GrvPath", topLevel.Get(0)},
        {"grvdll.HINSTANCE", std::to_string(module_)},
        {"AddonDLL.FullPath", args.addonFile},
    };
    // clang-format on
    params->clear();
    for (const auto& line : lines) *params += std::string(line.key) + "=" + line.value + "\n";
    return true;
  }

 private:
  static bool Fail(TBenchExportReport* report, const std::string& problem) {
    report->problem = problem;
    return false;
  }

  kyxtest::FakeHost FHost;
  TBenchExportReport* FReport;
  platform::ModuleRef module_ = 0;
  std::unique_ptr<TGRV_DllWrapper> engine_;
  GrvHandle db_ = 0;
};

}  // namespace

int64_t TBenchExportReport::EngineCallTotal() const {
  int64_t total = 0;
  for (const auto& call : engineCalls) total += call.second;
  return total;
}

bool RunBenchExport(const TBenchExportArgs& args, TBenchExportReport* report) {
  *report = TBenchExportReport();
  // The user's choices of an export of the whole database into the output
  // folder, stored as the options dialog stores them (kyx export --all
  // --out does the same); the dialog then confirms them as they are.
  SetTargetFolder(textops::WithBackslashes(args.outputFolder));
  SetExportRange(1);

  THost host(report);
  std::string params;
  if (!host.Start(args, report, &params)) return false;
  TExportCommandHooks hooks;
  if (args.countEngineCalls) {
    hooks.bound = [&](TGRV_DllWrapper& binding) {
      CountCallsOf(binding, &report->engineCalls);
      g_counted.stopWhen = &args.stopWhen;
      g_counted.total = 0;
      g_counted.stopped.clear();
    };
  }
  char result[64] = {};
  report->generated = RunExportCommand(params.c_str(), result, hooks) == 0;
  host.ReportBoxes();
  if (!g_counted.stopped.empty()) {
    report->problem = g_counted.stopped;
    return false;
  }
  if (!report->generated) {
    report->problem = "the export command stopped";
    for (const std::string& box : report->messageBoxes) report->problem += "; " + box;
    return false;
  }
  return true;
}
