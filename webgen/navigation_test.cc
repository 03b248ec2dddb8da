/*
 * Checks the navigation pane in both its forms, the frameset around it and the copying of the
 * fixed site files. The tests build an item list in memory and lend it to an export run; the
 * script tree also walks a database, so an item shows up there only when database and list both
 * hold it. Text functions are compared as whole strings, while the pane tests run the install and
 * build steps and read the finished files back from a scratch folder. The template folder is a
 * setting shared by the whole process, so fixtures that change it put it back in TearDown. A fake
 * host catches the message boxes and counts the progress messages.
 */
#include "webgen/navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "platform/fs.h"
#include "webgen/escape.h"
#include "webgen/templates.h"
#include "webgen/testing/webgen_fixture.h"

namespace {

using kyxtest::FakeHost;
using kyxtest::ScratchFolder;
using webgen_testing::LentItems;
using webgen_testing::ReadWholeFile;
using webgen_testing::SettingsScope;
using webgen_testing::SiteFixture;
using webgen_testing::WriteWholeFile;

// Begins and ends with a backslash, so Full can put an item path straight behind it: "Home"
// becomes \Organizer\data\Home.
const char kRoot[] = "\\Organizer\\data\\";
// The two numbers differ so that the fake host can count the range message and the step messages
// apart.
const unsigned kRangeMsg = 0x8130, kStepMsg = 0x8131;

std::string Full(const std::string& itemPath) { return kRoot + itemPath; }

// Returns the same object that the list holds, so a caller can go on filling it after it was
// added, as TwoItems does with the attachment.
__TTreeWebItem* AddItem(TTreeWebItemList& items, const std::string& path, const std::string& title,
                        const std::string& page, int level) {
  __TTreeWebItem* item = new __TTreeWebItem;
  item->Name = path;
  item->Title = title;
  item->PageFile = page;
  item->Level = level;
  items.Add(item);
  return item;
}

// The calls of a tree script one a line, for readable failure output.
std::string CallLines(const std::string& script) {
  // Line ends are unified first, so the test for the leading break has one form to look for:
  // "\r\nA\r\nB" comes out as "A\nB". A script without the leading break, an empty one included,
  // gets a marker that makes the comparison fail visibly.
  std::string lines = ReplaceText(script, "\r\n", "\n");
  return lines.empty() || lines[0] != '\n' ? "<no leading line break>" + lines : lines.substr(1);
}

class ScriptTreeTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works on a site that was
  // not set up.
  void SetUp() override { ASSERT_TRUE(site_.ok()) << site_.problem(); }
  // Runs ScriptTreeText over the given roots, in their order, since the position of a root sets
  // its style number. Expects items_ to be filled and, where steps are counted, mainWindow_ to be
  // set before the call.
  std::string Script(GrvHandle db, const std::vector<std::string>& roots) {
    TAutoStrings scope;
    for (const std::string& root : roots) scope.Add(Full(root));
    TExportRun run(
        webgen_testing::RunRequest(mainWindow_, 0, kStepMsg, site_.engine(), db, site_.out()));
    // Declared after run, so it is destroyed before run is; the script has been built by then.
    LentItems lent(items_, run);
    return ScriptTreeText(run, scope);
  }
  // An item of the list; page "" for none, else a page in the output folder.
  void Item(const std::string& path, const std::string& title, const std::string& page, int level) {
    // An empty page is passed on as empty and not joined to the output folder, because an empty
    // PageFile is what marks an item without a page.
    AddItem(items_, Full(path), title, page.empty() ? "" : site_.Out(page), level);
  }

  platform::WindowRef mainWindow_ = 0;  // the fake host's, where a test counts the steps
  SiteFixture site_;
  TTreeWebItemList items_;
};

// A folder takes the next division number and image number; a leaf shows the current image number
// without using it up. So News and the folder Archive after it both have img1, and Old, below
// Archive, has img2. No page file is written here, yet the links name home.html and news.html: the
// tree goes by PageFile alone, while an outline row also needs the file to exist.
TEST_F(ScriptTreeTest, WritesFoldersLeavesAndDivisionsInTreeOrder) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home");
  b.Item("Home\\News", "News");
  b.Item("Home\\Archive", "Archive");
  b.Item("Home\\Archive\\Old", "Old");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  Item("Home", "Home", "home.html", 0);
  Item("Home\\News", "News", "news.html", 1);
  Item("Home\\Archive", "Archive", "archive.html", 1);
  Item("Home\\Archive\\Old", "Old", "", 2);

  // The window has to be in mainWindow_ before Script makes its run, or the steps would not reach
  // this host.
  FakeHost boxes;
  mainWindow_ = boxes.Window();
  EXPECT_EQ(CallLines(Script(db, {"Home"})),
            "zorbelsoft_divstart(0,\"div0\",\"sty0\");\n"
            "zorbelsoft_adddir(0,\"div1\",\"img0\",\"Home\",\"home.html\");\n"
            "zorbelsoft_divstart(1,\"div1\",\"sty1\");\n"
            "zorbelsoft_addleaf(1,\"img1\",\"News\",\"news.html\");\n"
            "zorbelsoft_adddir(1,\"div2\",\"img1\",\"Archive\",\"archive.html\");\n"
            "zorbelsoft_divstart(2,\"div2\",\"sty2\");\n"
            "zorbelsoft_addleaf(2,\"img2\",\"Old\",\"kyx2web_absent.html\");\n"
            "zorbelsoft_divend();\n"
            "zorbelsoft_divend();\n"
            "zorbelsoft_divend();");
  // One step for each of the four items visited; starting the scope's own division adds none.
  EXPECT_EQ(boxes.MessagesSent(kStepMsg), 4);
}

// The style number is scope index plus depth, so B, at index 1, starts at sty1 where A started at
// sty0, and its deepest division has sty3. Division and image numbers are not reset between
// scopes: A uses div0 to div2, and B goes on with div3.
TEST_F(ScriptTreeTest, NumbersStylesByScopeIndexPlusDepth) {
  grvtest::DbBuilder b;
  // Only the deepest paths are named, yet the expected script has A and A1 as folders: the walk
  // finds the levels above as items too.
  for (const char* path : {"A\\A1\\A1a", "B\\B1\\B1a"}) b.Item(path, "");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  for (const char* root : {"A", "B"}) {
    std::string r = root;
    Item(r, r, r + ".html", 0);
    Item(r + "\\" + r + "1", r + "1", "", 1);
    Item(r + "\\" + r + "1\\" + r + "1a", r + "1a", "", 2);
  }
  EXPECT_EQ(CallLines(Script(db, {"A", "B"})),
            "zorbelsoft_divstart(0,\"div0\",\"sty0\");\n"
            "zorbelsoft_adddir(0,\"div1\",\"img0\",\"A\",\"A.html\");\n"
            "zorbelsoft_divstart(1,\"div1\",\"sty1\");\n"
            "zorbelsoft_adddir(1,\"div2\",\"img1\",\"A1\",\"kyx2web_absent.html\");\n"
            "zorbelsoft_divstart(2,\"div2\",\"sty2\");\n"
            "zorbelsoft_addleaf(2,\"img2\",\"A1a\",\"kyx2web_absent.html\");\n"
            "zorbelsoft_divend();\n"
            "zorbelsoft_divend();\n"
            "zorbelsoft_divend();\n"
            "zorbelsoft_divstart(0,\"div3\",\"sty1\");\n"
            "zorbelsoft_adddir(0,\"div4\",\"img2\",\"B\",\"B.html\");\n"
            "zorbelsoft_divstart(1,\"div4\",\"sty2\");\n"
            "zorbelsoft_adddir(1,\"div5\",\"img3\",\"B1\",\"kyx2web_absent.html\");\n"
            "zorbelsoft_divstart(2,\"div5\",\"sty3\");\n"
            "zorbelsoft_addleaf(2,\"img4\",\"B1a\",\"kyx2web_absent.html\");\n"
            "zorbelsoft_divend();\n"
            "zorbelsoft_divend();\n"
            "zorbelsoft_divend();");
}

// In titles, quotes and backslashes are escaped, the "<" of a closing script tag becomes \x3C so
// that it cannot end the script block, and the control character \x01 is dropped. Links keep only
// the last part of the path and lose the apostrophe: "sub\a\b'c.html" becomes "bc.html".
TEST_F(ScriptTreeTest, WritesTitlesAndLinksAsScriptStringData) {
  grvtest::DbBuilder b;
  b.Item("Root\\Q", "");
  b.Item("Root\\Tag", "");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  Item("Root", "Root", "", 0);
  Item("Root\\Q", "Say \"hi\" \\ there", "it's.html", 1);
  Item("Root\\Tag", "</script>\x01", "sub\\a\\b'c.html", 1);
  std::string script = Script(db, {"Root"});
  // Each call is looked for on its own, so the order in which the database lists the two siblings
  // does not matter.
  EXPECT_NE(
      script.find("zorbelsoft_addleaf(1,\"img1\",\"Say \\\"hi\\\" \\\\ there\",\"its.html\");"),
      std::string::npos)
      << CallLines(script);
  EXPECT_NE(script.find("zorbelsoft_addleaf(1,\"img1\",\"\\x3C/script>\",\"bc.html\");"),
            std::string::npos)
      << CallLines(script);
}

// Home\Hidden is in the database but not in the list, so the walk stops there and Below is lost
// with it, although Below itself is listed. The root "Missing" still gets a division, opened and
// closed with nothing inside, and style 1 from its place in the scope.
TEST_F(ScriptTreeTest, LeavesOutAnItemThatIsNotExportedWithItsSubItems) {
  grvtest::DbBuilder b;
  b.Item("Home\\Hidden\\Below", "");
  b.Item("Home\\Shown", "");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  Item("Home", "Home", "", 0);
  Item("Home\\Hidden\\Below", "Below", "", 2);
  Item("Home\\Shown", "Shown", "", 1);
  EXPECT_EQ(CallLines(Script(db, {"Home", "Missing"})),
            "zorbelsoft_divstart(0,\"div0\",\"sty0\");\n"
            "zorbelsoft_adddir(0,\"div1\",\"img0\",\"Home\",\"kyx2web_absent.html\");\n"
            "zorbelsoft_divstart(1,\"div1\",\"sty1\");\n"
            "zorbelsoft_addleaf(1,\"img1\",\"Shown\",\"kyx2web_absent.html\");\n"
            "zorbelsoft_divend();\n"
            "zorbelsoft_divend();\n"
            "zorbelsoft_divstart(0,\"div2\",\"sty1\");\n"
            "zorbelsoft_divend();");
}

TEST_F(ScriptTreeTest, WalksDeepNesting) {
  const int kDepth = 1000;
  grvtest::DbBuilder b;
  std::string path = "D";
  // Counts from 1 because path already holds one part; the finished path has kDepth parts.
  for (int i = 1; i < kDepth; ++i) path += "\\D";
  b.Item(path, "");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  path = "D";
  // The item is added before path grows, so level i belongs to a path of i + 1 parts.
  for (int i = 0; i < kDepth; ++i, path += "\\D") Item(path, "D", "", i);
  std::string script = Script(db, {"D"});
  size_t folders = 0, ends = 0;
  // The ++at moves past the start of the last match; without it the search would find the same
  // call for ever.
  for (size_t at = 0; (at = script.find("adddir(", at)) != std::string::npos; ++at) ++folders;
  for (size_t at = 0; (at = script.find("divend(", at)) != std::string::npos; ++at) ++ends;
  // Of the 1000 items the deepest is a leaf, which leaves 999 folders. Each of these closes one
  // division and the scope root closes one more, which makes 1000 ends. The 999 folders used img0
  // to img998, so the leaf shows img999.
  EXPECT_EQ(folders, static_cast<size_t>(kDepth - 1));
  EXPECT_EQ(ends, static_cast<size_t>(kDepth));
  EXPECT_NE(script.find("zorbelsoft_addleaf(999,\"img999\",\"D\","), std::string::npos);
}

// The blocks of a split tree script, the tags between them taken out.
std::vector<std::string> TreeBlocks(const std::string& split) {
  // Has to match the text SplitTreeScript puts between blocks to the letter. There is no line
  // break after the opening tag, because the call that follows brings its own.
  const std::string tags = "\n</script>\n<script>";
  std::vector<std::string> blocks;
  size_t from = 0;
  for (size_t at; (at = split.find(tags, from)) != std::string::npos; from = at + tags.size())
    blocks.push_back(split.substr(from, at - from));
  // What follows the last tags, or the whole text when there are none, is the last block, so the
  // result is never empty.
  blocks.push_back(split.substr(from));
  return blocks;
}

TEST(SplitTreeScriptTest, CutsBetweenCallsIntoBlocksOfAboutTheSize) {
  // Titles that hold the call prefix, a closing script tag written as a
  // script string, and long ones, so that a cut inside a call would show.
  std::string script = "\r\nzorbelsoft_divstart(0,\"div0\",\"sty0\");";
  const std::string call = "\r\nzorbelsoft_addleaf(1,\"img1\",\"";
  const std::vector<std::string> titles = {"zorbelsoft_addleaf", "\\x3C/script>",
                                           std::string(300, 'x'), "a"};
  // Cuts fall only before a call, so a block may run past the wanted size, but by less than one
  // call. The longest call therefore gives the upper bound checked below.
  size_t longest = 0;
  for (int i = 0; i < 200; ++i) {
    std::string one = call + titles[i % titles.size()] + "\",\"p" + std::to_string(i) + ".html\");";
    longest = std::max(longest, one.size());
    script += one;
  }
  script += "\r\nzorbelsoft_divend();";
  // A script of exactly blockBytes is still returned whole, which the first case pins down. A size
  // of 1 asks for a cut before each call after the first.
  struct Case {
    size_t blockBytes;
    bool split;
  } cases[] = {{script.size(), false}, {script.size() + 1, false}, {1, true}, {100, true},
               {1000, true},           {script.size() / 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blockBytes);
    const std::string split = SplitTreeScript(script, c.blockBytes);
    const std::vector<std::string> blocks = TreeBlocks(split);
    std::string joined;
    for (const std::string& block : blocks) joined += block;
    // With the tags taken out, the blocks must add up to the script again, so no byte is lost,
    // doubled or moved.
    EXPECT_EQ(joined, script);
    EXPECT_EQ(blocks.size() > 1, c.split);
    for (size_t i = 0; i < blocks.size(); ++i) {
      // rfind with position 0 looks at the start only. The line break is part of the pattern, so a
      // title that holds the call prefix does not pass for the start of a call.
      EXPECT_EQ(blocks[i].rfind("\r\nzorbelsoft_", 0), 0u) << i;
      // The last block takes whatever is left and may be shorter than blockBytes.
      if (i + 1 < blocks.size()) {
        EXPECT_GE(blocks[i].size(), c.blockBytes) << i;
        EXPECT_LT(blocks[i].size(), c.blockBytes + longest) << i;
      }
    }
  }
}

// InstallSiteFiles of an export into out, with no database.
void InstallSiteFilesInto(const std::string& out) {
  // Declared before run so that it outlives it. The run itself ends with this function, before the
  // caller looks into the folder.
  TGRV_DllWrapper noEngine(0);
  TExportRun run(webgen_testing::RunRequest(0, 0, 0, noEngine, 0, out));
  InstallSiteFiles(run);
}

class SiteFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(templates_.ok() && out_.ok());
    SetTemplateFolderForTesting(templates_.Path());
  }
  // Runs after a failed SetUp as well. Without it, later tests would look for templates in a
  // scratch folder that belongs to this test.
  void TearDown() override { SetTemplateFolderForTesting(""); }
  SettingsScope settings_;
  ScratchFolder templates_, out_;
};

TEST_F(SiteFilesTest, CopiesTheFixedFilesOfThePaneInOrder) {
  struct PaneCase {
    bool simple;
    std::vector<std::string> names;
  };
  // clang-format off
  const PaneCase cases[] = {
      {false,
       {"index.html", "kyx2web_absent.html", "kyxedit16.gif", "itemlinks.gif", "attachments.gif",
        "kyx2web_jstree.html", "plus.gif", "minus.gif"}},
      {true,
       {"index.html", "kyx2web_absent.html", "kyxedit16.gif", "itemlinks.gif", "attachments.gif",
        "kyx2web_outline.html"}},
  };
  // clang-format on
  // With no template to be found, each file is reported in the order of the
  // list, and nothing is written.
  for (const PaneCase& c : cases) {
    settings_.SetFlag("LoomwebSimple", c.simple);
    // A new host for each case, so the boxes of the first pane are not counted again for the
    // second.
    FakeHost boxes;
    InstallSiteFilesInto(out_.Path());
    std::string expected;
    for (const std::string& name : c.names)
      expected += "Could not find template file '" + name + "'.\n";
    // Only the first line of each box is compared, as that is the one that names the file; a box
    // with a single line is taken whole.
    std::string firstLines;
    for (const kyxtest::ShownBox& box : boxes.Boxes())
      firstLines += box.text.substr(0, box.text.find('\n')) + "\n";
    EXPECT_EQ(firstLines, expected) << "simple outline: " << c.simple;
    std::vector<platform::DirEntry> written;
    platform::ListDirectory(out_.Path(), "*.*", &written);
    for (const platform::DirEntry& entry : written)
      EXPECT_TRUE(IsDotEntry(entry.name)) << entry.name;
  }
}

// The titled pages are only read: those of a site already in the folder
// stay as they are until the end of the export writes them filled.
TEST_F(SiteFilesTest, CopiesTheTemplatesAndThePicturesOfTheAddOnFolder) {
  // The first five are on the pane's fixed list. The last three are not, and arrive only through
  // the search for pictures by extension.
  const char* const copied[] = {"kyxedit16.gif", "itemlinks.gif", "attachments.gif", "plus.gif",
                                "minus.gif",     "photo.jpg",     "shot.png",        "wide.jpeg"};
  const char* const titled[] = {"index.html", "kyx2web_absent.html", "kyx2web_jstree.html"};
  // Each file holds its own name, so a copy that landed under the wrong name would show.
  for (const char* name : copied)
    ASSERT_TRUE(WriteWholeFile(JoinPath(templates_.Path(), name), std::string("<") + name + ">"));
  for (const char* name : titled) {
    ASSERT_TRUE(WriteWholeFile(JoinPath(templates_.Path(), name), "%DocumentTitle%"));
    ASSERT_TRUE(WriteWholeFile(JoinPath(out_.Path(), name), std::string("earlier ") + name));
  }
  ASSERT_TRUE(WriteWholeFile(JoinPath(templates_.Path(), "readme.txt"), "not a picture"));
  // A folder with a picture's extension matches the search pattern but must be passed over,
  // without a message box.
  ASSERT_TRUE(platform::CreateDirectory(JoinPath(templates_.Path(), "folder.gif")));

  FakeHost boxes;
  InstallSiteFilesInto(out_.Path());
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
  for (const char* name : copied)
    EXPECT_EQ(ReadWholeFile(JoinPath(out_.Path(), name)), std::string("<") + name + ">") << name;
  for (const char* name : titled)
    EXPECT_EQ(ReadWholeFile(JoinPath(out_.Path(), name)), std::string("earlier ") + name) << name;
  EXPECT_FALSE(PathExists(JoinPath(out_.Path(), "readme.txt")));
  EXPECT_FALSE(PathExists(JoinPath(out_.Path(), "folder.gif")));
  // LoomwebSimple is not set here, so the script tree is the chosen pane and the outline's page
  // stays away.
  EXPECT_FALSE(PathExists(JoinPath(out_.Path(), "kyx2web_outline.html")));
}

class FramesetTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(out_.ok()); }
  std::string Out(const std::string& name) { return JoinPath(out_.Path(), name); }
  SettingsScope settings_;
  ScratchFolder out_;
};

TEST_F(FramesetTest, FillsPaneDefaultPageAndSplit) {
  // The default page comes in as a path and goes out as a link: the folder is cut off and special
  // characters are percent-encoded, so "50%#1.html" becomes "50%25%231.html".
  struct FrameCase {
    bool aboveBelow;
    std::string defaultPage;
    std::string expected;
  };
  // clang-format off
  const FrameCase cases[] = {
      {false, "C:\\site\\home.html", "cols|kyx2web_jstree.html|home.html"},
      {true, "kyx2web_absent.html", "rows|kyx2web_jstree.html|kyx2web_absent.html"},
      {false, "C:\\site\\50%#1.html", "cols|kyx2web_jstree.html|50%25%231.html"},
  };
  // clang-format on
  for (const FrameCase& c : cases) {
    settings_.SetFlag("LoomwebAboveBelow", c.aboveBelow);
    // Called without export settings, so the split is read from the stored setting that was
    // changed just above.
    EXPECT_EQ(IndexFrameText("%SplitHoriVert%|%TreeOutline%|%DefaultPage%",
                             Out("kyx2web_jstree.html"), c.defaultPage),
              c.expected)
        << c.defaultPage;
  }
}

// Escaping changes "&", "<" and ">" but leaves percent signs alone. A placeholder name within a
// title is thus still there when IndexFrameText runs, and is filled like the template's own. The
// charset the template declares is replaced by that of PageCharsetText.
TEST_F(FramesetTest, TheTitleIsFilledFirstAndEscaped) {
  const std::string titled = TitledPageText(
      "<meta charset=\"utf-8\"><title>%DocumentTitle%</title>", "Q&A <%TreeOutline%>");
  std::string charset = "<meta " + PageCharsetText() + ">";
  EXPECT_EQ(titled, charset + "<title>Q&amp;A &lt;%TreeOutline%&gt;</title>");
  EXPECT_EQ(IndexFrameText(titled, Out("kyx2web_jstree.html"), kAbsentPage),
            charset + "<title>Q&amp;A &lt;kyx2web_jstree.html&gt;</title>");
}

// No item, an item without a page and a page whose file is gone all lead to the absent page. An
// existing page is returned with its full path; IndexFrameText shortens it to a link later.
TEST_F(FramesetTest, TheDefaultPageIsTheFirstItemsExistingPage) {
  std::string existing = Out("home.html");
  ASSERT_TRUE(WriteWholeFile(existing, "x"));
  struct DefaultCase {
    bool hasItem;
    std::string page;
    std::string expected;
  };
  // clang-format off
  const DefaultCase cases[] = {
      {false, "", kAbsentPage},
      {true, "", kAbsentPage},
      {true, Out("gone.html"), kAbsentPage},
      {true, existing, existing},
  };
  // clang-format on
  for (const DefaultCase& c : cases) {
    __TTreeWebItem item;
    item.PageFile = c.page;
    EXPECT_EQ(DefaultPageName(c.hasItem ? &item : nullptr), c.expected) << c.page;
  }
}

// The link title repeats the item's title when there are no attachments and no links; as soon as
// one of the counts is above zero, it shows both counts instead. The last case shows that a
// placeholder name inside a title stays plain text and is not turned into indentation.
TEST(OutlineItemTextTest, FillsIndentationPageTitleAndLinkTitle) {
  const std::string itemTemplate =
      "%BlankSpace%<a href=\"%WebPageFile%\" title=\"%HrefTitle%\">%NodeText%</a>";
  ScratchFolder dir;
  ASSERT_TRUE(dir.ok());
  std::string page = JoinPath(dir.Path(), "news.html");
  ASSERT_TRUE(WriteWholeFile(page, "x"));
  struct OutlineCase {
    int level;
    std::string title, page;
    int attachments, links;
    std::string expected;
  };
  // Knows nothing of the limit at level 100, so the rows for 101 and 50000 state it openly by
  // expecting indent(100).
  auto indent = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "&nbsp;&nbsp;&nbsp;";
    return text;
  };
  const std::string link = "<a href=\"news.html\" title=\"News\">News</a>";
  // clang-format off
  const OutlineCase cases[] = {
      {0, "News", page, 0, 0, "<a href=\"news.html\" title=\"News\">News</a>"},
      // A chain thousands of items deep would make an outline of gigabytes:
      // rows below level 100 keep the indentation of level 100.
      {99, "News", page, 0, 0, indent(99) + link},
      {100, "News", page, 0, 0, indent(100) + link},
      {101, "News", page, 0, 0, indent(100) + link},
      {50000, "News", page, 0, 0, indent(100) + link},
      {2, "News", page, 0, 0,
       "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"news.html\" title=\"News\">News</a>"},
      {0, "News", page, 1, 0,
       "<a href=\"news.html\" title=\"Attachments(1), ItemLinks(0)\">News</a>"},
      {0, "News", page, 0, 2,
       "<a href=\"news.html\" title=\"Attachments(0), ItemLinks(2)\">News</a>"},
      {0, "Old", "", 0, 0, "<a href=\"kyx2web_absent.html\" title=\"Old\">Old</a>"},
      {0, "Old", JoinPath(dir.Path(), "gone.html"), 0, 0,
       "<a href=\"kyx2web_absent.html\" title=\"Old\">Old</a>"},
      {1, "<b>\"Q&A\"</b> %BlankSpace%", page, 0, 0,
       "&nbsp;&nbsp;&nbsp;<a href=\"news.html\" title=\"&lt;b&gt;&quot;Q&amp;A&quot;&lt;/b&gt; "
       "%BlankSpace%\">&lt;b&gt;&quot;Q&amp;A&quot;&lt;/b&gt; %BlankSpace%</a>"},
  };
  // clang-format on
  for (const OutlineCase& c : cases) {
    __TTreeWebItem item;
    item.Level = c.level;
    item.Title = c.title;
    item.PageFile = c.page;
    for (int i = 0; i < c.attachments; ++i) item.Attachments.Add("a");
    // The item links to itself because the row shows only how many links there are, not where they
    // lead.
    for (int i = 0; i < c.links; ++i) item.ItemLinks.Add(&item);
    EXPECT_EQ(OutlineItemText(item, itemTemplate), c.expected)
        << c.title << " level " << c.level << " page " << c.page;
  }
}

// The panes from the repository's templates, filled as the driver fills them.
class PaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.ok()) << site_.problem();
    // These are the real templates, so a change to their placeholders, frameset or link markup can
    // make these tests fail.
    SetTemplateFolderForTesting(webgen_testing::RepoTemplateFolder());
  }
  void TearDown() override { SetTemplateFolderForTesting(""); }
  // Home (page) with News (no page, one attachment).
  void TwoItems() {
    home_ = AddItem(items_, Full("Home"), "Home & Co", site_.Out("home.html"), 0);
    // The file has to exist: the outline row and the frameset's default page would otherwise fall
    // back to the absent page.
    ASSERT_TRUE(WriteWholeFile(home_->PageFile, "<html><body>home</body></html>"));
    AddItem(items_, Full("Home\\News"), "News", "", 1)->Attachments.Add("a.txt");
  }
  // Looks for leftovers of each placeholder, whichever page it belongs to, and for the charset
  // declaration put right.
  void ExpectFilled(const std::string& name) {
    std::string text = ReadWholeFile(site_.Out(name));
    for (const char* placeholder :
         {"%DocumentTitle%", "%OutlineItems%", "%TreeOutline%", "%DefaultPage%", "%SplitHoriVert%"})
      EXPECT_EQ(text.find(placeholder), std::string::npos) << name << " " << placeholder;
    EXPECT_NE(text.find("<meta " + PageCharsetText() + ">"), std::string::npos) << name;
  }

  SiteFixture site_;
  SettingsScope settings_;
  TTreeWebItemList items_;
  __TTreeWebItem* home_ = nullptr;
};

TEST_F(PaneTest, BuildsTheStaticOutline) {
  settings_.SetFlag("LoomwebSimple", true);
  TwoItems();
  FakeHost boxes;
  {
    // The database handle is 0 because the outline is made from the item list alone. The inner
    // block ends the run before the files are read.
    TExportRun run(webgen_testing::RunRequest(boxes.Window(), kRangeMsg, kStepMsg, site_.engine(),
                                              0, site_.out()));
    LentItems lent(items_, run);
    // Has to come before the build call: it reads the titled templates into the run, and the build
    // call fills and writes them.
    InstallSiteFiles(run);
    BuildOutlinePage(run, "My <Notes>");
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
  EXPECT_EQ(boxes.MessagesSent(kRangeMsg), 1);
  // One step for each of the two items.
  EXPECT_EQ(boxes.MessagesSent(kStepMsg), 2);
  for (const char* name : {"index.html", "kyx2web_outline.html", "kyx2web_absent.html"})
    ExpectFilled(name);
  std::string outline = ReadWholeFile(site_.Out("kyx2web_outline.html"));
  EXPECT_NE(outline.find("<title>My &lt;Notes&gt;</title>"), std::string::npos);
  EXPECT_NE(outline.find("<a href=\"home.html\" target=\"__tsq_data_pane\" title=\"Home &amp; "
                         "Co\">Home &amp; Co</a>"),
            std::string::npos)
      << outline;
  EXPECT_NE(outline.find("&nbsp;&nbsp;&nbsp;<a href=\"kyx2web_absent.html\" "
                         "target=\"__tsq_data_pane\" title=\"Attachments(1), ItemLinks(0)\">News"),
            std::string::npos)
      << outline;
  std::string index = ReadWholeFile(site_.Out("index.html"));
  EXPECT_NE(index.find("<frameset cols=\"25%,75%\""), std::string::npos) << index;
  EXPECT_NE(index.find("src=\"kyx2web_outline.html\""), std::string::npos) << index;
  EXPECT_NE(index.find("src=\"home.html\""), std::string::npos) << index;
}

// The outline item template is looked for in an empty folder, and the exception must come before a
// page is written: the three files already in the output folder keep their text.
TEST_F(PaneTest, TheOutlineEndsWithTheStreamErrorWithoutItsItemTemplate) {
  ScratchFolder templates;
  ASSERT_TRUE(templates.ok());
  SetTemplateFolderForTesting(templates.Path());
  for (const char* name : {"index.html", "kyx2web_outline.html", "kyx2web_absent.html"})
    ASSERT_TRUE(WriteWholeFile(site_.Out(name), "%DocumentTitle%"));
  TwoItems();
  FakeHost boxes;
  TExportRun run(
      webgen_testing::RunRequest(0, kRangeMsg, kStepMsg, site_.engine(), 0, site_.out()));
  LentItems lent(items_, run);
  EXPECT_THROW(BuildOutlinePage(run, "T"), EMyLocaleException);
  for (const char* name : {"index.html", "kyx2web_outline.html", "kyx2web_absent.html"})
    EXPECT_EQ(ReadWholeFile(site_.Out(name)), "%DocumentTitle%") << name << " is left as it was";
}

TEST_F(PaneTest, BuildsTheScriptTreeWithTheStyleAfterItsHeadTag) {
  grvtest::DbBuilder b;
  b.Item("Home\\News", "News");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  settings_.SetFlag("LoomwebAboveBelow", true);
  TwoItems();
  TAutoStrings scope;
  scope.Add(Full("Home"));
  FakeHost boxes;
  {
    TExportRun run(webgen_testing::RunRequest(boxes.Window(), kRangeMsg, kStepMsg, site_.engine(),
                                              db, site_.out()));
    LentItems lent(items_, run);
    InstallSiteFiles(run);
    BuildScriptTreePage(run, scope, "Work");
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
  EXPECT_EQ(boxes.MessagesSent(kRangeMsg), 1);
  EXPECT_EQ(boxes.MessagesSent(kStepMsg), 2);
  for (const char* name : {"index.html", "kyx2web_jstree.html", "kyx2web_absent.html"})
    ExpectFilled(name);
  std::string tree = ReadWholeFile(site_.Out("kyx2web_jstree.html"));
  std::string style = StyleSheetText();
  // With an empty style text the next check would be met by a bare head tag and prove nothing.
  ASSERT_FALSE(style.empty());
  EXPECT_NE(tree.find("<head>" + style), std::string::npos);
  // The first line break is the template's, the "\r\n" after it the script's own. The title keeps
  // its plain "&" here, since script strings are not HTML-escaped; in the outline the same title
  // reads "Home &amp; Co".
  EXPECT_NE(tree.find("<script>\n\r\nzorbelsoft_divstart(0,\"div0\",\"sty0\");\r\n"
                      "zorbelsoft_adddir(0,\"div1\",\"img0\",\"Home & Co\",\"home.html\");"),
            std::string::npos)
      << tree;
  EXPECT_NE(tree.find("zorbelsoft_addleaf(1,\"img1\",\"News\",\"kyx2web_absent.html\");\r\n"
                      "zorbelsoft_divend();\r\nzorbelsoft_divend();\n</script>"),
            std::string::npos)
      << tree;
  std::string index = ReadWholeFile(site_.Out("index.html"));
  // LoomwebAboveBelow was set above, so the frameset is split into rows where the outline test
  // gets columns.
  EXPECT_NE(index.find("<frameset rows=\"25%,75%\""), std::string::npos) << index;
  EXPECT_NE(index.find("<title>Work</title>"), std::string::npos) << index;
}

}  // namespace
