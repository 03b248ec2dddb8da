// The command line of kyx export: the table of its options (the one list
// that --help prints, and that a manual page or a shell completion can be
// made from), and what the arguments ask for.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/manual.h"

namespace kyxhost {

// The host version kyx reports unless --host-version says otherwise.
constexpr uint32_t kKyxHostVersion = 0x04080000u;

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
  std::optional<bool> builtinConverter;   // LoomwebBuiltinConverter
  std::optional<bool> search;             // LoomwebSearch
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
  // The options that name a setting stay stored after the export (--save);
  // without it the settings are restored when the export ends.
  bool save = false;
  bool help = false;
};

// clang-format off
enum class ExportOptionId {
  kItem, kOut, kAll, kBranch, kRows, kCols, kOutline, kTree, kWord, kNoWord, kBuiltinConverter, kNoSearch,
  kStyle, kSave, kOpen,
  kAnswers, kLog, kAddon, kHostVersion, kInteractive, kDialog, kKeys, kTranslations, kParam,
  kHelp,
};
// clang-format on

// One option of kyx export.
struct ExportOption {
  ExportOptionId id;
  const char* name;      // "--out"
  const char* argument;  // the value's placeholder ("DIR"); null for a flag
  const char* setting;   // the add-on setting it writes; null for none
  const char* help;      // one sentence, as --help prints it
};

// The options, in the order of the help text.
extern const ExportOption kExportOptions[];
extern const size_t kExportOptionCount;

// Reads the arguments after "export". Throws UsageError for an unknown
// option, a missing or bad value, two options of a pair that contradict
// each other, and anything but one database operand (none with --help).
ExportRequest ParseExportArgs(const std::vector<std::string>& args);

// The options as kyx export --help and the manual list them (manual.h).
std::vector<OptionText> ExportOptionTexts();
// The paragraph of that help that says what the command does (also in the
// manual page).
std::string ExportDescription();

}  // namespace kyxhost
