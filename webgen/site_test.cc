// A whole export of a sample database through the engine stand-in, checked
// against the listing in testdata/webgen2/: every file of the site by name,
// each with the checksum of its bytes. Both targets must produce that same
// listing; what may differ between them is normalised first: the charset
// that pages declare, the short date of picture frames, and the line ends of converted notes (the
// rich-edit controls break lines differently).
//
// KYX_UPDATE_EXPECTED=1 in the environment writes the listing anew instead
// of comparing (for a deliberate change of the site; review the diff).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/test_support.h"
#include "grvdll/db_format.h"
#include "grvdll/host_layout.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "templpack/selfextract.h"
#include "webgen/driver.h"
#include "webgen/escape.h"
#include "webgen/items.h"
#include "webgen/templates.h"
#include "textops/utf8.h"
#include "webgen/indexreader.h"
#include "webgen/testing/site_links.h"
#include "webgen/testing/webgen_fixture.h"
#include "textops/ascii.h"

namespace {

using kyxtest::FakeHost;
using webgen_testing::ReadWholeFile;
using webgen_testing::SettingsScope;
using webgen_testing::SiteFixture;
using webgen_testing::WriteWholeFile;

const unsigned kRangeMsg = 0x8150, kStepMsg = 0x8151;

// A 1x1 GIF; the second differs in its one colour.
const std::string kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01"
    "\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
    43);
const std::string kOtherGif = std::string(kGif).replace(13, 3, "\x10\x20\x30");

// The pictures' date; frames show it in the system's short date format.
const grv::TimeRecord kPictureTime = {2024, 5, 17, 9, 30, 0, 0, 0};

std::string Rtf(const std::string& body) { return "{\\rtf1\\ansi " + body + "}"; }

// Pages made from notes: their text comes from the rich-edit control.
const char* const kNotePages[] = {"home.html", "meeting_notes.html", "level_12.html",
                                  "say__hi_____now_.html"};

// The sample: notes, web pages with pictures, a framed picture, attachments
// (one shared name with other contents), links (one to an item that is not
// there), a text file as page, an ".htm" page, deep nesting, two top-level
// items.
grvtest::DbBuilder SampleDatabase() {
  grv::EntryInfo dated;
  dated.time = kPictureTime;
  grvtest::DbBuilder b;
  b.Item("Home", "Home")
      .Note(Rtf("Welcome to the notes.\\par See http://example.com/start or www.example.org.\\par"
                "\\tab Indented  twice & <escaped>."));
  b.Item("Home\\Web", "Web page")
      .File("page.html",
            "<html><head><title>Web</title></head><body bgcolor=\"#ffffff\">"
            "<img src=\"logo.gif\"> <a href=\"guide.pdf\">Guide</a></body></html>")
      .File("logo.gif", kGif, dated)
      .File("guide.pdf", "%PDF-1.4 guide");
  b.Item("Home\\Picture", "Picture")
      .File("photo.gif", kOtherGif, {"Our photo", 0, 0, kPictureTime});
  b.Item("Home\\Meeting", "Meeting notes")
      .Note(Rtf("Agenda\\par 1. Budget\\par 2. Plans"))
      .File("minutes.txt", "minutes")
      .File("logo.gif", kOtherGif, dated);
  std::string deep = "Home\\Deep";
  b.Item(deep, "Deep");
  for (int level = 2; level <= 12; ++level) {
    deep += "\\L" + std::to_string(level);
    b.Item(deep, "Level " + std::to_string(level));
  }
  b.Item(deep).Note(Rtf("The bottom."));
  b.Item("Journal", "Journal").File("journal.txt", "Day one.\r\nDay two.");
  b.Item("Journal\\Say", "Say \"hi\" \\ <now>").Note(Rtf("Quoted title."));
  b.Item("Journal\\Old", "Old page").File("old.htm", "<html><body>old</body></html>");
  b.Item("Journal\\Empty", "Empty");
  b.Link("Home", "Home\\Meeting");
  b.Link("Home\\Web", "Journal\\Say");
  b.Link("Journal", "Gone");
  return b;
}

bool IsNotePage(const std::string& name) {
  return std::find(std::begin(kNotePages), std::end(kNotePages), name) != std::end(kNotePages);
}

// The bytes of a file as both targets write them.
std::string Normalised(const std::string& name, std::string bytes) {
  std::string ext = textops::AsciiLowered(ExtractFileExt(name));
  if (ext == ".html" || ext == ".htm") {
    bytes = ReplaceText(bytes, PageCharsetText(), kTemplateCharsetText);
    std::string date;
    if (platform::FormatShortDate(kPictureTime.year, kPictureTime.month, kPictureTime.day, &date))
      bytes = ReplaceText(bytes, "[" + date + "]", "[short date]");
  }
  if (IsNotePage(name)) {
    bytes = ReplaceText(bytes, "\r\n", "\n");
    bytes = ReplaceText(bytes, "\r", "\n");
  }
  return bytes;
}

std::string ChecksumOf(const std::string& bytes) {
  TTestMemoryStream stream(bytes);
  uint32_t sum = 0;
  StreamChecksum(stream, static_cast<int>(bytes.size()), sum);
  char text[16];
  snprintf(text, sizeof text, "%08x", static_cast<unsigned>(sum));
  return text;
}

// "name checksum" a line, names in lower case and sorted.
std::string SiteListing(const std::string& folder) {
  std::vector<platform::DirEntry> entries;
  platform::ListDirectory(folder, "*", &entries);
  std::map<std::string, std::string> lines;
  for (const platform::DirEntry& entry : entries) {
    if (IsDotEntry(entry.name)) continue;
    std::string name = textops::AsciiLowered(entry.name);
    lines[name] = entry.isDirectory
                      ? "folder"
                      : ChecksumOf(Normalised(name, ReadWholeFile(JoinPath(folder, entry.name))));
  }
  std::string listing;
  for (const auto& line : lines) listing += line.first + " " + line.second + "\n";
  return listing;
}

std::string ExpectedListingPath(const std::string& name) {
  const char* source = std::getenv("KYX_SOURCE");
  return std::string(source ? source : "..") + "/testdata/webgen2/" + name;
}

class SiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.ok()) << site_.problem();
    SetTemplateFolderForTesting(webgen_testing::RepoTemplateFolder());
    // The listing is that of the plain-text route, which stays byte for
    // byte as it was; the built-in converter's pages have tests of their own.
    settings_.SetFlag("LoomwebKeepRTFFormatting", false);
  }
  void TearDown() override { SetTemplateFolderForTesting(""); }

  void Export(const grvtest::DbBuilder& database = SampleDatabase()) {
    GrvHandle db = site_.Open(database);
    ASSERT_TRUE(db);
    FakeHost boxes({platform::kIdNo});
    EXPECT_TRUE(GenerateTreeWeb(site_.Request(db, kRangeMsg, kStepMsg, "C:\\Notes\\Sample.kyx")));
    // The stale link and the web page's guide are no trouble; the only
    // question is the last one.
    EXPECT_EQ(boxes.BoxTexts(),
              "Successfully generated the Webloom. Do you wish to test it within your default web "
              "browser?\n");
  }
  std::string Page(const std::string& name) { return ReadWholeFile(site_.Out(name)); }

  SiteFixture site_;
  SettingsScope settings_;
};

TEST_F(SiteTest, ExportsTheSampleAsTheListingSays) {
  Export();
  std::string listing = SiteListing(site_.out());
  std::string expectedFile = ExpectedListingPath("sample_site.txt");
  if (std::getenv("KYX_UPDATE_EXPECTED")) {
    ASSERT_TRUE(WriteWholeFile(expectedFile, listing)) << expectedFile;
    GTEST_SKIP() << "wrote " << expectedFile;
  }
  EXPECT_EQ(listing, ReadWholeFile(expectedFile)) << "expected in " << expectedFile;
}

TEST_F(SiteTest, EveryPageIsCompleteAndLinkedAsTheTreeSays) {
  Export();
  // Nothing beside the output folder.
  std::vector<platform::DirEntry> root;
  platform::ListDirectory(site_.root(), "*", &root);
  for (const platform::DirEntry& entry : root)
    EXPECT_TRUE(IsDotEntry(entry.name) || entry.name == "site" || entry.name == "db1.kyx")
        << entry.name;

  std::string tree = Page("kyx2web_jstree.html");
  struct TreeNode {
    const char* call;
  };
  // clang-format off
  const TreeNode nodes[] = {
      {"zorbelsoft_adddir(0,\"div1\",\"img0\",\"Home\",\"home.html\");"},
      {"zorbelsoft_addleaf(1,\"img1\",\"Web page\",\"page.html\");"},
      {"zorbelsoft_addleaf(1,\"img1\",\"Picture\",\"photo.html\");"},
      {"zorbelsoft_addleaf(1,\"img1\",\"Meeting notes\",\"meeting_notes.html\");"},
      {"zorbelsoft_addleaf(12,\"img12\",\"Level 12\",\"level_12.html\");"},
      {"zorbelsoft_divstart(0,\"div13\",\"sty1\");"},
      {"zorbelsoft_adddir(0,\"div14\",\"img12\",\"Journal\",\"journal.txt\");"},
      {"zorbelsoft_addleaf(1,\"img13\",\"Say \\\"hi\\\" \\\\ \\x3Cnow>\",\"say__hi_____now_.html\");"},
      {"zorbelsoft_addleaf(1,\"img13\",\"Old page\",\"old.htm\");"},
      {"zorbelsoft_addleaf(1,\"img13\",\"Empty\",\"kyx2web_absent.html\");"},
  };
  // clang-format on
  for (const TreeNode& node : nodes)
    EXPECT_NE(tree.find(node.call), std::string::npos) << node.call;

  // Item pages of ours get the headline once; pages of other kinds are left.
  struct ItemPage {
    const char* name;
    int headlines;
    const char* contains;
  };
  // clang-format off
  const ItemPage pages[] = {
      {"home.html", 1, "zorbelsoft_add_item(\"Meeting notes\",\"meeting_notes.html\");"},
      {"home.html", 1, "<a href='http://example.com/start' target='_blank'>"},
      {"meeting_notes.html", 1, "zorbelsoft_add_item(\"minutes.txt\",\"minutes.txt\",\"minutes.txt\");"},
      {"meeting_notes.html", 1, "zorbelsoft_add_item(\"logo.gif\",\"logo_1.gif\",\"logo.gif\");"},
      {"page.html", 1, "<img src=\"logo.gif\">"},
      {"page.html", 1, "zorbelsoft_add_item(\"Say \\\"hi\\\" \\\\ \\x3Cnow>\",\"say__hi_____now_.html\");"},
      {"say__hi_____now_.html", 1, "<h1 class=\"zorbelsoft-headtitle\">Say &quot;hi&quot; \\ &lt;now&gt;</h1>"},
      {"photo.html", 1, "Our photo  ["},
      {"level_12.html", 1, "The bottom."},
      {"old.htm", 0, "<html><body>old</body></html>"},
      {"journal.txt", 0, "Day one."},
  };
  // clang-format on
  for (const ItemPage& page : pages) {
    std::string text = Page(page.name);
    size_t count = 0;
    for (size_t at = 0; (at = text.find("id=\"zorbelsoft_headline\"", at)) != std::string::npos;
         ++at)
      ++count;
    EXPECT_EQ(count, static_cast<size_t>(page.headlines)) << page.name;
    EXPECT_NE(text.find(page.contains), std::string::npos) << page.name << ": " << page.contains;
  }
  for (const char* name : {"index.html", "kyx2web_jstree.html", "kyx2web_absent.html"})
    for (const char* placeholder :
         {"%DocumentTitle%", "%OutlineItems%", "%TreeOutline%", "%DefaultPage%", "%SplitHoriVert%"})
      EXPECT_EQ(Page(name).find(placeholder), std::string::npos) << name << " " << placeholder;
}

TEST_F(SiteTest, EveryLinkOfEveryPageLeadsToAFileOfTheSite) {
  for (bool outline : {false, true}) {
    settings_.SetFlag("LoomwebSimple", outline);
    for (bool search : {true, false}) {
      settings_.SetFlag("LoomwebSearch", search);
      Export();
      for (const std::string& problem : webgen_testing::SiteLinkProblems(site_.out()))
        ADD_FAILURE() << (outline ? "outline" : "tree") << (search ? ", search: " : ": ")
                      << problem;
    }
  }
}

TEST_F(SiteTest, TheLinkCheckFindsEveryLinkThatLeadsNowhere) {
  ASSERT_TRUE(WriteWholeFile(site_.Out("b.txt"), "b"));
  ASSERT_TRUE(platform::CreateDirectory(site_.Out("sub")));
  ASSERT_TRUE(WriteWholeFile(site_.Out("sub\\c.txt"), "c"));
  ASSERT_TRUE(WriteWholeFile(
      site_.Out("a.html"),
      "<a href=\"b.txt\">ok</a><a href=\"b.txt#x\">ok</a><a href=\"sub/c.txt?q\">ok</a>"
      "<a href=\"http://example.com/x\">ok</a><a href=\"javascript:zorbelsoft_show()\">ok</a>"
      "<a href=\"#top\">ok</a><img src='%62.txt'><a href=\"b.txt&amp;\">bad</a>"
      "<a HREF='missing.html'>bad</a><img src=\"sub/none.gif\">"
      "<script>zorbelsoft_addleaf(1,\"img1\",\"T\",\"b.txt\");zorbelsoft_addleaf(1,\"img1\",\"T\",\"gone.html\");"
      "zorbelsoft_add_item(\"t\",\"b.txt\",\"t\");zorbelsoft_add_item(\"t\",\"gone\\\\2.txt\",\"t\");</script>"));
  std::string found;
  for (const std::string& problem : webgen_testing::SiteLinkProblems(site_.out()))
    found += problem + "\n";
  EXPECT_EQ(found,
            "a.html: b.txt& leads nowhere\n"
            "a.html: missing.html leads nowhere\n"
            "a.html: sub/none.gif leads nowhere\n"
            "a.html: gone.html leads nowhere\n"
            "a.html: gone\\2.txt leads nowhere\n");
}

// The link that the page's menu gives for the line shown as text, or "" when
// there is none; save gets the name a saved copy takes.
std::string MenuLink(const std::string& page, const std::string& text, size_t* from,
                     std::string* save) {
  const std::string call = "zorbelsoft_add_item(\"" + text + "\",\"";
  size_t at = page.find(call, *from);
  if (at == std::string::npos) return "";
  at += call.size();
  const size_t end = page.find('"', at);
  const size_t saveAt = page.find(",\"", end) + 2;
  *save = page.substr(saveAt, page.find('"', saveAt) - saveAt);
  *from = end;
  return page.substr(at, end - at);
}

// The page the tree links for the item titled title.
std::string TreeLink(const std::string& tree, const std::string& title) {
  const std::string leaf = "\"" + title + "\",\"";
  size_t at = tree.find(leaf);
  if (at == std::string::npos) return "";
  at += leaf.size();
  return tree.substr(at, tree.find('"', at) - at);
}

TEST_F(SiteTest, TheSitesOwnNamesAreNeverAnItemsFile) {
  // Every kind of name an item can bring that the site keeps for itself.
  struct OwnName {
    const char* name;
    const char* bytes;
  };
  // clang-format off
  const OwnName attachments[] = {
      {"index.html", "attached index"},         {"kyx2web_search.js", "attached search"},
      {"KYX2WEB_ST_A.JS", "attached terms"},    {"kyx2web_sd_0.js", "attached snippets"},
      {"kyx2web_shared.css", "attached style"}, {"kyx2web_shared.js", "attached script"},
      {"kyx2web_absent.html", "attached absent"}, {"plus.gif", "attached plus"},
  };
  // clang-format on
  grvtest::DbBuilder b;
  b.Item("Web", "Web").File("Index.html", "<html><body>the saved index</body></html>");
  b.Item("Pane", "Pane").File("kyx2web_jstree.html", "<html><body>a saved pane</body></html>");
  b.Item("Named", "index").Note(Rtf("A note titled index."));
  auto files = b.Item("Files", "Files");
  files.Note(Rtf("Files."));
  for (const OwnName& a : attachments) files.File(a.name, a.bytes);
  Export(b);

  EXPECT_NE(Page("index.html").find("<frameset"), std::string::npos);
  const std::string tree = Page("kyx2web_jstree.html");
  EXPECT_NE(tree.find("zorbelsoft_addleaf"), std::string::npos) << "the pane is the site's";
  const struct {
    const char* title;
    const char* holds;
  } pages[] = {
      {"Web", "the saved index"}, {"Pane", "a saved pane"}, {"index", "A note titled index."}};
  for (const auto& page : pages) {
    const std::string link = TreeLink(tree, page.title);
    EXPECT_FALSE(link == "index.html" || link.rfind("kyx2web_", 0) == 0)
        << page.title << ": " << link;
    EXPECT_NE(Page(link).find(page.holds), std::string::npos) << page.title << ": " << link;
  }
  const std::string filesPage = Page(TreeLink(tree, "Files"));
  for (const OwnName& a : attachments) {
    size_t from = 0;
    std::string save;
    const std::string link = MenuLink(filesPage, a.name, &from, &save);
    EXPECT_FALSE(textops::AsciiEqualNoCase(link, a.name)) << a.name;
    EXPECT_EQ(save, a.name);
    EXPECT_EQ(Page(link), a.bytes) << a.name << " as " << link;
  }
  EXPECT_EQ(Page("plus.gif"),
            ReadWholeFile(JoinPath(webgen_testing::RepoTemplateFolder(), "plus.gif")));
  EXPECT_EQ(Page("kyx2web_search.js").find("attached"), std::string::npos);
}

TEST_F(SiteTest, SavedWebPagesLinkEachOthersItemPages) {
  grvtest::DbBuilder b;
  // A namesake far away, first in the list: the sibling still wins.
  b.Item("Other", "Other");
  b.Item("Other\\Far", "Far").File("Next-Page.html", "<html><body>far away</body></html>");
  b.Item("Manual", "Manual")
      .File("index.html",
            "<html><body><a href=\"Arrays-Unions-Enums.html\">Start</a></body></html>");
  b.Item("Manual\\Arrays", "Arrays")
      .File(
          "Arrays-Unions-Enums.html",
          "<html><body><a href=\"Next-Page.html#top\">Next:</a> <a href=\"index.html\">Up:</a> "
          "<a href=\"Missing.html\">gone</a> <a href=\"http://example.com/Next-Page.html\">web</a> "
          "<a href=\"#here\">here</a></body></html>");
  b.Item("Manual\\Next", "Next")
      .File("Next-Page.html",
            "<html><body><a href=\"arrays-unions-enums.HTML\">Prev</a> "
            "<a href=\"Arrays%2DUnions-Enums.html?x=1#s\">Again</a></body></html>");
  Export(b);

  const std::string tree = Page("kyx2web_jstree.html");
  const std::string manual = TreeLink(tree, "Manual"), arrays = TreeLink(tree, "Arrays"),
                    next = TreeLink(tree, "Next"), far = TreeLink(tree, "Far");
  ASSERT_NE(next, far);
  const struct {
    std::string page;
    std::string contains;
    // clang-format off
  } links[] = {
      {manual, "<a href=\"" + arrays + "\">Start</a>"},
      {arrays, "<a href=\"" + next + "#top\">Next:</a>"},
      {arrays, "<a href=\"" + manual + "\">Up:</a>"},
      {arrays, "<a href=\"Missing.html\">gone</a>"},
      {arrays, "<a href=\"http://example.com/Next-Page.html\">web</a>"},
      {arrays, "<a href=\"#here\">here</a>"},
      {next, "<a href=\"" + arrays + "\">Prev</a>"},
      {next, "<a href=\"" + arrays + "?x=1#s\">Again</a>"},
  };
  // clang-format on
  for (const auto& link : links)
    EXPECT_NE(Page(link.page).find(link.contains), std::string::npos)
        << link.page << ": " << link.contains;
  EXPECT_NE(arrays, "arrays-unions-enums.html");
}

TEST_F(SiteTest, AttachmentsOfOneNameKeepItForTheReader) {
  grvtest::DbBuilder b;
  for (const char* item : {"One", "Two", "Three"})
    b.Item(item, item).Note(Rtf(item)).File("README", std::string("read me of ") + item);
  Export(b);
  const std::string tree = Page("kyx2web_jstree.html");
  std::vector<std::string> written;
  for (const char* item : {"One", "Two", "Three"}) {
    size_t from = 0;
    std::string save;
    const std::string link = MenuLink(Page(TreeLink(tree, item)), "README", &from, &save);
    EXPECT_EQ(save, "README") << item;
    EXPECT_EQ(Page(link), std::string("read me of ") + item) << item << " links " << link;
    written.push_back(link);
  }
  std::sort(written.begin(), written.end());
  EXPECT_TRUE(std::unique(written.begin(), written.end()) == written.end()) << "three files";
}

TEST_F(SiteTest, TheStaticOutlineListsEveryItem) {
  settings_.SetFlag("LoomwebSimple", true);
  Export();
  std::string outline = Page("kyx2web_outline.html");
  // clang-format off
  const char* const rows[] = {
      "<a href=\"home.html\" target=\"__tsq_data_pane\" title=\"Attachments(0), ItemLinks(1)\">Home</a>",
      "&nbsp;&nbsp;&nbsp;<a href=\"meeting_notes.html\" target=\"__tsq_data_pane\" "
      "title=\"Attachments(2), ItemLinks(1)\">Meeting notes</a>",
      "<a href=\"level_12.html\" target=\"__tsq_data_pane\" title=\"Level 12\">Level 12</a>",
      "<a href=\"kyx2web_absent.html\" target=\"__tsq_data_pane\" title=\"Empty\">Empty</a>",
      "<a href=\"old.htm\" target=\"__tsq_data_pane\" title=\"Old page\">Old page</a>",
  };
  // clang-format on
  for (const char* row : rows) EXPECT_NE(outline.find(row), std::string::npos) << row;
  // The add-on folder's pictures (here the repository's, plus.gif among
  // them) are copied in either pane; the tree page is not.
  EXPECT_FALSE(PathExists(site_.Out("kyx2web_jstree.html")));
  EXPECT_NE(Page("index.html").find("src=\"kyx2web_outline.html\""), std::string::npos);
}

// With the search on, the pages refer to the shared style and script instead
// of carrying them, and are otherwise the same bytes; the index holds the
// words of every kind of page as written, before the headline came.
TEST_F(SiteTest, WithSearchPagesShareStyleAndScriptAndTheIndexHoldsTheirWords) {
  Export();
  std::map<std::string, std::string> plain;
  for (const char* name : {"home.html", "meeting_notes.html", "page.html", "photo.html",
                           "level_12.html", "say__hi_____now_.html"})
    plain[name] = Page(name);

  SiteFixture searched;
  ASSERT_TRUE(searched.ok()) << searched.problem();
  settings_.SetFlag("LoomwebSearch", true);
  GrvHandle db = searched.Open(SampleDatabase());
  ASSERT_TRUE(db);
  {
    FakeHost boxes({platform::kIdNo});
    EXPECT_TRUE(
        GenerateTreeWeb(searched.Request(db, kRangeMsg, kStepMsg, "C:\\Notes\\Sample.kyx")));
    EXPECT_EQ(1u, boxes.Boxes().size()) << boxes.BoxTexts();
  }
  auto templateText = [](const char* name) {
    return ReadWholeFile(JoinPath(webgen_testing::RepoTemplateFolder(), name));
  };
  const size_t sharedBytes = templateText("kyx2web_shared_style.html").size() +
                             templateText("kyx2web_shared_headline.html").size();
  const size_t wholeBytes =
      templateText("kyx2web_htmlstyle.html").size() + templateText("kyx2web_headline.html").size();
  EXPECT_LE(sharedBytes, 1024u);
  for (const auto& page : plain) {
    std::string text = ReadWholeFile(searched.Out(page.first));
    EXPECT_EQ(page.second.size() - wholeBytes + sharedBytes, text.size()) << page.first;
    EXPECT_EQ(std::string::npos, text.find("<style")) << page.first;
    EXPECT_NE(std::string::npos, text.find("<link rel=\"stylesheet\" href=\"kyx2web_shared.css\">"))
        << page.first;
    EXPECT_NE(std::string::npos, text.find("<script src=\"kyx2web_shared.js\"></script>"))
        << page.first;
  }
  for (const char* name : {"kyx2web_shared.css", "kyx2web_shared.js"})
    EXPECT_EQ(templateText(name), ReadWholeFile(searched.Out(name))) << name;
  std::string tree = ReadWholeFile(searched.Out("kyx2web_jstree.html"));
  EXPECT_NE(std::string::npos, tree.find("id=\"zorbelsoft_query\"")) << "the search box";
  EXPECT_NE(std::string::npos,
            tree.find("zorbelsoft_adddir(0,\"div1\",\"img0\",\"Home\",\"home.html\");"));
  EXPECT_NE(std::string::npos,
            ReadWholeFile(searched.Out("index.html")).find("zorbelsoft_site.frameset();"));

  // The index names items by their place in the tree's list: its calls in
  // order give each number its title and page.
  std::vector<std::pair<std::string, std::string>> rows;  // title, page
  for (size_t at = tree.find("zorbelsoft_add"); at != std::string::npos;
       at = tree.find("zorbelsoft_add", at + 1)) {
    size_t open = tree.find('(', at);
    if (open == std::string::npos || open + 1 >= tree.size() ||
        !isdigit(static_cast<unsigned char>(tree[open + 1])))
      continue;
    std::vector<std::string> strings;
    size_t i = open;
    while (i < tree.size() && tree[i] != ';') {
      if (tree[i] != '"') {
        ++i;
        continue;
      }
      size_t end = i + 1;
      while (end < tree.size() && tree[end] != '"') end += tree[end] == '\\' ? 2 : 1;
      strings.push_back(
          textops::EncodeUtf8(searchindex::UnescapeScriptString(tree.substr(i + 1, end - i - 1))));
      i = end + 1;
    }
    ASSERT_GE(strings.size(), 2u) << tree.substr(at, 80);
    rows.emplace_back(strings[strings.size() - 2], strings.back());
  }
  searchindex::TIndexReader index(searched.out());
  ASSERT_TRUE(index.ok()) << index.problem();
  ASSERT_EQ(rows.size(), index.Items().size());
  auto itemOf = [&rows](const std::string& title) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].first == title) return static_cast<int>(i);
    return -1;
  };
  const struct {
    const char* word;
    const char* title;  // the one item holding it
    bool inTitle, inAttachment;
    // clang-format off
  } words[] = {
      {"welcome", "Home", false, false},             // a converted note
      {"agenda", "Meeting notes", false, false},
      {"minutes", "Meeting notes", false, true},     // an attachment's name
      {"guide", "Web page", false, false},           // web content
      {"bottom", "Level 12", false, false},
      {"old", "Old page", true, false},              // an .htm page, and its title
      {"quoted", "Say \"hi\" \\ <now>", false, false},
      {"day", "Journal", false, false},              // a text file as page
  };
  // clang-format on
  for (const auto& w : words) {
    std::vector<searchindex::TReadPosting> postings = index.PostingsOf(w.word);
    ASSERT_EQ(1u, postings.size()) << w.word;
    EXPECT_EQ(itemOf(w.title), static_cast<int>(postings[0].doc)) << w.word;
    EXPECT_EQ(w.inTitle, postings[0].title) << w.word;
    EXPECT_EQ(w.inAttachment, postings[0].attachment) << w.word;
  }
  // The headline's menus are not the note's text.
  EXPECT_TRUE(index.PostingsOf("related").empty());
  EXPECT_EQ("kyx2web_absent.html", rows[itemOf("Empty")].second);
  EXPECT_EQ(itemOf("Journal"), index.Items()[itemOf("Old page")].parent);
  // The .html pages the export wrote tell the pane their text; the pane
  // never opens web content (it may run scripts), an .htm or a .txt page:
  // those keep a snippet.
  const int web = itemOf("Web page");
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& page = rows[i].second;
    const bool own = page.size() > 5 && page.compare(page.size() - 5, 5, ".html") == 0 &&
                     page != "kyx2web_absent.html" && static_cast<int>(i) != web;
    EXPECT_EQ(own, index.Items()[i].reports) << page;
    if (own || page == "kyx2web_absent.html") EXPECT_EQ("", index.Items()[i].excerpt) << page;
  }
  EXPECT_NE(std::string::npos, index.Items()[itemOf("Old page")].excerpt.find("old"))
      << "the .htm page";
  EXPECT_NE(std::string::npos, index.Items()[web].excerpt.find("Guide")) << "web content";
}

}  // namespace
