#include "nameindex/name_set.h"

#include <gtest/gtest.h>

#include <string>

namespace nameindex {
namespace {

std::string Smallest(const NameSet& names, const std::string& name) {
  std::string best;
  return names.SmallestSpelling(name, &best) ? best : "";
}

// Spellings side by side, removals, and a table made anew many times over
// while thousands of names come and go.
TEST(NameSet, KeepsWhatComesAndGoes) {
  NameSet names;
  names.Add("b.txt");
  names.Add("B.txt");
  names.Add("B.txt");  // once is enough
  EXPECT_EQ(Smallest(names, "B.TXT"), "B.txt");
  EXPECT_TRUE(names.Has("b.txt"));
  EXPECT_FALSE(names.Has("B.TXT")) << "Has is for the spelling as given";
  names.Remove("B.txt");
  EXPECT_EQ(Smallest(names, "B.TXT"), "b.txt");
  names.Remove("b.txt");
  EXPECT_EQ(Smallest(names, "b.txt"), "");
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 5000; ++i) names.Add("File" + std::to_string(i) + ".tmp");
    for (int i = 0; i < 5000; i += 2) names.Remove("File" + std::to_string(i) + ".tmp");
    for (int i = 0; i < 5000; ++i)
      EXPECT_EQ(Smallest(names, "file" + std::to_string(i) + ".TMP"),
                i % 2 ? "File" + std::to_string(i) + ".tmp" : "")
          << i;
    for (int i = 1; i < 5000; i += 2) names.Remove("File" + std::to_string(i) + ".tmp");
  }
  EXPECT_EQ(Smallest(names, "file1.tmp"), "");
  names.Add(std::string(256, 'x'));  // longer than any name can be: not kept
  EXPECT_EQ(Smallest(names, std::string(256, 'x')), "");
  // Only ASCII letters fold: 0xC4 and 0xE4 are different names.
  names.Add("\xC4.txt");
  EXPECT_EQ(Smallest(names, "\xE4.TXT"), "");
  EXPECT_EQ(Smallest(names, "\xC4.TXT"), "\xC4.txt");
}

// More names than one block of bytes holds, of every length up to the
// longest (so that blocks end at every kind of boundary), all found in
// their spelling after the table has been made anew many times.
TEST(NameSet, NamesOverManyBlocks) {
  NameSet names;
  auto nameOf = [](int i) {
    return "N" + std::to_string(i) +
           std::string(i % 255, 'x').substr(0, 254 - std::to_string(i).size());
  };
  const int kNames = 3000;  // about 380 KB of names
  for (int i = 0; i < kNames; ++i) names.Add(nameOf(i));
  for (int i = 0; i < kNames; i += 3) names.Remove(nameOf(i));
  for (int i = 0; i < kNames; ++i) {
    std::string lowered = nameOf(i);
    lowered[0] = 'n';
    EXPECT_EQ(Smallest(names, lowered), i % 3 ? nameOf(i) : "") << i;
    EXPECT_EQ(names.Has(nameOf(i)), i % 3 != 0) << i;
  }
}

}  // namespace
}  // namespace nameindex
