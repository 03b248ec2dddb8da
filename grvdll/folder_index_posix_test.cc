#include "grvdll/folder_index_posix.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "grvdll/testing/temp_dir.h"

namespace grv {
namespace sys {
namespace {

namespace fs = std::filesystem;

TEST(FolderIndex, FindsNamesWithoutRegardToCase) {
  grvtest::TempDir dir;
  dir.Write("Alpha.txt", "");
  dir.Write("beta.TXT", "");
  dir.Write("b", "");
  dir.Write("B", "");
  FolderIndex index;
  struct Case {
    const char* name;
    const char* found;
  };
  const Case cases[] = {{"alpha.TXT", "Alpha.txt"},
                        {"Alpha.txt", "Alpha.txt"},
                        {"BETA.txt", "beta.TXT"},
                        {"b", "B"},  // of two, the smallest
                        {"gamma", ""},
                        {".", ""}};
  for (const Case& c : cases) EXPECT_EQ(index.Lookup(dir.path(), c.name), c.found) << c.name;
  EXPECT_EQ(index.listings(), 1u);
  EXPECT_EQ(index.Lookup(dir / "none", "x"), "");
  EXPECT_EQ(index.Lookup(dir / "b", "x"), "") << "a file is no folder";
}

// The names' own store: spellings side by side, removals, and a table made
// anew many times over while thousands of names come and go.
TEST(FolderNames, KeepsWhatComesAndGoes) {
  FolderNames names;
  names.Add("b.txt");
  names.Add("B.txt");
  names.Add("B.txt");  // once is enough
  EXPECT_EQ(names.Smallest("B.TXT"), "B.txt");
  names.Remove("B.txt");
  EXPECT_EQ(names.Smallest("B.TXT"), "b.txt");
  names.Remove("b.txt");
  EXPECT_EQ(names.Smallest("b.txt"), "");
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 5000; ++i) names.Add("File" + std::to_string(i) + ".tmp");
    for (int i = 0; i < 5000; i += 2) names.Remove("File" + std::to_string(i) + ".tmp");
    for (int i = 0; i < 5000; ++i)
      EXPECT_EQ(names.Smallest("file" + std::to_string(i) + ".TMP"),
                i % 2 ? "File" + std::to_string(i) + ".tmp" : "")
          << i;
    for (int i = 1; i < 5000; i += 2) names.Remove("File" + std::to_string(i) + ".tmp");
  }
  EXPECT_EQ(names.Smallest("file1.tmp"), "");
  names.Add(std::string(256, 'x'));  // longer than any name can be: not kept
  EXPECT_EQ(names.Smallest(std::string(256, 'x')), "");
}

// Changes made behind the index's back are seen without listing the folder
// again, so many writes into one large folder stay cheap.
TEST(FolderIndex, FollowsChangesWithoutListingAgain) {
  grvtest::TempDir dir;
  dir.Write("keep", "");
  FolderIndex index;
  EXPECT_EQ(index.Lookup(dir.path(), "NEW.txt"), "");
  dir.Write("New.TXT", "n");
  EXPECT_EQ(index.Lookup(dir.path(), "new.txt"), "New.TXT");
  fs::rename(dir / "New.TXT", dir / "Renamed.txt");
  EXPECT_EQ(index.Lookup(dir.path(), "new.txt"), "");
  EXPECT_EQ(index.Lookup(dir.path(), "RENAMED.TXT"), "Renamed.txt");
  fs::create_directory(dir / "Sub");
  EXPECT_EQ(index.Lookup(dir.path(), "sub"), "Sub");
  fs::remove(dir / "Renamed.txt");
  EXPECT_EQ(index.Lookup(dir.path(), "renamed.txt"), "");
  for (int i = 0; i < 500; ++i) dir.Write("many" + std::to_string(i), "");
  EXPECT_EQ(index.Lookup(dir.path(), "MANY499"), "many499");
  EXPECT_EQ(index.listings(), 1u);
}

TEST(FolderIndex, ReplacedFolderIsListedAgain) {
  grvtest::TempDir dir;
  dir.Write("f/Old.txt", "");
  FolderIndex index;
  EXPECT_EQ(index.Lookup(dir / "f", "old.txt"), "Old.txt");
  fs::remove_all(dir / "f");
  dir.Write("f/Fresh.txt", "");
  EXPECT_EQ(index.Lookup(dir / "f", "old.txt"), "");
  EXPECT_EQ(index.Lookup(dir / "f", "FRESH.TXT"), "Fresh.txt");
}

TEST(FolderIndex, ManyFolders) {
  grvtest::TempDir dir;
  const int kFolders = static_cast<int>(FolderIndex::kMaxFolders) + 10;
  for (int i = 0; i < kFolders; ++i) dir.Write("d" + std::to_string(i) + "/Name", "");
  FolderIndex index;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kFolders; ++i) {
      EXPECT_EQ(index.Lookup(dir / ("d" + std::to_string(i)), "NAME"), "Name") << i;
    }
  }
}

TEST(FolderIndex, NoteCreatedKeepsTheIndex) {
  grvtest::TempDir dir;
  FolderIndex index;
  EXPECT_EQ(index.Lookup(dir.path(), "made"), "");
  dir.Write("Made", "");
  index.NoteCreated(dir.path(), "Made");
  EXPECT_EQ(index.Lookup(dir.path(), "MADE"), "Made");
  EXPECT_EQ(index.listings(), 1u);
}

}  // namespace
}  // namespace sys
}  // namespace grv
