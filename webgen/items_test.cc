#include "webgen/items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/files.h"
#include "webgen/testing/webgen_fixture.h"

namespace {

using kyxtest::ScratchFolder;
using webgen_testing::WriteWholeFile;

// Names a page as the tree scan does and writes it, so that the next name
// sees it.
std::string WritePageFor(const std::string& folder, const std::string& title) {
  std::string page = FinalPageFileName(PageFileCandidate(folder, title));
  EXPECT_TRUE(WriteWholeFile(page, title)) << page;
  return page;
}

struct PageNameCase {
  const char* title;
  const char* candidate;  // file name part of PageFileCandidate
  const char* first;      // final name in an empty folder, titles in table order
  const char* second;     // final name when the same titles are exported again
};

// clang-format off
const PageNameCase kPageNames[] = {
    {"Q&A: [plan]", "Q&A_ [plan].html", "qa__plan.html", "qa__plan_1.html"},
    {"Q&A: <plan>", "Q&A_ _plan_.html", "qa___plan_.html", "qa___plan__1.html"},
    {"Note", "Note.html", "note.html", "note_3.html"},
    {"note", "note.html", "note_1.html", "note_4.html"},
    {"Note", "Note.html", "note_2.html", "note_5.html"},
    {"\xC4\xD6\xDC", "\xC4\xD6\xDC.html", "zorbelsoft.html", "zorbelsoft_2.html"},
    {"\xE9\xE8\xFF", "\xE9\xE8\xFF.html", "zorbelsoft_1.html", "zorbelsoft_3.html"},
    {"two  spaces", "two  spaces.html", "two_spaces.html", "two_spaces_1.html"},
    {"Untitled", "Untitled.html", "untitled.html", "untitled_1.html"},
    {"it's \"done\"?", "its _done__.html", "its__done__.html", "its__done___1.html"},
    {"tab\there|pipe", "tabhere_pipe.html", "tabhere_pipe.html", "tabhere_pipe_1.html"},
};
// clang-format on

TEST(PageNaming, NamesPagesInOrderAndNumbersOnInASecondExport) {
  ScratchFolder dir;
  ASSERT_TRUE(dir.ok());
  for (int round = 0; round < 2; ++round) {
    for (const PageNameCase& c : kPageNames) {
      EXPECT_EQ(ExtractFileName(PageFileCandidate(dir.Path(), c.title)), c.candidate) << c.title;
      std::string page = WritePageFor(dir.Path(), c.title);
      EXPECT_EQ(ExtractFileName(page), round == 0 ? c.first : c.second)
          << "title '" << c.title << "', export " << round + 1;
      EXPECT_PRED2(SameText, ExtractFilePath(page), JoinPath(dir.Path(), ""));
    }
  }
}

struct NumberingCase {
  std::vector<const char*> existing;  // files in the folder
  const char* name;
  const char* firstFree;   // FirstFreeFileName
  const char* uniquePage;  // UniquePageFileName
};

// clang-format off
const NumberingCase kNumbering[] = {
    {{}, "Page.HTML", "Page.HTML", "page.html"},
    {{"page.html"}, "Page.html", "Page_1.html", "page_1.html"},
    {{"PAGE.HTML", "page_1.html"}, "page.html", "page_2.html", "page_2.html"},
    {{"readme"}, "readme", "readme_1", "readme_1"},
    {{}, "four    spaces.txt", "four    spaces.txt", "four__spaces.txt"},
    {{}, "five     .gif", "five     .gif", "five___.gif"},
    {{}, "a.b.c.html", "a.b.c.html", "abc.html"},
    {{}, "!!!.html", "!!!.html", "zorbelsoft.html"},
    {{"zorbelsoft.html"}, ".html", ".html", "zorbelsoft_1.html"},
};
// clang-format on

TEST(PageNaming, FirstFreeAndUniqueNamesCountFilesInAnyLetterCaseAsTaken) {
  for (const NumberingCase& c : kNumbering) {
    ScratchFolder dir;
    ASSERT_TRUE(dir.ok());
    for (const char* file : c.existing) ASSERT_TRUE(WriteWholeFile(dir.File(file), "x"));
    std::string path = JoinPath(dir.Path(), c.name);
    EXPECT_EQ(ExtractFileName(FirstFreeFileName(path)), c.firstFree) << c.name;
    EXPECT_EQ(ExtractFileName(UniquePageFileName(path)), c.uniquePage) << c.name;
  }
}

// With the export's memory of numbered names every name comes out as a
// probe from 1 gives it, also where files of the stem are written past the
// naming rules (an attachment literally named "picture_3.png"), with gaps,
// in other letter cases and for several stems at once.
TEST(PageNaming, TheNumberMemoGivesTheNamesAProbeFromOneGives) {
  ScratchFolder plain, memo;
  ASSERT_TRUE(plain.ok() && memo.ok());
  const char* const kNames[] = {"picture.png",   "Untitled.html", "picture.png", "PICTURE.PNG",
                                "picture_3.png", "Untitled.html", "picture.png", "untitled.HTML",
                                "Note.html",     "picture_7.png", "picture.png", "picture.png"};
  std::vector<std::string> expected;
  for (const char* name : kNames) {
    // Written under the name a probe from 1 gives, or as it is where it is
    // one of the literal "_N" names.
    std::string path = JoinPath(plain.Path(), name);
    bool literal = std::string(name).find('_') != std::string::npos;
    std::string page = literal ? path : FinalPageFileName(path);
    ASSERT_TRUE(WriteWholeFile(page, "x"));
    expected.push_back(ExtractFileName(page));
  }
  TPageNumberMemo numbers;
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
    std::string path = JoinPath(memo.Path(), kNames[i]);
    std::string page = std::string(kNames[i]).find('_') != std::string::npos
                           ? path
                           : FinalPageFileName(path, &numbers);
    EXPECT_EQ(ExtractFileName(page), expected[i]) << i << ": " << kNames[i];
    ASSERT_TRUE(WriteWholeFile(page, "x"));
  }
  // The last picture got picture_6.png (picture_7.png was there already):
  // 1 to 5 are known taken.
  EXPECT_EQ(expected.back(), "picture_6.png");
  EXPECT_EQ(numbers.Taken(JoinPath(memo.Path(), "picture"), ".png"), 5);
  EXPECT_EQ(numbers.Taken(JoinPath(memo.Path(), "PICTURE"), ".PNG"),
            numbers.Taken(JoinPath(memo.Path(), "picture"), ".png"))
      << "stems compare without regard to case";
  EXPECT_EQ(numbers.Taken(JoinPath(memo.Path(), "other"), ".png"), 0);
  // A name handed out but not written (a word processor that failed, say)
  // is handed out again.
  std::string next = FinalPageFileName(JoinPath(memo.Path(), "picture.png"), &numbers);
  EXPECT_EQ(ExtractFileName(next), "picture_8.png");
  EXPECT_EQ(FinalPageFileName(JoinPath(memo.Path(), "Picture.png"), &numbers), next);
}

// The memory never goes below what it knew, and only the export that holds
// it uses it.
TEST(PageNaming, TheNumberMemoIsOneExportsOnly) {
  ScratchFolder dir;
  ASSERT_TRUE(dir.ok());
  std::string page = JoinPath(dir.Path(), "page.html");
  ASSERT_TRUE(WriteWholeFile(page, "x"));
  {
    TPageNumberMemo numbers;
    numbers.SetTaken(JoinPath(dir.Path(), "page"), ".html", 5);
    numbers.SetTaken(JoinPath(dir.Path(), "page"), ".html", 2);
    EXPECT_EQ(numbers.Taken(JoinPath(dir.Path(), "page"), ".html"), 5);
    // Believed taken up to 5, though only page.html is there: numbering
    // starts above what it knows.
    EXPECT_EQ(ExtractFileName(FirstFreeFileName(page, &numbers)), "page_6.html");
    EXPECT_EQ(ExtractFileName(FirstFreeFileName(page)), "page_1.html") << "without the memo";
  }
  TPageNumberMemo nextExport;
  EXPECT_EQ(ExtractFileName(FirstFreeFileName(page, &nextExport)), "page_1.html");
}

// A numbered name kept in the output folder is taken from then on; names
// of another form teach the memo nothing.
TEST(PageNaming, AKeptNumberedNameIsRemembered) {
  const std::string taken = JoinPath("out", "Picture.png");
  const std::string stem = JoinPath("out", "Picture");
  struct Case {
    const char* kept;  // in out
    int remembered;    // Taken afterwards
  };
  const Case cases[] = {
      {"picture_3.png", 3}, {"PICTURE_12.PNG", 12}, {"picture_3.gif", 0},
      {"picture_.png", 0},  {"picture_03.png", 0},  {"picture_x3.png", 0},
      {"picture.png", 0},   {"other_3.png", 0},     {"picture_1234567890.png", 0}};
  for (const Case& c : cases) {
    TPageNumberMemo numbers;
    numbers.Kept(taken, JoinPath("out", c.kept));
    EXPECT_EQ(numbers.Taken(stem, ".png"), c.remembered) << c.kept;
  }
  TPageNumberMemo numbers;
  numbers.SetTaken(stem, ".png", 7);
  numbers.Kept(taken, JoinPath("out", "picture_4.png"));
  EXPECT_EQ(numbers.Taken(stem, ".png"), 7) << "never below what it knew";
}

// The site's own names are taken for every page of the export, in the
// output folder only, whether their files are there or not; no number frees
// a name under a reserved prefix.
TEST(PageNaming, ReservedNamesAreTakenBeforeTheirFilesAreThere) {
  ScratchFolder dir;
  ASSERT_TRUE(dir.ok());
  const std::string out = dir.Path();
  ASSERT_TRUE(WriteWholeFile(JoinPath(out, "kyx2web.html"), "an item's page"));
  TPageNumberMemo names;
  names.ReservePrefix(out, "kyx2web_");
  names.ReserveName(out, "index.html");
  names.ReserveName(out, "plus.gif");
  struct Case {
    const char* candidate;  // in the output folder
    const char* final;      // FinalPageFileName with the memo
  };
  // clang-format off
  const Case cases[] = {
      {"Index.html", "index_1.html"},
      {"INDEX.HTML", "index_1.html"},
      {"plus.gif", "plus_1.gif"},
      {"kyx2web_search.js", "_kyx2web_search_1.js"},
      {"KYX2WEB_ST_A.JS", "_kyx2web_st_a_1.js"},
      {"kyx2web_jstree.html", "_kyx2web_jstree_1.html"},
      {"kyx2web.html", "_kyx2web_1.html"},  // taken: kyx2web_1 would be under the prefix
      {"kyx2webpage.html", "kyx2webpage.html"},
      {"notes.html", "notes.html"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFileName(FinalPageFileName(JoinPath(out, c.candidate), &names)), c.final)
        << c.candidate;
    EXPECT_FALSE(NameTaken(JoinPath(out, c.final), &names)) << c.final;
  }
  // Below a sub-folder and without the memo the names are the file system's.
  EXPECT_FALSE(NameTaken(JoinPath(JoinPath(out, "sub"), "index.html"), &names));
  EXPECT_FALSE(NameTaken(JoinPath(out, "index.html"), nullptr));
  EXPECT_EQ(ExtractFileName(FinalPageFileName(JoinPath(out, "Index.html"))), "index.html");
}

// FinalPageFileName and its form for a name known to be taken give what the
// two rules give.
TEST(PageNaming, FinalNamesAreTheTwoRulesInTurn) {
  const char* const kNames[] = {"Item 5.html", "picture.png", "Page.html", "x y.txt", "a.b.c.gif"};
  for (const char* name : kNames) {
    ScratchFolder dir;
    ASSERT_TRUE(dir.ok());
    std::string path = JoinPath(dir.Path(), name);
    EXPECT_EQ(FinalPageFileName(path), UniquePageFileName(FirstFreeFileName(path))) << name;
    ASSERT_TRUE(WriteWholeFile(path, "x"));
    ASSERT_TRUE(WriteWholeFile(UniquePageFileName(path), "x"));
    EXPECT_EQ(FinalPageFileName(path), UniquePageFileName(FirstFreeFileName(path))) << name;
    EXPECT_EQ(FinalPageFileNameOfTaken(path), UniquePageFileName(FirstFreeFileName(path))) << name;
  }
}

TEST(PageNaming, UniqueNameLowerCasesTheFileNameOnly) {
  EXPECT_EQ(UniquePageFileName("Z:\\No Such\\Folder\\My Page.HTML"),
            "Z:\\No Such\\Folder\\my_page.html");
}

TEST(ItemRecord, StartsEmptyWithLevelMinusOne) {
  __TTreeWebItem item;
  EXPECT_EQ(item.Path(), "");
  EXPECT_EQ(item.Title, "");
  EXPECT_EQ(item.PageFile, "");
  EXPECT_EQ(item.Level, -1);
  EXPECT_EQ(item.ItemLinks.Count(), 0);
  EXPECT_EQ(item.Attachments.Count(), 0);
}

__TTreeWebItem* NewItem(const std::string& path, const std::string& title) {
  __TTreeWebItem* item = new __TTreeWebItem;
  item->Name = path;
  item->Title = title;
  return item;
}

struct LookupCase {
  const char* path;
  const char* title;  // of the record found; nullptr: none
};

// clang-format off
const LookupCase kLookups[] = {
    {"\\Organizer\\data\\Home", "home"},
    {"\\Organizer\\data\\Home\\", "home"},
    {"\\organizer\\DATA\\home\\", "home"},
    {"\\Organizer\\data\\Home\\\\\\", "home"},
    {"\\Organizer\\data\\Home\\News", "news"},
    {"\\Organizer\\data\\twin", "first twin"},
    {"\\Organizer\\data\\\xC4", "upper umlaut"},
    {"\\Organizer\\data\\\xE4", nullptr},  // only ASCII letters ignore case
    {"\\Organizer\\data\\Hom", nullptr},
    {"", nullptr},
};
// clang-format on

void ExpectLookups(const TTreeWebItemList& list, const char* when) {
  for (const LookupCase& c : kLookups) {
    __TTreeWebItem* found = FindItemByPath(list, c.path);
    if (c.title == nullptr)
      EXPECT_EQ(found, nullptr) << c.path << " " << when;
    else
      EXPECT_TRUE(found && found->Title == c.title) << c.path << " " << when;
  }
}

TEST(ItemList, FindsTheFirstRecordOfAPathInAnyFormAndAfterChanges) {
  TTreeWebItemList list;
  EXPECT_EQ(list.Step(), 32);
  EXPECT_TRUE(list.Owns);
  list.Add(NewItem("\\Organizer\\data\\Home\\", "home"));
  list.Add(NewItem("\\Organizer\\data\\Home\\News", "news"));
  list.Add(NewItem("\\Organizer\\data\\twin", "first twin"));
  list.Add(NewItem("\\Organizer\\data\\TWIN\\", "second twin"));
  list.Add(NewItem("\\Organizer\\data\\\xC4", "upper umlaut"));
  list.Add(nullptr);  // an empty slot is skipped
  ExpectLookups(list, "after appending");

  // Changes other than appending make the index rebuild itself.
  list.Insert(0, NewItem("\\Organizer\\data\\new first", "new first"));
  list.Swap(3, 4);  // the twins change places
  list.Swap(3, 4);
  list.Delete(0);
  ExpectLookups(list, "after insert, swap and delete");

  list.Swap(2, 3);  // the twins again, now at 2 and 3
  EXPECT_EQ(FindItemByPath(list, "\\Organizer\\data\\twin")->Title, "second twin");
  list.Clear();
  EXPECT_EQ(FindItemByPath(list, "\\Organizer\\data\\Home"), nullptr);
  list.Add(NewItem("\\Organizer\\data\\Home", "home again"));
  const __TTreeWebItem* again = FindItemByPath(list, "\\organizer\\DATA\\home\\");
  EXPECT_TRUE(again && again->Title == "home again") << "appended after clearing";
}

// A forest of records that hold their own names, with the names JoinPath
// treats specially (leading, trailing and inner backslashes, empty names,
// an empty root) and with twins: a second scope root inside the first, and
// sub-items that differ only in letter case.
struct ForestNode {
  int parent;  // index into the table, -1 for a scope root
  const char* name;
};
// clang-format off
const ForestNode kForest[] = {
    {-1, "\\Organizer\\data\\Home"},  // 0
    {0, "News"},                       // 1
    {1, "Old"},                        // 2
    {0, "\\Lead"},                     // 3
    {0, "Trail\\\\"},                  // 4
    {4, "Below"},                      // 5
    {0, "A\\B"},                       // 6
    {0, ""},                           // 7: names its parent's folder
    {0, "\\"},                         // 8: likewise
    {-1, "\\organizer\\DATA\\home\\news\\"},  // 9: a twin of 1
    {9, "OLD"},                        // 10: a twin of 2
    {9, "New"},                        // 11
    {-1, ""},                          // 12: an empty root
    {12, "x"},                         // 13
    {12, "\\y\\"},                     // 14
    {13, ""},                          // 15
    {-1, "\\Organizer\\data\\Home\\A\\b"},  // 16: a twin of 6
};
// clang-format on

// The path as the scan used to keep it: every level joined to its parent's.
std::string JoinedPath(int i) {
  const ForestNode& node = kForest[i];
  return node.parent < 0 ? node.name : JoinPath(JoinedPath(node.parent), node.name);
}

TEST(ItemList, RecordsOfTheirOwnNamesGiveTheJoinedPathsKeysAndLookups) {
  const int n = sizeof kForest / sizeof kForest[0];
  TTreeWebItemList list;
  for (int i = 0; i < n; ++i) {
    __TTreeWebItem* item = NewItem(kForest[i].name, "t" + std::to_string(i));
    item->Parent = kForest[i].parent < 0 ? nullptr : list[kForest[i].parent];
    item->Level = item->Parent ? item->Parent->Level + 1 : 3;  // roots need not be at 0
    list.Add(item);
  }
  auto firstWithKey = [&](const std::string& key) -> __TTreeWebItem* {
    for (int k = 0; k < n; ++k)
      if (ItemPathKey(JoinedPath(k)) == key) return list[k];
    return nullptr;
  };

  // The list's buffer gives every path in any order of asking: the list's
  // own, backwards and shuffled.
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::vector<std::vector<int>> orders{order, std::vector<int>(order.rbegin(), order.rend())};
  std::mt19937 random(17);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    orders.push_back(order);
  }
  for (const std::vector<int>& asked : orders)
    for (int i : asked) EXPECT_EQ(list.PathOf(*list[i]), JoinedPath(i)) << i;

  for (int i = 0; i < n; ++i) {
    const __TTreeWebItem& item = *list[i];
    std::string path = JoinedPath(i), key = ItemPathKey(path);
    EXPECT_EQ(item.Path(), path) << i;
    EXPECT_EQ(item.KeyHash, ItemKeyHash(key)) << i << " " << path;
    EXPECT_EQ(item.KeyLength, key.size()) << i << " " << path;
    EXPECT_TRUE(ItemHasKey(item, key)) << i << " " << path;
    EXPECT_FALSE(ItemHasKey(item, key + "x\\")) << i;
    EXPECT_FALSE(ItemHasKey(item, "q" + key)) << i;
    EXPECT_EQ(FindItemByPath(list, path), firstWithKey(key)) << i << " " << path;
    for (int k = 0; k < n; ++k)
      EXPECT_EQ(SameItemFolder(item, *list[k]), key == ItemPathKey(JoinedPath(k))) << i << " " << k;
    for (const char* name : {"News", "nEWS", "old", "Old", "\\Old\\", "b", "", "y", "none"})
      EXPECT_EQ(list.FindChild(item, name), firstWithKey(ItemPathKey(JoinPath(path, name))))
          << i << " " << path << " + " << name;
  }
}

}  // namespace
