/*
 * Parses the command line of the export command and supplies its help texts, both from the one
 * table kExportOptions. ParseExportArgs separates options from operands, finds the row of each
 * option, takes its value and hands both to Apply, which fills the ExportRequest. Bad input ends
 * in a UsageError at the first fault met, and the number of databases is checked only after all
 * arguments are read. ExportOptionTexts reads the same rows, so a new option needs an id, a row
 * and a case in Apply.
 */
#include "host/export_options.h"

#include "host/command.h"
#include "host/host_session.h"
#include "textops/ascii.h"

namespace kyxhost {

using Id = ExportOptionId;

// clang-format off
const ExportOption kExportOptions[] = {
    {Id::kItem, "--item", "PATH", nullptr,
     "the selected item: an engine path (\\Organizer\\data\\Home) or a path below the data "
     "root (Home/Projects); default the first top-level item; \"\" selects none"},
    {Id::kOut, "--out", "DIR", "PathHistory_Webloom",
     "the target folder (setting PathHistory_Webloom); kyx creates it when it does not exist, "
     "as you would in the folder picker"},
    {Id::kAll, "--all", nullptr, "LoomwebExprotRange",
     "export the entire database (LoomwebExprotRange 1)"},
    {Id::kBranch, "--branch", nullptr, "LoomwebExprotRange",
     "export the selected item's branch (LoomwebExprotRange 0)"},
    {Id::kRows, "--rows", nullptr, "LoomwebAboveBelow",
     "frames one above the other (LoomwebAboveBelow 1)"},
    {Id::kCols, "--cols", nullptr, "LoomwebAboveBelow", "frames side by side (LoomwebAboveBelow 0)"},
    {Id::kOutline, "--outline", nullptr, "LoomwebSimple",
     "a static indented outline as navigation pane (LoomwebSimple 1)"},
    {Id::kTree, "--tree", nullptr, "LoomwebSimple",
     "an expandable tree as navigation pane (LoomwebSimple 0)"},
    {Id::kWord, "--word", nullptr, "LoomwebKeepRTFFormatting",
     "rich-text notes with their formatting and pictures (through an installed word "
     "processor, else the built-in converter) (LoomwebKeepRTFFormatting 1)"},
    {Id::kNoWord, "--no-word", nullptr, "LoomwebKeepRTFFormatting",
     "the plain text of rich-text notes (LoomwebKeepRTFFormatting 0)"},
    {Id::kBuiltinConverter, "--builtin-converter", nullptr, "LoomwebBuiltinConverter",
     "formatted notes through the built-in converter, also where a word processor is "
     "installed (LoomwebBuiltinConverter 1)"},
    {Id::kNoSearch, "--no-search", nullptr, "LoomwebSearch",
     "no search box and no search index; pages carry their style and menu script themselves "
     "(LoomwebSearch 0; default 1)"},
    {Id::kStyle, "--style", "FILE", "LoomwebStyleSheet",
     "the custom style sheet: the file's contents (LoomwebStyleSheet)"},
    {Id::kSave, "--save", nullptr, nullptr,
     "keep the options that name a setting stored for later exports, as the options dialog "
     "of a host does; without --save they apply to this export only and the stored settings "
     "are as they were when it ends"},
    {Id::kOpen, "--open", nullptr, nullptr,
     "answer Yes when the add-on offers to open the site in the browser"},
    {Id::kAnswers, "--answers", "LIST", nullptr,
     "answers to the message boxes in order (ok, cancel, yes, no, comma-separated); after "
     "them every box gets its first button, the browser question No"},
    {Id::kLog, "--log", "FILE", nullptr,
     "one JSON object a line for every message box, the options dialog, every progress "
     "message and the result"},
    {Id::kAddon, "--addon", "FILE", nullptr,
     "the add-on library (default kyx2web beside kyx, or in ../lib/webloom of an installed kyx)"},
    {Id::kHostVersion, "--host-version", "N", nullptr,
     "the host version in the parameter block (default 0x04080000)"},
    {Id::kInteractive, "--interactive", nullptr, nullptr,
     "fill in the options dialog yourself (Windows: the dialog window; Linux: on the terminal, "
     "where the message boxes then ask too, unless --answers is given)"},
    {Id::kDialog, "--dialog", "ok|cancel", nullptr,
     "how kyx closes the options dialog (default ok)"},
    {Id::kKeys, "--keys", "LIST", nullptr,
     "keys held down during the export: ctrl, alt, shift (comma-separated)"},
    {Id::kTranslations, "--translations", "FILE", nullptr,
     "answers the add-on's translated-text requests from id=text lines"},
    {Id::kParam, "--param", "KEY=VALUE", nullptr,
     "replaces or adds a line of the parameter block (repeatable), e.g. Database.HANDLE=0"},
    {Id::kHelp, "--help", nullptr, nullptr, "this text"},
};
// clang-format on
const size_t kExportOptionCount = sizeof kExportOptions / sizeof kExportOptions[0];

namespace {

// Names must match in full and in the same letter case; there are no abbreviations, so "--out" is
// not mistaken for the start of "--outline". Null means no such row, which the caller reports as a
// usage error.
const ExportOption* FindOption(const std::string& name) {
  for (const ExportOption& row : kExportOptions)
    if (name == row.name) return &row;
  return nullptr;
}

// A flag of a pair that sets a setting on (the first of the pair in the
// table) or off; the other flag may not ask for the opposite.
void SetOnce(const ExportOption& row, bool on, std::optional<bool>& slot) {
  // An empty slot means that neither flag of the pair has been seen. Repeating a flag is fine: a
  // second --cols finds false where it wants false. --rows after --cols finds false where it wants
  // true, and throws.
  if (slot && *slot != on) {
    std::string pair;
    // The two names are collected from the table by their shared setting, so they appear in table
    // order however the user typed them: "--tree --outline" is reported as "--outline and --tree".
    // A row passed to this function must name a setting, because row.setting is compared here as a
    // string.
    for (const ExportOption& other : kExportOptions)
      if (!other.argument && other.setting && std::string(other.setting) == row.setting)
        pair += (pair.empty() ? "" : " and ") + std::string(other.name);
    throw UsageError(pair + " contradict each other");
  }
  slot = on;
}

// Splits at commas and lowers ASCII letters. Empty parts are dropped, so "OK,no,,cancel" gives ok,
// no and cancel, and an empty text gives no words. Spaces are not trimmed: "ctrl, alt" yields "
// alt", which TakeKeys refuses.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The comma added at the end closes the last word, so nothing is left over after the loop.
  for (char c : text + ",") {
    if (c != ',') {
      word += textops::AsciiLower(c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Keys are only ever switched on, so several --keys options add up.
void TakeKeys(ExportRequest& r, const std::string& v) {
  for (const std::string& key : SplitList(v)) {
    if (key == "ctrl")
      r.ctrlDown = true;
    else if (key == "alt")
      r.altDown = true;
    else if (key == "shift")
      r.shiftDown = true;
    else
      throw UsageError("--keys takes ctrl, alt and shift, not '" + key + "'");
  }
}

void TakeParam(ExportRequest& r, const std::string& v) {
  // The first '=' divides key from value, so the value may contain more of them: "K=a=b" gives the
  // key K and the value a=b. An empty value is accepted, an empty key is not.
  size_t equals = v.find('=');
  if (equals == std::string::npos || equals == 0)
    throw UsageError("--param takes KEY=VALUE, not '" + v + "'");
  // Appended without looking for the same key, so repeated keys stay in the order given.
  r.params.emplace_back(v.substr(0, equals), v.substr(equals + 1));
}

// Stores one option in the request; v is empty for a flag. Repeated plain values such as --log
// replace the earlier one, while the paired flags go through SetOnce. The switch has no default,
// so an id without a case would be accepted and have no effect.
void Apply(const ExportOption& row, const std::string& v, ExportRequest& r) {
  switch (row.id) {
    case Id::kItem:
      // Keeps an explicit empty item, which selects none, apart from an option that was not given,
      // which means the default item.
      r.itemGiven = true;
      r.item = v;
      break;
    case Id::kOut:
      // An empty outFolder in the request means that the option was not given, so an empty value
      // has to be refused here.
      if (v.empty()) throw UsageError("--out needs a folder");
      r.outFolder = v;
      break;
    case Id::kAll: SetOnce(row, true, r.entireDatabase); break;
    case Id::kBranch: SetOnce(row, false, r.entireDatabase); break;
    case Id::kRows: SetOnce(row, true, r.aboveBelow); break;
    case Id::kCols: SetOnce(row, false, r.aboveBelow); break;
    case Id::kOutline: SetOnce(row, true, r.simpleOutline); break;
    case Id::kTree: SetOnce(row, false, r.simpleOutline); break;
    case Id::kWord: SetOnce(row, true, r.keepRtfFormatting); break;
    case Id::kNoWord: SetOnce(row, false, r.keepRtfFormatting); break;
    // This flag and --no-search have no opposite, so their slots either stay empty, which leaves
    // the stored setting alone, or hold the one value.
    case Id::kBuiltinConverter: r.builtinConverter = true; break;
    case Id::kNoSearch: r.search = false; break;
    case Id::kStyle: r.styleFile = v; break;
    case Id::kSave: r.save = true; break;
    case Id::kOpen: r.open = true; break;
    case Id::kAnswers: {
      std::string bad;
      if (!ParseAnswerList(v, &r.answers, &bad))
        throw UsageError("--answers takes ok, cancel, yes and no, not '" + bad + "'");
      break;
    }
    case Id::kLog: r.logPath = v; break;
    case Id::kAddon: r.addonPath = v; break;
    case Id::kHostVersion:
      // The bounds are those of uint32_t, so an accepted number loses nothing in the cast.
      r.hostVersion = static_cast<uint32_t>(ParseNumber(v, "--host-version", 0, UINT32_MAX));
      break;
    case Id::kInteractive: r.interactive = true; break;
    case Id::kDialog:
      if (v != "ok" && v != "cancel")
        throw UsageError("--dialog takes ok or cancel, not '" + v + "'");
      r.dialogOk = v == "ok";
      break;
    case Id::kKeys: TakeKeys(r, v); break;
    case Id::kTranslations: r.translationsPath = v; break;
    case Id::kParam: TakeParam(r, v); break;
    case Id::kHelp: r.help = true; break;
  }
}

}  // namespace

ExportRequest ParseExportArgs(const std::vector<std::string>& args) {
  ExportRequest r;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only a leading "--" makes an option; "-" and "-x" count as operands. After the first lone
    // "--" everything is an operand, which is how a database named "--odd.kyx" can be given.
    if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const size_t equals = arg.find('=');
    // Without an '=' equals is npos, and substr then returns the whole argument.
    const std::string name = arg.substr(0, equals);
    const ExportOption* row = FindOption(name);
    if (!row) throw UsageError("unknown option '" + name + "'");
    std::string value;
    if (!row->argument) {
      // Even "--all=" is refused, since the test is for the sign and not for text after it.
      if (equals != std::string::npos) throw UsageError(name + " takes no value");
    } else if (equals != std::string::npos) {
      // The value may be empty here, as in "--out="; Apply decides whether the option allows that.
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is the value whatever it looks like: "--out --all" names a folder
      // "--all". Advancing i keeps the loop from reading it again as an option.
      value = args[++i];
    } else {
      throw UsageError(name + " needs a value");
    }
    Apply(*row, value, r);
  }
  // Help lifts the need for a database, but only once all arguments are parsed, so a bad option
  // beside --help still throws.
  if (r.help) return r;
  if (operands.empty()) throw UsageError("missing the database");
  if (operands.size() > 1) throw UsageError("one database only, not also " + operands[1]);
  r.database = operands[0];
  return r;
}

// The line breaks here are set by hand, while the help strings in the table carry none. The help
// test refuses a printed line over 80 characters, so keep to that when rewording.
std::string ExportDescription() {
  return "Opens the database as the host does, loads the add-on and runs its export\n"
         "command, answering its options dialog and message boxes. Options that name a\n"
         "setting are written to the add-on's settings for this export; what they name\n"
         "is stored again as it was when the export ends, unless --save keeps them for\n"
         "later exports. Everything else comes from what is stored (kyx settings list).\n"
         "With --interactive, what you confirm in the options dialog stays stored, as in\n"
         "a host. kyx prints the progress, the add-on's message boxes (not its closing\n"
         "question) and where the site is; -v also the dialog's fields and every answer,\n"
         "-q only errors. Exit status: 0 exported, 1 stopped or failed, 2 usage error.\n";
}

std::vector<OptionText> ExportOptionTexts() {
  std::vector<OptionText> options;
  for (const ExportOption& o : kExportOptions) {
    if (o.id == Id::kHelp) continue;  // every command's --help
    options.push_back({o.name, o.argument ? o.argument : "", o.help});
  }
  return options;
}

}  // namespace kyxhost
