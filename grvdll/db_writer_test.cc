/*
 * Checks DbWriter from the outside: the tests add folders and files, then expect a refusal or read
 * the written database back. Reopen makes the round trip in memory through ToBytes and
 * Database::Open, while the tests of failed writes call Write on a scratch folder. Bad names,
 * parents and times are refused when an entry is added, but the bytes of a source file are read
 * only when the database is written, and two tests turn on that gap.
 */
#include "grvdll/db_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "grvdll/db_file.h"
#include "grvdll/db_reader.h"
#include "grvdll/engine_error.h"
#include "grvdll/sys.h"
#include "grvdll/testing/db_builder.h"
#include "testing/scratch_folder.h"

namespace grv {
namespace {

std::unique_ptr<Database> Reopen(const DbWriter& w) {
  return Database::Open(std::make_unique<MemorySource>(w.ToBytes()), 0);
}

TEST(DbWriter, RefusesWhatCouldNotBeLookedUp) {
  struct Case {
    const char* what;
    std::function<void(DbWriter&)> add;
    const char* id;
    const char* problem;
  };
  // clang-format off
  const Case cases[] = {
      {"empty name", [](DbWriter& w) { w.AddFolder(DbWriter::kRoot, ""); }, "GrvBuild.BadName",
       "empty"},
      {"dot dot", [](DbWriter& w) { w.AddFile(DbWriter::kRoot, "..", "x"); }, "GrvBuild.BadName",
       "relative"},
      {"backslash", [](DbWriter& w) { w.AddFolder(DbWriter::kRoot, "a\\b"); }, "GrvBuild.BadName",
       "separator"},
      {"slash", [](DbWriter& w) { w.AddFile(DbWriter::kRoot, "img/a.gif", "x"); },
       "GrvBuild.BadName", "separator"},
      {"zero in hint",
       [](DbWriter& w) {
         EntryInfo info;
         // The explicit length 3 keeps the zero byte; built from the literal alone the string
         // would stop at a.
         info.hint = std::string("a\0b", 3);
         w.AddFolder(DbWriter::kRoot, "a", info);
       },
       "GrvBuild.BadName", "zero byte"},
      {"same name in other case",
       [](DbWriter& w) {
         // Files and folders share one set of names within a parent, compared without regard to
         // case.
         w.AddFolder(DbWriter::kRoot, "Home");
         w.AddFile(DbWriter::kRoot, "HOME", "x");
       },
       "GrvBuild.BadName", "already holds"},
      {"parent is a file",
       [](DbWriter& w) { w.AddFolder(w.AddFile(DbWriter::kRoot, "f", "x"), "sub"); },
       "GrvEngine.InvalidArgument", "no folder"},
      {"unknown parent", [](DbWriter& w) { w.AddFolder(99, "sub"); }, "GrvEngine.InvalidArgument",
       "no folder"},
      {"invalid time",
       [](DbWriter& w) {
         EntryInfo info;
         // 2023 is no leap year, so 29 February is invalid though each number alone looks
         // possible.
         info.time = TimeRecord{2023, 2, 29, 0, 0, 0, 0, 0};
         w.AddFolder(DbWriter::kRoot, "a", info);
       },
       "GrvEngine.InvalidArgument", "invalid time"},
      {"file in the way",
       [](DbWriter& w) {
         w.AddFile(w.MakeFolders("\\Organizer"), "data", "x");
         w.MakeFolders("\\Organizer\\data\\Home");
       },
       "GrvBuild.BadName", "in the way"},
      {"missing source",
       [](DbWriter& w) { w.AddFileFromSource(DbWriter::kRoot, "a", "no/such/file.txt"); },
       "GrvBuild.SourceReadErr", "no/such/file.txt"},
  };
  // clang-format on
  for (const Case& c : cases) {
    DbWriter w;
    try {
      c.add(w);
      // ADD_FAILURE does not leave the function as FAIL would, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.texts().id, c.id) << c.what;
      EXPECT_NE(e.texts().parameters.find(c.problem), std::string::npos)
          << c.what << ": " << e.texts().parameters;
    }
  }
}

TEST(DbWriter, MakeFoldersReusesWhatExists) {
  DbWriter w;
  DbWriter::Id data = w.MakeFolders("\\Organizer\\data\\");
  EXPECT_EQ(w.MakeFolders("organizer\\DATA"), data);
  DbWriter::Id news = w.MakeFolders("\\Organizer\\data\\Home\\News");
  EXPECT_EQ(w.Find(DbWriter::kRoot, "\\ORGANIZER\\data\\home\\news\\"), news);
  EXPECT_EQ(w.Find(DbWriter::kRoot, "\\Organizer\\data\\Nothing"), DbWriter::kNone);
  auto db = Reopen(w);
  // Root, Organizer, data, Home and News. The repeated MakeFolders call and the failed Find must
  // have added nothing, or the count would be higher.
  EXPECT_EQ(db->size(), 5u);
  EXPECT_EQ(db->SubfolderCount(Database::kRoot, true), 4u);
}

TEST(DbWriter, DefaultTimes) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  std::string source = dir.Write("a.txt", "source bytes");
  // 400 days back puts the file's date before the writer's start date whatever the time zone, so
  // the two default times cannot be mistaken for each other.
  std::filesystem::last_write_time(
      source, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  TimeRecord sourceTime;
  ASSERT_TRUE(sys::ModifiedTime(source, &sourceTime));
  DbWriter w;
  w.AddFileFromSource(DbWriter::kRoot, "from-source", source);
  w.AddFile(DbWriter::kRoot, "inline", "x");
  EntryInfo given;
  given.time = TimeRecord{2001, 2, 3, 4, 5, 6, 7, 0};
  w.AddFile(DbWriter::kRoot, "given", "x", given);
  auto db = Reopen(w);
  struct Case {
    const char* name;
    TimeRecord want;
  };
  const Case cases[] = {
      {"from-source", sourceTime}, {"inline", w.startTime()}, {"given", *given.time}};
  for (const Case& c : cases) {
    const TimeRecord& t = db->Time(db->Find(Database::kRoot, c.name));
    // memcmp covers the whole record, including the fields the message leaves out.
    EXPECT_EQ(std::memcmp(&t, &c.want, sizeof t), 0)
        << c.name << ": " << t.year << "-" << t.month << "-" << t.day << " " << t.hour;
  }
  // Packs each date into one number that sorts like the date, such as 20240501 for 1 May 2024.
  // With equal times the first two cases could not tell which default was used.
  EXPECT_LT(sourceTime.year * 10000 + sourceTime.month * 100 + sourceTime.day,
            w.startTime().year * 10000 + w.startTime().month * 100 + w.startTime().day);
}

TEST(DbWriter, SourcesAreReadWhenWritten) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  std::string source = dir.Write("big.bin", std::string(300000, 'b'));
  DbWriter w;
  w.AddFileFromSource(DbWriter::kRoot, "big.bin", source);
  // The file changes between AddFileFromSource and the ToBytes call inside Reopen. Getting the 7
  // new bytes shows that neither the data nor the length of 300000 is kept from when it was added.
  dir.Write("big.bin", "changed");
  auto db = Reopen(w);
  StringSink sink;
  db->Export(db->Find(Database::kRoot, "big.bin"), sink);
  EXPECT_EQ(sink.bytes, "changed");
}

TEST(DbWriter, LockedFlag) {
  for (bool locked : {false, true}) {
    DbWriter w;
    w.SetLocked(locked);
    EXPECT_EQ(Reopen(w)->locked(), locked);
  }
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  // The iterator gives names in no fixed order, so they are sorted before they are compared.
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A write that fails half-way (a source vanished) leaves the database that
// was there as it was, and no temporary file behind.
TEST(DbWriter, FailedWriteKeepsTheOldDatabase) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  std::string target = dir.File("notes.kyx");
  grvtest::DbBuilder good;
  good.Item("Home", "Home").Note("{\\rtf1 old}");
  good.Write(target);
  std::string before = kyxtest::ReadWholeFile(target);

  std::string source = dir.Write("src/note.rtf", "{\\rtf1 new}");
  grvtest::DbBuilder bad;
  // big.bin is added before the source, and entries are written in that order, so 100000 bytes of
  // data come ahead of the failure.
  bad.Item("Home", "Home").File("big.bin", std::string(100000, 'x')).FileFrom("note", source);
  // The source has to exist while it is added and be gone before Write, or the error would come
  // from the wrong step.
  std::filesystem::remove(source);
  try {
    bad.Write(target);
    FAIL() << "written without its source";
  } catch (const Error& e) {
    EXPECT_EQ(e.texts().id, "GrvBuild.SourceReadErr");
  }
  EXPECT_EQ(kyxtest::ReadWholeFile(target), before);
  // The temporary file is made beside the target, so a leftover would show up as a third name. src
  // stays, as only the file in it was removed.
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"notes.kyx", "src"}));
  EXPECT_NO_THROW(OpenDatabaseFile(target, 0));
}

TEST(DbWriter, WriteIntoAMissingFolderFails) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  DbWriter w;
  try {
    w.Write(dir.File("missing/x.kyx"));
    FAIL() << "written";
  } catch (const Error& e) {
    EXPECT_EQ(e.texts().id, "GrvBuild.WriteErr");
    // No such file (POSIX), no such path (Windows).
    const char* code = std::string(sys::kSeparator) == "/" ? "ErrCode=2" : "ErrCode=3";
    EXPECT_NE(e.texts().parameters.find(code), std::string::npos) << e.texts().parameters;
  }
}

TEST(DbBuilder, BuildsItemsFilesAndLinks) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home page").Note("{\\rtf1 Hi}").File("a.txt", "A");
  b.Item("Home\\News\\Old", "Old news", 4);
  b.Link("Home", "Home\\News").Link("\\Organizer\\data\\Home", "Home\\News\\Old");
  auto db = Database::Open(std::make_unique<MemorySource>(b.Bytes()), 0);
  Database::Index news = db->Find(Database::kRoot, "\\Organizer\\data\\Home\\News");
  ASSERT_NE(news, Database::kNone);
  EXPECT_STREQ(db->Hint(news), "News") << "parents made on the way are titled by name";
  Database::Index old = db->Find(news, "Old");
  EXPECT_STREQ(db->Hint(old), "Old news");
  EXPECT_EQ(db->Attributes(old), 4);
  StringSink links;
  db->Export(db->Find(Database::kRoot, "\\Organizer\\itemlinks.txt"), links);
  // Home without a leading separator is taken as lying under \Organizer\data, while the full path
  // is kept as it is. The line break stands between links, with none after the last.
  EXPECT_EQ(links.bytes,
            "\\Organizer\\data\\Home<::>\\Organizer\\data\\Home\\News\r\n"
            "\\Organizer\\data\\Home<::>\\Organizer\\data\\Home\\News\\Old");
}

}  // namespace
}  // namespace grv
