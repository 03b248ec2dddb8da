/*
 * Checks how native paths split into folder and last name, and how paths with backslashes or the
 * wrong letter case resolve against entries in a scratch folder. The expected spellings come from
 * the two files written at the start of the resolving test. One index serves its lookups, so later
 * ones meet the state that earlier ones left.
 */
#include "nameindex/resolve_posix.h"

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"

namespace nameindex {
namespace {

TEST(SplitNative, FolderAndLastName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* leaf;
  };
  // Only the separator right before the last name is cut off: in "a//b" that is the one at offset
  // 2, which leaves "a/" as the folder.
  const Case cases[] = {{"/a/b/c.txt", "/a/b", "c.txt"},
                        {"/x", "/", "x"},
                        {"name", ".", "name"},
                        {"a/b/", "a", "b"},
                        {"/", "/", ""},
                        {"a//b", "a/", "b"}};
  for (const Case& c : cases) {
    std::string folder, leaf;
    SplitNative(c.path, &folder, &leaf);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(leaf, c.leaf) << c.path;
  }
  // Walk starts from "/" or from an empty string and joins names to it, so neither may gain an
  // extra separator.
  EXPECT_EQ(JoinNative("/", "x"), "/x");
  EXPECT_EQ(JoinNative("a", "x"), "a/x");
  EXPECT_EQ(JoinNative("", "x"), "x");
}

// Every way a path reaches the system: through a watched folder's index, as
// written, with only the last name to find, and name by name.
TEST(Resolve, FindsTheSystemsSpelling) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  dir.Write("Alpha/Beta.txt", "b");
  dir.Write("Alpha/Gamma/Delta", "d");
  const std::string root = dir.Path();
  struct Case {
    std::string in;
    std::string out;
    bool exists;
    bool folderThere;
  };
  // clang-format off
  const Case cases[] = {
      {root + "\\Alpha\\Beta.txt", root + "/Alpha/Beta.txt", true, true},
      {root + "\\alpha\\BETA.TXT", root + "/Alpha/Beta.txt", true, true},
      {root + "/ALPHA/gamma/", root + "/Alpha/Gamma/", true, true},
      {root + "\\\\alpha\\\\\\beta.txt", root + "/Alpha/Beta.txt", true, true},
      {root + "\\alpha\\.\\gamma\\..\\beta.TXT", root + "/Alpha/./Gamma/../Beta.txt", true, true},
      {root + "\\alpha\\missing\\beta.txt", root + "/Alpha/missing/beta.txt", false, false},
      {root + "\\Alpha\\New.txt", root + "/Alpha/New.txt", false, true},
      {root + "\\ALPHA\\GAMMA\\DELTA", root + "/Alpha/Gamma/Delta", true, true},
  };
  // clang-format on
  // Twice: the second round finds the folders watched.
  FolderIndex index;
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      Resolved r = Resolve(c.in, index);
      EXPECT_EQ(r.path, c.out) << c.in << " round " << round;
      EXPECT_EQ(r.exists, c.exists) << c.in << " round " << round;
      EXPECT_EQ(r.folderThere, c.folderThere) << c.in << " round " << round;
    }
  }
  // Folder and leaf are split from the resolved path, so they carry the case on disk, not that of
  // the argument.
  Resolved leaf = Resolve(root + "\\alpha\\gamma\\DELTA", index);
  EXPECT_EQ(leaf.folder, root + "/Alpha/Gamma");
  EXPECT_EQ(leaf.leaf, "Delta");
  // An empty path returns before any lookup or split.
  EXPECT_EQ(Resolve("", index).path, "");
}

}  // namespace
}  // namespace nameindex
