/*
 * Runs the system layer against real files, with a fresh scratch folder for each test. The
 * AtomicFile tests work by scope: a block that ends without Commit runs the destructor, and the
 * lines after it check what is left on disk. Counting the folder's items at the end shows whether
 * a temporary file stayed behind. Tests of case matching and symbolic links are skipped where the
 * native separator is not "/".
 */
#include "grvdll/sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "testing/scratch_folder.h"

namespace grv {
namespace sys {
namespace {

namespace fs = std::filesystem;

// Tells the systems apart by the separator the layer itself reports, so the tests need no
// conditional compilation.
bool IsPosix() { return std::string(kSeparator) == "/"; }

TEST(Sys, NativePathsMatchExistingNamesWithoutRegardToCase) {
  if (!IsPosix()) GTEST_SKIP() << "Windows itself matches names without regard to case";
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  dir.Write("Alpha/Beta.txt", "b");
  fs::create_directories(dir.File("Alpha/Gamma"));
  std::string root = dir.Path();
  // From the first name that does not exist, the rest keeps its given spelling: "missing\beta.txt"
  // stays lower case although a Beta.txt exists one folder up. Runs of separators shrink to one,
  // and a trailing one is kept.
  struct Case {
    std::string in;
    std::string out;
  };
  // clang-format off
  const Case cases[] = {
      {root + "\\alpha\\BETA.TXT", root + "/Alpha/Beta.txt"},
      {root + "/Alpha/Beta.txt", root + "/Alpha/Beta.txt"},
      {root + "\\ALPHA\\gamma\\", root + "/Alpha/Gamma/"},
      {root + "\\alpha\\missing\\beta.txt", root + "/Alpha/missing/beta.txt"},
      {root + "\\\\alpha\\\\\\beta.txt", root + "/Alpha/Beta.txt"},
      {"", ""},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(ToNativePath(c.in), c.out) << c.in;
}

TEST(Sys, NativePathsSeeChangesMadeBehindTheirBack) {
  if (!IsPosix()) GTEST_SKIP() << "no index of names on Windows";
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  dir.Write("a.txt", "a");
  std::string root = dir.Path();
  EXPECT_EQ(ToNativePath(root + "/NEW.txt"), root + "/NEW.txt");  // indexes the folder
  // Written without the system layer, so the index is not told and has to notice the change
  // itself.
  dir.Write("New.TXT", "n");
  EXPECT_EQ(ToNativePath(root + "/NEW.txt"), root + "/New.TXT");
  // Both spellings now exist side by side, which needs a file system that tells letter case apart.
  dir.Write("NEW.TXT", "n");
  EXPECT_EQ(ToNativePath(root + "/New.TXT"), root + "/New.TXT") << "there as given";
  // Neither file is spelt as asked. Upper-case letters sort before lower-case ones, so "NEW.TXT"
  // comes before "New.TXT".
  EXPECT_EQ(ToNativePath(root + "/new.txt"), root + "/NEW.TXT") << "the smallest spelling";
  fs::remove(dir.File("New.TXT"));
  fs::remove(dir.File("NEW.TXT"));
  // With no match left, the name comes back as it was given.
  EXPECT_EQ(ToNativePath(root + "/NEW.txt"), root + "/NEW.txt");
  // A spelling the index held, gone, and another one made in its place.
  dir.Write("Gone.txt", "g");
  EXPECT_EQ(ToNativePath(root + "/Gone.txt"), root + "/Gone.txt");
  fs::remove(dir.File("Gone.txt"));
  dir.Write("GONE.TXT", "g");
  EXPECT_EQ(ToNativePath(root + "/Gone.txt"), root + "/GONE.TXT");
}

TEST(Sys, AtomicFileReplacesOnlyOnCommit) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  std::string target = dir.Write("t.bin", "old");
  {
    AtomicFile f;
    ASSERT_TRUE(f.Create(target));
    ASSERT_TRUE(f.Write("new data", 8));
    // The new bytes are in the temporary file, so readers of the target still see the old ones.
    EXPECT_EQ(kyxtest::ReadWholeFile(target), "old");
  }  // abandoned
  EXPECT_EQ(kyxtest::ReadWholeFile(target), "old");
  {
    AtomicFile f;
    ASSERT_TRUE(f.Create(target));
    ASSERT_TRUE(f.Write("XXXX data", 9));
    // Overwrites "XXXX" only. The position stays at 9, so "!" lands after "data"; the two spaces
    // in the result are the end of "new " and the start of " data".
    ASSERT_TRUE(f.WriteAt(0, "new ", 4));
    ASSERT_TRUE(f.Write("!", 1));
    ASSERT_TRUE(f.Commit(true));
  }
  EXPECT_EQ(kyxtest::ReadWholeFile(target), "new  data!");
  // Only the target is left: the abandoned temporary file was removed and the committed one
  // renamed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(Sys, AnEmptyTargetIsWrittenInPlace) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  // seenEmpty: the caller found it empty just now and it is not looked at again.
  for (bool seenEmpty : {true, false}) {
    // Emptied again for each round, since the round before left ten bytes in it.
    std::string empty = dir.Write("reserved.tmp", "");
    {
      AtomicFile f;
      ASSERT_TRUE(f.CreateInPlaceIfEmpty(empty, seenEmpty));
      ASSERT_TRUE(f.Write("half", 4));
    }  // abandoned: empty again
    // The four bytes went into the target itself, so the destructor had to cut them away.
    EXPECT_EQ(kyxtest::ReadWholeFile(empty), "") << seenEmpty;
    {
      AtomicFile f;
      ASSERT_TRUE(f.CreateInPlaceIfEmpty(empty, seenEmpty));
      ASSERT_TRUE(f.Write("XXXX data", 9));
      ASSERT_TRUE(f.WriteAt(0, "new ", 4));
      ASSERT_TRUE(f.Write("!", 1));
      ASSERT_TRUE(f.Commit(false));
    }
    EXPECT_EQ(kyxtest::ReadWholeFile(empty), "new  data!") << seenEmpty;
  }
  const std::string empty = dir.File("reserved.tmp");
  // A target with contents is replaced only on commit, as by Create.
  {
    AtomicFile f;
    // The file now holds ten bytes, so this call falls back to Create and writes to a temporary
    // file.
    ASSERT_TRUE(f.CreateInPlaceIfEmpty(empty));
    ASSERT_TRUE(f.Write("other", 5));
    EXPECT_EQ(kyxtest::ReadWholeFile(empty), "new  data!");
  }
  EXPECT_EQ(kyxtest::ReadWholeFile(empty), "new  data!");
  // A missing target is made on commit.
  {
    AtomicFile f;
    ASSERT_TRUE(f.CreateInPlaceIfEmpty(dir.File("fresh.bin")));
    ASSERT_TRUE(f.Write("fresh", 5));
    // A missing target cannot be opened in place, so its name appears only with the rename in
    // Commit.
    EXPECT_FALSE(fs::exists(dir.File("fresh.bin")));
    ASSERT_TRUE(f.Commit(false));
  }
  EXPECT_EQ(kyxtest::ReadWholeFile(dir.File("fresh.bin")), "fresh");
  // The two items are reserved.tmp and fresh.bin.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2)
      << "no temporary file left";
}

// A new target is written under its own name and removed again when the
// write is abandoned; a target that is there is replaced only on commit.
TEST(Sys, ANewTargetIsMadeUnderItsOwnName) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  std::string fresh = dir.File("fresh.bin");
  {
    AtomicFile f;
    ASSERT_TRUE(f.CreateNew(fresh));
    ASSERT_TRUE(f.Write("half", 4));
  }  // abandoned
  // Unlike a reserved empty file, which is cut back to empty, a file made by CreateNew disappears.
  EXPECT_FALSE(fs::exists(fresh));
  {
    AtomicFile f;
    ASSERT_TRUE(f.CreateNew(fresh));
    ASSERT_TRUE(f.Write("fresh", 5));
    ASSERT_TRUE(f.Commit(false));
  }
  EXPECT_EQ(kyxtest::ReadWholeFile(fresh), "fresh");
  {
    AtomicFile f;
    // The exclusive open fails because the name is taken, and CreateNew turns to Create.
    ASSERT_TRUE(f.CreateNew(fresh)) << "there meanwhile: written beside it";
    ASSERT_TRUE(f.Write("other", 5));
    EXPECT_EQ(kyxtest::ReadWholeFile(fresh), "fresh");
  }
  EXPECT_EQ(kyxtest::ReadWholeFile(fresh), "fresh");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
      << "no temporary file left";
}

TEST(Sys, CreateParentFolders) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  std::string file = dir.Write("plain", "x");
  // The last name is taken as the file's and is not made; only a, b and c are.
  EXPECT_TRUE(CreateParentFolders(dir.File("a/b/c/file.txt")));
  EXPECT_TRUE(IsFolder(dir.File("a/b/c")));
  EXPECT_FALSE(IsFolder(dir.File("a/b/c/file.txt")));
  EXPECT_TRUE(CreateParentFolders(dir.File("a/b/c/file.txt"))) << "all there already";
  EXPECT_TRUE(CreateParentFolders(dir.File("top.txt")));
  // "plain" is a file, so it counts as a missing folder. Making it is tried first, fails because
  // the name is taken, and "sub" is never tried.
  EXPECT_FALSE(CreateParentFolders(dir.File("plain/sub/x.txt")));
  EXPECT_EQ(kyxtest::ReadWholeFile(file), "x");
}

TEST(Sys, ReadOnlyFile) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  std::string path = dir.Write("r.bin", "0123456789");
  ReadOnlyFile f;
  ASSERT_TRUE(f.Open(path));
  uint64_t size = 0;
  ASSERT_TRUE(f.Size(&size));
  EXPECT_EQ(size, 10u);
  char buffer[4] = {};
  // Offset 6 plus 4 bytes ends exactly at the size of 10, the last range that can succeed.
  ASSERT_TRUE(f.ReadAt(6, buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "6789");
  // Two of the four bytes exist, but a partial read counts as failure.
  EXPECT_FALSE(f.ReadAt(8, buffer, 4)) << "past the end";
  ReadOnlyFile missing;
  EXPECT_FALSE(missing.Open(dir.File("none")));
  // "No such file" has the number 2 both in errno and among the Windows error codes.
  EXPECT_EQ(LastErrorCode(), 2);
  ReadOnlyFile folder;
  EXPECT_FALSE(folder.Open(dir.Path()));
}

TEST(Sys, ListFolder) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  dir.Write("f.txt", "f");
  fs::create_directories(dir.File("sub"));
  std::vector<FolderItem> items;
  ASSERT_TRUE(ListFolder(dir.Path(), &items));
  // ListFolder promises no order, so the items are sorted before they are checked by position.
  std::sort(items.begin(), items.end(),
            [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, "f.txt");
  EXPECT_EQ(items[0].kind, FolderItem::kFile);
  EXPECT_EQ(items[1].name, "sub");
  EXPECT_EQ(items[1].kind, FolderItem::kFolder);
  EXPECT_FALSE(ListFolder(dir.File("none"), &items));
}

TEST(Sys, LinksToFoldersAreNotWalked) {
  if (!IsPosix()) GTEST_SKIP() << "symbolic links need rights on Windows";
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  fs::create_directories(dir.File("real"));
  // The link sits beside its target, so one listing shows both: "real" as a folder and "loop" as
  // kOther.
  fs::create_directory_symlink(dir.File("real"), dir.File("loop"));
  std::vector<FolderItem> items;
  ASSERT_TRUE(ListFolder(dir.Path(), &items));
  for (const FolderItem& item : items) {
    EXPECT_EQ(item.kind, item.name == "loop" ? FolderItem::kOther : FolderItem::kFolder)
        << item.name;
  }
}

TEST(Sys, ModifiedTime) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  std::string path = dir.Write("m.txt", "m");
  TimeRecord t;
  ASSERT_TRUE(ModifiedTime(path, &t));
  // Read after the file was written, through the same conversion to local time.
  TimeRecord now = LocalTimeNow();
  EXPECT_TRUE(IsValidTime(t));
  EXPECT_EQ(t.year, now.year);
  // A missing file has no time to report, so the call must return false.
  EXPECT_FALSE(ModifiedTime(dir.File("none"), &t));
}

}  // namespace
}  // namespace sys
}  // namespace grv
