/*
 * Builds small folder trees on disk, runs ImportFolder on them and checks what comes out. The
 * first test turns the writer's content into bytes, opens them as a Database and compares a
 * drawing of the tree, so writing and reading are checked together. The other tests cover the
 * refusals, which arrive as CommandError, and the wrapping of plain text as RTF, which the first
 * test also uses for its expected notes.
 */
#include "host/folder_import.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "grvdll/db_reader.h"
#include "grvdll/sys.h"
#include "testing/scratch_folder.h"
#include "host/command.h"

namespace kyxhost {
namespace {

using grv::Database;

// Walks depth first in the engine's sibling order, so a changed order fails the comparison just as
// a missing entry does. Folders get a plus, files a minus, and the hint stands in quotes so that
// an empty one shows.
std::string Tree(const Database& db, Database::Index folder, const std::string& indent = "") {
  std::string out;
  for (auto i = db.FirstChild(folder); i != Database::kNone; i = db.NextSibling(i)) {
    out += indent + (db.IsFolder(i) ? "+" : "-") + db.Name(i) + " \"" + db.Hint(i) + "\"\n";
    if (db.IsFolder(i)) out += Tree(db, i, indent + "  ");
  }
  return out;
}

std::string Data(const Database& db, const std::string& path) {
  grv::StringSink sink;
  db.Export(db.Find(Database::kRoot, path), sink);
  return sink.bytes;
}

TEST(FolderImport, FoldersBecomeItemsAndFilesTheirNotesAndAttachments) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  dir.Write("Home/Notes.RTF", "{\\rtf1 Home}");
  dir.Write("Home/notes.txt", "kept as attachment");
  dir.Write("Home/b.gif", "GIF");
  dir.Write("Home/A.txt", "a");
  // No RTF file stands beside this one, so its text becomes the item's notes. In Home, Notes.RTF
  // takes that place and notes.txt stays an attachment.
  dir.Write("Home/News/notes.txt", "Line 1\r\nLine {2}\n");
  dir.Write("Home/News/Old/x.bin", "x");
  dir.Write("about/readme", "r");
  dir.Write("top-level.txt", "belongs to no item");
  grv::DbWriter w;
  ImportReport report = ImportFolder(dir.Path(), &w);
  auto db = Database::Open(std::make_unique<grv::MemorySource>(w.ToBytes()), 0);
  EXPECT_EQ(Tree(*db, db->Find(Database::kRoot, "\\Organizer\\data")),
            "+about \"about\"\n"
            "  -readme \"\"\n"
            "+Home \"Home\"\n"
            "  -_~_~_notes.rtf \"\"\n"
            "  -A.txt \"\"\n"
            "  -b.gif \"\"\n"
            "  -notes.txt \"\"\n"
            "  +News \"News\"\n"
            "    -_~_~_notes.rtf \"\"\n"
            "    +Old \"Old\"\n"
            "      -x.bin \"\"\n");
  EXPECT_EQ(Data(*db, "\\Organizer\\data\\Home\\_~_~_notes.rtf"), "{\\rtf1 Home}");
  EXPECT_EQ(Data(*db, "\\Organizer\\data\\Home\\News\\_~_~_notes.rtf"),
            WrapTextAsRtf("Line 1\r\nLine {2}\n"));
  // The items are about, Home, News and Old. The tree holds seven files, but the two notes are not
  // counted, which leaves five.
  EXPECT_EQ(report.items, 4);
  EXPECT_EQ(report.files, 5);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("top-level.txt: files directly in the folder given"),
            std::string::npos)
      << report.warnings[0];
}

TEST(FolderImport, Failures) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  grv::DbWriter w;
  EXPECT_THROW(ImportFolder(dir.File("missing"), &w), CommandError);
  std::string file = dir.Write("file.txt", "x");
  EXPECT_THROW(ImportFolder(file, &w), CommandError);
  // The clash needs a file system that can hold a.txt and A.TXT side by side.
  if (std::string(grv::sys::kSeparator) == "/") {
    // Names that differ only in case are one name to the engine.
    dir.Write("tree/Item/a.txt", "1");
    dir.Write("tree/Item/A.TXT", "2");
    try {
      ImportFolder(dir.File("tree"), &w);
      FAIL() << "imported";
    } catch (const CommandError& e) {
      EXPECT_NE(std::string(e.what()).find("already holds"), std::string::npos) << e.what();
    }
  }
}

// The three kinds of line break give the same \par, and bytes outside ASCII are escaped one by
// one, so the two bytes of an accented letter give two escapes.
TEST(FolderImport, TextAsRtf) {
  struct Case {
    const char* text;
    const char* body;
  };
  // clang-format off
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a\\b{c}", "a\\\\b\\{c\\}"},
      {"1\n2\r\n3\r4", "1\\par\r\n2\\par\r\n3\\par\r\n4"},
      {"\ttab", "\\tab tab"},
      {"caf\xC3\xA9", "caf\\'c3\\'a9"},
      {"bell\x07", "bell\\'07"},
  };
  // clang-format on
  const std::string head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (const Case& c : cases) EXPECT_EQ(WrapTextAsRtf(c.text), head + c.body + "}") << c.text;
}

}  // namespace
}  // namespace kyxhost
