/*
 * Checks that a ScratchFolder gives paths in the form asked for, writes and reads files below
 * itself, and leaves nothing behind. The first test runs one folder through its whole life for
 * each path form, and looks at the disk again after the destructor has run. The second keeps two
 * folders alive at once to show that they share no files.
 */
#include "testing/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ScratchFolderTest, PathsInTheFolderFormAndEverythingRemovedAtTheEnd) {
  struct Case {
    kyxtest::PathForm form;
    char separator;  // between the levels of the paths it gives
  };
#if defined(_WIN32)
  const Case kCases[] = {{kyxtest::PathForm::Core, '\\'}, {kyxtest::PathForm::System, '\\'}};
#else
  const Case kCases[] = {{kyxtest::PathForm::Core, '\\'}, {kyxtest::PathForm::System, '/'}};
#endif
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.separator);
    // Declared outside the block so that the path outlives the folder and can be checked after its
    // removal.
    std::string root;
    {
      kyxtest::ScratchFolder folder(c.form);
      ASSERT_TRUE(folder.ok());
      // std::filesystem needs the system's form: on Linux the backslashes of a Core path would not
      // separate levels.
      root = kyxtest::SystemPath(folder.Path());
      EXPECT_TRUE(fs::is_directory(root));
      EXPECT_TRUE(fs::is_empty(root));
      const char other = c.separator == '/' ? '\\' : '/';
      EXPECT_EQ(folder.Path().find(other), std::string::npos) << folder.Path();

      // Either separator in a relative name; the folders on the way are made.
      std::string deep = folder.Write("a/b\\c.txt", "bytes");
      EXPECT_EQ(deep,
                folder.Path() + c.separator + "a" + c.separator + "b" + c.separator + "c.txt");
      EXPECT_EQ(kyxtest::ReadWholeFile(deep), "bytes");
      EXPECT_EQ(kyxtest::ReadWholeFile(folder.File("a/b/c.txt")), "bytes");
      EXPECT_EQ(kyxtest::ReadWholeFile(folder.File("a/none.txt")), "<missing>");

      // What a test leaves behind that a plain removal would trip over.
      std::string locked = folder.Write("a/locked.txt", "x");
      // Replacing the permissions takes the write bit away; the destructor has to add it back
      // before it removes the tree.
      fs::permissions(kyxtest::SystemPath(locked), fs::perms::owner_read,
                      fs::perm_options::replace);
      ASSERT_TRUE(kyxtest::WriteWholeFile(folder.File("empty"), ""));
      // An empty file reads as "", which keeps it distinct from "<missing>".
      EXPECT_EQ(kyxtest::ReadWholeFile(folder.File("empty")), "");
    }
    EXPECT_FALSE(fs::exists(root)) << root;
  }
}

TEST(ScratchFolderTest, EveryFolderIsItsOwn) {
  // Both may get the same clock stamp; the counter they share still makes the names differ.
  kyxtest::ScratchFolder one, two;
  ASSERT_TRUE(one.ok() && two.ok());
  EXPECT_NE(one.Path(), two.Path());
  one.Write("same", "one");
  EXPECT_EQ(kyxtest::ReadWholeFile(two.File("same")), "<missing>");
}

}  // namespace
