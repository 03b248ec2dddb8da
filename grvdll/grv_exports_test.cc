// The engine's C interface as a host uses it: the library loaded at run
// time and every function looked up by its exported name (GetProcAddress /
// dlsym), so the export table and the calling convention are tested too.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "grvdll/engine_library.h"
#include "grvdll/sys.h"
#include "grvdll/testing/db_builder.h"
#include "testing/scratch_folder.h"
#include "textops/ascii.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the tests below: the library is loaded once for the whole suite, while each test
// gets its own scratch folder with a freshly written database. A test opens databases through
// Open(), calls the engine through fn() and reads failures through Error(); TearDown closes what
// is still open.
class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = new grv::EngineLibrary();
    std::string error;
    if (!library_->Load(grv::EngineLibrary::DefaultPath(), &error)) {
      // FAIL only leaves this function, so library_ goes back to null here; SetUp checks it, and
      // each test then fails there instead of calling through unbound functions.
      delete library_;
      library_ = nullptr;
      FAIL() << error;
    }
  }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }

  void SetUp() override {
    // A fatal failure here skips the test body. TearDown still runs, but finds opened_ empty and
    // so does not touch the missing library.
    ASSERT_NE(library_, nullptr);
    grvtest::DbBuilder b;
    grv::EntryInfo logo;
    logo.hint = "Our logo";
    // The two attribute values differ so that the tests can tell them apart: enumeration must
    // report 32, grv_entry_getappattr 1.
    logo.appAttributes = 1;
    logo.attributes = 32;
    logo.time = grv::TimeRecord{2024, 5, 1, 8, 9, 10, 11, 0};
    b.Item("Home", "Home page").Note("{\\rtf1 Home}").File("logo.gif", "GIF89a", logo);
    b.Item("Home\\News", "News");
    b.Item("Home\\Hidden", "Hidden", 4);
    b.Item("Home\\Archive", "Archive", 1).File("old.txt", "old");
    // The one folder two levels below Home. It makes the direct and the deep sub-folder counts of
    // Home differ (3 and 4).
    b.Item("Home\\Archive\\Old", "Old", 5);
    b.Item("Contact", "");
    b.Link("Home", "Home\\News");
    path_ = dir_.File("notes.kyx");
    b.Write(path_);
  }

  const grv::EngineFunctions& fn() { return library_->fn(); }

  // Opens read-only and notes the handle for TearDown. A failed open is noted too, as 0. A test
  // that closes a handle itself must set its element of opened_ to 0, or TearDown closes it a
  // second time.
  GrvHandle Open(const std::string& path, int32_t offset = 0) {
    GrvHandle db = fn().grv_open_ex(path.c_str(), 1, 0, offset);
    opened_.push_back(db);
    return db;
  }
  void TearDown() override {
    for (GrvHandle db : opened_) {
      if (db) fn().grv_close(db);
    }
  }

  // The five texts of the pending error, as "id|message|where|parameters|comments".
  std::string Error() {
    // The first text is made a std::string so that each + joins texts; two plain C strings cannot
    // be added.
    return std::string(fn()._error_getid()) + "|" + fn()._error_getmsg() + "|" +
           fn()._error_getwhere() + "|" + fn()._error_getparameters() + "|" +
           fn()._error_getcomments();
  }

  static grv::EngineLibrary* library_;
  kyxtest::ScratchFolder dir_{kyxtest::PathForm::System};
  std::string path_;
  std::vector<GrvHandle> opened_;
};

grv::EngineLibrary* EngineTest::library_ = nullptr;

// What Collect gathers and how it behaves, passed as the enumeration's context. stopAfter is the
// number of calls answered with "go on" before one says stop; the default -1 only moves further
// from 0, so the enumeration runs to its end. during, when set, is run within each callback.
struct Seen {
  std::string text;
  int stopAfter = -1;
  std::function<void()> during;
};

// Must carry GRV_CALL, as the engine calls it with that convention. Each entry adds "+" for a
// folder or "-" for a file, then name/second text/attributes and a space, so one string comparison
// checks content and order together.
uint8_t GRV_CALL Collect(uint8_t isFolder, const char* name, const char* second, int32_t attributes,
                         void* context) {
  Seen* seen = static_cast<Seen*>(context);
  seen->text += std::string(isFolder ? "+" : "-") + name + "/" + second + "/" +
                std::to_string(attributes) + " ";
  // Runs after the entry's texts were copied, since the hook may close the database they came
  // from.
  if (seen->during) seen->during();
  // The old value is tested, then lowered. With stopAfter 1 the first call sees 1 and goes on, the
  // second sees 0 and stops, so two entries are recorded.
  return seen->stopAfter-- != 0;
}

TEST_F(EngineTest, EnumeratesInInsertionOrderWithAttributes) {
  GrvHandle db = Open(path_);
  ASSERT_NE(db, 0u) << Error();
  Seen seen;
  // The path differs in letter case from the stored names and ends in a separator; both must still
  // lead to Home. Old, a folder within Archive, must not appear, as only direct children are
  // listed.
  ASSERT_TRUE(fn().grv_enum_entries(db, "\\organizer\\DATA\\home\\", Collect, 0, &seen));
  EXPECT_EQ(seen.text,
            "-_~_~_notes.rtf//0 -logo.gif/Our logo/32 +News/News/0 +Hidden/Hidden/4 "
            "+Archive/Archive/1 ");
  Seen top;
  ASSERT_TRUE(fn().grv_enum_entries(db, "\\Organizer\\data\\", Collect, 0, &top));
  EXPECT_EQ(top.text, "+Home/Home page/0 +Contact//0 ");
  Seen stopped;
  stopped.stopAfter = 1;
  // Being stopped by the callback counts as success, not as a failure of the enumeration.
  ASSERT_TRUE(fn().grv_enum_entries(db, "\\Organizer\\data\\Home", Collect, 0, &stopped));
  EXPECT_EQ(stopped.text, "-_~_~_notes.rtf//0 -logo.gif/Our logo/32 ");
}

TEST_F(EngineTest, EntriesAndTheirTexts) {
  GrvHandle db = Open(path_);
  ASSERT_NE(db, 0u) << Error();
  EXPECT_EQ(fn().grv_islocked(db), 0);
  GrvEntry home = fn().grv_get_folder(db, "\\Organizer\\data\\HOME", 0);
  ASSERT_NE(home, 0u) << Error();
  EXPECT_STREQ(fn().grv_entry_gethint(home), "Home page");
  // With flag 0 only direct sub-folders count: News, Hidden and Archive. With flag 1 those at
  // deeper levels count too, which adds Old.
  EXPECT_EQ(fn().grv_folder_subfoldercount(home, 0), 3);
  EXPECT_EQ(fn().grv_folder_subfoldercount(home, 1), 4);
  GrvEntry logo = fn().grv_folder_getfile(home, "LOGO.gif", 0);
  ASSERT_NE(logo, 0u) << Error();
  // The lookup by full path and the one by folder and name must give the same entry value for the
  // same file.
  EXPECT_EQ(fn().grv_get_file(db, "\\Organizer\\data\\Home\\logo.gif", 0), logo);
  EXPECT_STREQ(fn().grv_entry_gethint(logo), "Our logo");
  EXPECT_EQ(fn().grv_entry_getappattr(logo), 1u);
  uint16_t record[8];
  // Filled with a pattern first, so that a field the engine leaves unwritten shows up in the
  // comparison, including the last one, which must be 0.
  std::memset(record, 0xEE, sizeof record);
  ASSERT_EQ(fn().grv_entry_gettime(record, logo, 1), 1);
  const uint16_t want[8] = {2024, 5, 1, 8, 9, 10, 11, 0};
  EXPECT_EQ(std::memcmp(record, want, sizeof want), 0);
  // Contact has no hint. The getter must then return an empty text rather than null, as reading
  // its first character requires.
  EXPECT_EQ(fn().grv_entry_gethint(fn().grv_get_folder(db, "\\Organizer\\data\\Contact", 0))[0], 0);
  GrvEntry root = fn().grv_get_folder(db, "\\Organizer\\data\\", 0);
  // All folders below data: Home, News, Hidden, Archive, Old and Contact.
  EXPECT_EQ(fn().grv_folder_subfoldercount(root, 1), 6);
  EXPECT_NE(fn().grv_get_file(db, "\\Organizer\\itemlinks.txt", 0), 0u);
}

TEST_F(EngineTest, ExportsIntoMissingFolders) {
  GrvHandle db = Open(path_);
  ASSERT_NE(db, 0u) << Error();
  // Neither site nor images exists yet, so the export has to make both. The target is passed with
  // backslashes on every platform, while the result is read back by its ordinary path, so the
  // engine must translate the separators.
  std::string target = textops::WithBackslashes(dir_.File("site/images/logo.gif"));
  EXPECT_EQ(fn().grv_export_file(db, "\\Organizer\\data\\Home\\logo.gif", target.c_str()), 1)
      << Error();
  EXPECT_EQ(kyxtest::ReadWholeFile(dir_.File("site/images/logo.gif")), "GIF89a");
  GrvEntry note = fn().grv_get_file(db, "\\Organizer\\data\\Home\\_~_~_notes.rtf", 0);
  std::string noteTarget = textops::WithBackslashes(dir_.File("site/notes/home.rtf"));
  // The same through an entry instead of a path; this time site is there and only notes is
  // missing.
  EXPECT_EQ(fn().grv_file_exportto(note, noteTarget.c_str()), 1) << Error();
  EXPECT_EQ(kyxtest::ReadWholeFile(dir_.File("site/notes/home.rtf")), "{\\rtf1 Home}");
  // A link of a web page into a sub-folder of its item.
  std::string old = textops::WithBackslashes(dir_.File("site/old.txt"));
  EXPECT_EQ(fn().grv_export_file(db, "\\Organizer\\data\\Home\\Archive/old.txt", old.c_str()), 1)
      << Error();
}

TEST_F(EngineTest, OpensADatabaseAppendedToAnotherFile) {
  // Two bytes "MZ" and 70000 filler bytes put the database at offset 70002. More bytes follow it,
  // so the reader cannot take the end of the file for the end of the database.
  std::string library =
      dir_.Write("kyx2web.dll", "MZ" + std::string(70000, 'x') + kyxtest::ReadWholeFile(path_) +
                                    "name.pos\t\t=70002" + std::string(12, '\x1a'));
  GrvHandle db = Open(library, 70002);
  ASSERT_NE(db, 0u) << Error();
  std::string target = textops::WithBackslashes(dir_.File("t/logo.gif"));
  EXPECT_EQ(fn().grv_export_file(db, "\\Organizer\\data\\Home\\logo.gif", target.c_str()), 1);
  EXPECT_EQ(kyxtest::ReadWholeFile(dir_.File("t/logo.gif")), "GIF89a");
  // One byte too early, the open must fail, as it must at 0, where the other file begins: the
  // engine takes the offset as given and does not search for a database.
  EXPECT_EQ(Open(library, 70001), 0u);
  EXPECT_EQ(Open(library, 0), 0u);
}

TEST_F(EngineTest, LockedDatabase) {
  grvtest::DbBuilder b;
  b.Item("Home");
  b.Locked();
  b.Write(dir_.File("locked.kyx"));
  // A locked database still opens; the lock is only reported through grv_islocked.
  GrvHandle db = Open(dir_.File("locked.kyx"));
  ASSERT_NE(db, 0u) << Error();
  EXPECT_NE(fn().grv_islocked(db), 0);
}

// Each kind of failure gives its failure value and leaves its own error for
// the five getters; a later failure replaces it.
TEST_F(EngineTest, ErrorsOfEachKindOfFailure) {
  // The case below expects a header checksum mismatch, so these opening bytes have to carry the
  // file past any earlier check on its beginning.
  std::string damaged = dir_.Write("damaged.kyx", "GRVDB\x1a\r\n" + std::string(100, '\0'));
  std::string missing = dir_.File("missing.kyx");
  // Exports make missing folders, so a missing one would not cause a failure. A file in the
  // folder's place does.
  dir_.Write("blocker", "a file where a folder should be");
  std::string blocked = textops::WithBackslashes(dir_.File("blocker/x.gif"));
  GrvHandle db = Open(path_);
  ASSERT_NE(db, 0u) << Error();
  GrvEntry home = fn().grv_get_folder(db, "\\Organizer\\data\\Home", 0);
  GrvEntry logo = fn().grv_folder_getfile(home, "logo.gif", 0);
  // A second handle to the same file, closed at once, for the cases on dead handles. Its entry has
  // to be fetched before the close.
  GrvHandle closed = Open(path_);
  GrvEntry closedEntry = fn().grv_get_folder(closed, "\\Organizer\\data\\Home", 0);
  fn().grv_close(closed);
  // Open added closed last, so this is its element; db stays noted for TearDown.
  opened_.back() = 0;

  struct Case {
    const char* what;
    std::function<bool()> fails;  // true when the call gave its failure value
    const char* id;
    const char* message;
    const char* where;
    std::string parameter;  // a line the parameters must hold
  };
  // clang-format off
  const Case cases[] = {
      {"missing database", [&] { return Open(missing) == 0; }, "GrvDatabase.OpenFileErr",
       "Failed to open the database file!", "grv_open_ex()", "FileName = " + missing},
      {"damaged database", [&] { return Open(damaged) == 0; }, "GrvDatabase.CorruptErr",
       "The database file is damaged or is no database!", "grv_open_ex()",
       "Problem = header checksum mismatch"},
      {"offset past the end", [&] { return Open(path_, 1 << 30) == 0; }, "GrvDatabase.CorruptErr",
       "The database file is damaged or is no database!", "grv_open_ex()", "Offset = 1073741824"},
      {"negative offset", [&] { return Open(path_, -1) == 0; }, "GrvEngine.InvalidArgument",
       "Invalid argument!", "grv_open_ex()", "Argument = negative offset -1"},
      {"no path", [&] { return fn().grv_open_ex(nullptr, 1, 0, 0) == 0; },
       "GrvEngine.InvalidArgument", "Invalid argument!", "grv_open_ex()",
       "Argument = no file name"},
      {"missing folder",
       [&] { return fn().grv_get_folder(db, "\\Organizer\\data\\Home\\Nope", 0) == 0; },
       "GrvDatabase.FolderNotFound", "Folder not found!", "grv_get_folder()",
       "Path = \\Organizer\\data\\Home\\Nope"},
      {"folder that is a file",
       [&] { return fn().grv_get_folder(db, "\\Organizer\\itemlinks.txt", 0) == 0; },
       "GrvDatabase.FolderNotFound", "Folder not found!", "grv_get_folder()",
       "Problem = the entry is a file"},
      {"missing file", [&] { return fn().grv_get_file(db, "\\Organizer\\x.txt", 0) == 0; },
       "GrvDatabase.FileNotFound", "File not found!", "grv_get_file()",
       "Path = \\Organizer\\x.txt"},
      {"file that is a folder", [&] { return fn().grv_get_file(db, "\\Organizer\\data", 0) == 0; },
       "GrvDatabase.FileNotFound", "File not found!", "grv_get_file()",
       "Problem = the entry is a folder"},
      {"missing file of a folder", [&] { return fn().grv_folder_getfile(home, "x.gif", 0) == 0; },
       "GrvDatabase.FileNotFound", "File not found!", "grv_folder_getfile()",
       "Path = \\Organizer\\data\\Home\\x.gif"},
      {"file entry as folder", [&] { return fn().grv_folder_getfile(logo, "x", 0) == 0; },
       "GrvDatabase.FolderNotFound", "Folder not found!", "grv_folder_getfile()",
       "Path = \\Organizer\\data\\Home\\logo.gif"},
      {"enumerate a missing folder",
       [&] { return fn().grv_enum_entries(db, "\\Nope", Collect, 0, nullptr) == 0; },
       "GrvDatabase.FolderNotFound", "Folder not found!", "grv_enum_entries()", "Path = \\Nope"},
      {"enumerate without callback",
       [&] { return fn().grv_enum_entries(db, "\\", nullptr, 0, nullptr) == 0; },
       "GrvEngine.InvalidArgument", "Invalid argument!", "grv_enum_entries()",
       "Argument = no callback"},
      {"export of a missing file",
       [&] { return fn().grv_export_file(db, "\\Organizer\\data\\Home\\x.gif", "x.gif") < 0; },
       "GrvDatabase.FileNotFound", "File not found!", "grv_export_file()",
       "Path = \\Organizer\\data\\Home\\x.gif"},
      {"export to a target that cannot be written",
       [&] { return fn().grv_file_exportto(logo, blocked.c_str()) < 0; }, "GrvExport.WriteErr",
       "Failed to write the export target file!", "grv_file_exportto()", "Target = " + blocked},
      {"export of a folder entry", [&] { return fn().grv_file_exportto(home, "x") < 0; },
       "GrvDatabase.FileNotFound", "File not found!", "grv_file_exportto()",
       "Problem = the entry is a folder"},
      {"export without target", [&] { return fn().grv_file_exportto(logo, nullptr) < 0; },
       "GrvEngine.InvalidArgument", "Invalid argument!", "grv_file_exportto()",
       "Argument = no target file name"},
      {"closed handle", [&] { return fn().grv_islocked(closed) == 0; }, "GrvDatabase.InvalidHandle",
       "Invalid database handle!", "grv_islocked()", "Handle = " + std::to_string(closed)},
      {"close twice",
       [&] {
         // The close returns nothing, so there is no failure value to test, and true lets the case
         // pass on to the error texts, which do the checking.
         fn().grv_close(closed);
         return true;
       },
       "GrvDatabase.InvalidHandle", "Invalid database handle!", "grv_close()",
       "Handle = " + std::to_string(closed)},
      {"entry of a closed database", [&] { return fn().grv_entry_gethint(closedEntry)[0] == 0; },
       "GrvEntry.InvalidEntry", "Invalid entry!", "grv_entry_gethint()",
       "Entry = " + std::to_string(closedEntry)},
      {"entry 0", [&] { return fn().grv_entry_getappattr(0) == 0; }, "GrvEntry.InvalidEntry",
       "Invalid entry!", "grv_entry_getappattr()", "Entry = 0"},
      {"time of no entry",
       [&] {
         // A real record is passed so that entry 0 is the only thing wrong with the call.
         uint16_t record[8];
         return fn().grv_entry_gettime(record, 0, 1) == 0;
       },
       "GrvEntry.InvalidEntry", "Invalid entry!", "grv_entry_gettime()", "Entry = 0"},
      {"time without record", [&] { return fn().grv_entry_gettime(nullptr, logo, 1) == 0; },
       "GrvEngine.InvalidArgument", "Invalid argument!", "grv_entry_gettime()",
       "Argument = no time record"},
      {"count below a file", [&] { return fn().grv_folder_subfoldercount(logo, 1) < 0; },
       "GrvDatabase.FolderNotFound", "Folder not found!", "grv_folder_subfoldercount()",
       "Problem = the entry is a file"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The call has to come first: it sets the pending error that the lines below read.
    EXPECT_TRUE(c.fails()) << c.what;
    EXPECT_STREQ(fn()._error_getid(), c.id) << c.what;
    EXPECT_STREQ(fn()._error_getmsg(), c.message) << c.what;
    EXPECT_STREQ(fn()._error_getwhere(), c.where) << c.what;
    std::string parameters = fn()._error_getparameters();
    // The newlines around both texts make the search match whole lines only, the first and last
    // included: "Offset = 1" would not be found in "Offset = 1073741824".
    EXPECT_NE(("\n" + parameters + "\n").find("\n" + c.parameter + "\n"), std::string::npos)
        << c.what << ": " << parameters;
    // The last "ErrCode=" must stand right after the last newline. With a single line rfind gives
    // npos, and npos + 1 is 0, the start of the text. Without any "ErrCode=" the left side is npos
    // and the check fails.
    EXPECT_EQ(parameters.rfind("ErrCode="), parameters.rfind('\n') + 1)
        << c.what << ": the system error code is the last line";
  }
  // A successful call leaves the last failure for the getters.
  std::string before = Error();
  EXPECT_NE(fn().grv_get_folder(db, "\\Organizer", 0), 0u);
  EXPECT_EQ(Error(), before);
}

TEST_F(EngineTest, CallbacksMayCallTheEngineAndEvenCloseIt) {
  GrvHandle db = Open(path_);
  ASSERT_NE(db, 0u) << Error();
  Seen seen;
  int calls = 0;
  seen.during = [&] {
    // Only the first callback acts, as the handle is dead afterwards, but the counter still goes
    // up with each entry.
    if (calls++ > 0) return;
    // An engine that held a plain lock while calling back would hang at this call.
    EXPECT_NE(fn().grv_get_folder(db, "\\Organizer\\data\\Home\\News", 0), 0u);
    fn().grv_close(db);  // the enumeration goes on with the database it has
  };
  EXPECT_TRUE(fn().grv_enum_entries(db, "\\Organizer\\data\\Home", Collect, 0, &seen));
  // Home's two files and three folders: closing the database at the first entry must not cut the
  // list short.
  EXPECT_EQ(calls, 5);
  // An open but unlocked database gives 0 as well, so it is the error id on the next line that
  // proves the handle is gone.
  EXPECT_EQ(fn().grv_islocked(db), 0);
  EXPECT_STREQ(fn()._error_getid(), "GrvDatabase.InvalidHandle");
  opened_.back() = 0;
}

// Opens one file twice, so paths and contents are the same and only the handles can keep the two
// apart. Closing the first must end its own entries and leave those of the second usable.
TEST_F(EngineTest, HandlesOfTwoDatabasesStayApart) {
  GrvHandle a = Open(path_);
  GrvHandle b = Open(path_);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  GrvEntry ha = fn().grv_get_folder(a, "\\Organizer\\data\\Home", 0);
  GrvEntry hb = fn().grv_get_folder(b, "\\Organizer\\data\\Home", 0);
  EXPECT_NE(ha, hb);
  fn().grv_close(a);
  opened_[0] = 0;
  EXPECT_STREQ(fn().grv_entry_gethint(hb), "Home page");
  // An entry of the closed database gives an empty text, not null and not the hint it had before.
  EXPECT_EQ(fn().grv_entry_gethint(ha)[0], 0);
}

}  // namespace
