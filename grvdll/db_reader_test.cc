/*
 * Builds small databases in memory with DbWriter, opens them through a MemorySource and checks
 * what Database answers or refuses. One group of tests works on intact bytes: lookups,
 * enumeration, entry fields, exports and a start offset inside a larger file. The other damages
 * the bytes first and expects a grv::Error that tells the broken rule, with DbImage making the
 * checksums right again where a check behind them is meant. The damage tables address records by
 * number, so they depend on the order in which SampleDatabase adds its entries.
 */
#include "grvdll/db_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "grvdll/db_writer.h"
#include "grvdll/engine_error.h"
#include "grvdll/testing/db_image.h"

namespace grv {
namespace {

EntryInfo Info(const std::string& hint, int32_t attributes = 0, uint32_t appAttributes = 0) {
  EntryInfo info;
  info.hint = hint;
  info.attributes = attributes;
  info.appAttributes = appAttributes;
  info.time = TimeRecord{2024, 5, 1, 10, 20, 30, 400, 0};
  return info;
}

// \Organizer\data\Home (note, logo.gif, empty.txt, big.bin)
//                     \Zeta, \alpha (attribute 4), \Mid\Deep
// \Organizer\itemlinks.txt
std::string SampleDatabase() {
  // The order of these calls fixes the entry numbers: MakeFolders adds Organizer as 1 and data as
  // 2, so Home becomes 3. A new entry in the middle would shift the numbers the damage tests use.
  DbWriter w;
  DbWriter::Id data = w.MakeFolders("\\Organizer\\data");
  DbWriter::Id home = w.AddFolder(data, "Home", Info("Home page", 0, 0));
  w.AddFile(home, "_~_~_notes.rtf", "{\\rtf1 Hello}", Info(""));
  w.AddFile(home, "logo.gif", "GIF89a", Info("Our logo", 1, 1));
  w.AddFile(home, "empty.txt", "", Info(""));
  std::string big(200000, 'x');
  for (size_t i = 0; i < big.size(); i += 13) big[i] = static_cast<char>(i);
  w.AddFile(home, "big.bin", big, Info(""));
  w.AddFolder(home, "Zeta", Info("Z", 0));
  w.AddFolder(home, "alpha", Info("A", 4));
  DbWriter::Id mid = w.AddFolder(home, "Mid", Info("M", 5));
  w.AddFolder(mid, "Deep", Info("D"));
  w.AddFile(w.MakeFolders("\\Organizer"), "itemlinks.txt", "a<::>b", Info(""));
  return w.ToBytes();
}

std::unique_ptr<Database> OpenBytes(std::string bytes, uint64_t offset = 0) {
  return Database::Open(std::make_unique<MemorySource>(std::move(bytes), "sample.kyx"), offset);
}

// Either slash separates names, and a leading or trailing one makes no difference. Names are
// matched whole and literally: Hom does not find Home, and .. is a name that no entry has, not a
// step up.
TEST(DbReader, LooksPathsUpWithoutRegardToCase) {
  auto db = OpenBytes(SampleDatabase());
  struct Case {
    const char* path;
    const char* found;  // PathOf the result; "" for none
  };
  // clang-format off
  const Case cases[] = {
      {"\\Organizer\\data\\Home\\News", ""},
      {"\\Organizer\\data\\Home", "\\Organizer\\data\\Home"},
      {"\\organizer\\DATA\\home\\", "\\Organizer\\data\\Home"},
      {"\\Organizer\\data\\", "\\Organizer\\data"},
      {"Organizer\\data", "\\Organizer\\data"},
      {"\\Organizer\\data\\Home\\LOGO.GIF", "\\Organizer\\data\\Home\\logo.gif"},
      {"\\Organizer\\data\\Home/Mid/deep", "\\Organizer\\data\\Home\\Mid\\Deep"},
      {"\\Organizer\\itemlinks.txt", "\\Organizer\\itemlinks.txt"},
      {"\\", "\\"},
      {"", "\\"},
      {"\\Organizer\\data\\Home\\logo.gif\\x", ""},  // below a file
      {"\\Organizer\\data\\Home\\..\\Home", ""},
      {"\\Organizer\\data\\Hom", ""},
      {"\\Organizer\\data\\Home\\_~_~_notes.rtf", "\\Organizer\\data\\Home\\_~_~_notes.rtf"},
  };
  // clang-format on
  for (const Case& c : cases) {
    Database::Index i = db->Find(Database::kRoot, c.path);
    // PathOf takes an index below size(), so kNone is turned into the empty string first. No entry
    // has an empty path, as even the root gives a backslash.
    EXPECT_EQ(i == Database::kNone ? "" : db->PathOf(i), c.found) << c.path;
  }
}

// A lookup starts from the entries of the path asked for before where the
// two share names: names that begin alike ("a" and "ab"), separators that
// differ, a file on the way, case, a path that failed half way.
TEST(DbReader, LookupsAnswerTheSameWhateverWasLookedUpBefore) {
  DbWriter w;
  DbWriter::Id a = w.AddFolder(DbWriter::kRoot, "a");
  w.AddFile(w.AddFolder(a, "b"), "f.txt", "x");
  w.AddFolder(w.AddFolder(DbWriter::kRoot, "ab"), "c");
  auto db = OpenBytes(w.ToBytes());
  struct Case {
    const char* path;
    const char* found;  // PathOf the result; "" for none
  };
  // clang-format off
  const Case cases[] = {
      {"a", "\\a"},           {"a\\b", "\\a\\b"},        {"ab", "\\ab"},
      {"ab\\c", "\\ab\\c"},     {"a\\bc", ""},           {"A/B\\", "\\a\\b"},
      {"\\\\a\\\\b", "\\a\\b"}, {"a\\b\\f.txt", "\\a\\b\\f.txt"}, {"a\\b\\f.txt\\g", ""},
      {"a\\b\\f.tx", ""},     {"ab\\c\\d", ""},        {"", "\\"},
      {"a\\", "\\a"},
  };
  // clang-format on
  for (const Case& before : cases) {
    // Each of the 13 paths is asked for after each of the 13, itself included: 169 pairs. For ab
    // after a, the first byte is shared but b follows it, not a separator or the end, so the entry
    // of a must not be reused.
    for (const Case& c : cases) {
      db->Find(Database::kRoot, before.path);
      Database::Index i = db->Find(Database::kRoot, c.path);
      EXPECT_EQ(i == Database::kNone ? "" : db->PathOf(i), c.found)
          << c.path << " after " << before.path;
    }
  }
}

// Zeta is added before alpha, so a list sorted by name would not pass. Files and folders share one
// sibling chain.
TEST(DbReader, EnumeratesInTheOrderEntriesWereAdded) {
  auto db = OpenBytes(SampleDatabase());
  Database::Index home = db->Find(Database::kRoot, "\\Organizer\\data\\Home");
  std::string seen;
  for (Database::Index i = db->FirstChild(home); i != Database::kNone; i = db->NextSibling(i)) {
    seen += std::string(db->IsFolder(i) ? "+" : "-") + db->Name(i) + "/" + db->Hint(i) + "/" +
            std::to_string(db->Attributes(i)) + " ";
  }
  EXPECT_EQ(seen,
            "-_~_~_notes.rtf//0 -logo.gif/Our logo/1 -empty.txt//0 -big.bin//0 "
            "+Zeta/Z/0 +alpha/A/4 +Mid/M/5 ");
  EXPECT_EQ(db->SubfolderCount(home, false), 3u);
  EXPECT_EQ(db->SubfolderCount(home, true), 4u);
  EXPECT_EQ(db->SubfolderCount(Database::kRoot, true), 7u);  // with Organizer and data
}

TEST(DbReader, EntryFields) {
  auto db = OpenBytes(SampleDatabase());
  Database::Index logo = db->Find(Database::kRoot, "\\Organizer\\data\\Home\\logo.gif");
  ASSERT_NE(logo, Database::kNone);
  EXPECT_FALSE(db->IsFolder(logo));
  EXPECT_STREQ(db->Hint(logo), "Our logo");
  EXPECT_EQ(db->AppAttributes(logo), 1u);
  const TimeRecord& t = db->Time(logo);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 5);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.millisecond, 400);
  EXPECT_EQ(db->DataLength(logo), 6u);
  EXPECT_FALSE(db->locked());
}

TEST(DbReader, ExportsFileData) {
  auto db = OpenBytes(SampleDatabase());
  struct Case {
    const char* path;
    size_t size;
  };
  const Case cases[] = {{"\\Organizer\\data\\Home\\logo.gif", 6},
                        {"\\Organizer\\data\\Home\\empty.txt", 0},
                        {"\\Organizer\\data\\Home\\big.bin", 200000}};
  for (const Case& c : cases) {
    StringSink sink;
    db->Export(db->Find(Database::kRoot, c.path), sink);
    EXPECT_EQ(sink.bytes.size(), c.size) << c.path;
  }
  StringSink logo;
  db->Export(db->Find(Database::kRoot, "\\Organizer\\data\\Home\\logo.gif"), logo);
  EXPECT_EQ(logo.bytes, "GIF89a");
}

// A database inside another file: some leading bytes, the database, junk
// and a 12-byte trailer after it. The database knows its own length.
TEST(DbReader, OpensInPlaceAtAnOffset) {
  std::string database = SampleDatabase();
  std::string file = std::string(917, 'L') + database + "trailing junk" + std::string(12, 'T');
  auto db = OpenBytes(file, 917);
  StringSink sink;
  db->Export(db->Find(Database::kRoot, "\\Organizer\\data\\Home\\logo.gif"), sink);
  EXPECT_EQ(sink.bytes, "GIF89a");
  // The header begins right after the 917 L bytes. At 916 the first byte read is an L and at 918
  // the first byte of the database is missed: Open does not search for the start.
  EXPECT_THROW(OpenBytes(file, 916), Error);
  EXPECT_THROW(OpenBytes(file, 918), Error);
}

// Gives back the error's parameters, where the detail stands; id and message are the same for each
// refusal and are checked here. Bytes that open give "(opened)", which holds none of the texts
// searched for, so the caller's check fails.
std::string ProblemOf(const std::string& bytes, uint64_t offset = 0) {
  try {
    OpenBytes(bytes, offset);
  } catch (const Error& e) {
    EXPECT_EQ(e.texts().id, "GrvDatabase.CorruptErr");
    EXPECT_EQ(e.texts().message, "The database file is damaged or is no database!");
    return e.texts().parameters;
  }
  return "(opened)";
}

TEST(DbReader, TruncatedFilesAreRefused) {
  std::string good = SampleDatabase();
  // The header takes 64 bytes, so 0, 10 and 63 cut it short and 64 leaves nothing behind it. 1000
  // ends inside the data area, as big.bin alone has 200000 bytes, and the last size lacks one byte
  // of the directory.
  for (size_t size :
       {size_t(0), size_t(10), size_t(63), size_t(64), size_t(1000), good.size() - 1}) {
    std::string parameters = ProblemOf(good.substr(0, size));
    EXPECT_NE(parameters.find("the file ends before the database"), std::string::npos)
        << "size " << size << ": " << parameters;
  }
  EXPECT_NE(ProblemOf(good, good.size() + 5).find("ends before"), std::string::npos);
}

TEST(DbReader, DamagedBytesFailTheChecksums) {
  // The checksums are left stale here. The signature lies under the header checksum too, yet its
  // own problem is reported, so it is tested first. Byte 30 belongs to the total length, and the
  // header checksum has to catch the flip before that length is compared with the file.
  struct Case {
    const char* name;
    long long offset;  // from the end when negative
    char flip;
    const char* problem;
  };
  // clang-format off
  const Case cases[] = {
      {"signature", 1, 0x20, "signature"},
      {"header", 30, 4, "header checksum"},
      {"directory", -3, 1, "directory checksum"},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string bytes = SampleDatabase();
    // A negative offset is added to the size, so -3 hits the third byte from the end, which is in
    // the directory because the database ends with it.
    bytes[c.offset >= 0 ? c.offset : bytes.size() + c.offset] ^= c.flip;
    std::string parameters = ProblemOf(bytes);
    EXPECT_NE(parameters.find(c.problem), std::string::npos) << c.name << ": " << parameters;
  }
}

// Entry records that break the rules, with the checksums made right again,
// so that the checks behind the checksums are reached. The entries of
// SampleDatabase(): 0 root, 1 Organizer, 2 data, 3 Home, 4 its note,
// 5 logo.gif, 6 empty.txt, 7 big.bin, 8 Zeta, 9 alpha, 10 Mid, 11 Deep,
// 12 itemlinks.txt.
TEST(DbReader, DamagedRecordsAreRefused) {
  // Two rows aim at sums that wrap. A name length of 0xFFFFFFFF added to an offset of 10 gives 9
  // in 32 bits, and a data length of 2^64 - 11 added to an offset of 64 gives 53, so both ends
  // would seem to be in range.
  struct Case {
    const char* name;
    uint32_t entry;
    std::function<void(EntryRecord&)> edit;
    const char* problem;
  };
  // clang-format off
  const Case cases[] = {
      {"parent after child", 2, [](EntryRecord& e) { e.parent = 5; }, "no valid parent"},
      {"own parent", 3, [](EntryRecord& e) { e.parent = 3; }, "no valid parent"},
      {"parent is a file", 5, [](EntryRecord& e) { e.parent = 4; }, "no valid parent"},
      {"second root", 3, [](EntryRecord& e) { e.parent = kNoParent; }, "no valid parent"},
      {"unknown kind", 3, [](EntryRecord& e) { e.kind = 7; }, "neither folder nor file"},
      {"root is a file", 0,
       [](EntryRecord& e) {
         e.kind = kKindFile;
         // An empty range at the start of the data area is valid for a file, so the kind of the
         // root is what is left wrong.
         e.dataOffset = kHeaderSize;
       },
       "root folder"},
      {"name beyond the pool", 3, [](EntryRecord& e) { e.nameOffset = 0xFFFFFFF0u; },
       "bad name text"},
      {"name length beyond the pool", 3, [](EntryRecord& e) { e.nameLength = 0xFFFFFFFFu; },
       "bad name text"},
      {"hint without its zero byte", 3, [](EntryRecord& e) { e.hintLength -= 1; }, "bad hint text"},
      // "Home\0Home page", then a zero: the name holds a zero byte.
      {"name over a zero byte", 3, [](EntryRecord& e) { e.nameLength += 1 + e.hintLength; },
       "bad name text"},
      {"empty name", 3,
       [](EntryRecord& e) {
         // With length 0 the text has to start on a zero byte to count as properly ended, and the
         // zero after the hint serves for that. What remains wrong is the empty name.
         e.nameLength = 0;
         e.nameOffset = e.hintOffset + e.hintLength;  // a zero byte
       },
       "bad name"},
      {"data beyond the data area", 4, [](EntryRecord& e) { e.dataOffset += 1u << 20; },
       "outside the data area"},
      {"data length wraps", 4, [](EntryRecord& e) { e.dataLength = ~uint64_t(0) - 10; },
       "outside the data area"},
      {"data in the header", 4, [](EntryRecord& e) { e.dataOffset = 8; }, "outside the data area"},
      {"folder with data", 3, [](EntryRecord& e) { e.dataLength = 1; }, "outside the data area"},
  };
  // clang-format on
  for (const Case& c : cases) {
    grvtest::DbImage image(SampleDatabase());
    EntryRecord e = image.Entry(c.entry);
    c.edit(e);
    image.SetEntry(c.entry, e);
    // Resealing comes after the edit; otherwise the directory checksum would refuse the image
    // before the record is looked at.
    image.Reseal();
    std::string parameters = ProblemOf(image.bytes());
    EXPECT_NE(parameters.find(c.problem), std::string::npos) << c.name << ": " << parameters;
  }
}

TEST(DbReader, DamagedNamesAndLengthsAreRefused) {
  using grvtest::DbImage;
  struct Case {
    const char* name;
    std::function<void(DbImage&)> damage;
    const char* problem;
  };
  // clang-format off
  const Case cases[] = {
      {"name with a separator", [](DbImage& d) { d.PoolByte(d.FindText("Zeta") + 1) = '\\'; },
       "bad name"},
      {"names repeated without regard to case",
       [](DbImage& d) {
         uint32_t at = d.FindText("alpha");
         const char zeta[] = "zeta";  // beside "Zeta"
         // The five bytes of zeta with its zero cover the five letters of alpha exactly, so no
         // neighbouring text is touched.
         for (uint32_t i = 0; i < sizeof zeta; ++i) d.PoolByte(at + i) = zeta[i];
         EntryRecord e = d.Entry(9);
         // The record still says 5, and a name of that length would take in the new zero byte and
         // be refused as a bad text before the repeated name is noticed.
         e.nameLength = 4;
         d.SetEntry(9, e);
       },
       "repeats a name"},
      {"length beyond the file",
       [](DbImage& d) {
         // Both figures grow by 100 so that they still agree with each other, and the comparison
         // with the real file size is what fails.
         d.header().totalLength += 100;
         d.header().poolSize += 100;
       },
       "ends before the database"},
  };
  // clang-format on
  for (const Case& c : cases) {
    DbImage image(SampleDatabase());
    c.damage(image);
    image.Reseal();
    std::string parameters = ProblemOf(image.bytes());
    EXPECT_NE(parameters.find(c.problem), std::string::npos) << c.name << ": " << parameters;
  }
}

TEST(DbReader, DamagedDataFailsItsExportOnly) {
  grvtest::DbImage image(SampleDatabase());
  Database::Index logo;
  {
    auto db = OpenBytes(image.bytes());
    logo = db->Find(Database::kRoot, "\\Organizer\\data\\Home\\logo.gif");
  }
  // Turns the F of GIF89a into f. No reseal is needed: the header and directory checksums do not
  // cover file data, so Open succeeds and the damage shows only in Export.
  image.DataByte(image.Entry(logo).dataOffset + 2) ^= 0x20;
  auto db = OpenBytes(image.bytes());
  StringSink sink;
  try {
    db->Export(logo, sink);
    FAIL() << "damaged data was exported";
  } catch (const Error& e) {
    EXPECT_EQ(e.texts().id, "GrvDatabase.CorruptErr");
    EXPECT_NE(
        e.texts().parameters.find("data checksum mismatch of \\Organizer\\data\\Home\\logo.gif"),
        std::string::npos)
        << e.texts().parameters;
  }
  StringSink note;
  db->Export(db->Find(Database::kRoot, "\\Organizer\\data\\Home\\_~_~_notes.rtf"), note);
  EXPECT_EQ(note.bytes, "{\\rtf1 Hello}");
}

TEST(DbReader, ReadFailureOfTheSourceIsReported) {
  // A source that is shorter than it claims: the read fails cleanly.
  class ShrunkSource : public MemorySource {
   public:
    using MemorySource::MemorySource;
    uint64_t Size() const override { return MemorySource::Size() + 1000; }
  };
  std::string bytes = SampleDatabase();
  // Cut by 100 bytes but claiming 1000 more than it has, the source seems 900 bytes longer than
  // the database. The length check passes, and the failure comes from reading the directory,
  // reported as ReadErr and not as CorruptErr.
  bytes.resize(bytes.size() - 100);
  try {
    Database::Open(std::make_unique<ShrunkSource>(bytes), 0);
    FAIL() << "opened";
  } catch (const Error& e) {
    EXPECT_EQ(e.texts().id, "GrvDatabase.ReadErr");
  }
}

}  // namespace
}  // namespace grv
