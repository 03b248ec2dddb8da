// kyx run as a user runs it: build and tree agree, import, and every bad
// input gives a clear message and a non-zero exit status.
#include <gtest/gtest.h>

#include "grvdll/testing/db_builder.h"
#include "testing/scratch_folder.h"
#include "host/testing/run_kyx.h"

namespace {

using kyxtest::RunKyx;

// Covers the forms a manifest entry can take here: a hint with quotes in it, a date with and
// without a time of day, a file read from a source and one given inline, nested items, attributes
// set and left out, and a link between two items.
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

// What kyx tree must print for kManifest, so the two have to be changed together. Left-out
// attributes show as 0, a date alone gets the time 00:00:00, quotes in hints are escaped, and the
// files of an item come before its child items.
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

// googletest makes a new fixture object for each test, so every test starts with its own folder
// and no database in it.
class KyxCli : public ::testing::Test {
 protected:
  // The source files lie beside the manifest in site, and the manifest names them as home.rtf and
  // img/logo.gif, relative to that folder.
  void SetUp() override {
    dir_.Write("site/home.rtf", "{\\rtf1 Home}");
    dir_.Write("site/img/logo.gif", "GIF89a");
    manifest_ = dir_.Write("site/site.json", kManifest);
    // Only a path so far: a test that needs the database has to build or import it first.
    db_ = dir_.File("site.kyx");
  }
  kyxtest::ScratchFolder dir_{kyxtest::PathForm::System};
  std::string manifest_, db_;
};

// The whole output is compared, so a line too many fails as well. The word \"locked\" comes from
// the manifest's \"locked\": true.
TEST_F(KyxCli, BuildAndTreeAgree) {
  auto built = RunKyx({"build", manifest_, db_}, dir_);
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err, "");
  auto tree = RunKyx({"tree", db_}, dir_);
  ASSERT_EQ(tree.status, 0) << tree.err;
  EXPECT_EQ(tree.out, "database " + db_ + ": locked\n" + kTree);
}

// The path is typed in lower case although the items are named Home and News: it must be found
// regardless of case and printed as typed. News has no files or child items, so nothing follows it
// but the links, where Home is shown though it lies outside the branch.
TEST_F(KyxCli, TreeOfABranch) {
  ASSERT_EQ(RunKyx({"build", manifest_, db_}, dir_).status, 0);
  auto tree = RunKyx({"tree", db_, "\\organizer\\data\\home\\news"}, dir_);
  ASSERT_EQ(tree.status, 0) << tree.err;
  EXPECT_EQ(tree.out, "database " + db_ +
                          ": locked\n\\organizer\\data\\home\\news\nitem links:\n"
                          "  \\Organizer\\data\\Home<::>\\Organizer\\data\\Home\\News\n");
}

// The database sits behind 0x1000 filler bytes and has other bytes after it, so the reader must
// start at the offset and put up with a tail that is not its own.
TEST_F(KyxCli, TreeOfADatabaseInsideAnotherFile) {
  grvtest::DbBuilder b;
  b.Item("Templates", "T").File("page.html", "<html></html>");
  std::string packed = dir_.Write(
      "kyx2web.dll", std::string(0x1000, 'M') + b.Bytes() + "index" + std::string(12, 'T'));
  // The same place in both notations that --offset takes: 0x1000 is 4096.
  for (const char* offset : {"0x1000", "4096"}) {
    auto tree = RunKyx({"tree", packed, "--offset", offset}, dir_);
    ASSERT_EQ(tree.status, 0) << offset << ": " << tree.err;
    // The fragment stops before the time, which this test does not set.
    EXPECT_NE(tree.out.find("  + Templates \"T\" attr=0 appattr=0"), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("    - page.html \"\""), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("item links: none\n"), std::string::npos) << tree.out;
  }
}

// The two items are Home and its subfolder Sub, and the one attachment is pic.gif. The notes files
// are not counted as attachments: notes.txt and notes.rtf each become the _~_~_notes.rtf of their
// item.
TEST_F(KyxCli, ImportAndTree) {
  dir_.Write("notes/Home/notes.txt", "Hello");
  dir_.Write("notes/Home/pic.gif", "GIF");
  dir_.Write("notes/Home/Sub/notes.rtf", "{\\rtf1 Sub}");
  // A file at the top of the folder belongs to no item. It is skipped with a message on stderr,
  // while the import still ends with status 0.
  dir_.Write("notes/loose.txt", "no item");
  auto imported = RunKyx({"import", dir_.File("notes"), db_}, dir_);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported 2 items and 1 attachments into " + db_ + "\n");
  EXPECT_NE(imported.err.find("kyx import: skipped "), std::string::npos) << imported.err;
  EXPECT_NE(imported.err.find("loose.txt"), std::string::npos) << imported.err;
  auto tree = RunKyx({"tree", db_}, dir_);
  ASSERT_EQ(tree.status, 0) << tree.err;
  const char* lines[] = {"\n  + Home \"Home\" attr=0 appattr=0 time=",
                         "\n    - _~_~_notes.rtf \"\" attr=0 appattr=0 time=",
                         "\n    - pic.gif \"\" attr=0",
                         "\n    + Sub \"Sub\" attr=0",
                         "\n      - _~_~_notes.rtf \"\"",
                         "\nitem links: none\n"};
  // Each search begins at the match before it, so the lines must appear in this order. The leading
  // line feed and indent tell the notes of Sub, six spaces in, from those of Home, four spaces in.
  size_t at = 0;
  for (const char* line : lines) {
    size_t found = tree.out.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << " in order in\n" << tree.out;
    // After a miss the position stays at the last match, so one missing line does not make all the
    // later ones fail.
    if (found != std::string::npos) at = found;
  }
}

// Help that was asked for goes to stdout with status 0; kyx without a command, in the next test,
// prints its usage on stderr with status 2.
TEST_F(KyxCli, HelpAndUsage) {
  auto help = RunKyx({"help"}, dir_);
  EXPECT_EQ(help.status, 0);
  for (const char* command :
       {"kyx build MANIFEST.json DB.kyx", "kyx import FOLDER DB.kyx", "kyx tree DB.kyx"}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << help.out;
  }
}

TEST_F(KyxCli, BadInputGivesAMessageAndAnExitStatus) {
  // Each manifest has one fault, and the cases below expect its exact place: the brace after the
  // comma at 3:23, the unknown key \"atr\" at 1:29, and the value of \"source\", not its key, at
  // 1:60.
  dir_.Write("bad.json", "{\n  \"items\": [\n    { \"name\": \"Home\", }\n  ]\n}");
  dir_.Write("wrong.json", "{\"items\": [{\"name\": \"Home\", \"atr\": 1}]}");
  dir_.Write("nosource.json",
             "{\"items\": [{\"name\": \"H\", \"files\": [{\"name\": \"a\", "
             "\"source\": \"gone.gif\"}]}]}");
  // Two ways for a file to be no database: this one is long enough but holds filler after its
  // first eight bytes, while short.kyx ends after three bytes. They must give different messages.
  dir_.Write("damaged.kyx", "GRVDB\x1a\r\n" + std::string(200, 'x'));
  dir_.Write("short.kyx", "GRV");
  // A good database, so that in the cases using db_ with tree the only fault is in the arguments.
  ASSERT_EQ(RunKyx({"build", manifest_, db_}, dir_).status, 0);
  struct Case {
    std::vector<std::string> args;
    // 2 for a command line that kyx cannot accept, 1 for an acceptable one whose work fails. So
    // --offset 12x gives 2, being no number, while 0x10 is a valid number and gives 1 because no
    // database starts there.
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{}, 2, "usage: kyx COMMAND"},
      {{"frobnicate"}, 2, "kyx: unknown command 'frobnicate'"},
      {{"build", manifest_},
       2,
       "kyx build: missing arguments\nusage: kyx build MANIFEST.json DB.kyx"},
      {{"build", manifest_, db_, "x"}, 2, "kyx build: too many arguments"},
      {{"build", dir_.File("none.json"), db_},
       1,
       "kyx build: cannot read the manifest " + (dir_.File("none.json"))},
      {{"build", dir_.File("bad.json"), db_},
       1,
       "kyx build: " + (dir_.File("bad.json")) + ":3:23: trailing comma in an object"},
      {{"build", dir_.File("wrong.json"), db_},
       1,
       "kyx build: " + (dir_.File("wrong.json")) + ":1:29: unknown key \"atr\" in an item"},
      {{"build", dir_.File("nosource.json"), db_}, 1, ":1:60: cannot read source file \"gone.gif\""},
      {{"build", manifest_, dir_.File("missing/folder/x.kyx")},
       1,
       "kyx build: Failed to write the database file! [GrvBuild.WriteErr]"},
      {{"tree"}, 2, "kyx tree: missing arguments\nusage: kyx tree DB.kyx"},
      {{"tree", dir_.File("none.kyx")},
       1,
       "kyx tree: cannot open the database " + (dir_.File("none.kyx")) +
           ": Failed to open the database file! [GrvDatabase.OpenFileErr] grv_open_ex(): FileName "
           "= " +
           (dir_.File("none.kyx"))},
      {{"tree", dir_.File("damaged.kyx")},
       1,
       "The database file is damaged or is no database! [GrvDatabase.CorruptErr]"},
      {{"tree", dir_.File("short.kyx")}, 1, "Problem = the file ends before the database header"},
      {{"tree", db_, "--offset", "12x"},
       2,
       "kyx tree: --offset must be a number from 0 to 2147483647 (decimal, or hexadecimal with "
       "0x): 12x"},
      {{"tree", db_, "--offset", "0x10"}, 1, "GrvDatabase.CorruptErr"},
      {{"tree", db_, "--offset"}, 2, "kyx tree: --offset needs a value"},
      {{"tree", db_, "--depth", "3"}, 2, "kyx tree: unknown option --depth"},
      {{"tree", db_, "\\Organizer\\data\\Nope"},
       1,
       "kyx tree: cannot read the folder \\Organizer\\data\\Nope: Folder not found! "
       "[GrvDatabase.FolderNotFound]"},
      {{"import", dir_.File("no-such-folder"), db_}, 1, "kyx import: no such folder: "},
  };
  for (const Case& c : cases) {
    // The arguments as typed, to tell in a failure message which case it was.
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    auto r = RunKyx(c.args, dir_);
    EXPECT_EQ(r.status, c.status) << "kyx" << shown << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << "kyx" << shown << "\n" << r.err;
    // Everything about a failure belongs on stderr; stdout must stay empty, even when a usage text
    // is shown.
    EXPECT_EQ(r.out, "") << "kyx" << shown;
  }
}

// An output that is one of the build's inputs would be replaced by the
// database: the manifest (as given, or spelt another way) and every source
// file are refused, and stay as they were.
TEST_F(KyxCli, BuildRefusesToWriteOverItsInputs) {
  struct Case {
    // output is the path as given to kyx, input the file it leads to, whose bytes must survive.
    std::string output, input, message;
  };
  // The second case spells the manifest's path through \"..\", so comparing the two paths as plain
  // text would not notice that they are one file. The third names a source file, which is refused
  // with a different message from the manifest's.
  const Case cases[] = {
      {manifest_, manifest_, "is the manifest; nothing written"},
      {dir_.File("site/../site/site.json"), manifest_, "is the manifest; nothing written"},
      {dir_.File("site/img/logo.gif"), dir_.File("site/img/logo.gif"),
       "The database file would replace a file it is made from! [GrvBuild.TargetIsSource]"},
  };
  for (const Case& c : cases) {
    // Read before the run and compared after it, because an error status alone would not show that
    // the file had already been overwritten.
    std::string before = kyxtest::ReadWholeFile(c.input);
    auto r = RunKyx({"build", manifest_, c.output}, dir_);
    EXPECT_EQ(r.status, 1) << c.output << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.output << "\n" << r.err;
    EXPECT_EQ(kyxtest::ReadWholeFile(c.input), before) << c.output;
  }
}

}  // namespace
