/*
 * Checks the file layer through its portable interface alone, holding it to Windows' rules for
 * share modes, letter case, attributes, listing masks and range locks on each system it is built
 * for. Every fixture test works in a scratch folder of its own, puts its files there first and
 * then looks at return values, the last error and what is left on disk. Opens are written as short
 * letter strings that Flags turns into OpenFlags, so a table row can describe a pair of handles.
 * Refusals are mostly followed by a second look at the content or the names, because a refused
 * call must also change nothing.
 */
#include "platform/fs.h"

#include <algorithm>
#include <set>

#include "gtest/gtest.h"
#include "platform/testing_scratch.h"
#include "testing/scratch_folder.h"

namespace platform {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// Letters may come in any order and unknown ones are skipped. Case matters: "rR" reads and lets
// others read, while "rw" has no share letter and so asks for the file exclusively.
OpenFlags Flags(const char* letters) {
  // r read, w write, c create always, n only a free name, R share read, W share write
  OpenFlags f;
  for (const char* p = letters; *p; ++p) {
    switch (*p) {
      case 'r': f.read = true; break;
      case 'w': f.write = true; break;
      case 'c': f.createAlways = true; break;
      case 'n': f.createNew = true; break;
      case 'R': f.shareRead = true; break;
      case 'W': f.shareWrite = true; break;
    }
  }
  return f;
}

// A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
// folder that could not be made.
class FsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  kyxtest::ScratchFolder dir_;
};

// Windows' rule: a second open must be granted by the first handle's share
// mode, and must itself share what the first handle already does.
TEST_F(FsTest, ShareModesOfTwoHandles) {
  struct Case {
    const char* first;
    const char* second;
    bool secondOpens;
  };
  // clang-format off
  static const Case kCases[] = {
      {"rw", "rR", false},    // exclusive writer: no reader
      {"rR", "rR", true},     // shared readers
      {"rR", "rwRW", false},  // reader does not share writing
      {"rRW", "wRW", true},   // reader that shares writing admits a writer
      {"wR", "rR", false},    // reader would deny the writer already there
      {"wR", "rRW", true},
      {"rR", "r", false},     // second wants to deny the first reader
      {"rw", "rRW", false},   // no share bits: exclusive
  };
  // clang-format on
  std::string file = dir_.File("shared.txt");
  // None of the flag strings in the table has a 'c', so the file must be there before the first
  // open.
  ASSERT_TRUE(WriteWholeFile(file, "content"));
  for (const Case& c : kCases) {
    FileHandle first = OpenFile(file, Flags(c.first));
    ASSERT_NE(first, kInvalidFile) << c.first;
    // Both directions are checked here. For "rR" then "rwRW", the second shares everything but
    // wants to write, which the first does not grant: refused. For "wR" then "rRW", reading is
    // granted and the writer already there is tolerated: opened.
    FileHandle second = OpenFile(file, Flags(c.second));
    EXPECT_EQ(second != kInvalidFile, c.secondOpens)
        << "first " << c.first << ", second " << c.second;
    // In the refused cases this passes kInvalidFile, so CloseFile has to accept it.
    CloseFile(second);
    CloseFile(first);
    // Once the first handle is gone the second open always works.
    FileHandle again = OpenFile(file, Flags(c.second));
    EXPECT_NE(again, kInvalidFile) << "after closing " << c.first << ": " << c.second;
    CloseFile(again);
  }
  EXPECT_EQ(ReadWholeFile(file), "content");
}

TEST_F(FsTest, RefusedCreateLeavesContentAndOpenFileCannotBeDeleted) {
  std::string file = dir_.File("held.txt");
  ASSERT_TRUE(WriteWholeFile(file, "keep me"));
  FileHandle reader = OpenFile(file, Flags("rR"));
  ASSERT_NE(reader, kInvalidFile);
  // The create would cut the file to nothing, so the share check has to come before the
  // truncation; the content read after closing the reader proves that order.
  EXPECT_EQ(OpenFile(file, Flags("rwc")), kInvalidFile);
  EXPECT_FALSE(DeleteFile(file));
  EXPECT_FALSE(EmptyFile(file));
  CloseFile(reader);
  EXPECT_EQ(ReadWholeFile(file), "keep me");
  // The same call failed above while the reader was open, so its success now ties that refusal to
  // the open handle.
  EXPECT_TRUE(EmptyFile(file));
  EXPECT_EQ(ReadWholeFile(file), "");
  EXPECT_TRUE(EmptyFile(file)) << "an empty file stays empty";
  EXPECT_TRUE(DeleteFile(file));
}

TEST_F(FsTest, CreateAlwaysTruncatesAndOpenExistingNeedsTheFile) {
  std::string file = dir_.File("data.bin");
  ASSERT_TRUE(WriteWholeFile(file, std::string(100, 'x')));
  FileHandle h = OpenFile(file, Flags("rwc"));
  ASSERT_NE(h, kInvalidFile);
  int64_t end = -1;
  // Seeking 0 bytes from the end yields the size. Starting at -1 keeps an output that was never
  // written from passing as 0.
  EXPECT_TRUE(SeekFile(h, 0, 2, &end));
  EXPECT_EQ(end, 0);
  CloseFile(h);
  // Without 'c' or 'n' an open only finds existing files and makes none.
  EXPECT_EQ(OpenFile(dir_.File("absent.bin"), Flags("rw")), kInvalidFile);
}

// Only a free name is created: a taken one, also in another letter case or
// as a folder, fails with its own error code and is left as it was.
TEST_F(FsTest, CreateNewTakesOnlyAFreeName) {
  ASSERT_TRUE(WriteWholeFile(dir_.File("taken.bin"), "old"));
  ASSERT_TRUE(CreateDirectory(dir_.File("sub")));
  for (const char* name : {"taken.bin", "TAKEN.BIN", "sub"}) {
    // Clears the code left by the round before, which would otherwise satisfy the check below by
    // itself.
    SetLastError(0);
    // With both create flags set, createNew decides: the taken name is refused instead of being
    // truncated as createAlways alone would do.
    EXPECT_EQ(OpenFile(dir_.File(name), Flags("rwcn")), kInvalidFile) << name;
    EXPECT_EQ(LastError(), FileExistsError()) << name;
  }
  EXPECT_EQ(ReadWholeFile(dir_.File("taken.bin")), "old");
  FileHandle h = OpenFile(dir_.File("free.bin"), Flags("rwcn"));
  ASSERT_NE(h, kInvalidFile);
  EXPECT_EQ(WriteFile(h, "new", 3), 3);
  CloseFile(h);
  EXPECT_EQ(ReadWholeFile(dir_.File("free.bin")), "new");
}

TEST_F(FsTest, SeekReadWriteAndTruncate) {
  std::string file = dir_.File("seek.bin");
  std::string content;
  // Each byte holds its own offset, so a byte read back tells where it came from. Values stay
  // below 128 and are therefore positive even where char is signed.
  for (int i = 0; i < 100; ++i) content += static_cast<char>(i);
  ASSERT_TRUE(WriteWholeFile(file, content));
  FileHandle h = OpenFile(file, Flags("rw"));
  ASSERT_NE(h, kInvalidFile);

  struct Step {
    int64_t offset;
    int origin;
    int64_t position;
  };
  // The rows run in order on one handle, and origin 1 builds on the row before: 10 from the start,
  // 5 further is 15, 10 before the end of 100 is 90, the end is 100, 3 back is 97. The last row
  // shows that a position past the end is allowed.
  static const Step kSteps[] = {{10, 0, 10}, {5, 1, 15},  {-10, 2, 90},
                                {0, 2, 100}, {-3, 1, 97}, {150, 0, 150}};
  for (const Step& s : kSteps) {
    int64_t pos = -1;
    EXPECT_TRUE(SeekFile(h, s.offset, s.origin, &pos)) << s.offset << " from " << s.origin;
    EXPECT_EQ(pos, s.position) << s.offset << " from " << s.origin;
  }
  EXPECT_FALSE(SeekFile(h, 0, 3, nullptr)) << "origin 3";
  EXPECT_FALSE(SeekFile(h, -1, 0, nullptr)) << "before the beginning";

  char buf[8] = {};
  ASSERT_TRUE(SeekFile(h, 90, 0, nullptr));
  EXPECT_EQ(ReadFile(h, buf, 4), 4);
  EXPECT_EQ(buf[0], 90);
  EXPECT_EQ(buf[3], 93);
  ASSERT_TRUE(SeekFile(h, 98, 0, nullptr));
  // Only bytes 98 and 99 are left, so 2 of the 8 arrive. The position is then 100, where a read
  // gives 0 and not an error.
  EXPECT_EQ(ReadFile(h, buf, 8), 2) << "short read at the end";
  EXPECT_EQ(ReadFile(h, buf, 8), 0) << "read at the end";
  // At an offset, wherever the position is: the bytes there, fewer or none
  // at and past the end.
  struct At {
    int64_t offset;
    int got;
  } const kReadsAt[] = {{10, 4}, {0, 4}, {97, 3}, {100, 0}, {120, 0}};
  for (const At& at : kReadsAt) {
    // No byte of the content is -1, so a value left from the previous row cannot pass for a fresh
    // read.
    buf[0] = -1;
    EXPECT_EQ(ReadFileAt(h, at.offset, buf, 4), at.got) << at.offset;
    if (at.got > 0) {
      EXPECT_EQ(buf[0], at.offset) << at.offset;
    }
  }

  // A size set directly: extended with zero bytes, then cut back; the
  // position stays where it was on POSIX.
  ASSERT_TRUE(SeekFile(h, 7, 0, nullptr));
  EXPECT_TRUE(SetFileSize(h, 120));
  int64_t size = -1;
  EXPECT_TRUE(GetFileSize(h, &size));
  EXPECT_EQ(size, 120);
  // Offset 110 lies in the part just added, bytes 100 to 119.
  EXPECT_EQ(ReadFileAt(h, 110, buf, 4), 4);
  EXPECT_EQ(buf[0], 0);
  EXPECT_TRUE(SetFileSize(h, 100));
  EXPECT_TRUE(GetFileSize(h, &size));
  EXPECT_EQ(size, 100);
  EXPECT_FALSE(SetFileSize(h, -1));

  // Seeks anew instead of relying on the 7 set above, as the position after a size change is not
  // the same promise on every system.
  ASSERT_TRUE(SeekFile(h, 50, 0, nullptr));
  // Cuts at the current position, so 50 bytes remain. The seek to the end then leaves the position
  // at 50, and "abc" lands in bytes 50 to 52.
  EXPECT_TRUE(SetEndOfFile(h));
  int64_t end = -1;
  EXPECT_TRUE(SeekFile(h, 0, 2, &end));
  EXPECT_EQ(end, 50);
  EXPECT_EQ(WriteFile(h, "abc", 3), 3);
  // At an offset: over bytes there, and past the end (a gap of zero bytes).
  EXPECT_EQ(WriteFileAt(h, 10, "XY", 2), 2);
  // The file has 53 bytes here, so writing at 55 leaves bytes 53 and 54 as a zero gap and makes
  // the size 56.
  EXPECT_EQ(WriteFileAt(h, 55, "Z", 1), 1);
  EXPECT_EQ(WriteFileAt(h, -1, "Z", 1), -1);
  EXPECT_TRUE(FlushFile(h));
  CloseFile(h);
  std::string expected = content.substr(0, 50) + "abc";
  expected.replace(10, 2, "XY");
  // The count constructor is needed for the gap: a literal of zero bytes would end at the first
  // one. The sum is 50 + 3 + 2 + 1 = 56 bytes.
  expected += std::string(2, '\0') + "Z";
  EXPECT_EQ(ReadWholeFile(file), expected);
}

// 2 is both ENOENT and ERROR_FILE_NOT_FOUND, so one number serves all systems. Only the last part
// of the path is missing; for a missing folder Windows has a different code.
TEST_F(FsTest, MissingFileReportsErrorTwo) {
  std::string missing = dir_.File("no-such-file.txt");
  struct Op {
    const char* what;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    bool (*call)(const std::string&);
  };
  // clang-format off
  static const Op kOps[] = {
      {"open for reading", [](const std::string& p) { return OpenFile(p, Flags("rR")) != kInvalidFile; }},
      {"open for writing", [](const std::string& p) { return OpenFile(p, Flags("w")) != kInvalidFile; }},
      {"attributes", [](const std::string& p) { return GetFileAttributes(p) != kInvalidAttributes; }},
      {"set attributes", [](const std::string& p) { return SetFileAttributes(p, kAttrNormal); }},
      {"delete", [](const std::string& p) { return DeleteFile(p); }},
      {"empty", [](const std::string& p) { return EmptyFile(p); }},
      {"remove folder", [](const std::string& p) { return RemoveDirectory(p); }},
  };
  // clang-format on
  for (const Op& op : kOps) {
    // Each operation must set the code itself, not inherit it from the one before.
    SetLastError(0);
    EXPECT_FALSE(op.call(missing)) << op.what;
    EXPECT_EQ(LastError(), 2) << op.what;
  }
}

TEST_F(FsTest, AttributesReadOnlyAndFolders) {
  std::string file = dir_.File("ro.txt");
  ASSERT_TRUE(WriteWholeFile(file, "x"));
  uint32_t a = GetFileAttributes(file);
  ASSERT_NE(a, kInvalidAttributes);
  // Only these two bits are tested, since a system may set others on a new file, such as Windows'
  // archive bit.
  EXPECT_EQ(a & (kAttrReadOnly | kAttrDirectory), 0u);

  ASSERT_TRUE(SetFileAttributes(file, a | kAttrReadOnly));
  EXPECT_NE(GetFileAttributes(file) & kAttrReadOnly, 0u);
  // Asked for in another spelling, the facts must still agree with the attributes of the file as
  // written; the size is the single byte "x".
  FileFacts facts = GetFileFacts(dir_.File("RO.TXT"));
  EXPECT_EQ(facts.attributes, GetFileAttributes(file));
  EXPECT_EQ(facts.size, 1);
  EXPECT_FALSE(DeleteFile(file)) << "delete a read-only file";
  EXPECT_FALSE(EmptyFile(file)) << "empty a read-only file";
  EXPECT_EQ(ReadWholeFile(file), "x");
  FileHandle reader = OpenFile(file, Flags("rR"));
  EXPECT_NE(reader, kInvalidFile) << "read a read-only file";
  CloseFile(reader);

  // Clears just the one bit and keeps the rest. Without this step the delete below would be
  // refused like the one above.
  ASSERT_TRUE(SetFileAttributes(file, GetFileAttributes(file) & ~kAttrReadOnly));
  EXPECT_EQ(GetFileAttributes(file) & kAttrReadOnly, 0u);
  EXPECT_TRUE(DeleteFile(file));

  std::string sub = dir_.File("sub");
  ASSERT_TRUE(CreateDirectory(sub));
  EXPECT_NE(GetFileAttributes(sub) & kAttrDirectory, 0u);
  EXPECT_EQ(GetFileFacts(sub).size, 0);
  EXPECT_FALSE(CreateDirectory(sub)) << "folder exists";
  EXPECT_EQ(OpenFile(sub, Flags("rR")), kInvalidFile) << "folder opened as a file";
  EXPECT_FALSE(DeleteFile(sub)) << "DeleteFile on a folder";
  EXPECT_FALSE(EmptyFile(sub)) << "EmptyFile on a folder";
  // The parent "a" does not exist, and CreateDirectory makes only the last level of a path.
  EXPECT_FALSE(CreateDirectory(dir_.File("a\\b"))) << "two levels at once";
  EXPECT_TRUE(RemoveDirectory(sub));
  EXPECT_EQ(GetFileAttributes(sub), kInvalidAttributes);
  EXPECT_EQ(GetFileFacts(sub).attributes, kInvalidAttributes);
}

TEST_F(FsTest, LetterCaseIsIgnored) {
  ASSERT_TRUE(WriteWholeFile(dir_.File("Note.html"), "first"));
  // An absent name first, so that any index of the folder exists before the
  // writes below and has to follow them.
  EXPECT_EQ(GetFileAttributes(dir_.File("missing.html")), kInvalidAttributes);

  static const char* const kSpellings[] = {"Note.html", "note.HTML", "NOTE.HTML", "nOtE.hTmL"};
  for (const char* s : kSpellings) {
    EXPECT_NE(GetFileAttributes(dir_.File(s)), kInvalidAttributes) << s;
  }
  // Has to land in the existing Note.html. A second file NOTE.html would show up in the listing
  // further down, as the set compares names with their case.
  ASSERT_TRUE(WriteWholeFile(dir_.File("NOTE.html"), "second"));
  EXPECT_EQ(ReadWholeFile(dir_.File("Note.html")), "second");

  ASSERT_TRUE(CreateDirectory(dir_.File("Sub")));
  EXPECT_FALSE(CreateDirectory(dir_.File("SUB"))) << "exists in another case";
  // The folder part is matched without regard to case as well: "sub" leads into "Sub".
  ASSERT_TRUE(WriteWholeFile(dir_.File("sub\\Page.txt"), "page"));
  EXPECT_EQ(ReadWholeFile(dir_.File("SUB\\PAGE.TXT")), "page");

  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory(dir_.Path(), "*", &entries));
  std::set<std::string> names;
  for (const DirEntry& e : entries) {
    if (e.name != "." && e.name != "..") names.insert(e.name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Note.html", "Sub"}))
      << "new files keep their case, no twins";

  EXPECT_TRUE(DeleteFile(dir_.File("NOTE.HTML")));
  EXPECT_EQ(GetFileAttributes(dir_.File("note.html")), kInvalidAttributes);
  EXPECT_TRUE(DeleteFile(dir_.File("sub\\page.TXT")));
  EXPECT_TRUE(RemoveDirectory(dir_.File("SUB")));
  EXPECT_EQ(GetFileAttributes(dir_.File("Sub")), kInvalidAttributes);
}

TEST_F(FsTest, TempFileNames) {
  std::string temp;
  ASSERT_TRUE(GetTempFolder(&temp));
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_NE(GetFileAttributes(temp) & kAttrDirectory, 0u) << temp;

  std::set<std::string> made;
  for (int i = 0; i < 3; ++i) {
    std::string name;
    // Only the first three characters of the prefix are used, so the name is "~zq", one to four
    // hex digits and ".tmp".
    ASSERT_TRUE(MakeTempFileName(dir_.Path(), "~zqlong", &name));
    made.insert(name);
    std::string leaf = name.substr(name.find_last_of('\\') + 1);
    EXPECT_EQ(name.substr(0, dir_.Path().size() + 1), dir_.Path() + "\\") << name;
    ASSERT_GE(leaf.size(), 3u + 1 + 4) << leaf;
    ASSERT_LE(leaf.size(), 3u + 4 + 4) << leaf;
    EXPECT_EQ(leaf.substr(0, 3), "~zq") << leaf;
    std::string ext = leaf.substr(leaf.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    EXPECT_EQ(ext, ".tmp") << leaf;
    // Takes off the 3 prefix and 4 extension characters: an 11-character name such as
    // "~zq1A2B.tmp" leaves substr(3, 4), "1A2B".
    std::string digits = leaf.substr(3, leaf.size() - 7);
    EXPECT_EQ(digits.find_first_not_of("0123456789abcdefABCDEF"), std::string::npos) << leaf;
    EXPECT_EQ(ReadWholeFile(name), "") << "created empty: " << name;
  }
  EXPECT_EQ(made.size(), 3u) << "names differ";

  std::string name;
  // The folder has to exist already; it is not made on the way.
  EXPECT_FALSE(MakeTempFileName(dir_.File("nowhere"), "~zq", &name));
}

TEST_F(FsTest, ListDirectoryMasks) {
  static const char* const kFiles[] = {"a.gif",  "B.GIF", "page.html",
                                       "x.jpeg", "noext", "two.part.txt"};
  for (const char* f : kFiles) ASSERT_TRUE(WriteWholeFile(dir_.File(f), "")) << f;
  ASSERT_TRUE(CreateDirectory(dir_.File("Images")));

  // Masks ignore case and '*' runs across dots, so "*.txt" finds two.part.txt. By Windows' rule
  // "*.*" means everything, including noext and the folder, which have no dot.
  struct Case {
    const char* mask;
    std::set<std::string> names;
  };
  // clang-format off
  const Case kCases[] = {
      {"*.gif", {"a.gif", "B.GIF"}},
      {"*.GiF", {"a.gif", "B.GIF"}},
      {"?.gif", {"a.gif", "B.GIF"}},
      {"*.html", {"page.html"}},
      {"*.jp*", {"x.jpeg"}},
      {"*.txt", {"two.part.txt"}},
      {"no*", {"noext"}},
      {"IMAGES", {"Images"}},
      {"*.png", {}},
      {"*.*", {"a.gif", "B.GIF", "page.html", "x.jpeg", "noext", "two.part.txt", "Images"}},
      {"*", {"a.gif", "B.GIF", "page.html", "x.jpeg", "noext", "two.part.txt", "Images"}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    std::vector<DirEntry> entries;
    // A mask that matches nothing, like "*.png", is a success with no entries; only a missing
    // folder, tried at the end, is a failure.
    ASSERT_TRUE(ListDirectory(dir_.Path(), c.mask, &entries)) << c.mask;
    std::set<std::string> names;
    for (const DirEntry& e : entries) {
      if (e.name == "." || e.name == "..") continue;
      names.insert(e.name);
      EXPECT_EQ(e.isDirectory, e.name == "Images") << c.mask << ": " << e.name;
    }
    EXPECT_EQ(names, c.names) << c.mask;
  }
  std::vector<DirEntry> entries;
  EXPECT_FALSE(ListDirectory(dir_.File("nowhere"), "*.*", &entries));
}

TEST_F(FsTest, RangeLocksConflictBetweenHandles) {
  // The immediate flag matters in a test with one thread: a conflicting request that waited would
  // never return, since the holder is the same thread.
  const uint32_t kFailImmediately = 1, kExclusive = 2;
  std::string file = dir_.File("locked.bin");
  ASSERT_TRUE(WriteWholeFile(file, std::string(64, 'x')));
  // Both handles share reading and writing, so that the second open is granted and only the range
  // locks can conflict.
  FileHandle a = OpenFile(file, Flags("rwRW"));
  FileHandle b = OpenFile(file, Flags("rwRW"));
  ASSERT_NE(a, kInvalidFile);
  ASSERT_NE(b, kInvalidFile);
  EXPECT_TRUE(LockFileRange(a, 0, 16, kExclusive | kFailImmediately));
  // The arguments are offset and length: bytes 8 to 23 meet the held 0 to 15 in 8 to 15. The next
  // request starts at 16 and touches none of them.
  EXPECT_FALSE(LockFileRange(b, 8, 16, kExclusive | kFailImmediately)) << "overlapping range";
  EXPECT_TRUE(LockFileRange(b, 16, 16, kExclusive | kFailImmediately)) << "next range";
  EXPECT_TRUE(UnlockFileRange(a, 0, 16));
  EXPECT_TRUE(LockFileRange(b, 0, 16, kExclusive | kFailImmediately)) << "after unlock";
  // Locks are given back with the offset and length they were taken with, so the two neighbouring
  // ranges need a call each.
  EXPECT_TRUE(UnlockFileRange(b, 0, 16));
  EXPECT_TRUE(UnlockFileRange(b, 16, 16));
  CloseFile(b);
  CloseFile(a);
}

// The names in the scratch folder, without "." and "..".
std::set<std::string> NamesIn(const std::string& folder) {
  std::vector<DirEntry> entries;
  std::set<std::string> names;
  // A folder that cannot be listed gives the same empty set as one without entries.
  if (!ListDirectory(folder, "*.*", &entries)) return names;
  for (const DirEntry& e : entries)
    if (e.name != "." && e.name != "..") names.insert(e.name);
  return names;
}

// A replacement takes the old file's place whole and leaves no second name;
// a refused one changes neither name.
TEST_F(FsTest, MovingAFileOverReplacesTheOldOneOrChangesNothing) {
  std::string page = dir_.File("page.html"), fresh = dir_.File("fresh.tmp");
  ASSERT_TRUE(WriteWholeFile(page, "old page"));
  ASSERT_TRUE(WriteWholeFile(fresh, "new page, longer than the old one"));
  EXPECT_TRUE(MoveFileOver(fresh, page));
  EXPECT_EQ(ReadWholeFile(page), "new page, longer than the old one");
  EXPECT_EQ(NamesIn(dir_.Path()), std::set<std::string>{"page.html"});
  EXPECT_EQ(GetFileAttributes(fresh), kInvalidAttributes) << "the index forgot the moved name";

  // A missing target is made.
  ASSERT_TRUE(WriteWholeFile(fresh, "second"));
  EXPECT_TRUE(MoveFileOver(fresh, dir_.File("other.html")));
  EXPECT_EQ(ReadWholeFile(dir_.File("other.html")), "second");
  EXPECT_NE(GetFileAttributes(dir_.File("other.html")), kInvalidAttributes);

  // A folder is not replaced, nor is anything moved from a missing file.
  ASSERT_TRUE(CreateDirectory(dir_.File("pictures")));
  ASSERT_TRUE(WriteWholeFile(fresh, "third"));
  EXPECT_FALSE(MoveFileOver(fresh, dir_.File("pictures")));
  // The refused move must leave the source under its own name with its content, or the new page
  // would be lost.
  EXPECT_EQ(ReadWholeFile(fresh), "third");
  EXPECT_EQ(GetFileAttributes(dir_.File("pictures")) & kAttrDirectory, kAttrDirectory);
  // The missing source has to be noticed before the target is touched; page still holds the text
  // from the first move.
  EXPECT_FALSE(MoveFileOver(dir_.File("absent.tmp"), page));
  EXPECT_EQ(ReadWholeFile(page), "new page, longer than the old one");
}

// One holder at a time; the lock file goes with the lock, and a file left
// behind without a holder is taken over.
TEST_F(FsTest, FolderLockHasOneHolderAndItsFileGoesWithIt) {
  std::string lockFile = dir_.File(".lock");
  // Starts as true to show that a successful take clears it.
  bool elsewhere = true;
  FileHandle first = TakeFolderLock(lockFile, &elsewhere);
  ASSERT_NE(first, kInvalidFile);
  EXPECT_FALSE(elsewhere);
  EXPECT_NE(GetFileAttributes(lockFile), kInvalidAttributes);
  // Each take opens the file anew, so a second one conflicts even within the same process.
  FileHandle second = TakeFolderLock(lockFile, &elsewhere);
  EXPECT_EQ(second, kInvalidFile);
  EXPECT_TRUE(elsewhere) << "refused because it is held";
  ReleaseFolderLock(first, lockFile);
  EXPECT_EQ(NamesIn(dir_.Path()), std::set<std::string>{});
  EXPECT_EQ(GetFileAttributes(lockFile), kInvalidAttributes);

  ASSERT_TRUE(WriteWholeFile(lockFile, "left by an export that died"));
  // What counts is the lock on an open handle, not that the file exists, so a leftover file does
  // not stop the next holder. It also has to reset elsewhere, still true from the refusal above.
  FileHandle again = TakeFolderLock(lockFile, &elsewhere);
  ASSERT_NE(again, kInvalidFile);
  EXPECT_FALSE(elsewhere);
  ReleaseFolderLock(again, lockFile);
  EXPECT_EQ(NamesIn(dir_.Path()), std::set<std::string>{});

  // The open itself fails here, which must not be reported as a conflict, or a caller would wait
  // for a holder that does not exist.
  EXPECT_EQ(TakeFolderLock(dir_.File("nowhere/.lock"), &elsewhere), kInvalidFile);
  EXPECT_FALSE(elsewhere) << "a missing folder is no other holder";
}

}  // namespace
}  // namespace platform
