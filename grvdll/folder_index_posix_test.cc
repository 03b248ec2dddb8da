/*
 * Drives the index and its name store, the index against real scratch folders. Each index test
 * makes its own FolderIndex, so listings() counts only that test's work: a count of 1 after many
 * changes proves that later answers came without listing the folder again. Expected names are in
 * the spelling on disk, whatever the case asked for.
 */
#include "grvdll/folder_index_posix.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/scratch_folder.h"

namespace grv {
namespace sys {
namespace {

namespace fs = std::filesystem;

// Needs a file system that tells "b" from "B". The folder's own "." entry must not be found, as
// listing skips it.
TEST(FolderIndex, FindsNamesWithoutRegardToCase) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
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
  for (const Case& c : cases) EXPECT_EQ(index.Lookup(dir.Path(), c.name), c.found) << c.name;
  EXPECT_EQ(index.listings(), 1u);
  // A missing folder and a plain file both give "", stopped by the status check before any
  // listing.
  EXPECT_EQ(index.Lookup(dir.File("none"), "x"), "");
  EXPECT_EQ(index.Lookup(dir.File("b"), "x"), "") << "a file is no folder";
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
  // Each round removes the even names, checks all 5000, then removes the odd ones, so the next
  // round starts with no names but with marks left behind. The odd names must stay reachable
  // across the marks of their removed neighbours.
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
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  dir.Write("keep", "");
  FolderIndex index;
  // This first lookup lists the folder and sets the watch; it has to come before the changes for
  // them to arrive as events.
  EXPECT_EQ(index.Lookup(dir.Path(), "NEW.txt"), "");
  dir.Write("New.TXT", "n");
  EXPECT_EQ(index.Lookup(dir.Path(), "new.txt"), "New.TXT");
  fs::rename(dir.File("New.TXT"), dir.File("Renamed.txt"));
  EXPECT_EQ(index.Lookup(dir.Path(), "new.txt"), "");
  EXPECT_EQ(index.Lookup(dir.Path(), "RENAMED.TXT"), "Renamed.txt");
  fs::create_directory(dir.File("Sub"));
  EXPECT_EQ(index.Lookup(dir.Path(), "sub"), "Sub");
  fs::remove(dir.File("Renamed.txt"));
  EXPECT_EQ(index.Lookup(dir.Path(), "renamed.txt"), "");
  for (int i = 0; i < 500; ++i) dir.Write("many" + std::to_string(i), "");
  EXPECT_EQ(index.Lookup(dir.Path(), "MANY499"), "many499");
  EXPECT_EQ(index.listings(), 1u);
}

// The path stays the same while the folder behind it changes, so an index kept by path alone would
// still answer "Old.txt".
TEST(FolderIndex, ReplacedFolderIsListedAgain) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  dir.Write("f/Old.txt", "");
  FolderIndex index;
  EXPECT_EQ(index.Lookup(dir.File("f"), "old.txt"), "Old.txt");
  fs::remove_all(dir.File("f"));
  dir.Write("f/Fresh.txt", "");
  EXPECT_EQ(index.Lookup(dir.File("f"), "old.txt"), "");
  EXPECT_EQ(index.Lookup(dir.File("f"), "FRESH.TXT"), "Fresh.txt");
}

TEST(FolderIndex, ManyFolders) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  // 74 folders against a limit of 64: the first round drops all indexes at d64 and goes on with
  // ten, and the second fills up again and drops them at d54. Answers must stay right through
  // both.
  const int kFolders = static_cast<int>(FolderIndex::kMaxFolders) + 10;
  for (int i = 0; i < kFolders; ++i) dir.Write("d" + std::to_string(i) + "/Name", "");
  FolderIndex index;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kFolders; ++i) {
      EXPECT_EQ(index.Lookup(dir.File("d" + std::to_string(i)), "NAME"), "Name") << i;
    }
  }
}

TEST(FolderIndex, NoteCreatedKeepsTheIndex) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  FolderIndex index;
  EXPECT_EQ(index.Lookup(dir.Path(), "made"), "");
  dir.Write("Made", "");
  // The file's own creation event is still waiting and adds "Made" a second time at the next
  // lookup; the name store ignores a spelling it already has.
  index.NoteCreated(dir.Path(), "Made");
  EXPECT_EQ(index.Lookup(dir.Path(), "MADE"), "Made");
  EXPECT_EQ(index.listings(), 1u);
}

}  // namespace
}  // namespace sys
}  // namespace grv
