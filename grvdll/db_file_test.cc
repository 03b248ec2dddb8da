/*
 * Runs opening and exporting against real files in a scratch folder. The fixture builds a small
 * database in memory, writes it to disk and opens it again, so each test starts with an open
 * database and its raw bytes. The export tests read the target back, and the failure tests also
 * compare the error's id or parameters and check that files already there kept their content.
 */
#include "grvdll/db_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "grvdll/engine_error.h"
#include "grvdll/sys.h"
#include "grvdll/testing/db_builder.h"
#include "grvdll/testing/db_image.h"
#include "testing/scratch_folder.h"
#include "textops/ascii.h"

namespace grv {
namespace {

namespace fs = std::filesystem;

class DbFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grvtest::DbBuilder b;
    b.Item("Home", "Home").Note("{\\rtf1 note}").File("logo.gif", "GIF89a");
    bytes_ = b.Bytes();
    path_ = dir_.Write("db.kyx", bytes_);
    db_ = OpenDatabaseFile(path_, 0);
  }
  // The path must name an entry of the fixture's database: Export uses the index as it comes.
  Database::Index Entry(const char* path) { return db_->Find(Database::kRoot, path); }

  // Declared before db_ and so destroyed after it: the database lets go of its open file before
  // the scratch folder goes.
  kyxtest::ScratchFolder dir_{kyxtest::PathForm::System};
  std::string bytes_, path_;
  std::unique_ptr<Database> db_;
};

TEST_F(DbFileTest, OpensAFileAtAnOffset) {
  // The database begins after "MZ" and 5000 zero bytes, at 2 + 5000 = 5002. The bytes behind it
  // show that the database ends where its header says, not at the end of the file.
  std::string packed = dir_.Write(
      "lib.dll", "MZ" + std::string(5000, '\0') + bytes_ + "index text" + std::string(12, '\x1a'));
  auto db = OpenDatabaseFile(packed, 5002);
  EXPECT_NE(db->Find(Database::kRoot, "\\Organizer\\data\\Home\\logo.gif"), Database::kNone);
  EXPECT_EQ(db->sourceName(), packed);
}

TEST_F(DbFileTest, MissingFileIsAnOpenError) {
  std::string missing = dir_.File("missing.kyx");
  try {
    // The offset plays no part in a failed open; 7 is there to be found again in the error text.
    OpenDatabaseFile(missing, 7);
    FAIL() << "opened";
  } catch (const Error& e) {
    EXPECT_EQ(e.texts().id, "GrvDatabase.OpenFileErr");
    // 2 is the system's code for a file that was not found.
    EXPECT_EQ(e.texts().parameters, "FileName = " + missing + "\nOffset = 7\nErrCode=2");
  }
}

TEST_F(DbFileTest, ExportCreatesMissingFolders) {
  std::string target = textops::WithBackslashes(dir_.File("out/sub/deeper/logo.gif"));
  ExportToFile(*db_, Entry("\\Organizer\\data\\Home\\logo.gif"), target);
  EXPECT_EQ(kyxtest::ReadWholeFile(dir_.File("out/sub/deeper/logo.gif")), "GIF89a");
}

TEST_F(DbFileTest, ExportReplacesAnExistingTarget) {
  // The old text has 24 bytes and the new one 12, so writing over it without cutting it would
  // leave a tail that the comparison sees.
  std::string target = dir_.Write("out/note.rtf", "an older and longer text");
  ExportToFile(*db_, Entry("\\Organizer\\data\\Home\\_~_~_notes.rtf"), target);
  EXPECT_EQ(kyxtest::ReadWholeFile(target), "{\\rtf1 note}");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.File("out")), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

// Existing folders and files are found without regard to letter case, as
// Windows finds them; missing ones are made as written.
TEST_F(DbFileTest, ExportMatchesExistingNamesWithoutRegardToCase) {
  dir_.Write("Site/Images/Logo.GIF", "old");
  // The first two folders exist in another letter case and the third is missing, so it has to
  // appear inside the existing Site/Images.
  std::string target = textops::WithBackslashes(dir_.File("SITE/images/new/logo.gif"));
  ExportToFile(*db_, Entry("\\Organizer\\data\\Home\\logo.gif"), target);
  EXPECT_EQ(kyxtest::ReadWholeFile(dir_.File("Site/Images/new/logo.gif")), "GIF89a");
  ExportToFile(*db_, Entry("\\Organizer\\data\\Home\\logo.gif"),
               textops::WithBackslashes(dir_.File("site/IMAGES/logo.gif")));
  EXPECT_EQ(kyxtest::ReadWholeFile(dir_.File("Site/Images/Logo.GIF")), "GIF89a");
  // A second folder made as "SITE" or "site" would show up in this list. It is sorted because
  // directory iteration has no fixed order; capitals come before small letters.
  std::vector<std::string> top;
  for (const auto& e : fs::directory_iterator(dir_.Path()))
    top.push_back(e.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"Site", "db.kyx"}));
}

TEST_F(DbFileTest, ExportFailures) {
  // Stands where the cases below need a folder, once as the target's direct parent and once a
  // level higher.
  dir_.Write("file", "I am a file");
  fs::create_directories(dir_.File("folder"));
  struct Case {
    std::string target;
    const char* step;
  };
  // clang-format off
  const Case cases[] = {
      {dir_.File("folder"), "the target is a folder"},
      {textops::WithBackslashes(dir_.File("file/below/x.gif")), "create folders"},
      {textops::WithBackslashes(dir_.File("file/x.gif")), "create folders"},
  };
  // clang-format on
  for (const Case& c : cases) {
    try {
      ExportToFile(*db_, Entry("\\Organizer\\data\\Home\\logo.gif"), c.target);
      ADD_FAILURE() << c.target << ": exported";
    } catch (const Error& e) {
      EXPECT_EQ(e.texts().id, "GrvExport.WriteErr") << c.target;
      EXPECT_NE(e.texts().parameters.find("Target = " + c.target + "\nStep = " + c.step),
                std::string::npos)
          << c.target << ": " << e.texts().parameters;
    }
  }
  EXPECT_EQ(kyxtest::ReadWholeFile(dir_.File("file")), "I am a file");
  EXPECT_THROW(ExportToFile(*db_, Entry("\\Organizer\\data\\Home\\logo.gif"), ""), Error);
}

TEST_F(DbFileTest, DamagedDataLeavesTheTargetAsItWas) {
  grvtest::DbImage image(bytes_);
  // Looked up in the intact database; the index holds for the damaged copy too, since only file
  // data is changed.
  Database::Index logo = Entry("\\Organizer\\data\\Home\\logo.gif");
  // Turns the first data byte 'G' (0x47) into 'F' (0x46). The directory checksum does not cover
  // file data, so the copy still opens and the damage comes to light only in Export.
  image.DataByte(image.Entry(logo).dataOffset) ^= 1;
  auto damaged = OpenDatabaseFile(dir_.Write("damaged.kyx", image.bytes()), 0);
  std::string target = dir_.Write("out/logo.gif", "previous");
  try {
    ExportToFile(*damaged, logo, target);
    FAIL() << "exported";
  } catch (const Error& e) {
    EXPECT_EQ(e.texts().id, "GrvDatabase.CorruptErr");
  }
  EXPECT_EQ(kyxtest::ReadWholeFile(target), "previous");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.File("out")), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace grv
