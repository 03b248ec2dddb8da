/*
 * Checks that names come back in order and unchanged through assigning, adding, copying and
 * releasing, and that a name stops at its first zero byte. One table of lists, from none to names
 * of a few hundred characters, runs through the same sequence of steps.
 */
#include "webgen/packednames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PackedNames, KeepsNamesInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
  };
  // clang-format off
  const Case cases[] = {
      {"none", {}},
      {"one short", {"a.txt"}},
      {"empty among others", {"first.pdf", "", "third name with blanks.doc"}},
      {"longer than a short string", {std::string(300, 'x') + ".bin", "b", std::string(40, 'y')}},
  };
  // clang-format on
  for (const Case& c : cases) {
    TPackedNames list;
    list.Assign(c.names);
    ASSERT_EQ(list.Count(), static_cast<int>(c.names.size())) << c.name;
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(list.Get(int(i)), c.names[i]) << c.name;
    EXPECT_EQ(list.Get(-1), "") << c.name;
    EXPECT_EQ(list.Get(int(c.names.size())), "") << c.name;
    // Copied before the Add, so the checks on copy below fail if the two lists share a block.
    TPackedNames copy = list;
    list.Add("added");
    EXPECT_EQ(list.Get(int(c.names.size())), "added") << c.name;
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(list.Get(int(i)), c.names[i]) << c.name;
    ASSERT_EQ(copy.Count(), static_cast<int>(c.names.size())) << c.name << ": a copy stays";
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(copy.Get(int(i)), c.names[i]) << c.name;
    // Assigns over a list that may already hold names, unlike the copy construction above.
    copy = list;
    EXPECT_EQ(copy.Get(int(c.names.size())), "added") << c.name;
    list.Assign({"again"});
    EXPECT_EQ(list.Count(), 1) << c.name << ": Assign replaces";
    EXPECT_EQ(list.Get(0), "again") << c.name;
    list.Release();
    EXPECT_EQ(list.Count(), 0) << c.name;
  }
}

TEST(PackedNames, AZeroByteEndsAName) {
  TPackedNames list;
  // The explicit length 7 carries the zero byte and "off" into the string; without it the literal
  // would already end at "cut".
  list.Add(std::string("cut\0off", 7));
  list.Add("next");
  EXPECT_EQ(list.Get(0), "cut");
  EXPECT_EQ(list.Get(1), "next");
}

}  // namespace
