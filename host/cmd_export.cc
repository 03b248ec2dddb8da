#include "host/cmd_export.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "addon/addon_api.h"
#include "grvdll/host_layout.h"
#include "host/error_words.h"
#include "host/export_options.h"
#include "host/host_files.h"
#include "host/host_library.h"
#include "host/host_paths.h"
#include "host/host_session.h"
#include "host/host_window.h"
#include "host/parameter_block.h"
#include "host/peak_memory.h"
#include "host/run_settings.h"
#include "settings/settings.h"

namespace kyxhost {
namespace {

// Creates the target folder, as the user of a host would in the folder
// picker. A file of that name is left alone: the add-on reports it.
void MakeTargetFolder(const std::string& folder) {
  std::error_code error;
  if (std::filesystem::exists(folder, error)) return;
  std::filesystem::create_directories(folder, error);
  if (error) throw CommandError("cannot create the folder " + folder + ": " + error.message());
}

void Check(bool written, const char* name) {
  if (!written) throw CommandError(std::string("cannot write the setting ") + name);
}

// The options that match a setting, written before the add-on reads them.
void WriteSettings(const ExportRequest& r, const std::string& targetFolder) {
  if (!targetFolder.empty()) Check(SetTargetFolder(CorePath(targetFolder)), "PathHistory_Webloom");
  if (r.entireDatabase) Check(SetExportRange(*r.entireDatabase ? 1 : 0), "LoomwebExprotRange");
  if (r.aboveBelow) Check(SetFramesAboveBelow(*r.aboveBelow), "LoomwebAboveBelow");
  if (r.keepRtfFormatting)
    Check(SetKeepRtfFormatting(*r.keepRtfFormatting), "LoomwebKeepRTFFormatting");
  if (r.builtinConverter)
    Check(SetBuiltinConverter(*r.builtinConverter), "LoomwebBuiltinConverter");
  if (r.search) Check(SetSearch(*r.search), "LoomwebSearch");
  if (r.simpleOutline) {
    // The add-on only reads this one; the host writes it into the same key.
    TRegEx_HKCU key(kSettingsKeyPath, true);
    Check(key.WriteBool("LoomwebSimple", *r.simpleOutline), "LoomwebSimple");
  }
  if (!r.styleFile.empty())
    Check(SetCustomStyleSheet(ReadWholeFile(r.styleFile, "style sheet")), "LoomwebStyleSheet");
}

HostSessionOptions SessionOptions(const ExportRequest& r, Verbosity verbosity) {
  HostSessionOptions o;
  o.answers = r.answers;
  o.openInBrowser = r.open;
  o.logPath = r.logPath;
  if (!r.translationsPath.empty() && !LoadTranslations(r.translationsPath, &o.translations))
    throw CommandError("cannot read the translations " + r.translationsPath + ": " +
                       SystemWords(errno));
  o.ctrlDown = r.ctrlDown;
  o.altDown = r.altDown;
  o.shiftDown = r.shiftDown;
  o.progressBar = StandardErrorIsTerminal();
  o.dialogOk = r.dialogOk;
  o.interactive = r.interactive;
  // The message boxes ask the user too, unless a script gave the answers.
  o.askBoxes = r.interactive && r.answers.empty() && TerminalAnswersMessageBoxes();
  o.verbose = verbosity == Verbosity::kVerbose;
  o.quiet = verbosity == Verbosity::kQuiet;
  return o;
}

}  // namespace

int Cmd_export(CommandContext& ctx) {
  const ExportRequest request = ParseExportArgs(ctx.args);
  const std::string database = AbsolutePath(request.database);
  const std::string addonFile =
      AbsolutePath(request.addonPath.empty() ? BesideKyx("kyx2web") : request.addonPath);
  HostSession session(SessionOptions(request, ctx.verbosity));
  std::string error;
  if (!session.Open(&error)) throw CommandError(error);

  // In the order a host has them: the engine, the open database, the main
  // window, then the add-on, which goes first.
  HostLibrary engine(BesideKyx("grvdll"), "engine");
  OpenDatabase db(engine, database);
  std::unique_ptr<HostWindow> window = CreateHostWindow(&session, &error);
  if (!window) throw CommandError(error);

  // The user's choices, once there is a database to export; stored for
  // this export only unless --save.
  const std::string targetFolder =
      request.outFolder.empty() ? std::string() : AbsolutePath(request.outFolder);
  if (!targetFolder.empty()) MakeTargetFolder(targetFolder);
  RunSettings settings;
  if (request.save) settings.Keep();
  WriteSettings(request, targetFolder);
  settings.OptionsWritten();

  HostParameters host;
  host.mainWindow = window->Handle();
  host.database = db.Handle();
  host.version = request.hostVersion;
  host.engineModule = engine.Handle();
  host.progressRangeMsg = kKyxWmProgressRange;
  host.progressStepMsg = kKyxWmProgressControl;
  host.localeMsg = kKyxWmLocaleMsg;
  host.selectedItem = request.itemGiven ? ItemEnginePath(request.item) : db.FirstItem();
  host.databaseFile = CorePath(database);
  host.itemLinksFile = grv::kItemLinksPath;
  host.addonFile = CorePath(addonFile);
  const std::string block = ParameterBlock(host, request.params);

  HostLibrary addon(addonFile, "add-on");
  auto command = addon.Export<TsqAddonCommandFn>(kTsqExportCommandName);
  // The host gives room for the result text and more.
  char result[256] = {};
  const int32_t returned = command(block.c_str(), result);
  WritePeakMemoryFileIfAsked();
  session.LogResult(returned, result);
  // The folder the export wrote into is the one the dialog stored.
  const std::string index = NativePath(JoinedIndexPath(GetTargetFolder()));
  if (session.UserConfirmedDialog())
    settings.KeepConfirmed(
        {kTargetFolderValue, kExportRangeValue, kFramesAboveBelowValue, kKeepRtfFormattingValue});
  for (const std::string& name : settings.Restore())
    ctx.err << "kyx: cannot restore the setting " << name << " after the export\n";

  const std::string what = "the export of " + request.database;
  if (returned != 0) {
    // Said by what stopped it, not by what the command returned.
    std::string reason;
    if (request.itemGiven && !host.selectedItem.empty() && !db.HasItem(host.selectedItem))
      reason = "no item " + host.selectedItem + " in the database";
    else
      reason = session.StopReason();
    throw CommandError(
        what + " stopped: " + (reason.empty() ? "the add-on gave up without a message" : reason));
  }
  // The add-on also returns 0 when the generator stopped early (no
  // templates, nothing to export), so kyx looks before it points there.
  std::error_code missing;
  if (!std::filesystem::is_regular_file(index, missing)) {
    const std::string reason = session.StopReason();
    throw CommandError(what + " wrote no " + index + ": " +
                       (reason.empty() ? "the add-on ended without it" : reason));
  }
  if (ctx.verbosity != Verbosity::kQuiet) ctx.out << "The website is at " << index << "\n";
  return 0;
}

}  // namespace kyxhost
