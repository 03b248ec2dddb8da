#include "addon/export_command.h"

#include <exception>
#include <memory>

#include "addon/host_texts.h"
#include "addon/param_block.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/shell.h"
#include "engine/grv_wrapper.h"
#include "options/options_dialog.h"
#include "settings/settings.h"
#include "platform/window.h"
#include "templpack/selfextract.h"
#include "templpack/temp_folder.h"
#include "webgen/driver.h"
#include "templpack/template_files.h"

const char* const kHigherVersionPrompt =
    "In order to get this plug-in working normally, please upgrade your copy of Tessaly to "
    "Ver%d.%d%d or higher.";
const char* const kNoDatabaseMessage =
    "No database is currently open, please first open a database and then try again.";
const char* const kNoItemSelectedMessage =
    "No info item currently selected. Please select one and then try again.";
const char* const kEngineBindingFailedMessage = "Problems loading grv module!";
const char* const kLockedDatabaseMessage = "Cannot export locked database!";
const char* const kPackNotOpenedMessage = "Could not open inner packed file '";
const char* const kNoTargetFolderMessage =
    "The target folder must be specified to save the resulting webpages. Please try again.";
const char* const kGenerationFailedMessage = "Problems creating Webloom!";
const char* const kPackReadFailedMessage = "Could not read the template pack of '";

namespace {

// A message box with a single OK button and no icon.
constexpr unsigned kMsgPlain = 0x0;
constexpr int kDialogOk = 1;
// "LoomwebExprotRange" of an export of the entire database.
constexpr int kRangeEntireDatabase = 1;

// The values of the parameter block that the command reads.
struct THostValues {
  // What goes on to the driver; the command adds the binding, the scope
  // and the target folder.
  TExportRequest Export;
  uint32_t Version = 0;
  platform::ModuleRef EngineModule = 0;
  std::string SelectedItem;
  std::string AddonFile;
};

// The version byte of kLowestHostVersion at shift.
int VersionByte(int shift) { return static_cast<int>((kLowestHostVersion >> shift) & 0xFF); }

// format with "%d" replaced by args in order and "%%" by "%"; false for
// anything else after a "%" and for more "%d" than args.
bool FormatDecimals(const std::string& format, const int* args, int count, std::string* out) {
  std::string text;
  int used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      text += format[i];
      continue;
    }
    if (i + 1 >= format.size()) return false;
    const char conversion = format[++i];
    if (conversion == '%') {
      text += '%';
    } else if (conversion == 'd' && used < count) {
      text += std::to_string(args[used++]);
    } else {
      return false;
    }
  }
  *out = text;
  return true;
}

// A line break and the engine's pending error message, "" when it has none.
std::string EngineErrorLine(const TGRV_DllWrapper& engine) {
  const char* message = engine._error_getmsg ? engine._error_getmsg() : nullptr;
  std::string text = message ? message : "";
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text.empty() ? std::string() : "\n" + text;
}

// True when the host is recent enough, or when the user holds
// Control and Alt down as the upgrade prompt closes.
bool PassesVersionGate(uint32_t hostVersion) {
  if (hostVersion >= kLowestHostVersion) return true;
  ShowMsgBox(FormatHigherVersionPrompt(GetLocaleText(kHigherVersionPromptId, kHigherVersionPrompt)),
             kMsgInformation);
  return IsCtrlDown() && IsAltDown();
}

// Locates the pack in the add-on's file and opens it through the
// engine. The closer takes whatever was opened. Errors of reading the file
// are the caller's.
void OpenTemplatePack(TGRV_DllWrapper& engine, const std::string& addonFile,
                      __TPackFileEntry& entry, __TAutoCloseTemplPack& closer) {
  if (!FindPackEntry(addonFile, kTemplPackName, entry)) return;
  const GrvHandle pack = engine.grv_open_ex(addonFile.c_str(), 1, 0, entry.Position);
  SetCurrentTemplPackHandle(pack);
  closer.Take(pack);
  if (pack == 0) ShowMsgBox(std::string(kPackNotOpenedMessage) + kTemplPackName + "'", kMsgPlain);
}

// True when the options dialog was closed with OK. The dialog goes
// as soon as it closes.
bool ShowOptionsDialog() {
  TDlgBox_CustomTreeWeb dialog(JoinPath(ModuleFolder(), kStyleTemplateName));
  return dialog.ShowModal() == kDialogOk;
}

// The command once the database, the owner window, the title and the host
// version have been checked: the selected item, the binding, the lock, the
// pack, the dialog and the export.
int ExportOpenDatabase(const THostValues& host, const TExportCommandHooks& hooks) {
  if (host.SelectedItem.empty()) {
    ShowMsgBox(kNoItemSelectedMessage, kMsgInformation);
    return -1;
  }
  // The host's values that the export cannot do without: named, so that the
  // user learns which one the host left out.
  const char* missing = host.Export.MainWindow == 0 ? "MainWindow.HWND"
                        : host.EngineModule == 0    ? "grvdll.HINSTANCE"
                                                    : nullptr;
  if (missing) {
    ShowMsgBox(std::string(kGenerationFailedMessage) + "\n\nThe host gave no " + missing + ".",
               kMsgError);
    return -1;
  }

  // The holder owns the binding of the previous command from here
  // on, so the slot must not name it any more: if the new binding cannot be
  // made, nothing current may point at a destroyed object.
  TAutoObjPtr<TGRV_DllWrapper*> previousBinding(CurrentGrvBinding());
  SetCurrentGrvBinding(nullptr);
  TGRV_DllWrapper* engine = nullptr;
  try {
    engine = new TGRV_DllWrapper(host.EngineModule);
  } catch (const std::exception& e) {
    ShowMsgBox(std::string(kEngineBindingFailedMessage) + "\n\n" + FailureReason(e), kMsgError);
    return -1;
  } catch (...) {
    ShowMsgBox(kEngineBindingFailedMessage, kMsgError);
    return -1;
  }
  SetCurrentGrvBinding(engine);
  if (hooks.bound) hooks.bound(*engine);
  // Every call would fail through the stand-ins, and the first of them
  // would blame the selected item.
  const std::string unbound = UnboundEngineText(*engine);
  if (!unbound.empty()) {
    ShowMsgBox(std::string(kEngineBindingFailedMessage) + "\n\n" + unbound, kMsgError);
    return -1;
  }

  if (engine->grv_get_folder(host.Export.Database, host.SelectedItem.c_str(), 0) == 0) {
    // A stale database handle or an item that is not (or no longer) there.
    ShowMsgBox(std::string(kNoItemSelectedMessage) + "\n\nThe item '" + host.SelectedItem +
                   "' is not in the open database." + EngineErrorLine(*engine),
               kMsgError);
    return -1;
  }
  if (engine->grv_islocked(host.Export.Database) != 0) {
    ShowMsgBox(kLockedDatabaseMessage, kMsgError);
    return -1;
  }

  __TPackFileEntry packEntry;
  __TAutoCloseTemplPack packCloser;
  try {
    OpenTemplatePack(*engine, host.AddonFile, packEntry, packCloser);
  } catch (const std::exception& e) {
    // An add-on file that cannot be read would also fail every template
    // lookup: the export stops with the reason instead of going on.
    // The error's text ends the first line; the file and the system's reason
    // follow after a blank line.
    const std::string reason = FailureReason(e);
    const size_t lineEnd = reason.find('\n');
    std::string text = kPackReadFailedMessage + host.AddonFile + "': " + reason.substr(0, lineEnd);
    if (lineEnd != std::string::npos) text += "\n\n" + reason.substr(lineEnd + 1);
    ShowMsgBox(text, kMsgError);
    return -1;
  }

  if (!ShowOptionsDialog()) return -1;

  TWaitCursor waitCursor;
  const std::string targetFolder = GetTargetFolder();
  if (targetFolder.empty()) {
    ShowMsgBox(kNoTargetFolderMessage, kMsgInformation);
    return -1;
  }
  const std::string root =
      GetExportRange() == kRangeEntireDatabase ? std::string() : host.SelectedItem;

  bool completed = false;
  try {
    TExportRequest request = host.Export;
    request.Engine = engine;
    request.Scope = root;
    request.OutputFolder = targetFolder;
    completed = GenerateTreeWeb(request);
  } catch (const std::exception& e) {
    ShowMsgBox(std::string(kGenerationFailedMessage) + "\n\n" + FailureReason(e), kMsgError);
    return -1;
  } catch (...) {
    ShowMsgBox(kGenerationFailedMessage, kMsgError);
    return -1;
  }
  platform::SendWindowMessage(host.Export.MainWindow, host.Export.ProgressRangeMsg, 0, 0);
  // A run that stopped early or left items out has said why; the host
  // learns that the site is not complete.
  if (!completed) return -1;
  // Leaving the scope releases the target folder text, the wait cursor, the
  // pack closer, the pack entry, the binding holder and the texts, in that
  // order.
  return 0;
}

int RunExportSteps(const char* params, const TExportCommandHooks& hooks) {
  THostValues host;
  host.Export.MainWindow = GetParamPtr(params, "MainWindow.HWND", 0);
  host.Export.Database = static_cast<GrvHandle>(GetParamInt(params, "Database.HANDLE", 0));
  if (host.Export.Database == 0) {
    ShowMsgBox(kNoDatabaseMessage, kMsgInformation);
    return -1;
  }
  SetApplicationWindow(host.Export.MainWindow);
  SetApplicationTitle(GetParamText(params, "Application.CurTitle", "Tessaly"));

  host.Version = static_cast<uint32_t>(GetParamInt(params, "Application.VersionNum", 0));
  if (!PassesVersionGate(host.Version)) return -1;

  host.EngineModule = GetParamPtr(params, "grvdll.HINSTANCE", 0);
  host.Export.ProgressRangeMsg =
      static_cast<unsigned>(GetParamInt(params, "MainWindow.WM_PROGRESS_RANGE", 0));
  host.Export.ProgressStepMsg =
      static_cast<unsigned>(GetParamInt(params, "MainWindow.WM_PROGRESS_CONTROL", 0));
  host.SelectedItem = GetParamText(params, "TreeView.CurNode_GrvPath", "");
  host.Export.DatabaseFile = GetParamText(params, "Database.FullPath", "");
  host.Export.ItemLinksFile = GetParamText(params, "Database.ItemLinksFile", "");
  host.AddonFile = GetParamText(params, "AddonDLL.FullPath", "");
  return ExportOpenDatabase(host, hooks);
}

// Shows a failure that no step handles itself; a failing box is ignored,
// as nothing may leave the command.
void ShowUnexpectedFailure(const char* text) {
  try {
    ShowMsgBox(text && *text ? text : kGenerationFailedMessage, kMsgError);
  } catch (...) {
  }
}

}  // namespace

std::string FormatHigherVersionPrompt(const std::string& format) {
  const int version[] = {VersionByte(24), VersionByte(16), VersionByte(8)};
  std::string text;
  if (FormatDecimals(format, version, 3, &text)) return text;
  FormatDecimals(kHigherVersionPrompt, version, 3, &text);
  return text;
}

TWaitCursor::TWaitCursor() : FPrevious(platform::ShowWaitCursor()) {}
TWaitCursor::~TWaitCursor() { platform::RestoreCursor(FPrevious); }

int RunExportCommand(const char* params, char* result, const TExportCommandHooks& hooks) {
  const TRecordedParamBlock recorded(params);
  WriteExportResult(result);
  if (params == nullptr) return -1;
  try {
    return RunExportSteps(params, hooks);
  } catch (const ECancelled&) {
    // The user chose to stop when a packed template could not be read (the
    // options dialog reads the default style sheet): nothing more to say.
  } catch (const ETempFolderFull& e) {
    // Before the export (the options dialog copies its style sheet there):
    // the box the export gives for it.
    ShowUnexpectedFailure(
        (std::string(kGenerationFailedMessage) + "\n\n" + FailureReason(e)).c_str());
  } catch (const std::exception& e) {
    // The error's text, then the file it names and the system's reason.
    ShowUnexpectedFailure(FailureReason(e).c_str());
  } catch (...) {
    ShowUnexpectedFailure(nullptr);
  }
  return -1;
}
