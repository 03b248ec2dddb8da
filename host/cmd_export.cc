#include "host/cmd_export.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "addon/addon_api.h"
#include "grvdll/grv_api.h"
#include "grvdll/host_layout.h"
#include "grvdll/sys.h"
#include "host/host_files.h"
#include "host/host_session.h"
#include "host/host_window.h"
#include "settings/settings.h"

namespace kyxhost {
namespace {

// ---- Options ----

// An option of kyx export: either apply takes its value, or it is one of a
// pair of flags that set a setting (the member) on or off.
struct OptionRow {
  const char* name;
  const char* value;  // the value's placeholder; null for a flag
  const char* help;
  void (*apply)(ExportRequest& request, const std::string& value);
  std::optional<bool> ExportRequest::*setting = nullptr;
  bool on = false;
  const char* pair = nullptr;  // "--all and --branch"
};

// One option of a pair sets the setting; the other may not ask for the
// opposite.
void SetOnce(const OptionRow& row, ExportRequest& r) {
  std::optional<bool>& slot = r.*row.setting;
  if (slot && *slot != row.on) throw UsageError(std::string(row.pair) + " contradict each other");
  slot = row.on;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + ",") {
    if (c != ',') {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

void TakeAnswers(ExportRequest& r, const std::string& v) {
  std::string bad;
  if (!ParseAnswerList(v, &r.answers, &bad))
    throw UsageError("--answers takes ok, cancel, yes and no, not '" + bad + "'");
}

void TakeKeys(ExportRequest& r, const std::string& v) {
  for (const std::string& key : SplitList(v)) {
    if (key == "ctrl") r.ctrlDown = true;
    else if (key == "alt") r.altDown = true;
    else if (key == "shift") r.shiftDown = true;
    else throw UsageError("--keys takes ctrl, alt and shift, not '" + key + "'");
  }
}

void TakeDialog(ExportRequest& r, const std::string& v) {
  if (v != "ok" && v != "cancel") throw UsageError("--dialog takes ok or cancel, not '" + v + "'");
  r.dialogOk = v == "ok";
}

void TakeParam(ExportRequest& r, const std::string& v) {
  size_t equals = v.find('=');
  if (equals == std::string::npos || equals == 0)
    throw UsageError("--param takes KEY=VALUE, not '" + v + "'");
  r.params.emplace_back(v.substr(0, equals), v.substr(equals + 1));
}

void TakeHostVersion(ExportRequest& r, const std::string& v) {
  r.hostVersion = static_cast<uint32_t>(ParseNumber(v, "--host-version", 0, UINT32_MAX));
}

void TakeOutFolder(ExportRequest& r, const std::string& v) {
  if (v.empty()) throw UsageError("--out needs a folder");
  r.outFolder = v;
}

// The options in the order of the help text.
const OptionRow kOptions[] = {
    {"--item", "PATH",
     "the selected item: an engine path (\\Organizer\\data\\Home) or a path below the data "
     "root (Home/Projects); default the first top-level item; \"\" selects none",
     [](ExportRequest& r, const std::string& v) {
       r.itemGiven = true;
       r.item = v;
     }},
    {"--out", "DIR",
     "the target folder (setting PathHistory_Webloom); kyx creates it when it does not exist, "
     "as you would in the folder picker",
     &TakeOutFolder},
    {"--all", nullptr, "export the entire database (LoomwebExprotRange 1)", nullptr,
     &ExportRequest::entireDatabase, true, "--all and --branch"},
    {"--branch", nullptr, "export the selected item's branch (LoomwebExprotRange 0)", nullptr,
     &ExportRequest::entireDatabase, false, "--all and --branch"},
    {"--rows", nullptr, "frames one above the other (LoomwebAboveBelow 1)", nullptr,
     &ExportRequest::aboveBelow, true, "--rows and --cols"},
    {"--cols", nullptr, "frames side by side (LoomwebAboveBelow 0)", nullptr,
     &ExportRequest::aboveBelow, false, "--rows and --cols"},
    {"--outline", nullptr, "a static indented outline as navigation pane (LoomwebSimple 1)",
     nullptr, &ExportRequest::simpleOutline, true, "--outline and --tree"},
    {"--tree", nullptr, "an expandable tree as navigation pane (LoomwebSimple 0)", nullptr,
     &ExportRequest::simpleOutline, false, "--outline and --tree"},
    {"--word", nullptr,
     "rich-text notes through an installed word processor (LoomwebKeepRTFFormatting 1)", nullptr,
     &ExportRequest::keepRtfFormatting, true, "--word and --no-word"},
    {"--no-word", nullptr, "the plain text of rich-text notes (LoomwebKeepRTFFormatting 0)",
     nullptr, &ExportRequest::keepRtfFormatting, false, "--word and --no-word"},
    {"--style", "FILE", "the custom style sheet: the file's contents (LoomwebStyleSheet)",
     [](ExportRequest& r, const std::string& v) { r.styleFile = v; }},
    {"--open", nullptr, "answer Yes when the add-on offers to open the site in the browser",
     [](ExportRequest& r, const std::string&) { r.open = true; }},
    {"--answers", "LIST",
     "answers to the message boxes in order (ok, cancel, yes, no, comma-separated); after "
     "them every box gets its first button, the browser question No",
     &TakeAnswers},
    {"--log", "FILE",
     "one JSON object a line for every message box, the options dialog, every progress "
     "message and the result",
     [](ExportRequest& r, const std::string& v) { r.logPath = v; }},
    {"--addon", "FILE", "the add-on library (default kyx2web beside kyx)",
     [](ExportRequest& r, const std::string& v) { r.addonPath = v; }},
    {"--host-version", "N", "the host version in the parameter block (default 0x04080000)",
     &TakeHostVersion},
    {"--interactive", nullptr,
     "fill in the options dialog yourself (Windows: the dialog window; Linux: on the terminal)",
     [](ExportRequest& r, const std::string&) { r.interactive = true; }},
    {"--dialog", "ok|cancel", "how kyx closes the options dialog (default ok)", &TakeDialog},
    {"--keys", "LIST", "keys held down during the export: ctrl, alt, shift (comma-separated)",
     &TakeKeys},
    {"--translations", "FILE",
     "answers the add-on's translated-text requests from id=text lines",
     [](ExportRequest& r, const std::string& v) { r.translationsPath = v; }},
    {"--param", "KEY=VALUE",
     "replaces or adds a line of the parameter block (repeatable), e.g. Database.HANDLE=0",
     &TakeParam},
    {"--help", nullptr, "this text", [](ExportRequest& r, const std::string&) { r.help = true; }},
};

const OptionRow* FindOption(const std::string& name) {
  for (const OptionRow& row : kOptions)
    if (name == row.name) return &row;
  return nullptr;
}

// ---- Paths ----

// The core's form of a native path: backslashes between levels.
std::string CorePath(std::string path) {
  for (char& c : path)
    if (c == grv::sys::kSeparator[0]) c = '\\';
  return path;
}

std::string NativePath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = grv::sys::kSeparator[0];
  return path;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path : absolute.lexically_normal().string();
}

// "index.html" in a folder of the core's form.
std::string JoinedIndexPath(std::string folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder + "\\index.html";
}

std::string BesideKyx(const std::string& name) {
  return grv::sys::ExecutableFolder() + grv::sys::kSeparator + name + grv::sys::kLibrarySuffix;
}

// Creates the target folder, as the user of a host would in the folder
// picker. A file of that name is left alone: the add-on reports it.
void MakeTargetFolder(const std::string& folder) {
  std::error_code error;
  if (std::filesystem::exists(folder, error)) return;
  std::filesystem::create_directories(folder, error);
  if (error) throw CommandError("cannot create the folder " + folder + ": " + error.message());
}

// ---- Settings ----

void Check(bool written, const char* name) {
  if (!written) throw CommandError(std::string("cannot write the setting ") + name);
}

// The options that match a setting, written before the add-on reads them.
void WriteSettings(const ExportRequest& r, const std::string& targetFolder) {
  if (!targetFolder.empty())
    Check(SetTargetFolder(CorePath(targetFolder)), "PathHistory_Webloom");
  if (r.entireDatabase)
    Check(SetExportRange(*r.entireDatabase ? 1 : 0), "LoomwebExprotRange");
  if (r.aboveBelow) Check(SetFramesAboveBelow(*r.aboveBelow), "LoomwebAboveBelow");
  if (r.keepRtfFormatting)
    Check(SetKeepRtfFormatting(*r.keepRtfFormatting), "LoomwebKeepRTFFormatting");
  if (r.simpleOutline) {
    // The add-on only reads this one; the host writes it into the same key.
    TRegEx_HKCU key(kSettingsKeyPath, true);
    Check(key.WriteBool("LoomwebSimple", *r.simpleOutline), "LoomwebSimple");
  }
  if (!r.styleFile.empty())
    Check(SetCustomStyleSheet(ReadWholeFile(r.styleFile, "style sheet")), "LoomwebStyleSheet");
}

// ---- The engine and the add-on ----

// A library loaded by the host, freed at the end of the command.
class HostLibrary {
 public:
  HostLibrary(const std::string& path, const char* what) : path_(path) {
    std::string error;
    library_ = grv::sys::OpenLibrary(path, &error);
    if (!library_)
      throw CommandError(std::string("cannot load the ") + what + " " + path + ": " + error);
  }
  ~HostLibrary() { grv::sys::CloseLibrary(library_); }
  HostLibrary(const HostLibrary&) = delete;
  HostLibrary& operator=(const HostLibrary&) = delete;

  uintptr_t Handle() const { return reinterpret_cast<uintptr_t>(library_); }
  template <class Fn>
  Fn Export(const char* name) const {
    void* proc = grv::sys::FindSymbol(library_, name);
    if (!proc) throw CommandError(path_ + " does not export " + name);
    return reinterpret_cast<Fn>(proc);
  }

 private:
  std::string path_;
  void* library_ = nullptr;
};

// The database the host has open while the add-on runs.
class OpenDatabase {
 public:
  OpenDatabase(const HostLibrary& engine, const std::string& path)
      : close_(engine.Export<grv_close_fn>("grv_close")),
        enumEntries_(engine.Export<grv_enum_entries_fn>("grv_enum_entries")) {
    auto open = engine.Export<grv_open_ex_fn>("grv_open_ex");
    handle_ = open(path.c_str(), 0, 0, 0);
    if (handle_ == 0) {
      auto message = engine.Export<grv_error_text_fn>("_error_getmsg");
      const char* text = message();
      throw CommandError("cannot open the database " + path + ": " + (text ? text : ""));
    }
  }
  ~OpenDatabase() { close_(handle_); }
  OpenDatabase(const OpenDatabase&) = delete;
  OpenDatabase& operator=(const OpenDatabase&) = delete;

  GrvHandle Handle() const { return handle_; }

  // The engine path of the first item below the data root, "" when there
  // is none: the item a host selects when it opens a database.
  std::string FirstItem() const {
    std::string first;
    enumEntries_(handle_, grv::kDataRoot, &TakeFirstFolder, 0, &first);
    return first.empty() ? first : grv::kDataRoot + first;
  }

 private:
  static uint8_t GRV_CALL TakeFirstFolder(uint8_t isFolder, const char* name, const char*, int32_t,
                                          void* context) {
    if (!isFolder || !name) return 1;
    *static_cast<std::string*>(context) = name;
    return 0;
  }

  grv_close_fn close_;
  grv_enum_entries_fn enumEntries_;
  GrvHandle handle_ = 0;
};

HostSessionOptions SessionOptions(const ExportRequest& r) {
  HostSessionOptions o;
  o.answers = r.answers;
  o.openInBrowser = r.open;
  o.logPath = r.logPath;
  if (!r.translationsPath.empty() && !LoadTranslations(r.translationsPath, &o.translations))
    throw CommandError("cannot read the translations " + r.translationsPath);
  o.ctrlDown = r.ctrlDown;
  o.altDown = r.altDown;
  o.shiftDown = r.shiftDown;
  o.progressBar = StandardErrorIsTerminal();
  o.dialogOk = r.dialogOk;
  o.interactive = r.interactive;
  return o;
}

bool SameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string Hex(uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

ExportRequest ParseExportArgs(const std::vector<std::string>& args) {
  ExportRequest r;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRow* row = FindOption(name);
    if (!row) throw UsageError("unknown option " + name);
    std::string value;
    if (!row->value) {
      if (equals != std::string::npos) throw UsageError(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      throw UsageError(name + " needs a value");
    }
    if (row->setting)
      SetOnce(*row, r);
    else
      row->apply(r, value);
  }
  if (r.help) return r;
  if (operands.empty()) throw UsageError("missing the database");
  if (operands.size() > 1) throw UsageError("one database only, not also " + operands[1]);
  r.database = operands[0];
  return r;
}

std::string ExportHelpText() {
  std::string text =
      "usage: kyx export DB.kyx [options]\n\n"
      "Opens the database as the host does, loads the add-on and runs its export\n"
      "command, answering its options dialog and message boxes. Options that name a\n"
      "setting are written to the add-on's settings first; the others come from what\n"
      "is stored (kyx settings). Exit status: 0 exported, 1 stopped or failed, 2 usage\n"
      "error.\n\n"
      "options:\n";
  const size_t kWidth = 80;
  const std::string indent = "      ";
  for (const OptionRow& row : kOptions) {
    text += std::string("  ") + row.name + (row.value ? std::string(" ") + row.value : "") + "\n";
    // The help wrapped at word breaks.
    std::string line = indent;
    for (size_t at = 0; at <= std::string(row.help).size();) {
      const std::string help = row.help;
      size_t end = help.find(' ', at);
      if (end == std::string::npos) end = help.size();
      const std::string word = help.substr(at, end - at);
      if (line.size() > indent.size() && line.size() + 1 + word.size() > kWidth) {
        text += line + "\n";
        line = indent;
      }
      line += (line.size() > indent.size() ? " " : "") + word;
      at = end + 1;
    }
    text += line + "\n";
  }
  return text;
}

std::string ItemEnginePath(const std::string& item) {
  if (item.empty() || item[0] == '\\') return item;
  std::string path = grv::kDataRoot + item;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string ParameterBlock(const HostParameters& host,
                           const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::pair<std::string, std::string>> lines = {
      {"MainWindow.HWND", Hex(host.mainWindow)},
      {"Database.HANDLE", std::to_string(host.database)},
      {"Application.CurTitle", host.title},
      {"Application.VersionNum", Hex(host.version)},
      {"grvdll.HINSTANCE", Hex(host.engineModule)},
      {"MainWindow.WM_PROGRESS_RANGE", std::to_string(host.progressRangeMsg)},
      {"MainWindow.WM_PROGRESS_CONTROL", std::to_string(host.progressStepMsg)},
      {"TreeView.CurNode_GrvPath", host.selectedItem},
      {"Database.FullPath", host.databaseFile},
      {"Database.ItemLinksFile", host.itemLinksFile},
      {"AddonDLL.FullPath", host.addonFile},
      {"MainWindow.WM_LOCALE_MSG", std::to_string(host.localeMsg)},
  };
  for (const auto& o : overrides) {
    bool replaced = false;
    for (auto& line : lines) {
      if (!SameKey(line.first, o.first)) continue;
      line.second = o.second;
      replaced = true;
      break;
    }
    if (!replaced) lines.push_back(o);
  }
  std::string block;
  for (const auto& line : lines) block += line.first + "=" + line.second + "\n";
  return block;
}

int Cmd_export(CommandContext& ctx) {
  const ExportRequest request = ParseExportArgs(ctx.args);
  if (request.help) {
    ctx.out << ExportHelpText();
    return 0;
  }
  const std::string database = AbsolutePath(request.database);
  const std::string addonFile = AbsolutePath(request.addonPath.empty() ? BesideKyx("kyx2web")
                                                                       : request.addonPath);
  HostSession session(SessionOptions(request));
  std::string error;
  if (!session.Open(&error)) throw CommandError(error);

  // In the order a host has them: the engine, the open database, the main
  // window, then the add-on, which goes first.
  HostLibrary engine(BesideKyx("grvdll"), "engine");
  OpenDatabase db(engine, database);
  std::unique_ptr<HostWindow> window = CreateHostWindow(&session, &error);
  if (!window) throw CommandError(error);

  // The user's choices, once there is a database to export.
  const std::string targetFolder =
      request.outFolder.empty() ? std::string() : AbsolutePath(request.outFolder);
  if (!targetFolder.empty()) MakeTargetFolder(targetFolder);
  WriteSettings(request, targetFolder);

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
  session.LogResult(returned, result);
  if (returned != 0) {
    ctx.err << "kyx export: the export did not complete (" << kTsqExportCommandName
            << " returned " << returned << ")\n";
    return 1;
  }
  // The folder the export wrote into is the one the dialog stored. The
  // add-on also returns 0 when the generator stopped early (no templates,
  // nothing to export), so kyx looks before it points there.
  const std::string index = NativePath(JoinedIndexPath(GetTargetFolder()));
  std::error_code missing;
  if (std::filesystem::is_regular_file(index, missing))
    ctx.out << "The website is at " << index << "\n";
  else
    ctx.err << "kyx export: the export completed, but wrote no " << index << "\n";
  return 0;
}

}  // namespace kyxhost
