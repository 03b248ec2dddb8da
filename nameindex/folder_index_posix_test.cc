#include "nameindex/folder_index_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "testing/scratch_folder.h"

namespace nameindex {
namespace {

namespace fs = std::filesystem;

// The spelling Find gives, "" when it finds none.
std::string Lookup(FolderIndex& index, const std::string& folder, const std::string& name) {
  std::string actual;
  return index.Find(folder, name, &actual) ? actual : "";
}

// Sets a folder's modification time, as a change at that time would.
void SetFolderTime(const std::string& folder, const timespec& when) {
  timespec times[2] = {{0, UTIME_OMIT}, when};
  ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0) << folder;
}

timespec SecondsFromNow(double seconds) {
  auto t = std::chrono::system_clock::now() + std::chrono::duration<double>(seconds);
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// A name this process makes, told to the index as the file layers do.
void MakeOwnFile(FolderIndex& index, const kyxtest::ScratchFolder& dir, const std::string& name) {
  FolderIndex::Stamp before = index.StampUnlessWatched(dir.Path());
  dir.Write(name, "");
  index.Changed(dir.Path(), before, name, true);
}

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
  for (const Case& c : cases) EXPECT_EQ(Lookup(index, dir.Path(), c.name), c.found) << c.name;
  EXPECT_EQ(index.Listings(), 1u);
  EXPECT_EQ(Lookup(index, dir.File("none"), "x"), "");
  EXPECT_EQ(Lookup(index, dir.File("b"), "x"), "") << "a file is no folder";
}

// Changes made behind the index's back are seen without reading the folder
// again, so many writes into one large folder stay cheap.
TEST(FolderIndex, WatchedFoldersFollowChangesWithoutReadingAgain) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  dir.Write("keep", "");
  FolderIndex index;
  EXPECT_EQ(Lookup(index, dir.Path(), "NEW.txt"), "");
  dir.Write("New.TXT", "n");
  EXPECT_EQ(Lookup(index, dir.Path(), "new.txt"), "New.TXT");
  fs::rename(dir.File("New.TXT"), dir.File("Renamed.txt"));
  EXPECT_EQ(Lookup(index, dir.Path(), "new.txt"), "");
  EXPECT_EQ(Lookup(index, dir.Path(), "RENAMED.TXT"), "Renamed.txt");
  fs::create_directory(dir.File("Sub"));
  EXPECT_EQ(Lookup(index, dir.Path(), "sub"), "Sub");
  fs::remove(dir.File("Renamed.txt"));
  EXPECT_EQ(Lookup(index, dir.Path(), "renamed.txt"), "");
  for (int i = 0; i < 500; ++i) dir.Write("many" + std::to_string(i), "");
  EXPECT_EQ(Lookup(index, dir.Path(), "MANY499"), "many499");
  // The watched folder answers by itself, also for a name that is not there.
  std::string actual;
  struct stat st;
  EXPECT_EQ(index.FindInWatched(dir.Path(), "MANY1", &actual, &st), FolderIndex::Known::kFound);
  EXPECT_EQ(actual, "many1");
  EXPECT_EQ(index.FindInWatched(dir.Path(), "absent", &actual, &st), FolderIndex::Known::kAbsent);
  EXPECT_EQ(index.FindInWatched(dir.File("Sub"), "x", &actual, &st),
            FolderIndex::Known::kUnwatched);
  EXPECT_EQ(index.Listings(), 1u);
}

TEST(FolderIndex, AFolderMadeAgainIsReadAgain) {
  for (bool watch : {true, false}) {
    kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
    dir.Write("f/Old.txt", "");
    FolderIndex index(watch);
    EXPECT_EQ(Lookup(index, dir.File("f"), "old.txt"), "Old.txt") << watch;
    fs::remove_all(dir.File("f"));
    dir.Write("f/Fresh.txt", "");
    EXPECT_EQ(Lookup(index, dir.File("f"), "old.txt"), "") << watch;
    EXPECT_EQ(Lookup(index, dir.File("f"), "FRESH.TXT"), "Fresh.txt") << watch;
  }
}

TEST(FolderIndex, ManyFolders) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  const int kFolders = static_cast<int>(FolderIndex::kMaxFolders) + 10;
  for (int i = 0; i < kFolders; ++i) dir.Write("d" + std::to_string(i) + "/Name", "");
  FolderIndex index;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kFolders; ++i) {
      EXPECT_EQ(Lookup(index, dir.File("d" + std::to_string(i)), "NAME"), "Name") << i;
    }
  }
}

// This process's own creates keep the index, watched or not.
TEST(FolderIndex, OwnChangesKeepTheIndex) {
  for (bool watch : {true, false}) {
    kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
    SetFolderTime(dir.Path(), SecondsFromNow(-100));
    FolderIndex index(watch);
    EXPECT_EQ(Lookup(index, dir.Path(), "made"), "") << watch;
    MakeOwnFile(index, dir, "Made");
    EXPECT_EQ(Lookup(index, dir.Path(), "MADE"), "Made") << watch;
    FolderIndex::Stamp before = index.StampUnlessWatched(dir.Path());
    fs::remove(dir.File("Made"));
    index.Changed(dir.Path(), before, "Made", false);
    EXPECT_EQ(Lookup(index, dir.Path(), "made"), "") << watch;
    EXPECT_EQ(index.Listings(), 1u) << watch;
  }
}

// Without a watch, a change someone else made before one of our own must not
// be taken for current just because our change moved the folder's time on.
TEST(FolderIndex, UnwatchedFolderKeepsNoChangeMadeBehindItsBack) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  SetFolderTime(dir.Path(), SecondsFromNow(-100));
  FolderIndex index(false);
  EXPECT_EQ(Lookup(index, dir.Path(), "other.txt"), "");
  dir.Write("Other.txt", "");  // another process
  MakeOwnFile(index, dir, "Mine");
  EXPECT_EQ(Lookup(index, dir.Path(), "OTHER.TXT"), "Other.txt");
  EXPECT_EQ(Lookup(index, dir.Path(), "mine"), "Mine");
}

// Without a watch, a folder read in the clock tick of its last change is read
// again once that tick is over: a change later in the same tick leaves the
// folder's time as it was.
TEST(FolderIndex, UnwatchedFolderReadInItsChangeTickIsReadAgain) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  const timespec tick = SecondsFromNow(0.05);
  SetFolderTime(dir.Path(), tick);
  FolderIndex index(false);
  EXPECT_EQ(Lookup(index, dir.Path(), "late"), "");
  dir.Write("Late", "");
  SetFolderTime(dir.Path(), tick);  // the same tick
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(Lookup(index, dir.Path(), "LATE"), "Late");
  EXPECT_EQ(index.Listings(), 2u);
}

}  // namespace
}  // namespace nameindex
