/*
 * Checks the export command line without running an export: which arguments ParseExportArgs
 * accepts, which it refuses and in what words, and what the help prints. Both parsing tests walk a
 * table of argument lists. Describe flattens an accepted request into one line, so a single string
 * comparison covers many fields and also shows a field that was changed unexpectedly. Refused
 * lists are judged by the start of the error message.
 */
#include "host/export_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/command.h"

namespace {

using kyxhost::ExportRequest;

// The brackets make empty arguments visible in a failure message: "a.kyx" followed by an empty
// string prints as [a.kyx] [].
std::string Joined(const std::vector<std::string>& args) {
  std::string all;
  for (const std::string& a : args) all += (all.empty() ? "" : " ") + ("[" + a + "]");
  return all;
}

// Keeps three states apart: "-" for unset, and for a bool 0 for off and 1 for on, as to_string
// prints it.
template <class T>
std::string Optional(const std::optional<T>& value) {
  return value ? std::to_string(*value) : "-";
}

// The request in one line: only what differs from the defaults.
std::string Describe(const ExportRequest& r) {
  std::string d = "db=" + r.database;
  // Goes by itemGiven and not by the text, so an explicit empty item shows as "item=[]" and
  // differs from no --item at all.
  if (r.itemGiven) d += " item=[" + r.item + "]";
  if (!r.outFolder.empty()) d += " out=" + r.outFolder;
  // One set flag brings out all four, which proves that the others stayed unset: --all alone gives
  // "range=1 rows=- outline=- word=-".
  if (r.entireDatabase || r.aboveBelow || r.simpleOutline || r.keepRtfFormatting)
    d += " range=" + Optional(r.entireDatabase) + " rows=" + Optional(r.aboveBelow) +
         " outline=" + Optional(r.simpleOutline) + " word=" + Optional(r.keepRtfFormatting);
  if (!r.styleFile.empty()) d += " style=" + r.styleFile;
  if (r.open) d += " open";
  if (!r.answers.empty()) d += " answers=" + Joined(r.answers);
  if (!r.logPath.empty()) d += " log=" + r.logPath;
  if (!r.addonPath.empty()) d += " addon=" + r.addonPath;
  // Printed in decimal, so 0x0407FFFF on the command line is expected as 67633151.
  if (r.hostVersion != kyxhost::kKyxHostVersion) d += " version=" + std::to_string(r.hostVersion);
  if (r.interactive) d += " interactive";
  if (!r.dialogOk) d += " cancel";
  if (r.ctrlDown || r.altDown || r.shiftDown)
    d += std::string(" keys=") + (r.ctrlDown ? "c" : "") + (r.altDown ? "a" : "") +
         (r.shiftDown ? "s" : "");
  if (!r.translationsPath.empty()) d += " translations=" + r.translationsPath;
  for (const auto& p : r.params) d += " param[" + p.first + "]=[" + p.second + "]";
  if (r.help) d += " help";
  return d;
}

// Besides plain use, the cases cover both ways to give a value ("--out site" and
// "--item=Home/News"), a harmless repeat of --cols, an empty item, mixed letter case and an empty
// part in lists, a second '=' inside a parameter, and a database name after "--".
TEST(ParseExportArgs, ReadsEveryOption) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  // clang-format off
  const Case kCases[] = {
      {{"a.kyx"}, "db=a.kyx"},
      {{"--all", "a.kyx", "--out", "site"}, "db=a.kyx out=site range=1 rows=- outline=- word=-"},
      {{"a.kyx", "--branch", "--rows", "--outline", "--no-word"},
       "db=a.kyx range=0 rows=1 outline=1 word=0"},
      {{"a.kyx", "--cols", "--tree", "--word", "--cols"},
       "db=a.kyx range=- rows=0 outline=0 word=1"},
      {{"a.kyx", "--item=Home/News", "--style", "s.css"}, "db=a.kyx item=[Home/News] style=s.css"},
      {{"a.kyx", "--item", ""}, "db=a.kyx item=[]"},
      {{"a.kyx", "--open", "--answers", "OK,no,,cancel", "--log", "l.json"},
       "db=a.kyx open answers=[ok] [no] [cancel] log=l.json"},
      {{"a.kyx", "--addon", "x.so", "--host-version", "0x0407FFFF"},
       "db=a.kyx addon=x.so version=67633151"},
      {{"a.kyx", "--interactive", "--dialog", "cancel", "--keys", "Ctrl,alt"},
       "db=a.kyx interactive cancel keys=ca"},
      {{"a.kyx", "--keys=shift", "--translations", "t.txt"}, "db=a.kyx keys=s translations=t.txt"},
      {{"a.kyx", "--param", "Database.HANDLE=0", "--param=K=a=b"},
       "db=a.kyx param[Database.HANDLE]=[0] param[K]=[a=b]"},
      {{"--", "--odd.kyx"}, "db=--odd.kyx"},
      {{"--help"}, "db= help"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    // Catching inside the loop ties an unexpected exception to its arguments and lets the
    // remaining cases run.
    try {
      EXPECT_EQ(Describe(kyxhost::ParseExportArgs(c.args)), c.expected) << Joined(c.args);
    } catch (const std::exception& e) {
      ADD_FAILURE() << Joined(c.args) << ": " << e.what();
    }
  }
}

// Apart from the empty list, each case has a valid database or a second one as its only fault, so
// the message can come from nothing else. The pair "--tree", "--outline" is typed against table
// order on purpose of the check: the message must still follow the table.
TEST(ParseExportArgs, RefusesBadUse) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // clang-format off
  const Case kCases[] = {
      {{}, "missing the database"},
      {{"a.kyx", "b.kyx"}, "one database only, not also b.kyx"},
      {{"a.kyx", "--bogus"}, "unknown option '--bogus'"},
      {{"a.kyx", "--out"}, "--out needs a value"},
      {{"a.kyx", "--out="}, "--out needs a folder"},
      {{"a.kyx", "--all=1"}, "--all takes no value"},
      {{"a.kyx", "--all", "--branch"}, "--all and --branch contradict each other"},
      {{"a.kyx", "--rows", "--cols"}, "--rows and --cols contradict each other"},
      {{"a.kyx", "--tree", "--outline"}, "--outline and --tree contradict each other"},
      {{"a.kyx", "--word", "--no-word"}, "--word and --no-word contradict each other"},
      {{"a.kyx", "--answers", "ok,maybe"}, "--answers takes ok, cancel, yes and no, not 'maybe'"},
      {{"a.kyx", "--dialog", "later"}, "--dialog takes ok or cancel, not 'later'"},
      {{"a.kyx", "--keys", "ctrl,win"}, "--keys takes ctrl, alt and shift, not 'win'"},
      {{"a.kyx", "--param", "novalue"}, "--param takes KEY=VALUE, not 'novalue'"},
      {{"a.kyx", "--param", "=v"}, "--param takes KEY=VALUE, not '=v'"},
      {{"a.kyx", "--host-version", "4.8"}, "--host-version must be a number"},
      {{"a.kyx", "--host-version", "0x100000000"}, "--host-version must be a number"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    try {
      kyxhost::ParseExportArgs(c.args);
      // Reached only when the parser did not throw.
      ADD_FAILURE() << Joined(c.args) << ": accepted";
    } catch (const kyxhost::UsageError& e) {
      // Compares only as many characters as the case gives, so a message may go on after them, for
      // example with the permitted range of a number. A message shorter than expected still fails.
      // Exceptions other than UsageError are not caught here and end the loop.
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << Joined(c.args);
    }
  }
}

// Runs the real table through CommandHelp, so it checks the option rows and the printed layout
// together.
TEST(ExportHelpText, NamesEveryOption) {
  const std::string help = kyxhost::CommandHelp({"export",
                                                 "DB.kyx [options]",
                                                 "export",
                                                 kyxhost::ExportDescription(),
                                                 kyxhost::ExportOptionTexts(),
                                                 {}});
  // The two spaces in front and the line end behind require a heading of its own; a mention of the
  // option within a sentence does not count, nor does "--no-word" pass for "--word".
  for (const char* option : {"--item PATH",
                             "--out DIR",
                             "--all",
                             "--branch",
                             "--rows",
                             "--cols",
                             "--outline",
                             "--tree",
                             "--word",
                             "--no-word",
                             "--style FILE",
                             "--open",
                             "--answers LIST",
                             "--log FILE",
                             "--addon FILE",
                             "--host-version N",
                             "--interactive",
                             "--dialog ok|cancel",
                             "--keys LIST",
                             "--translations FILE",
                             "--param KEY=VALUE",
                             "--save"})
    EXPECT_NE(help.find(std::string("  ") + option + "\n"), std::string::npos) << option;
  // The help of an option wraps onto lines of its own.
  std::string unwrapped = help;
  // Undoes the wrapping, since the phrase sought below may be split over two lines. The 7
  // characters replaced are the line break and six spaces; each pass removes one such break, so
  // the loop ends.
  for (size_t at; (at = unwrapped.find("\n      ")) != std::string::npos;)
    unwrapped.replace(at, 7, " ");
  EXPECT_NE(unwrapped.find("kyx creates it when it does not exist"), std::string::npos) << help;
  // The length leaves out the line break itself, so a line of exactly 80 characters still passes.
  for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
}

}  // namespace
