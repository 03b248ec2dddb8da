// kyx export DB.kyx [options]: one export, as a user starts it in the host.
// kyx opens the database with the engine stand-in beside it, makes its main
// window (host_window.h), writes the options given on the command line into
// the add-on's settings (the rest come from what is stored), fills the
// parameter block, loads the add-on and calls its export command; the
// session (host_session.h) answers what the add-on shows. The exit status
// is 0 when the command returned 0, 1 when it returned -1 (or kyx itself
// failed), 2 on a usage error.
//
// This header holds the parts that need no add-on: the options and their
// help text, the engine path of an item, and the parameter block.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/command.h"
#include "host/manual.h"

namespace kyxhost {

// The host version kyx reports unless --host-version says otherwise.
constexpr uint32_t kKyxHostVersion = 0x04080000u;
constexpr const char* kKyxApplicationTitle = "Tessaly";

struct ExportRequest {
  std::string database;
  bool itemGiven = false;
  std::string item;  // as given; see ItemEnginePath
  // The settings to write before the export; unset ones stay as stored.
  std::string outFolder;
  std::optional<bool> entireDatabase;     // LoomwebExprotRange 1 / 0
  std::optional<bool> aboveBelow;         // LoomwebAboveBelow
  std::optional<bool> simpleOutline;      // LoomwebSimple
  std::optional<bool> keepRtfFormatting;  // LoomwebKeepRTFFormatting
  std::string styleFile;                  // LoomwebStyleSheet from this file
  // The host and its user.
  bool open = false;
  std::vector<std::string> answers;
  std::string logPath;
  std::string addonPath;  // empty: kyx2web beside kyx
  uint32_t hostVersion = kKyxHostVersion;
  bool interactive = false;
  bool dialogOk = true;
  bool ctrlDown = false, altDown = false, shiftDown = false;
  std::string translationsPath;
  std::vector<std::pair<std::string, std::string>> params;  // --param KEY=VALUE, in order
  bool help = false;
};

// Reads the arguments after "export". Throws UsageError for an unknown
// option, a missing or bad value, two options of a pair that contradict
// each other, and anything but one database operand (none with --help).
ExportRequest ParseExportArgs(const std::vector<std::string>& args);

// The option list of kyx export --help (and of the README).
std::string ExportHelpText();
// Its parts, for the manual page: the paragraph that describes the command,
// and every option in the order of the help.
std::string ExportDescription();
std::vector<OptionText> ExportOptionTexts();

// The engine path of --item: a path beginning with a backslash is taken as
// it is; any other names an item below "\Organizer\data\", its levels
// separated by "\" or "/". An empty one stays empty (no item selected).
std::string ItemEnginePath(const std::string& item);

// What the host puts into the parameter block.
struct HostParameters {
  uintptr_t mainWindow = 0;
  uint32_t database = 0;
  std::string title = kKyxApplicationTitle;
  uint32_t version = kKyxHostVersion;
  uintptr_t engineModule = 0;
  unsigned progressRangeMsg = 0, progressStepMsg = 0, localeMsg = 0;
  std::string selectedItem;
  std::string databaseFile;
  std::string itemLinksFile;
  std::string addonFile;
};

// The 12 lines "key=value\n" of the block, in the order of the host's
// table; then each override replaces the value of the line with its key
// (compared ignoring case) or, for a key not there, is added at the end.
std::string ParameterBlock(const HostParameters& host,
                           const std::vector<std::pair<std::string, std::string>>& overrides);

int Cmd_export(CommandContext& ctx);

}  // namespace kyxhost
