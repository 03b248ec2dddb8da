/*
 * Exercises the scope resolution, sub-item enumeration, tree scan, item links and temporary files
 * against databases that each test builds with DbBuilder and opens through the site fixture. The
 * scan tests go through the fixture's Scan, which makes a run, lets ScanItemTree fill it and moves
 * the records into the test's own list, so results outlive the run that made them. Message boxes
 * and progress steps are observed through a FakeHost, which has to exist before the scan that uses
 * it. The link tests mostly use __TFolderLinks directly, without a database, and compare its
 * indexed answers with results worked out independently.
 */
#include "webgen/itemtree.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/files.h"
#include "webgen/export_run.h"
#include "webgen/templates.h"
#include "webgen/testing/webgen_fixture.h"

namespace {

using kyxtest::FakeHost;
using webgen_testing::Joined;
using webgen_testing::ReadWholeFile;
using webgen_testing::SettingsScope;
using webgen_testing::SiteFixture;

// Item names given to DbBuilder are relative to this folder: Item("Home") is scanned and expected
// as this prefix plus "Home".
const char kRoot[] = "\\Organizer\\data\\";
const unsigned kStepMsg = 0x8123;

// The text goes in unescaped, so a brace or backslash in it would be read as RTF syntax.
std::string Rtf(const std::string& text) { return "{\\rtf1\\ansi " + text + "}"; }

class ItemTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.ok()) << site_.problem();
    SetTemplateFolderForTesting(webgen_testing::RepoTemplateFolder());
    richEdit_ = platform::CreateRichEditControl(0);
    ASSERT_TRUE(richEdit_ != nullptr);
  }
  // Needed because the template folder is a setting outside the fixture object. One test points it
  // at a scratch folder of its own, which is already gone when this runs.
  void TearDown() override { SetTemplateFolderForTesting(""); }

  // Scans from the root path at level 0, appending to items_.
  bool Scan(GrvHandle db, const std::string& path, platform::RichEditControl* edit = nullptr,
            platform::AutoObject* word = nullptr) {
    // A new run for every scan: page names, links and items start afresh, while the output folder
    // stays the same for the whole test.
    run_.reset(new TExportRun(
        webgen_testing::RunRequest(mainWindow_, 0, kStepMsg, site_.engine(), db, site_.out())));
    run_->RichEdit = edit ? edit : richEdit_.get();
    run_->Word = word;
    // The result is held until the records have been moved, so a test can also check what a
    // stopped scan left behind.
    bool go = ScanItemTree(*run_, path, 0);
    // The records change hands: appended to what earlier scans gave.
    for (int i = 0; i < run_->Items.Count(); ++i) {
      items_.Add(run_->Items[i]);
      // Clearing the slot leaves the record with one owner. The pointer moves and not a copy, so a
      // sub-item's Parent still points at the right record in items_.
      run_->Items[i] = nullptr;
    }
    return go;
  }
  // The links read by LoadItemLinks from the database's item-links file.
  std::string LinksOf(GrvHandle db) {
    // A run of its own with no main window, independent of run_, so reading links leaves the
    // scanned items alone.
    TExportRun run(webgen_testing::RunRequest(0, 0, kStepMsg, site_.engine(), db, site_.out()));
    LoadItemLinks(run, grv::kItemLinksPath);
    std::string text;
    for (int i = 0; i < run.Links.Count(); ++i)
      text += std::string(run.Links[i]->First) + "|" + std::string(run.Links[i]->Second) + "\n";
    return text;
  }

  std::unique_ptr<TExportRun> run_;
  platform::WindowRef mainWindow_ = 0;  // the fake host's, where a test counts the steps

  SiteFixture site_;
  SettingsScope settings_;
  std::unique_ptr<platform::RichEditControl> richEdit_;
  // Scan appends here, so a test that scans once per case has to clear the list between cases.
  TTreeWebItemList items_;
};

// An empty scope lists the top-level items, leaving out attribute value 4 and keeping "Other;Part"
// whole. A given scope is split at semicolons with empty parts dropped, so "\A;;\B" gives two
// roots. Its paths are not looked up: \A comes back although the database has no such item.
TEST_F(ItemTreeTest, ResolvesTheScopeIntoRoots) {
  grvtest::DbBuilder full;
  full.Item("Home", "Home");
  full.Item("Gone", "Gone", 4);
  full.Item("Other;Part", "Other");
  GrvHandle db = site_.Open(full);
  GrvHandle empty = site_.Open(grvtest::DbBuilder());
  ASSERT_TRUE(db && empty);

  struct ScopeCase {
    const char* scope;
    GrvHandle db;
    std::string expected;
  };
  // clang-format off
  const ScopeCase cases[] = {
      {"", db, std::string(kRoot) + "Home|" + kRoot + "Other;Part"},
      {"", empty, ""},
      {"\\A;;\\B", db, "\\A|\\B"},
      {";\\A;", db, "\\A"},
      {"\\Organizer\\data\\Home", db, "\\Organizer\\data\\Home"},
  };
  // clang-format on
  for (const ScopeCase& c : cases) {
    TAutoStrings roots;
    int n = ResolveScopePaths(c.scope, site_.engine(), c.db, roots);
    EXPECT_EQ(n, roots.Count()) << c.scope;
    EXPECT_EQ(Joined(roots), c.expected) << "scope '" << c.scope << "'";
  }
}

// Pins the filter to the exact value 4. Value 5 contains the same bit and 0 shares no bit with
// AttrMask, yet both are kept; a plain bit test would lose one of them.
TEST_F(ItemTreeTest, EnumeratesSubItemsWithTheirAttributesButNotValueFour) {
  grvtest::DbBuilder b;
  b.Item("Home\\zero", "", 0);
  b.Item("Home\\one", "", 1);
  b.Item("Home\\four", "", 4);
  b.Item("Home\\five", "", 5);
  // A file beside the sub-items, to show that it ends up in neither list.
  b.Item("Home").File("file.txt", "x");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);

  TFindEntries entries;
  EXPECT_EQ(EnumSubItems(site_.engine(), db, std::string(kRoot) + "Home", entries), 3);
  EXPECT_EQ(Joined(entries.Folders), "zero|one|five");
  const int expectedAttributes[] = {0, 1, 5};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(TFindEntries::AttributeOf(entries.Folders, i), expectedAttributes[i]) << i;
  EXPECT_EQ(entries.FolderHints.Count(), 3);
  EXPECT_EQ(entries.Files.Count(), 0);

  // Failure has to be distinguishable from an item without sub-items, hence -1 and not 0.
  TFindEntries missing;
  EXPECT_EQ(EnumSubItems(site_.engine(), db, std::string(kRoot) + "Nowhere", missing), -1);
}

TEST_F(ItemTreeTest, ScansDepthFirstWithLevelsTitlesAndNotePages) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home").Note(Rtf("Welcome home"));
  b.Item("Home\\News", "News");
  // The empty title becomes "Untitled", and the page is named after that title, not after the
  // item's name Archive.
  b.Item("Home\\Archive", "").Note(Rtf("Old stuff"));
  // A note holding nothing but a blank counts as no text: Old is listed but gets no page.
  b.Item("Home\\Archive\\Old", "Old").Note(Rtf(" "));
  b.Item("Home\\Hidden", "Hidden", 4);
  b.Item("Other", "Other");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);

  FakeHost boxes;
  // Set before Scan, which copies the window into the run's request; otherwise the steps would not
  // reach this host.
  mainWindow_ = boxes.Window();
  ASSERT_TRUE(Scan(db, std::string(kRoot) + "Home"));
  struct Expected {
    const char* path;
    const char* title;
    int level;
    const char* page;  // file name, "" for none
  };
  // clang-format off
  const Expected expected[] = {
      {"Home", "Home", 0, "home.html"},
      {"Home\\News", "News", 1, ""},
      {"Home\\Archive", "Untitled", 1, "untitled.html"},
      {"Home\\Archive\\Old", "Old", 2, ""},
  };
  // clang-format on
  ASSERT_EQ(items_.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    const __TTreeWebItem* item = items_[i];
    EXPECT_EQ(item->Path(), std::string(kRoot) + expected[i].path) << i;
    EXPECT_EQ(item->Title, expected[i].title) << item->Path();
    EXPECT_EQ(item->Level, expected[i].level) << item->Path();
    EXPECT_EQ(ExtractFileName(item->PageFile), expected[i].page) << item->Path();
  }
  EXPECT_NE(ReadWholeFile(items_[0]->PageFile).find("Welcome home"), std::string::npos);
  // The lookup ignores case, in the fixed folders as well as in the item's own name.
  EXPECT_EQ(FindItemByPath(items_, "\\ORGANIZER\\data\\home\\archive"), items_[2]);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
  // One step per exported item: Hidden is skipped and Other lies outside the scanned root, so
  // neither adds to the four.
  EXPECT_EQ(boxes.MessagesSent(kStepMsg), 4);
}

TEST_F(ItemTreeTest, StopsAtAFolderTheEngineCannotGive) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  FakeHost boxes;
  EXPECT_FALSE(Scan(db, std::string(kRoot) + "Missing"));
  EXPECT_EQ(items_.Count(), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.BoxTexts();
  EXPECT_NE(boxes.Boxes()[0].text.find("MsgID="), std::string::npos) << boxes.BoxTexts();
}

// A rich-edit control whose loading always fails.
class FailingRichEdit : public platform::RichEditControl {
 public:
  void Clear() override {}
  // The exception's text reappears as the last line of the question put to the user.
  void LoadRtf(const std::string&) override { throw std::runtime_error("unreadable"); }
  std::string AnsiGetText() override { return ""; }
};

// Yes keeps both items without pages. No and Cancel both end the scan, and the item whose note
// raised the question leaves no record either, so the count is 0, not 1.
TEST_F(ItemTreeTest, AsksOnUnloadableNotesAndStopsWhenToldTo) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home").Note(Rtf("a"));
  b.Item("Home\\Next", "Next").Note(Rtf("b"));
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  struct AnswerCase {
    int answer;
    bool result;
    int items;
  };
  for (const AnswerCase& c :
       {AnswerCase{platform::kIdYes, true, 2}, AnswerCase{platform::kIdNo, false, 0},
        AnswerCase{platform::kIdCancel, false, 0}}) {
    items_.Clear();
    FailingRichEdit failing;
    // Two answers, since with Yes the scan goes on to the second note, which fails to load as
    // well.
    FakeHost boxes({c.answer, c.answer});
    EXPECT_EQ(Scan(db, std::string(kRoot) + "Home", &failing), c.result) << c.answer;
    EXPECT_EQ(items_.Count(), c.items) << c.answer;
    for (int i = 0; i < items_.Count(); ++i) EXPECT_EQ(items_[i]->PageFile, "") << i;
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes()[0].text, "Error loading RTF text from 'Home'. Continue?\n\nunreadable");
  }
}

TEST_F(ItemTreeTest, StopsWhenTheNotePageTemplateIsMissing) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home").Note(Rtf("text"));
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  kyxtest::ScratchFolder noTemplates;
  SetTemplateFolderForTesting(noTemplates.Path());
  FakeHost boxes;
  EXPECT_FALSE(Scan(db, std::string(kRoot) + "Home"));
  EXPECT_EQ(items_.Count(), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.BoxTexts();
  // Searching backwards from position 0 can match at the start and nowhere else, so this is a
  // prefix test; the text after the blank line is left open.
  EXPECT_EQ(boxes.Boxes()[0].text.rfind(
                "Could not find template file 'kyx2web_txtcontents.html'.\n\n", 0),
            0u)
      << boxes.Boxes()[0].text;
}

// A word processor that "saves" the page as a small file, or fails SaveAs.
class FakeWord : public platform::AutoObject {
 public:
  explicit FakeWord(bool fails) : fails_(fails) {}
  bool GetProperty(const std::string&, platform::AutoValue* result) override {
    result->kind = platform::AutoValue::Object;
    // Any property yields another fake with the same fails_, so a chain of properties of any depth
    // ends at an object whose SaveAs behaves as the case asks.
    result->obj = std::make_shared<FakeWord>(fails_);
    return true;
  }
  bool PutProperty(const std::string&, const platform::AutoValue&) override { return true; }
  bool CallMethod(const std::string& name, const std::vector<platform::AutoValue>& args,
                  platform::AutoValue*) override {
    if (name != "SaveAs") return true;
    if (fails_) return false;
    // Takes the first argument as the target path, so a SaveAs call must pass at least one.
    return webgen_testing::WriteWholeFile(args[0].s, "<html>from the word processor</html>");
  }

 private:
  bool fails_;
};

// The order of the cases matters: both write into the same output folder, so the second expects
// the suffix _1. When SaveAs fails, the page must hold the note's own text, which shows that the
// rich-edit control took over.
TEST_F(ItemTreeTest, ConvertsNotesThroughTheWordProcessorOrFallsBack) {
  grvtest::DbBuilder b;
  b.Item("Home", "My Home").Note(Rtf("plain route"));
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  struct WordCase {
    bool fails;
    const char* page;
    const char* content;
  };
  for (const WordCase& c : {WordCase{false, "my_home.html", "from the word processor"},
                            WordCase{true, "my_home_1.html", "plain route"}}) {
    items_.Clear();
    FakeWord word(c.fails);
    ASSERT_TRUE(Scan(db, std::string(kRoot) + "Home", nullptr, &word));
    ASSERT_EQ(items_.Count(), 1);
    EXPECT_EQ(ExtractFileName(items_[0]->PageFile), c.page);
    EXPECT_NE(ReadWholeFile(items_[0]->PageFile).find(c.content), std::string::npos) << c.page;
  }
}

// AddLink's result says whether the pair is in the list, not whether it was added: the reversed
// and recased repeats of \A and \B return true with the count still 1. Only the self-link returns
// false, although it is spelled with other case and extra backslashes.
TEST(FolderLinks, AddsEachUndirectedPairOnceAndNeverASelfLink) {
  struct AddCase {
    const char* first;
    const char* second;
    bool result;
    int count;  // links stored afterwards
  };
  const AddCase cases[] = {
      {"\\A", "\\B", true, 1},      {"\\B\\", "\\A", true, 1}, {"\\a\\", "\\b", true, 1},
      {"\\A", "\\a\\\\", false, 1}, {"\\A", "\\C", true, 2},   {"\\C", "\\B", true, 3},
  };
  __TFolderLinks links;
  for (const AddCase& c : cases) {
    EXPECT_EQ(links.AddLink(c.first, c.second), c.result) << c.first << " " << c.second;
    EXPECT_EQ(links.Count(), c.count) << c.first << " " << c.second;
  }
  EXPECT_EQ(links[0]->First, "\\A\\");
  EXPECT_EQ(links[0]->Second, "\\B\\");

  std::vector<int> expected = {0, 1};
  EXPECT_EQ(links.LinksOf("\\a"), expected);
  expected = {1, 2};
  EXPECT_EQ(links.LinksOf("\\C\\"), expected);
  EXPECT_TRUE(links.LinksOf("\\D").empty());

  // Cleared, the links and their index are gone; new ones are indexed anew.
  links.Clear();
  EXPECT_FALSE(links.HasLink("\\A\\", "\\B\\"));
  EXPECT_TRUE(links.LinksOf("\\a").empty());
  EXPECT_TRUE(links.AddLink("\\B", "\\A"));
  EXPECT_TRUE(links.HasLink("\\a\\", "\\b\\"));
  expected = {0};
  EXPECT_EQ(links.LinksOf("\\A"), expected);
}

// HasLink through the index answers exactly as a walk over the links would.
TEST(FolderLinks, HasLinkAgreesWithALinearScan) {
  const char* const paths[] = {"\\A\\", "\\a\\", "\\B\\", "\\Bb\\", "\\b", "\\C\\", "\\\xC4\\"};
  __TFolderLinks links;
  links.AddLink("\\A", "\\B");
  links.AddLink("\\Bb", "\\C");
  links.AddLink("\\C", "\\\xC4");
  // HasLink compares paths as they are given, apart from case. This link ends in "\C" without the
  // closing backslash, so asking for "\B\" and "\C\" must not find it.
  links.Add(new __TFolderLink("\\B\\", "\\C"));  // stored as given, without the join
  for (const char* first : paths) {
    for (const char* second : paths) {
      bool linear = false;
      for (int i = 0; i < links.Count(); ++i) {
        const __TFolderLink* l = links[i];
        linear = linear || (SameText(l->First, first) && SameText(l->Second, second)) ||
                 (SameText(l->First, second) && SameText(l->Second, first));
      }
      EXPECT_EQ(links.HasLink(first, second), linear) << first << " " << second;
    }
  }
  // Deleting the first link moves the others down by one, so an index still holding the old
  // positions would fail the second check.
  links.Delete(0);
  EXPECT_FALSE(links.HasLink("\\A\\", "\\B\\"));
  EXPECT_TRUE(links.HasLink("\\c\\", "\\bb\\"));
}

// The links of a record found from its name and parent agree with those of
// its whole path, and name the other end of each.
TEST(FolderLinks, LinksOfARecordAgreeWithThoseOfItsPath) {
  // A root's Name is its whole path, a sub-item's just its own part. The names vary in case and in
  // outer backslashes, and all must lead to the links stored under the full path.
  TTreeWebItemList items;
  auto add = [&](const __TTreeWebItem* parent, const char* name) {
    __TTreeWebItem* item = new __TTreeWebItem;
    item->Parent = parent;
    item->Name = name;
    item->Level = parent ? parent->Level + 1 : 0;
    items.Add(item);
    return item;
  };
  __TTreeWebItem* home = add(nullptr, "\\D\\Home");
  __TTreeWebItem* news = add(home, "News");
  add(news, "Old");
  add(home, "\\Web\\");
  add(nullptr, "\\d\\HOME\\news\\");  // a twin of News, as a root
  // Includes a path that no record has, and Newsx, of which News is a mere prefix, to catch
  // matches on part of a name.
  const char* const ends[] = {"\\D\\Home",      "\\D\\Home\\News", "\\d\\home\\news\\old",
                              "\\D\\Home\\Web", "\\D\\Gone",       "\\D\\Home\\Newsx"};
  __TFolderLinks links;
  // The fixed seed makes the draws repeatable. Which of the two draws becomes First is up to the
  // compiler, but links are undirected. Six distinct paths allow at most 15 pairs; repeats and
  // self-links among the 60 draws add nothing.
  std::mt19937 random(3);
  for (int i = 0; i < 60; ++i) links.AddLink(ends[random() % 6], ends[random() % 6]);
  for (int i = 0; i < items.Count(); ++i) {
    const __TTreeWebItem& item = *items[i];
    // Joining with an empty name gives the closing backslash that AddLink's stored paths carry, so
    // the key can be compared with either end.
    std::string key = JoinPath(item.Path(), "");
    std::vector<std::string> others;
    std::vector<int> positions = links.LinksOf(item, &others);
    EXPECT_EQ(positions, links.LinksOf(item.Path())) << key;
    ASSERT_EQ(others.size(), positions.size()) << key;
    for (size_t k = 0; k < positions.size(); ++k) {
      const __TFolderLink* link = links[positions[k]];
      EXPECT_EQ(others[k], SameText(link->First, key) ? link->Second : link->First) << key;
    }
  }
  // Guards against the loop above passing merely because no record had links.
  EXPECT_FALSE(links.LinksOf(*items[1]).empty()) << "the table links News";
}

// Two links survive the eight lines. The second line repeats the first reversed, the third links
// \A to itself, and others lack an end or the separator. On the seventh, blanks are trimmed and
// the third part ignored, giving \C and \D. Line ends may be CRLF or LF, and the last line has
// none.
TEST_F(ItemTreeTest, ReadsTheItemLinksFileSkippingBadLines) {
  grvtest::DbBuilder b;
  b.Item("A");
  b.LinksText(
      "\\A<::>\\B\r\n"
      "\\B\\ <::> \\A\r\n"
      "\\A<::>\\a\r\n"
      "\\A<::>\r\n"
      "\\A\r\n"
      "\r\n"
      "  \\C <::> \\D <::> \\E  \n"
      "<::>\\D");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  EXPECT_EQ(LinksOf(db), "\\A\\|\\B\\\n\\C\\|\\D\\\n");
}

TEST_F(ItemTreeTest, HasNoLinksWithoutTheFile) {
  grvtest::DbBuilder b;
  b.Item("A");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  EXPECT_EQ(LinksOf(db), "");
}

}  // namespace

namespace {

bool IsThere(const std::string& path) { return PathExists(path); }

// Without a pool every holder has a fresh empty file of its own, gone when
// the holder goes.
TEST(ScopedTempFile, AFreshFileGoneWithItsHolder) {
  std::string path;
  {
    TScopedTempFile temp;
    // Copied out, because the path is still needed after the holder is gone.
    path = temp.Path();
    EXPECT_EQ(ExtractFileName(path).substr(0, 3), "~zq") << path;
    EXPECT_EQ(ReadWholeFile(path), "");
    webgen_testing::WriteWholeFile(path, "data");
  }
  EXPECT_FALSE(IsThere(path)) << path;
}

// With a pool a file given back is emptied and handed out again; files that
// cannot be kept are deleted at once, and the pool deletes the rest.
TEST(ScopedTempFile, APoolHandsEmptiedFilesOutAgain) {
  std::string first, second, readOnly;
  {
    // Declared outside the holders' blocks, since they give their files back to it when they are
    // destroyed.
    TTempFilePool pool;
    {
      TScopedTempFile a(&pool), b(&pool);
      first = a.Path();
      second = b.Path();
      EXPECT_NE(first, second) << "two holders at once have two files";
      webgen_testing::WriteWholeFile(first, "a note");
      webgen_testing::WriteWholeFile(second, "a picture");
    }
    EXPECT_TRUE(IsThere(first));
    EXPECT_TRUE(IsThere(second));
    {
      // Either order is accepted: which file is handed out first is not part of the contract.
      TScopedTempFile c(&pool), d(&pool);
      EXPECT_TRUE((c.Path() == first && d.Path() == second) ||
                  (c.Path() == second && d.Path() == first))
          << c.Path() << " " << d.Path();
      EXPECT_EQ(ReadWholeFile(c.Path()), "") << "emptied for the next holder";
      EXPECT_EQ(ReadWholeFile(d.Path()), "");
      readOnly = d.Path();
      // A read-only file cannot be emptied for a next holder, so d's file must drop out of the
      // pool.
      ASSERT_TRUE(SetReadOnly(readOnly, true));
    }
    EXPECT_FALSE(IsThere(readOnly)) << "a read-only file is not kept but deleted";
    {
      TScopedTempFile e(&pool);
      EXPECT_NE(e.Path(), readOnly);
      EXPECT_TRUE(IsThere(e.Path()));
    }
  }
  // Checked after the pool's own block has ended. One of the two was already deleted as read-only;
  // the other goes with the pool.
  EXPECT_FALSE(IsThere(first));
  EXPECT_FALSE(IsThere(second));
}

}  // namespace
