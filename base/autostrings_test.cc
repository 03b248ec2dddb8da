#include "base/autostrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/streams.h"
#include "base/test_support.h"
#include "testing/scratch_folder.h"

namespace {

std::vector<std::string> Lines(const TAutoStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
  return lines;
}

// Spells out line breaks, so that a failing case can be told from its message.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  return out;
}

TEST(TAutoStringsTest, LookupsWithoutAList) {
  TAutoStrings list;
  EXPECT_FALSE(list.HasList());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Get(0), "");
  EXPECT_EQ(list.IndexOf("x"), -1);
  EXPECT_EQ(list.Tag(0), nullptr);
}

TEST(TAutoStringsTest, AddSearchAndRelease) {
  TAutoStrings list;
  // Only the address of this variable matters, since the list hands the pointer back without
  // reading through it.
  int tag = 5;
  EXPECT_EQ(list.Add("Index.html"), 0);
  EXPECT_EQ(list.AddObject("style.css", &tag), 1);
  EXPECT_EQ(list.Add("index.html"), 2) << "duplicates are allowed";
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOf("INDEX.HTML"), 0) << "the search ignores case";
  EXPECT_EQ(list.IndexOf("Style.CSS"), 1);
  EXPECT_EQ(list.IndexOf("missing"), -1);
  EXPECT_EQ(list.Tag(1), &tag);
  EXPECT_EQ(list.Tag(0), nullptr);
  for (int index : {-1, 3}) EXPECT_EQ(list.Get(index), "") << index;
  list.Release();
  EXPECT_FALSE(list.HasList());
  EXPECT_EQ(list.Count(), 0);
}

TEST(TAutoStringsTest, SaveToFile) {
  kyxtest::ScratchFolder folder;
  TAutoStrings none;
  SaveListToFile(none, folder.File("none.txt"));
  EXPECT_FALSE(PathExists(folder.File("none.txt"))) << "without a list nothing is written";

  TAutoStrings list;
  list.Add("one");
  list.Add("");
  list.Add("three");
  SaveListToFile(list, folder.File("lines.txt"));
  EXPECT_EQ(ReadWholeFile(folder.File("lines.txt")), "one\r\n\r\nthree\r\n");

  list.Release();
  list.Add("x");
  list.Release();
  list.Add("only");
  SaveListToFile(list, folder.File("lines.txt"));
  EXPECT_EQ(ReadWholeFile(folder.File("lines.txt")), "only\r\n") << "an existing file is replaced";
}

TEST(TAutoStringsTest, LoadFromFileSplitsAtAnyLineBreak) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // clang-format off
  const Case kCases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"", {}},
      {"no break", {"no break"}},
  };
  // clang-format on
  kyxtest::ScratchFolder folder;
  for (const Case& c : kCases) {
    const std::string path = folder.Write("in.txt", c.bytes);
    TAutoStrings list;
    list.Add("stale");
    LoadListFromFile(list, path);
    EXPECT_EQ(Lines(list), c.lines) << Escaped(c.bytes);
    EXPECT_TRUE(list.HasList());
  }
}

TEST(TAutoStringsTest, LoadFailures) {
  kyxtest::ScratchFolder folder;
  TAutoStrings list;
  EXPECT_THROW(LoadListFromFile(list, folder.File("missing.txt")), EMyLocaleException);
  EXPECT_FALSE(TryLoadListFromFile(list, folder.File("missing.txt")));
  EXPECT_TRUE(TryLoadListFromFile(list, folder.Write("ok.txt", "x\r\ny")));
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"x", "y"}));
}

}  // namespace
