/*
 * Checks the page assembly from its smallest text steps up to a full two-pass export. The first
 * tests compare exact output strings, so one changed byte in a generated script call or tag makes
 * them fail. The middle ones write short pages and two tiny templates into scratch folders and
 * read the files back. The last ones open a small database, lend a hand-built item list to an
 * export run and look at the pages, message boxes, step messages and search index left behind. The
 * template folder is a process-wide test setting, so the fixtures that set it also reset it in
 * TearDown.
 */
#include "webgen/pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/test_support.h"
#include "webgen/escape.h"
#include "webgen/export_run.h"
#include "webgen/searchindex.h"
#include "webgen/templates.h"
#include "webgen/indexreader.h"
#include "webgen/webcontent.h"
#include "webgen/testing/webgen_fixture.h"

namespace {

using kyxtest::FakeHost;
using kyxtest::ScratchFolder;
using webgen_testing::LentItems;
using webgen_testing::ReadWholeFile;
using webgen_testing::SettingsScope;
using webgen_testing::SiteFixture;
using webgen_testing::WriteWholeFile;

// Ties the two halves of an export test together: a record built as "Home" in the database appears
// in the item list under this prefix plus "Home".
const char kRoot[] = "\\Organizer\\data\\";
// Compared byte for byte with what WithPageDeclarations inserts, so a change to the declaration
// there has to be made here too.
const std::string kViewport =
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
// The run is given this number for its progress messages and the fake host counts messages by it,
// so the two uses must agree.
const unsigned kStepMsg = 0x8124;

// Stops before the last argument, which depends on what follows: "false" when the Attachments
// entry comes next, "true" when this entry is the last one. The tests append the fitting ending.
const char kLinksEntry[] =
    "zorbelsoft_add_mainmenu(\"spn1\",\"div1\",\"itemlinks.gif\",\"Related Items\",\"\","
    "\"Item Link List\",";
// Complete with "true", because the Attachments entry is the last one whenever it is present.
const char kAttachmentsEntry[] =
    "zorbelsoft_add_mainmenu(\"spn2\",\"div2\",\"attachments.gif\",\"Attachments\",\"\","
    "\"Attachment List\",true);\r\n";

// The record goes into the list and the returned pointer is for later changes and checks, so it
// must not be used once the list has dropped the record. An empty page stands for an item that has
// no page file yet.
__TTreeWebItem* AddItem(TTreeWebItemList& items, const std::string& path, const std::string& title,
                        const std::string& page, int level = 0) {
  __TTreeWebItem* item = new __TTreeWebItem;
  item->Name = path;
  item->Title = title;
  item->PageFile = page;
  item->Level = level;
  items.Add(item);
  return item;
}

// Ends each name with a newline, so one comparison covers number, order and text of the entries;
// an empty list gives "".
std::string Lines(const TPackedNames& list) {
  std::string all;
  for (int i = 0; i < list.Count(); ++i) all += list.Get(i) + "\n";
  return all;
}

// The paths of the linked records, each with one trailing backslash.
std::string Lines(const TItemRefs& list) {
  std::string all;
  for (int i = 0; i < list.Count(); ++i) all += JoinPath(list.Get(i)->Path(), "") + "\n";
  return all;
}

// Uses "S" as head text and "H" as headline so their places are easy to see. The edge cases fix
// exact limits: a "<body>" with nothing after it gets no headline, and a "<head>" followed by a
// single character gets no style, not even in front. The zero byte case passes its length, 19,
// because a plain literal would end at the zero; the expected page stops after "a".
TEST(MergeHeadAndHeadlineTest, PutsStyleAfterTheHeadTagAndHeadlineAfterTheBodyTag) {
  struct MergeCase {
    const char* what;
    std::string page;
    std::string body;
    std::string expected;
  };
  // clang-format off
  const MergeCase cases[] = {
      {"plain page", "<html><head><title>t</title></head><body>text</body></html>", "H",
       "<html><head>S<title>t</title></head><body>Htext</body></html>"},
      {"capital tags, body with attributes",
       "<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY BGCOLOR=\"#fff\" onload='x()'>text</BODY>", "H",
       "<HTML><HEAD>S<TITLE>t</TITLE></HEAD><BODY BGCOLOR=\"#fff\" onload='x()'>Htext</BODY>"},
      {"head tag with attributes: style in front",
       "<html><head lang=\"en\"></head><body>text</body>", "H",
       "S<html><head lang=\"en\"></head><body>Htext</body>"},
      {"no body tag: wrapped", "a bare fragment", "H",
       "<html>S<body>Ha bare fragment</body></html>"},
      {"text ends at the body tag's bracket: no headline", "<head>..</head><body>", "H",
       "<head>S..</head><body>"},
      {"body tag never closed", "<head>..<body", "H", "<head>S..<body"},
      {"tree page, empty body text", "<head>\n<title>t</title><body class=\"x\">tree</body>", "",
       "<head>S\n<title>t</title><body class=\"x\">tree</body>"},
      {"head tag followed by one character only", "<body>x</body><head>!", "H",
       "<body>Hx</body><head>!"},
      {"text ends at the first zero byte", std::string("<head>..<body>a\0<b>", 19), "H",
       "<head>S..<body>Ha"},
  };
  // clang-format on
  for (const MergeCase& c : cases)
    EXPECT_EQ(MergeHeadAndHeadline(c.page, "S", c.body), c.expected) << c.what << ": " << c.page;
}

// The language goes directly behind the tag name, ahead of the page's other attributes, and the
// viewport directly behind "<head>". The near misses matter most: "xml:lang", a class called
// "lang", a tag "<htmlx>" and the words name="viewport" in the body must not be taken for the real
// thing. An unclosed "<html" comes back unchanged.
TEST(WithPageDeclarationsTest, GivesLanguageAndViewportOnlyWherePagesLackThem) {
  const std::string& vp = kViewport;
  struct DeclarationCase {
    const char* what;
    std::string page;
    std::string expected;
  };
  // clang-format off
  const DeclarationCase cases[] = {
      {"neither", "<!DOCTYPE html>\n<html>\n<head><title>t</title></head><body>x</body></html>",
       "<!DOCTYPE html>\n<html lang=\"en\">\n<head>" + vp + "<title>t</title></head><body>x</body></html>"},
      {"capital tags, other attributes kept", "<HTML dir=\"ltr\"><HEAD></HEAD><BODY>x</BODY>",
       "<HTML lang=\"en\" dir=\"ltr\"><HEAD>" + vp + "</HEAD><BODY>x</BODY>"},
      {"own language and viewport stay",
       "<html LANG = \"fr\"><head><meta name=\"viewport\" content=\"width=600\"></head><body>x</body>",
       "<html LANG = \"fr\"><head><meta name=\"viewport\" content=\"width=600\"></head><body>x</body>"},
      {"unquoted viewport name counts", "<html lang=de><head><META NAME=viewport content=x></head><body>",
       "<html lang=de><head><META NAME=viewport content=x></head><body>"},
      {"xml:lang alone is not lang, a class naming lang neither",
       "<html xml:lang=\"fr\" class=\"lang\"><head></head><body>x</body>",
       "<html lang=\"en\" xml:lang=\"fr\" class=\"lang\"><head>" + vp + "</head><body>x</body>"},
      {"a viewport named only in the note does not count",
       "<html><head></head><body>name=\"viewport\"</body>",
       "<html lang=\"en\"><head>" + vp + "</head><body>name=\"viewport\"</body>"},
      {"no html tag, a tag that only begins with html", "<htmlx><head></head><body>x</body>",
       "<htmlx><head>" + vp + "</head><body>x</body>"},
      {"no head tag: nothing to put the viewport behind", "<html><body>x</body>",
       "<html lang=\"en\"><body>x</body>"},
      {"html tag never closed", "<html", "<html"},
  };
  // clang-format on
  for (const DeclarationCase& c : cases)
    EXPECT_EQ(WithPageDeclarations(c.page), c.expected) << c.what << ": " << c.page;
}

// The last argument of a call tells whether it ends the menu. With 2 links and 1 attachment the
// links entry ends in "false" and the attachments entry in "true"; with 1 link alone the links
// entry itself ends in "true". Counts above one do not add entries.
TEST(MainMenuScriptTest, WritesOneEntryPerKindTheLastWithoutSeparator) {
  struct MenuCase {
    int links, attachments;
    std::string expected;
  };
  // clang-format off
  const MenuCase cases[] = {
      {0, 0, ""},
      {2, 1, std::string(kLinksEntry) + "false);\r\n" + kAttachmentsEntry},
      {1, 0, std::string(kLinksEntry) + "true);\r\n"},
      {0, 3, kAttachmentsEntry},
  };
  // clang-format on
  for (const MenuCase& c : cases) {
    __TTreeWebItem item;
    // The item links to itself because the menu depends only on whether there are links, not on
    // where they lead.
    for (int i = 0; i < c.links; ++i) item.ItemLinks.Add(&item);
    for (int i = 0; i < c.attachments; ++i) item.Attachments.Add("a" + std::to_string(i));
    EXPECT_EQ(MainMenuScript(item), c.expected)
        << c.links << " links, " << c.attachments << " attachments";
  }
}

// Four items that differ in what a link to them must show: a plain page, a title full of
// characters that need escaping, an item without a page, and a page ending in ".htm". Each test
// adds its own links.
class ItemLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = AddItem(items_, "\\D\\Home", "Home", "C:\\out\\home.html");
    AddItem(items_, "\\D\\Home\\News", "News \"today\" \\ <b>", "C:\\out\\news.html", 1);
    AddItem(items_, "\\D\\Home\\Empty", "Empty", "", 1);
    AddItem(items_, "\\D\\Home\\Web", "Web", "C:\\out\\page.htm", 1);
  }
  TTreeWebItemList items_;
  __TFolderLinks links_;
  // Points into items_, which keeps the record for the length of the test.
  __TTreeWebItem* home_ = nullptr;
};

// Of five links three remain: Elsewhere is not in the item list, and the link between News and
// Empty does not touch Home. The others come out as Web, Empty, News, the order they were added
// in, whether Home is the first or second end and however its path is cased or ended.
TEST_F(ItemLinksTest, ListsExportedOtherEndsInStoredOrder) {
  links_.AddLink("\\D\\Home\\Web", "\\D\\HOME");          // Home second, other case
  links_.AddLink("\\D\\Home", "\\D\\Elsewhere");          // outside the export
  links_.AddLink("\\D\\Home\\News", "\\D\\Home\\Empty");  // not Home's
  links_.AddLink("\\D\\Home", "\\D\\Home\\Empty");        // a target without a page
  links_.AddLink("\\D\\home\\", "\\D\\Home\\News");
  std::string script = ItemLinksScript(*home_, items_, links_);
  // Empty is listed with an empty link, since being in the item list is what counts, not having a
  // page. In the News title the quotes and the backslash get a backslash in front and "<" becomes
  // \x3C, while ">" stays.
  EXPECT_EQ(script,
            "zorbelsoft_add_item(\"Web\",\"page.htm\");\r\n"
            "zorbelsoft_add_item(\"Empty\",\"\");\r\n"
            "zorbelsoft_add_item(\"News \\\"today\\\" \\\\ \\x3Cb>\",\"news.html\");\r\n");
  EXPECT_EQ(Lines(home_->ItemLinks), "\\D\\Home\\Web\\\n\\D\\Home\\Empty\\\n\\D\\Home\\News\\\n");
  // Must come after the ItemLinksScript call, which fills ItemLinks; the menu reads that list and
  // would be "" before it.
  EXPECT_EQ(MainMenuScript(*home_), std::string(kLinksEntry) + "true);\r\n");
}

// Covers two ways to end up with nothing: Home has a link, but its other end is outside the item
// list, and Empty has no link at all. ItemLinks must stay empty too, or the main menu would offer
// a list without entries.
TEST_F(ItemLinksTest, AnItemWithoutExportedLinksGetsNothing) {
  links_.AddLink("\\D\\Home", "\\D\\Elsewhere");
  __TTreeWebItem* empty = FindItemByPath(items_, "\\D\\Home\\Empty");
  EXPECT_EQ(ItemLinksScript(*home_, items_, links_), "");
  EXPECT_EQ(ItemLinksScript(*empty, items_, links_), "");
  EXPECT_EQ(home_->ItemLinks.Count(), 0);
  EXPECT_EQ(MainMenuScript(*home_), "");
}

// The index must give what a walk over every stored link gives.
TEST_F(ItemLinksTest, GivesWhatAScanOfAllLinksGives) {
  // The fixed seed repeats the same number sequence on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  // "Gone" is no item, and the last path is News again in other letter case, so the random links
  // include unknown ends, repeated links and links from an item to itself.
  const char* const ends[] = {"\\D\\Home",      "\\D\\Home\\News", "\\D\\Home\\Empty",
                              "\\D\\Home\\Web", "\\D\\Gone",       "\\D\\home\\news"};
  // The order in which the two arguments draw their numbers is up to the compiler. That does no
  // harm, because the expected text is worked out from the stored links and not written down.
  for (int i = 0; i < 200; ++i) links_.AddLink(ends[random() % 6], ends[random() % 6]);
  for (int i = 0; i < items_.Count(); ++i) {
    __TTreeWebItem* item = items_[i];
    std::string key = JoinPath(item->Path(), ""), expected;
    // The slow reference walk. The first end is tested before the second, so a link whose two ends
    // are the same item is listed once, not twice; repeated links are listed as often as they are
    // stored.
    for (int k = 0; k < links_.Count(); ++k) {
      const __TFolderLink* link = links_[k];
      std::string other = SameText(link->First, key)    ? link->Second
                          : SameText(link->Second, key) ? link->First
                                                        : "";
      // An empty other means that neither end is this item; a path that finds no record is an end
      // outside the export. Both add nothing.
      const __TTreeWebItem* target = other.empty() ? nullptr : FindItemByPath(items_, other);
      if (target)
        expected += "zorbelsoft_add_item(\"" + ScriptStringText(target->Title) + "\",\"" +
                    ExtractFileName(target->PageFile) + "\");\r\n";
    }
    EXPECT_EQ(ItemLinksScript(*item, items_, links_), expected) << item->Path();
  }
}

// Each call carries the shown name, the file to link and the name to save under. For the written
// "readme_1" shown as "README" these are "README", "readme_1", "README"; without a shown name the
// three are the same. A folder in front of the file name is cut off.
TEST(AttachmentsScriptTest, ShowsTheItemsNameAndLinksTheFileAsWritten) {
  struct Case {
    std::vector<std::string> written, shown;  // shown empty: no name changed
    std::string script;
  };
  // clang-format off
  const Case cases[] = {
      {{}, {}, ""},
      {{"report.pdf", "C:\\out\\data \"1\".csv"},
       {},
       "zorbelsoft_add_item(\"report.pdf\",\"report.pdf\",\"report.pdf\");\r\n"
       "zorbelsoft_add_item(\"data \\\"1\\\".csv\",\"data \\\"1\\\".csv\",\"data \\\"1\\\".csv\");\r\n"},
      // Three files of one name: the menu says README three times, each
      // linking its own file and saving as README.
      {{"README", "readme_1", "readme_2"},
       {"", "README", "README"},
       "zorbelsoft_add_item(\"README\",\"README\",\"README\");\r\n"
       "zorbelsoft_add_item(\"README\",\"readme_1\",\"README\");\r\n"
       "zorbelsoft_add_item(\"README\",\"readme_2\",\"README\");\r\n"},
      {{"index_1.html"}, {"Index.html"},
       "zorbelsoft_add_item(\"Index.html\",\"index_1.html\",\"Index.html\");\r\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    __TTreeWebItem item;
    for (const std::string& name : c.written) item.Attachments.Add(name);
    // Entries pair with the written names by position, so a file that keeps its name needs an
    // empty entry as long as a later one has a changed name, as the first README does.
    for (const std::string& name : c.shown) item.AttachmentNames.Add(name);
    EXPECT_EQ(AttachmentsScript(item), c.script) << c.script;
  }
}

// The News title consists of placeholder names. Filling the template one placeholder after another
// could replace them inside the text just inserted; here they must arrive unchanged in the script
// call. The template also spells its placeholders in mixed case.
TEST(HeadlineTextTest, FillsTheTemplateInOnePass) {
  TTreeWebItemList items;
  __TTreeWebItem* home = AddItem(items, "\\D\\Home", "Home & <away>", "C:\\out\\home.html");
  AddItem(items, "\\D\\News", "%MainMenu% %HeadLine%", "C:\\out\\news.html");
  home->Attachments.Add("a.txt");
  __TFolderLinks links;
  links.AddLink("\\D\\Home", "\\D\\News");
  std::string headline = HeadlineText(
      *home, items, links, "<h1>%HEADLINE%</h1>[%mainmenu%][%ItemLinks%][%AttachedItems%]");
  // The home title is escaped as HTML, the News title as script text. The menu stands ahead of the
  // links in the template and still has the Related Items entry, so the links have to be gathered
  // before the menu text is made.
  EXPECT_EQ(headline, "<h1>Home &amp; &lt;away&gt;</h1>[" + std::string(kLinksEntry) +
                          "false);\r\n" + kAttachmentsEntry +
                          "][zorbelsoft_add_item(\"%MainMenu% %HeadLine%\",\"news.html\");\r\n]"
                          "[zorbelsoft_add_item(\"a.txt\",\"a.txt\",\"a.txt\");\r\n]");
}

// Replaces the real templates with two one-line files, so the expected pages can be written out in
// full and do not change when the shipped templates do.
class ItemPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    ASSERT_TRUE(templates_.ok());
    ASSERT_TRUE(WriteWholeFile(Template("kyx2web_htmlstyle.html"), "<style>s</style>"));
    ASSERT_TRUE(WriteWholeFile(Template("kyx2web_headline.html"), "<h1>%HeadLine%</h1>"));
    SetTemplateFolderForTesting(templates_.Path());
  }
  // Runs before the members are destroyed, so the setting no longer names the scratch folder when
  // templates_ goes away, and later tests do not inherit it.
  void TearDown() override { SetTemplateFolderForTesting(""); }
  std::string Template(const std::string& name) { return JoinPath(templates_.Path(), name); }
  // Writes the file anew under the given name, so a test may use one name for several cases in
  // turn.
  std::string Page(const std::string& name, const std::string& text) {
    std::string path = JoinPath(dir_.Path(), name);
    EXPECT_TRUE(WriteWholeFile(path, text)) << path;
    return path;
  }

  SettingsScope settings_;
  ScratchFolder dir_, templates_;
};

// The style ends up in front of the viewport although both go right behind "<head>": the
// declarations are put in first and the style is then inserted at the same place. No language
// appears, as the page has no "<html>" tag to carry it.
TEST_F(ItemPageTest, CompletesExistingHtmlPagesOnly) {
  struct PageCase {
    const char* name;
    bool written;
    std::string expected;  // "" for a page left as it is
  };
  const std::string text = "<head>..</head><body>x</body>";
  // clang-format off
  const PageCase cases[] = {
      {"a.html", true, "<head><style>s</style>" + kViewport + "..</head><body><h1>T</h1>x</body>"},
      {"B.HTML", true, "<head><style>s</style>" + kViewport + "..</head><body><h1>T</h1>x</body>"},
      {"c.htm", true, ""},
      {"d.shtml", true, ""},
      {"e.gif", true, ""},
      {"missing.html", false, ""},
  };
  // clang-format on
  TTreeWebItemList items;
  // One link is stored so that ItemLinks reveals whether the headline was built: 1 for a completed
  // page, 0 for a page that was passed over.
  __TFolderLinks links;
  AddItem(items, "\\D\\Other", "Other", "other.html");
  links.AddLink("\\D\\Item", "\\D\\Other");
  for (const PageCase& c : cases) {
    std::string path = c.written ? Page(c.name, text) : JoinPath(dir_.Path(), c.name);
    __TTreeWebItem* item = AddItem(items, "\\D\\Item", "T", path);
    AssembleItemPage(*item, items, links);
    if (c.written) EXPECT_EQ(ReadWholeFile(path), c.expected.empty() ? text : c.expected) << c.name;
    if (!c.written) EXPECT_FALSE(PathExists(path)) << c.name;
    // Only a completed page lists its links.
    EXPECT_EQ(item->ItemLinks.Count(), c.expected.empty() ? 0 : 1) << c.name;
    // The next case adds an item with the same path again; dropping this one keeps a path lookup
    // from finding the earlier record.
    items.Delete(items.Count() - 1);
  }
}

// A long page (a large note) gets its start merged and the rest moved along
// in blocks: the file must end as the merge of the whole page would make it,
// whatever the page holds and wherever its tags stand.
TEST_F(ItemPageTest, LargePagesEndAsTheWholeMergeWouldMakeThem) {
  std::mt19937 random(7);
  // 3,158,073 bytes, deliberately not a round block size. The filler consists of the letters a to
  // z, so it can hold neither a tag nor a zero byte, and random letters show up a block that was
  // moved to the wrong place or left out.
  std::string filler(3 * 1024 * 1024 + 12345, ' ');
  for (char& c : filler) c = static_cast<char>('a' + random() % 26);
  const std::string head = "<style>s</style>", headline = "<h1>T</h1>";
  const struct {
    const char* what;
    std::string page;
    // clang-format off
  } cases[] = {
      {"tags at the start", "<html><head><title>t</title></head><body class=\"n\">" + filler +
                                "</body></html>"},
      {"a zero byte midway", "<head></head><body>" + filler.substr(0, 2000000) +
                                 std::string(1, '\0') + filler.substr(2000000)},
      {"body beyond the first block", "<head></head>" + filler + "<body>x</body>"},
      {"head after body", "<body>" + filler.substr(0, 100) + "<head></head>" + filler},
      {"no head", "<body>" + filler + "</body>"},
      {"a short page", "<head></head><body>" + filler.substr(0, 5000) + "</body>"},
  };
  // clang-format on
  for (const auto& c : cases) {
    const std::string path = Page("large.html", c.page);
    InsertHeadAndHeadline(path, head, headline);
    const std::string got = ReadWholeFile(path);
    // The expected page is made in memory in the order the file version must follow, declarations
    // first and then the merge. For the page with the zero byte it therefore ends after the first
    // 2,000,000 filler letters, and the file has to be cut there too.
    const std::string want = MergeHeadAndHeadline(WithPageDeclarations(c.page), head, headline);
    EXPECT_EQ(got.size(), want.size()) << c.what;
    // Compared as a plain truth value so that a failure does not print megabytes of filler; the
    // size check before it gives the first hint.
    EXPECT_TRUE(got == want) << c.what;
  }
}

// Works with the repository's own templates and a real database, so here the tests search for
// telling parts of a page instead of comparing it whole.
class BuildItemPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.ok()) << site_.problem();
    SetTemplateFolderForTesting(webgen_testing::RepoTemplateFolder());
  }
  void TearDown() override { SetTemplateFolderForTesting(""); }
  SiteFixture site_;
  SettingsScope settings_;
};

// Three items for three outcomes: Home has only an attachment and gets a no-content page, Note
// already has a page that is completed, and Bare has neither and stays without one.
TEST_F(BuildItemPagesTest, GivesAttachmentOnlyItemsAPageAndCompletesEveryPage) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home").File("report.pdf", "%PDF-1.4");
  b.Item("Home\\Note", "Note");
  b.Item("Home\\Bare", "Bare");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);

  TTreeWebItemList items;
  __TTreeWebItem* home = AddItem(items, std::string(kRoot) + "Home", "Home", "");
  __TTreeWebItem* note =
      AddItem(items, std::string(kRoot) + "Home\\Note", "Note", site_.Out("note.html"), 1);
  __TTreeWebItem* bare = AddItem(items, std::string(kRoot) + "Home\\Bare", "Bare", "", 1);
  // The page has to exist before the run, since assembly leaves a missing page alone.
  ASSERT_TRUE(
      WriteWholeFile(note->PageFile, "<html><head>\n<title>n</title></head><body>N</body>"));
  FakeHost boxes;
  {
    TExportRun run(
        webgen_testing::RunRequest(boxes.Window(), 0, kStepMsg, site_.engine(), db, site_.out()));
    run.Links.AddLink(home->Path(), note->Path());
    // Declared after run, so it is destroyed first, while the run it was given still exists. The
    // list itself belongs to the test, which is why the item pointers can be read after the block.
    LentItems lent(items, run);
    EXPECT_TRUE(BuildItemPages(run));
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
  // Three items times two passes; Bare counts as well, although no page is made for it.
  EXPECT_EQ(boxes.MessagesSent(kStepMsg), 6);

  EXPECT_EQ(ExtractFileName(home->PageFile), "home.html");
  EXPECT_EQ(Lines(home->Attachments), "report.pdf\n");
  EXPECT_EQ(bare->PageFile, "");
  std::string homePage = ReadWholeFile(home->PageFile);
  EXPECT_NE(homePage.find("Note/Web contents absent."), std::string::npos);
  EXPECT_NE(homePage.find("zorbelsoft_add_item(\"Note\",\"note.html\");"), std::string::npos);
  EXPECT_NE(homePage.find("zorbelsoft_add_item(\"report.pdf\",\"report.pdf\",\"report.pdf\");"),
            std::string::npos);
  std::string notePage = ReadWholeFile(note->PageFile);
  std::string style = StyleSheetText();
  // With an empty style the search below would match a bare "<head>" and prove nothing.
  ASSERT_FALSE(style.empty());
  // The style must follow the head tag at offset 16, the length of the html tag with its added
  // language; sizeof counts the closing zero, hence the minus one. The newline that stood behind
  // the head tag now comes after the inserted text.
  EXPECT_EQ(notePage.find("<head>" + style), sizeof "<html lang=\"en\">" - 1);
  EXPECT_NE(notePage.find("<h1 class=\"zorbelsoft-headtitle\">Note</h1>"), std::string::npos);
  // The link was stored from Home to Note, and Note's page lists it as well: links show at both
  // ends.
  EXPECT_NE(notePage.find("zorbelsoft_add_item(\"Home\",\"home.html\");"), std::string::npos);
  // "spn2" occurs in the Attachments menu entry, which Note must not have.
  EXPECT_EQ(notePage.find("spn2"), std::string::npos);
}

// Attached files that cannot be written (a name that would leave the
// folder, one too long for the file system) are not listed on the pages
// and are said once for the whole export, with the first reason.
TEST_F(BuildItemPagesTest, AttachmentsThatCannotBeWrittenAreUnlistedAndSaidOnce) {
  const std::string longName = std::string(300, 'n') + ".dat";
  grvtest::DbBuilder b;
  // The good file comes first and two bad ones follow, so the test also shows that a failure does
  // not take the good file off the list.
  b.Item("Home", "Home").File("ok.dat", "ok").File("file:x.dat", "x").File(longName, "long");
  b.Item("Other", "Other").File(longName, "long");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  TTreeWebItemList items;
  __TTreeWebItem* home = AddItem(items, std::string(kRoot) + "Home", "Home", "");
  __TTreeWebItem* other = AddItem(items, std::string(kRoot) + "Other", "Other", "");
  FakeHost boxes;
  {
    TExportRun run(
        webgen_testing::RunRequest(boxes.Window(), 0, kStepMsg, site_.engine(), db, site_.out()));
    LentItems lent(items, run);
    EXPECT_TRUE(BuildItemPages(run));
  }
  EXPECT_EQ(Lines(home->Attachments), "ok.dat\n");
  EXPECT_EQ(other->Attachments.Count(), 0);
  EXPECT_EQ(ReadWholeFile(site_.Out("ok.dat")), "ok");
  std::string homePage = ReadWholeFile(home->PageFile);
  EXPECT_NE(homePage.find("zorbelsoft_add_item(\"ok.dat\",\"ok.dat\",\"ok.dat\");"),
            std::string::npos);
  // Searching for the tail alone also catches the name if it was written in some changed form;
  // "ok.dat" does not contain it.
  EXPECT_EQ(homePage.find("x.dat"), std::string::npos);
  EXPECT_EQ(homePage.find(longName), std::string::npos);
  // Stops the test here when there is no box, because the next check reads the first one.
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.BoxTexts();
  // Two files of Home and one of Other make 3. The reason shown is that of "file:x.dat", the first
  // to fail; the long names fail later and add only their lines.
  EXPECT_EQ(boxes.Boxes()[0].text,
            "The name would lead out of the output folder.\n\n"
            "3 attached files could not be exported; the pages do not list them:\n"
            "Home: file:x.dat\nHome: " +
                longName + "\nOther: " + longName);
}

// Without a reason the message starts directly with the count, and one file takes the singular
// wording. With 12 files of which 10 are named, the end reads "and 2 more.".
TEST(FilesLeftOutMessage, NamesTheFirstFilesAndCountsTheRest) {
  TLeftOutFiles one;
  one.Count = 1;
  one.Shown = {"Item: a.txt"};
  EXPECT_EQ(FilesLeftOutMessage(one),
            "1 attached file could not be exported; the pages do not list it:\nItem: a.txt");
  TLeftOutFiles many;
  many.Count = 12;
  many.FirstReason = "Disk full.";
  for (int i = 0; i < 10; ++i) many.Shown.push_back("I: f" + std::to_string(i));
  std::string text = FilesLeftOutMessage(many);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the text begins with these lines.
  EXPECT_EQ(
      text.rfind(
          "Disk full.\n\n12 attached files could not be exported; the pages do not list them:\nI: f0\n",
          0),
      0u)
      << text;
  EXPECT_NE(text.find("\nI: f9\nand 2 more."), std::string::npos) << text;
}

// The search index gets each page once, as it was written (before its
// headline gives it the title again), whole for a small page and streamed
// for one past the size that is merged whole; the pages are completed.
TEST_F(BuildItemPagesTest, IndexesEachPageAsWrittenOnceAndCompletesIt) {
  grvtest::DbBuilder b;
  b.Item("Small", "Small");
  b.Item("Large", "Large");
  b.Item("Old", "Old");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  // Grows past 3 MiB with words that do not occur in the checks; "omega" stands at the very end,
  // so finding it shows that the page was read to its end.
  std::string large = "<html><head></head><body>";
  while (large.size() < (3u << 20)) large += "filler words ";
  large += "omega</body></html>";
  const std::string root = kRoot;
  TTreeWebItemList items;
  // clang-format off
  __TTreeWebItem* pages[] = {
      AddItem(items, root + "Small", "Small", site_.Out("small.html")),
      AddItem(items, root + "Large", "Large", site_.Out("large.html")),
      AddItem(items, root + "Old", "Old", site_.Out("old.htm")),
  };
  // clang-format on
  ASSERT_TRUE(WriteWholeFile(pages[0]->PageFile, "<html><head></head><body>alpha</body></html>"));
  ASSERT_TRUE(WriteWholeFile(pages[1]->PageFile, large));
  ASSERT_TRUE(WriteWholeFile(pages[2]->PageFile, "<body>delta</body>"));
  FakeHost boxes;
  // Declared outside the block because the run gets only a pointer to it and the index is written
  // after the run is gone.
  TSearchIndex index;
  {
    TExportRun run(
        webgen_testing::RunRequest(boxes.Window(), 0, kStepMsg, site_.engine(), db, site_.out()));
    run.Search = &index;
    LentItems lent(items, run);
    EXPECT_TRUE(BuildItemPages(run));
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
  kyxtest::ScratchFolder out;
  index.Write(out.Path());
  searchindex::TIndexReader files(out.Path());
  ASSERT_TRUE(files.ok()) << files.problem();
  // The ".htm" page counts too: it gets no headline, but it is still handed to the index.
  EXPECT_EQ(files.Count(), 3);
  const struct {
    const char* title;
    const char* word;
  } kWords[] = {{"small", "alpha"}, {"large", "omega"}, {"old", "delta"}};
  // Document numbers follow the order of the item list, so entry doc of kWords belongs to
  // pages[doc].
  for (uint32_t doc = 0; doc < 3; ++doc) {
    for (const char* term : {kWords[doc].title, kWords[doc].word}) {
      std::vector<searchindex::TReadPosting> postings = files.PostingsOf(term);
      ASSERT_EQ(postings.size(), 1u) << term;
      EXPECT_EQ(postings[0].doc, doc) << term;
      // A title counted twice would mean that the page was read after its headline had already put
      // the title into the text.
      EXPECT_EQ(postings[0].count, 1u) << term;
    }
  }
  for (int i = 0; i < 2; ++i)
    EXPECT_NE(ReadWholeFile(pages[i]->PageFile).find("<h1 class=\"zorbelsoft-headtitle\">"),
              std::string::npos)
        << i;
  EXPECT_EQ(ReadWholeFile(pages[2]->PageFile), "<body>delta</body>");
}

}  // namespace
