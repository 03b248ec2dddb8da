/*
 * Checks what a JSON manifest turns into by building it in memory, opening the bytes with the
 * engine's reader and asking the reader for names, attributes, times and contents. The
 * expectations are thus about the finished database, not about the writer that made it. Bad
 * manifests are checked by the position and message of the exception they raise. Tests that need
 * files on disk make a scratch folder of their own, so none depends on another.
 */
#include "host/manifest.h"

#include <gtest/gtest.h>

#include <cstring>

#include "grvdll/db_reader.h"
#include "grvdll/sys.h"
#include "testing/scratch_folder.h"
#include "host/command.h"

namespace kyxhost {
namespace {

using grv::Database;

// The writer's bytes go to the reader through a MemorySource, so no database file is written. A
// PositionedError passes through to the caller, which ErrorsPointAtTheValueAtFault needs.
std::unique_ptr<Database> Build(const std::string& manifest, const std::string& folder = "") {
  grv::DbWriter w;
  BuildFromManifest(manifest, folder, &w);
  return Database::Open(std::make_unique<grv::MemorySource>(w.ToBytes()), 0);
}

// The result of Find is passed on unchecked, so a test that is not sure the entry exists looks it
// up first, as LinksTextAndDefaults does.
std::string Data(const Database& db, const std::string& path) {
  grv::StringSink sink;
  db.Export(db.Find(Database::kRoot, path), sink);
  return sink.bytes;
}

// Joins the names in sibling order, so one comparison checks both names and order. A space follows
// each name, the last one too: "Home Contact ".
std::string Children(const Database& db, const std::string& path) {
  std::string names;
  Database::Index folder = db.Find(Database::kRoot, path);
  for (auto i = db.FirstChild(folder); i != Database::kNone; i = db.NextSibling(i)) {
    names += std::string(db.Name(i)) + " ";
  }
  return names;
}

TEST(Manifest, BuildsItemsFilesAndLinks) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  dir.Write("home.rtf", "{\\rtf1 Home}");
  dir.Write("img/logo.gif", "GIF89a");
  // In the raw string, backslashes are doubled for JSON alone: the source parses to img\logo.gif
  // and must still find the file written above as img/logo.gif.
  auto db = Build(R"({
    "items": [
      { "name": "Home", "hint": "Home page", "attr": 1, "appattr": 2, "time": "2024-05-01 12:30",
        "files": [
          { "name": "_~_~_notes.rtf", "source": "home.rtf" },
          { "name": "logo.gif", "source": "img\\logo.gif", "hint": "Our logo", "appattr": 1,
            "attr": 32, "time": "2024-05-01" },
          { "name": "readme.txt", "text": "inline bytes \u00e9" }
        ],
        "items": [ { "name": "Zeta" }, { "name": "News", "hint": "News", "attr": 4 } ] },
      { "name": "Contact" }
    ],
    "links": [ ["\\Organizer\\data\\Home", "\\Organizer\\data\\Home\\News"],
               ["\\Organizer\\data\\Contact", "\\Organizer\\data\\Home"] ],
    "locked": true
  })",
                  dir.Path());
  EXPECT_TRUE(db->locked());
  EXPECT_EQ(Children(*db, "\\Organizer\\data"), "Home Contact ");
  // Files come before sub-items, and Zeta stays ahead of News: the names are not sorted.
  EXPECT_EQ(Children(*db, "\\Organizer\\data\\Home"),
            "_~_~_notes.rtf logo.gif readme.txt Zeta News ");
  Database::Index home = db->Find(Database::kRoot, "\\Organizer\\data\\Home");
  EXPECT_STREQ(db->Hint(home), "Home page");
  EXPECT_EQ(db->Attributes(home), 1);
  EXPECT_EQ(db->AppAttributes(home), 2u);
  // Comparing the whole record also requires the seconds and the two fields after them to be 0.
  const grv::TimeRecord want = {2024, 5, 1, 12, 30, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&db->Time(home), &want, sizeof want), 0);
  Database::Index logo = db->Find(home, "logo.gif");
  EXPECT_STREQ(db->Hint(logo), "Our logo");
  EXPECT_EQ(db->Attributes(logo), 32);
  EXPECT_EQ(db->AppAttributes(logo), 1u);
  // A date alone means midnight, and it is used instead of the source file's modification time.
  EXPECT_EQ(db->Time(logo).day, 1);
  EXPECT_EQ(db->Time(logo).hour, 0);
  EXPECT_EQ(Data(*db, "\\Organizer\\data\\Home\\logo.gif"), "GIF89a");
  EXPECT_EQ(Data(*db, "\\Organizer\\data\\Home\\_~_~_notes.rtf"), "{\\rtf1 Home}");
  EXPECT_EQ(Data(*db, "\\Organizer\\data\\Home\\readme.txt"), "inline bytes \xC3\xA9");
  EXPECT_EQ(db->Attributes(db->Find(home, "News")), 4);
  EXPECT_STREQ(db->Hint(db->Find(home, "Zeta")), "");
  // Each pair becomes a line with <::> between the paths; CR LF separates the lines, and none
  // follows the last.
  EXPECT_EQ(Data(*db, "\\Organizer\\itemlinks.txt"),
            "\\Organizer\\data\\Home<::>\\Organizer\\data\\Home\\News\r\n"
            "\\Organizer\\data\\Contact<::>\\Organizer\\data\\Home");
}

// Without a links key there is no item-links file, while an empty array still makes an empty one.
// When both keys are present linksText wins, and its plain line feeds and blank line are kept.
TEST(Manifest, LinksTextAndDefaults) {
  struct Case {
    const char* manifest;
    const char* links;  // nullptr: no item-links file
  };
  // clang-format off
  const Case cases[] = {
      {"{}", nullptr},
      {"{\"links\": []}", ""},
      {"{\"linksText\": \"a<::>b\\n\\nc\", \"links\": [[\"x\", \"y\"]]}", "a<::>b\n\nc"},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto db = Build(c.manifest);
    EXPECT_FALSE(db->locked()) << c.manifest;
    EXPECT_NE(db->Find(Database::kRoot, "\\Organizer\\data\\"), Database::kNone) << c.manifest;
    // The entry is looked up before its contents are read, to tell a missing file from an empty
    // one.
    Database::Index links = db->Find(Database::kRoot, "\\Organizer\\itemlinks.txt");
    if (!c.links) {
      EXPECT_EQ(links, Database::kNone) << c.manifest;
    } else {
      EXPECT_EQ(Data(*db, "\\Organizer\\itemlinks.txt"), c.links) << c.manifest;
    }
  }
}

// The refused texts include a day its month does not have (February 2024 ends on the 29th),
// numbers without the leading zero, hour 24, and a colon with no seconds after it.
TEST(Manifest, Times) {
  struct Case {
    const char* text;
    bool ok;
    grv::TimeRecord t;
  };
  // clang-format off
  const Case cases[] = {
      {"2024-05-01", true, {2024, 5, 1, 0, 0, 0, 0, 0}},
      {"2024-05-01 23:59", true, {2024, 5, 1, 23, 59, 0, 0, 0}},
      {"2024-05-01T08:09:10", true, {2024, 5, 1, 8, 9, 10, 0, 0}},
      {"2024-02-30", false, {}},
      {"2024-5-1", false, {}},
      {"2024-05-01 24:00", false, {}},
      {"2024-05-01 10:00:", false, {}},
      {"2024-05-01x10:00", false, {}},
      {"", false, {}},
      {"2024/05/01", false, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    grv::TimeRecord t;
    EXPECT_EQ(ParseManifestTime(c.text, &t), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::memcmp(&t, &c.t, sizeof t), 0) << c.text;
    }
  }
}

// Lines and columns count from 1. A wrong value is reported where it begins, an unknown key at the
// key, and a missing key at the opening brace of its object: for the item without a name that is
// column 12. Of two names that differ only in case, the second is at fault.
TEST(Manifest, ErrorsPointAtTheValueAtFault) {
  struct Case {
    const char* manifest;
    int line, column;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"[]", 1, 1, "the manifest must be an object"},
      {"{\"itmes\": []}", 1, 2, "unknown key \"itmes\" in the manifest"},
      {"{\"items\": {}}", 1, 11, "\"items\" must be an array"},
      {"{\"items\": [3]}", 1, 12, "an item must be an object"},
      {"{\"items\": [{\"hint\": \"x\"}]}", 1, 12, "an item needs a \"name\""},
      {"{\"items\": [{\"name\": 5}]}", 1, 21, "\"name\" must be a string"},
      {"{\"items\": [{\"name\": \"a\", \"hnit\": \"x\"}]}", 1, 26,
       "unknown key \"hnit\" in an item"},
      {"{\"items\": [{\"name\": \"a\\\\b\"}]}", 1, 21, "separator"},
      {"{\"items\": [{\"name\": \"\"}]}", 1, 21, "empty"},
      {"{\"items\": [{\"name\": \"A\"},\n {\"name\": \"a\"}]}", 2, 11, "already holds"},
      {"{\"items\": [{\"name\": \"a\", \"attr\": 1.5}]}", 1, 34, "\"attr\" must be a whole number"},
      {"{\"items\": [{\"name\": \"a\", \"attr\": 2147483648}]}", 1, 34, "whole number"},
      {"{\"items\": [{\"name\": \"a\", \"appattr\": -1}]}", 1, 37, "\"appattr\" must be a whole"},
      {"{\"items\": [{\"name\": \"a\", \"time\": \"May 1\"}]}", 1, 34,
       "\"time\" must be a valid date"},
      {"{\"items\": [{\"name\": \"a\", \"files\": [{\"name\": \"f\"}]}]}", 1, 36,
       "a file needs \"source\" or \"text\""},
      {"{\"items\": [{\"name\": \"a\", \"files\": [{\"name\": \"f\", \"text\": \"\", \"source\": "
       "\"x\"}]}]}",
       1, 36, "not both"},
      {"{\"items\": [{\"name\": \"a\", \"files\": [{\"text\": \"x\"}]}]}", 1, 36,
       "a file needs a \"name\""},
      {"{\"items\": [{\"name\": \"a\", \"files\": [{\"name\": \"f\", \"source\": \"none.gif\"}]}]}",
       1, 60, "cannot read source file \"none.gif\""},
      {"{\"items\": [{\"name\": \"a\", \"files\": [{\"name\": \"f\", \"text\": \"x\", \"size\": "
       "1}]}]}",
       1, 63, "unknown key \"size\" in a file"},
      {"{\"links\": [[\"a\"]]}", 1, 12, "a link must be a pair"},
      {"{\"links\": [[\"a\", 1]]}", 1, 12, "a link must be a pair"},
      {"{\"linksText\": 1}", 1, 15, "\"linksText\" must be a string"},
      {"{\"locked\": \"yes\"}", 1, 12, "\"locked\" must be true or false"},
      {"{\"items\": [}", 1, 12, "expected a value"},
  };
  // clang-format on
  for (const Case& c : cases) {
    try {
      Build(c.manifest);
      // ADD_FAILURE records the failure and goes on, so one manifest wrongly accepted does not
      // keep the remaining rows from being tried.
      ADD_FAILURE() << "accepted: " << c.manifest;
    } catch (const PositionedError& e) {
      EXPECT_EQ(e.line(), c.line) << c.manifest << "\n" << e.Where();
      EXPECT_EQ(e.column(), c.column) << c.manifest << "\n" << e.Where();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.manifest << "\n"
                                                                          << e.Where();
    }
  }
}

TEST(Manifest, FileErrorsNameTheFile) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  // On the third line, 4 spaces, the brace, the 6 characters of "name" with its quotes, the colon
  // and a space make 13 characters, so the 1 stands in column 14.
  std::string path = dir.Write("site.json", "{\n  \"items\": [\n    {\"name\": 1}\n  ]\n}");
  grv::DbWriter w;
  try {
    BuildFromManifestFile(path, &w);
    FAIL() << "accepted";
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()), path + ":3:14: \"name\" must be a string, not a number");
  }
  try {
    BuildFromManifestFile(dir.File("none.json"), &w);
    FAIL() << "accepted";
  } catch (const CommandError& e) {
    // rfind from position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(std::string(e.what()).rfind("cannot read the manifest " + (dir.File("none.json")) +
                                              ": " + grv::sys::DescribeError(2),
                                          0),
              0u)
        << e.what();
  }
}

}  // namespace
}  // namespace kyxhost
