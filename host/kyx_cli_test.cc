// kyx run as a user runs it: build and tree agree, import, and every bad
// input gives a clear message and a non-zero exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>

#include "grvdll/testing/db_builder.h"
#include "testing/scratch_folder.h"
#include "host/testing/run_kyx.h"

namespace {

using kyxtest::RunKyx;

// The system's code for a path through a folder that is not there.
#if defined(_WIN32)
constexpr int kNoSuchFolder = 3;  // ERROR_PATH_NOT_FOUND
#else
// POSIX has one code for a missing file and a missing folder on the way to it, where Windows has
// two.
constexpr int kNoSuchFolder = ENOENT;
#endif

// Varies what it leaves out, so that defaults show in the tree: entries without attr or appattr, a
// file without a hint, dates without a time of day, one file given as inline text instead of a
// source. The relative sources are the files that SetUp writes beside the manifest. Any change
// here needs the same change in kTree.
const char kManifest[] = R"({
  "items": [
    { "name": "Home", "hint": "Home \"page\"", "time": "2024-05-01 10:00:00",
      "files": [
        { "name": "_~_~_notes.rtf", "source": "home.rtf", "time": "2024-05-01 10:00:01" },
        { "name": "logo.gif", "source": "img/logo.gif", "hint": "Our logo", "appattr": 1,
          "attr": 32, "time": "2024-05-02" },
        { "name": "readme.txt", "text": "inline bytes", "time": "2024-05-03 04:05:06" }
      ],
      "items": [
        { "name": "News", "hint": "News", "time": "2024-06-01" },
        { "name": "Hidden", "hint": "", "attr": 4, "appattr": 3, "time": "2024-06-02" }
      ] },
    { "name": "Contact", "hint": "Contact", "time": "2023-12-31 23:59:59" }
  ],
  "links": [ ["\\Organizer\\data\\Home", "\\Organizer\\data\\Home\\News"] ],
  "locked": true
})";

// What kyx tree prints for kManifest, without the first line, which holds the database's path.
// Missing attributes appear as 0, a missing hint as "", and a bare date as midnight: "2024-05-02"
// becomes 2024-05-02 00:00:00. An item's files come before its child items, though both are
// indented alike.
const char kTree[] =
    "\\Organizer\\data\\\n"
    "  + Home \"Home \\\"page\\\"\" attr=0 appattr=0 time=2024-05-01 10:00:00\n"
    "    - _~_~_notes.rtf \"\" attr=0 appattr=0 time=2024-05-01 10:00:01\n"
    "    - logo.gif \"Our logo\" attr=32 appattr=1 time=2024-05-02 00:00:00\n"
    "    - readme.txt \"\" attr=0 appattr=0 time=2024-05-03 04:05:06\n"
    "    + News \"News\" attr=0 appattr=0 time=2024-06-01 00:00:00\n"
    "    + Hidden \"\" attr=4 appattr=3 time=2024-06-02 00:00:00\n"
    "  + Contact \"Contact\" attr=0 appattr=0 time=2023-12-31 23:59:59\n"
    "item links:\n"
    "  \\Organizer\\data\\Home<::>\\Organizer\\data\\Home\\News\n";

// Each test gets its own fixture object, and with it a manifest whose sources exist. No database
// is built here: tests that need one run build or import first, and others rely on its absence.
class KyxCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("site/home.rtf", "{\\rtf1 Home}");
    dir_.Write("site/img/logo.gif", "GIF89a");
    manifest_ = dir_.Write("site/site.json", kManifest);
    // Only the path is set; kyx itself has to create the file.
    db_ = dir_.File("site.kyx");
  }
  kyxtest::ScratchFolder dir_{kyxtest::PathForm::System};
  std::string manifest_, db_;
};

// Takes one manifest through both commands and compares the complete output, so a lost attribute,
// a changed order or an extra line all fail.
TEST_F(KyxCli, BuildAndTreeAgree) {
  auto built = RunKyx({"build", manifest_, db_}, dir_);
  ASSERT_EQ(built.status, 0) << built.err;
  // A successful build has to be silent on standard error, not merely exit with 0.
  EXPECT_EQ(built.err, "");
  auto tree = RunKyx({"tree", db_}, dir_);
  ASSERT_EQ(tree.status, 0) << tree.err;
  EXPECT_EQ(tree.out, "database " + db_ + ": locked\n" + kTree);
}

TEST_F(KyxCli, TreeOfABranch) {
  ASSERT_EQ(RunKyx({"build", manifest_, db_}, dir_).status, 0);
  // The path is typed in lower case although the manifest has capitals, so the lookup must ignore
  // case.
  auto tree = RunKyx({"tree", db_, "\\organizer\\data\\home\\news"}, dir_);
  ASSERT_EQ(tree.status, 0) << tree.err;
  // The heading repeats the path as it was typed, while the link keeps the stored spelling. News
  // has neither files nor child items, so no rows stand between the heading and the links.
  EXPECT_EQ(tree.out, "database " + db_ +
                          ": locked\n\\organizer\\data\\home\\news\nitem links:\n"
                          "  \\Organizer\\data\\Home<::>\\Organizer\\data\\Home\\News\n");
}

// Reads a database that neither starts nor ends with its file, which works only if the offset is
// applied and the bytes behind the database are tolerated.
TEST_F(KyxCli, TreeOfADatabaseInsideAnotherFile) {
  grvtest::DbBuilder b;
  b.Item("Templates", "T").File("page.html", "<html></html>");
  // 4096 bytes of filler come first, so the database starts at 0x1000; 17 further bytes follow it.
  std::string packed = dir_.Write(
      "kyx2web.dll", std::string(0x1000, 'M') + b.Bytes() + "index" + std::string(12, 'T'));
  // The same offset in both notations the option accepts.
  for (const char* offset : {"0x1000", "4096"}) {
    auto tree = RunKyx({"tree", packed, "--offset", offset}, dir_);
    ASSERT_EQ(tree.status, 0) << offset << ": " << tree.err;
    EXPECT_NE(tree.out.find("  + Templates \"T\" attr=0 appattr=0"), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("    - page.html \"\""), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("item links: none\n"), std::string::npos) << tree.out;
  }
}

// Folders become items. Home's notes.txt and Sub's notes.rtf both turn up under the name
// _~_~_notes.rtf and are not counted as attachments, which leaves two items and one attachment,
// pic.gif. The file directly in the imported folder belongs to no item: it is skipped with a
// notice on standard error, and the import still succeeds.
TEST_F(KyxCli, ImportAndTree) {
  dir_.Write("notes/Home/notes.txt", "Hello");
  dir_.Write("notes/Home/pic.gif", "GIF");
  dir_.Write("notes/Home/Sub/notes.rtf", "{\\rtf1 Sub}");
  dir_.Write("notes/loose.txt", "no item");
  auto imported = RunKyx({"import", dir_.File("notes"), db_}, dir_);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported 2 items and 1 attachments into " + db_ + "\n");
  EXPECT_NE(imported.err.find("kyx: import: skipped "), std::string::npos) << imported.err;
  EXPECT_NE(imported.err.find("loose.txt"), std::string::npos) << imported.err;
  auto tree = RunKyx({"tree", db_}, dir_);
  ASSERT_EQ(tree.status, 0) << tree.err;
  // The expected lines stop at or before the time, since this test sets no times. The leading line
  // feed and the spaces fix the depth: Sub's notes are indented two further than Home's.
  const char* lines[] = {"\n  + Home \"Home\" attr=0 appattr=0 time=",
                         "\n    - _~_~_notes.rtf \"\" attr=0 appattr=0 time=",
                         "\n    - pic.gif \"\" attr=0",
                         "\n    + Sub \"Sub\" attr=0",
                         "\n      - _~_~_notes.rtf \"\"",
                         "\nitem links: none\n"};
  size_t at = 0;
  for (const char* line : lines) {
    // Searching on from the previous hit makes the order count as well as the presence. After a
    // miss the position stays, so the remaining lines are still checked.
    size_t found = tree.out.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << " in order in\n" << tree.out;
    if (found != std::string::npos) at = found;
  }
}

TEST_F(KyxCli, HelpAndUsage) {
  auto help = RunKyx({"help"}, dir_);
  EXPECT_EQ(help.status, 0);
  // Looks for the usage of three commands within the help, leaving the rest of its text free to
  // change.
  for (const char* command :
       {"kyx build MANIFEST.json DB.kyx", "kyx import FOLDER DB.kyx", "kyx tree DB.kyx"}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << help.out;
  }
}

TEST_F(KyxCli, BadInputGivesAMessageAndAnExitStatus) {
  dir_.Write("bad.json", "{\n  \"items\": [\n    { \"name\": \"Home\", }\n  ]\n}");
  dir_.Write("wrong.json", "{\"items\": [{\"name\": \"Home\", \"atr\": 1}]}");
  dir_.Write("nosource.json",
             "{\"items\": [{\"name\": \"H\", \"files\": [{\"name\": \"a\", "
             "\"source\": \"gone.gif\"}]}]}");
  dir_.Write("damaged.kyx", "GRVDB\x1a\r\n" + std::string(200, 'x'));
  // Three bytes are too few for a header, which has a message of its own; damaged.kyx is long
  // enough but holds filler after its first eight bytes.
  dir_.Write("short.kyx", "GRV");
  // The tree cases need a good database, so that they fail because of the offset or the folder
  // they name and not because the file is missing.
  ASSERT_EQ(RunKyx({"build", manifest_, db_}, dir_).status, 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    // Searched for as a part of standard error. Entries that end in a line feed also fix how the
    // line ends; the others leave its tail open.
    std::string message;
  };
  const std::string none = dir_.File("none.kyx");
  // clang-format off
  const Case cases[] = {
      {{}, 2, "kyx: missing the command; try 'kyx --help'\n"},
      {{"frobnicate"}, 2, "kyx: unknown command 'frobnicate'; try 'kyx --help'\n"},
      {{"--frobnicate"}, 2, "kyx: unknown option '--frobnicate'; try 'kyx --help'\n"},
      {{"help", "frobnicate"}, 2, "kyx: unknown command 'frobnicate'; try 'kyx --help'\n"},
      {{"build", manifest_}, 2, "kyx: build: missing arguments; try 'kyx build --help'\n"},
      {{"build", manifest_, db_, "x"}, 2, "kyx: build: too many arguments; try 'kyx build --help'\n"},
      {{"build", dir_.File("bad.json"), db_},
       1,
       "kyx: " + dir_.File("bad.json") + ":3:23: trailing comma in an object\n"},
      {{"build", dir_.File("wrong.json"), db_},
       1,
       "kyx: " + dir_.File("wrong.json") + ":1:29: unknown key \"atr\" in an item"},
      {{"build", dir_.File("nosource.json"), db_}, 1, ":1:60: cannot read source file \"gone.gif\""},
      {{"build", manifest_, dir_.File("missing/folder/x.kyx")},
       1,
       "kyx: cannot write the database " + dir_.File("missing/folder/x.kyx") + ": " +
           grv::sys::DescribeError(kNoSuchFolder) + "\n"},
      {{"tree", dir_.File("damaged.kyx")},
       1,
       "kyx: cannot open the database " + dir_.File("damaged.kyx") +
           ": the file is damaged or is no database ("},
      {{"tree", dir_.File("short.kyx")},
       1,
       ": the file is damaged or is no database (the file ends before the database header)\n"},
      {{"tree", db_, "--offset", "12x"},
       2,
       "kyx: tree: --offset must be a number from 0 to 2147483647 (decimal, or hexadecimal with "
       "0x): 12x; try 'kyx tree --help'\n"},
      {{"tree", db_, "--offset", "0x10"}, 1, "the file is damaged or is no database"},
      {{"tree", db_, "--offset"}, 2, "kyx: tree: --offset needs a value; try 'kyx tree --help'\n"},
      {{"tree", db_, "\\Organizer\\data\\Nope"},
       1,
       "kyx: cannot read the folder \\Organizer\\data\\Nope: folder not found"},
      {{"import", dir_.File("no-such-folder"), db_},
       1,
       "kyx: cannot import " + dir_.File("no-such-folder") + ": no such folder\n"},
      {{"settings", "get", "NoSuchValue"},
       1,
       "kyx: cannot get the setting NoSuchValue: it is not stored\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Rebuilds the command line, so that a failure shows which row it came from.
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    auto r = RunKyx(c.args, dir_);
    // One line, whatever failed.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "kyx" << shown << "\n" << r.err;
    EXPECT_EQ(r.status, c.status) << "kyx" << shown << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << "kyx" << shown << "\n" << r.err;
    // Errors belong on standard error alone, so a script that reads the output gets no message
    // mixed into it.
    EXPECT_EQ(r.out, "") << "kyx" << shown;
  }
}

// An output that is one of the build's inputs would be replaced by the
// database: the manifest (as given, or spelt another way) and every source
// file are refused, and stay as they were.
TEST_F(KyxCli, BuildRefusesToWriteOverItsInputs) {
  struct Case {
    // The output is what kyx is told to write; the input is the file that must survive, named
    // separately because the second case reaches it by a path with ".." in it. Comparing the two
    // paths as plain strings would miss that case.
    std::string output, input, message;
  };
  // clang-format off
  const Case cases[] = {
      {manifest_, manifest_, "is the manifest; nothing written"},
      {dir_.File("site/../site/site.json"), manifest_, "is the manifest; nothing written"},
      {dir_.File("site/img/logo.gif"), dir_.File("site/img/logo.gif"),
       "logo.gif, a file it is made from\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Read before the run, because the exit status alone would not show that the file was emptied
    // or replaced before kyx gave up.
    std::string before = kyxtest::ReadWholeFile(c.input);
    auto r = RunKyx({"build", manifest_, c.output}, dir_);
    EXPECT_EQ(r.status, 1) << c.output << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.output << "\n" << r.err;
    EXPECT_EQ(kyxtest::ReadWholeFile(c.input), before) << c.output;
  }
}

// Every command as a user first meets it: its help (exit 0, naming the
// command, with an example), an unknown option (exit 2, one line that says
// which help to read), and a file that is not there (exit 1, one line
// "kyx: ..." with the file and the system's words). The table must hold a
// row for every command that kyx --help lists.
TEST_F(KyxCli, EveryCommandHelpsRefusesUnknownOptionsAndNamesAMissingFile) {
  const std::string none = dir_.File("none.kyx");
  const std::string noAddon = dir_.File("none.so");
  const std::string noRaw = dir_.File("none.raw");
  const std::string noFolder = dir_.File("no-such-folder");
  const std::string noManifest = dir_.File("none.json");
  // The expected words come from the same helper that describes system errors elsewhere in these
  // tests, not from a fixed text. ENOENT and Windows' ERROR_FILE_NOT_FOUND are both 2, so no
  // constant for each system is needed as with kNoSuchFolder.
  const std::string missing = grv::sys::DescribeError(ENOENT);
  struct Case {
    std::string command;
    std::vector<std::string> missingFile;  // empty: the command reads no file
    std::string file;                      // what the message names
    std::string why;                       // and why
  };
  // clang-format off
  const Case cases[] = {
      {"build", {"build", noManifest, db_}, noManifest, missing},
      {"import", {"import", noFolder, db_}, noFolder, "no such folder"},
      {"tree", {"tree", none}, none, missing},
      {"pack", {"pack", noRaw, manifest_, dir_.File("out.so")}, noRaw, missing},
      {"settings", {}, "", ""},
      {"about", {"about", noAddon}, noAddon, "none.so"},
      {"export", {"export", none}, none, missing},
      {"help", {}, "", ""},
  };
  // clang-format on
  const auto general = RunKyx({"--help"}, dir_);
  ASSERT_EQ(general.status, 0);
  size_t listed = 0;
  // Counts the lines of the help that list a command. The step past each hit keeps the same line
  // from being found again.
  for (size_t at = 0; (at = general.out.find("\n  kyx ", at)) != std::string::npos; ++at) ++listed;
  // Equal counts, together with the search for each row's command below, tie the table to the
  // list: a new command in the help fails here until it gets a row.
  EXPECT_EQ(listed, std::size(cases)) << general.out;
  for (const Case& c : cases) {
    SCOPED_TRACE("kyx " + c.command);
    // The space after the name keeps a longer command that begins the same way from matching.
    EXPECT_NE(general.out.find("\n  kyx " + c.command + " "), std::string::npos) << general.out;
    // Three ways to ask for the same help. The first list spells out its type, from which the loop
    // takes the type of the others.
    for (const std::vector<std::string>& asked :
         {std::vector<std::string>{c.command, "--help"}, {c.command, "-h"}, {"help", c.command}}) {
      const auto help = RunKyx(asked, dir_);
      EXPECT_EQ(help.status, 0) << help.err;
      // A backward search from position 0 can match only there, so this tests that the text begins
      // with the usage line.
      EXPECT_EQ(help.out.rfind("usage: kyx " + c.command, 0), 0u) << help.out;
      EXPECT_NE(help.out.find("\nexamples:\n  kyx " + c.command), std::string::npos) << help.out;
      EXPECT_EQ(help.err, "");
    }
    // Given after a command, the unknown option is reported with that command's name and its own
    // help; without a command, the message points to the general help instead.
    const auto unknown = RunKyx({c.command, "--frobnicate"}, dir_);
    EXPECT_EQ(unknown.status, 2) << unknown.err;
    EXPECT_EQ(unknown.err, "kyx: " + c.command + ": unknown option '--frobnicate'; try 'kyx " +
                               c.command + " --help'\n");
    EXPECT_EQ(unknown.out, "");
    // The help and the unknown option are checked for settings and help too; only the rest does
    // not apply to them.
    if (c.missingFile.empty()) continue;
    const auto failed = RunKyx(c.missingFile, dir_);
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_EQ(failed.err.rfind("kyx: ", 0), 0u) << failed.err;
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    // The colon and space behind the name show that the reason follows the file directly.
    EXPECT_NE(failed.err.find(c.file + ": "), std::string::npos) << failed.err;
    // For about, the expected part is just the file's name, so the wording of its reason is left
    // open.
    EXPECT_NE(failed.err.find(c.why), std::string::npos) << failed.err;
    EXPECT_EQ(failed.out, "");
  }
}

// A folder with nothing kyx import can make an item of is an error, and no
// database is written.
TEST_F(KyxCli, ImportOfAFolderWithoutItemsSaysSoAndExitsOne) {
  // Two ways to have no items: a folder with only a loose file, which import skips, and a folder
  // with nothing in it.
  dir_.Write("flat/loose.txt", "no item");
  // Made directly, because Write would put a file into it.
  std::filesystem::create_directories(dir_.File("empty"));
  for (const char* folder : {"flat", "empty"}) {
    auto r = RunKyx({"import", dir_.File(folder), db_}, dir_);
    EXPECT_EQ(r.status, 1) << folder;
    EXPECT_NE(r.err.find("kyx: nothing to import from " + dir_.File(folder) + ": "),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
    // Both runs name the same database, so a file left by the first would fail the second check
    // too.
    EXPECT_FALSE(std::filesystem::exists(db_)) << folder;
  }
}

// -V is --version; -q leaves out what is not an error, also after the
// command.
TEST_F(KyxCli, VersionAndQuiet) {
  const auto version = RunKyx({"--version"}, dir_);
  // Compares the two spellings with each other, so the version number itself need not be known
  // here.
  EXPECT_EQ(RunKyx({"-V"}, dir_).out, version.out);
  EXPECT_EQ(version.out.rfind("kyx (Webloom) ", 0), 0u) << version.out;
  dir_.Write("notes/Home/notes.txt", "Hello");
  // The option once in its short form before the command, once in its long form after it. Both
  // runs import into the same path, so the second also shows that an existing database is no
  // obstacle.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-q", "import", dir_.File("notes"), db_},
        {"import", "--quiet", dir_.File("notes"), db_}}) {
    const auto r = RunKyx(args, dir_);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // Nothing is skipped in this folder, so this shows only that a plain import adds nothing to
    // standard error.
    EXPECT_EQ(r.err, "");
  }
  // The same import without the option does report its count, which shows that the silence above
  // comes from the option and not from an import that never prints.
  EXPECT_NE(RunKyx({"import", dir_.File("notes"), db_}, dir_).out.find("imported 1 items"),
            std::string::npos);
}

}  // namespace
