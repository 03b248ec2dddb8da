/*
 * Runs the export of single items against small databases built in each test and checks what it
 * leaves behind: the item's PageFile and Attachments, the bytes of the files in the output folder,
 * and the message boxes shown. A DbBuilder describes items and files, the site opens it as a
 * database, and Export runs ExportItemFiles for one path. Exports in one test share the output
 * folder, so their order decides which file keeps a name and which gets a number. The later tests
 * call the link scanner, link renaming, file comparison, name check and nearest item search
 * directly, with tables of cases.
 */
#include "webgen/webcontent.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "base/files.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "testing/links.h"
#include "webgen/escape.h"
#include "webgen/notetext.h"
#include "webgen/export_run.h"
#include "webgen/templates.h"
#include "webgen/testing/webgen_fixture.h"

namespace {

using kyxtest::FakeHost;
using kyxtest::ScratchFolder;
using webgen_testing::Joined;
using webgen_testing::ReadWholeFile;
using webgen_testing::SettingsScope;
using webgen_testing::SiteFixture;
using webgen_testing::WriteWholeFile;

// Ends in a backslash, because item paths are appended to it without a separator: "Home" becomes
// "\Organizer\data\Home".
const char kRoot[] = "\\Organizer\\data\\";
// As long as kOtherGif (ten bytes each), so the two pictures differ in their bytes but not in
// their size.
const std::string kGif = "GIF89a-one";
const std::string kOtherGif = "GIF89a-two";

// Makes the entry data of a file. The time is fixed at 9 March 2024 and must stay the same date as
// in ShortDate, which the picture frame test expects on the page. In the tests below an attributes
// value of 4 leaves a file out, and bit zero of appAttributes keeps web content from being
// exported.
grv::EntryInfo Info(const std::string& hint, uint32_t appAttributes = 0, int32_t attributes = 0) {
  grv::EntryInfo info;
  info.hint = hint;
  info.appAttributes = appAttributes;
  info.attributes = attributes;
  grv::TimeRecord t;
  t.year = 2024;
  t.month = 3;
  t.day = 9;
  info.time = t;
  return info;
}

// Asks the platform to format the date instead of spelling it out, so the expected text follows
// the date format of the machine the test runs on.
std::string ShortDate() {
  std::string date;
  EXPECT_TRUE(platform::FormatShortDate(2024, 3, 9, &date));
  return date;
}

// Holds one output folder and one item list for the whole test. Tests that loop over cases with
// the same file names make their own SiteFixture instead, since files left by one case would make
// the next one share or rename its own.
class WebContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.ok()) << site_.problem();
    SetTemplateFolderForTesting(webgen_testing::RepoTemplateFolder());
  }
  void TearDown() override { SetTemplateFolderForTesting(""); }

  // Runs ExportItemFiles for the item at path (below the data root).
  __TTreeWebItem& Export(GrvHandle db, const std::string& path, const std::string& page = "",
                         const TGRV_DllWrapper* engine = nullptr) {
    // The list holds pointers, so the returned reference stays good when later calls add more
    // items; the renaming test reads its second item after exporting a third.
    items_.Add(new __TTreeWebItem);
    __TTreeWebItem& item = *items_[items_.Count() - 1];
    item.Name = kRoot + path;
    item.PageFile = page;
    // Each call has a run of its own. Of what the fixture holds, only the output folder and the
    // item list carry over from one export to the next, so a name clash between items shows up
    // through the files already in the folder.
    TExportRun run(
        webgen_testing::RunRequest(0, 0, 0, engine ? *engine : site_.engine(), db, site_.out()));
    ExportItemFiles(run, item);
    return item;
  }
  std::string OutText(const std::string& name) { return ReadWholeFile(site_.Out(name)); }

  SiteFixture site_;
  SettingsScope settings_;
  TTreeWebItemList items_;
};

TEST_F(WebContentTest, AnItemWithANotePageGetsAllItsFilesAsAttachments) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home")
      .Note("{\\rtf1 x}")
      .File("page.html", "<img src=\"pic.gif\">")
      .File("pic.gif", kGif)
      .File("skipped.txt", "x", Info("", 0, 4));
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  // Has to exist before the export, as it collects the message boxes that the checks at the end
  // look at.
  FakeHost boxes;
  // A page name set beforehand stands for the page of the note. With it, page.html is not chosen
  // as web content and goes to the attachments, and so does pic.gif although page.html links it.
  __TTreeWebItem& item = Export(db, "Home", site_.Out("home.html"));
  EXPECT_PRED2(SameText, item.PageFile, site_.Out("home.html"));
  EXPECT_EQ(Joined(item.Attachments), "page.html|pic.gif");
  EXPECT_EQ(OutText("page.html"), "<img src=\"pic.gif\">");
  EXPECT_EQ(OutText("pic.gif"), kGif);
  EXPECT_FALSE(PathExists(site_.Out("skipped.txt")));

  // A note is not a file to attach: an item with nothing else ends with no attachments and without
  // a message.
  grvtest::DbBuilder noteOnly;
  noteOnly.Item("Solo", "Solo").Note("{\\rtf1 x}");
  __TTreeWebItem& solo = Export(site_.Open(noteOnly), "Solo", site_.Out("solo.html"));
  EXPECT_EQ(solo.Attachments.Count(), 0);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
}

// The value 4 is compared as a whole and not as a bit: a.txt with 5 is listed, hidden.txt with 4
// is not. A file whose name only begins like the note's is left out as well, and the rest keep the
// order in which they were added.
TEST_F(WebContentTest, ListsTheItemFilesWithoutTheNoteAndValueFour) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home")
      .File("b.txt", "b")
      .Note("{\\rtf1 x}")
      .File("_~_~_NOTES.rtf.bak", "old note")
      .File("hidden.txt", "h", Info("", 0, 4))
      .File("a.txt", "a", Info("", 0, 5));
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  EXPECT_EQ(Joined(ListItemFiles(site_.engine(), db, std::string(kRoot) + "Home")), "b.txt|a.txt");
  EXPECT_TRUE(ListItemFiles(site_.engine(), 0, std::string(kRoot) + "Home").empty());
  EXPECT_TRUE(ListItemFiles(site_.engine(), db, "").empty());

  // Set up after the calls with no database and no name, so the one box counted belongs to the
  // item that does not exist.
  FakeHost boxes;
  EXPECT_TRUE(ListItemFiles(site_.engine(), db, std::string(kRoot) + "Nowhere").empty());
  EXPECT_EQ(boxes.Boxes().size(), 1u) << boxes.BoxTexts();
}

// The web content is chosen by the order of the extension list, not by the
// order of the files.
TEST_F(WebContentTest, ChoosesTheWebContentByTheExtensionList) {
  // The item's files are readme.txt, photo.gif and noext. A chosen picture gives a frame page, so
  // page is photo.html where photo.gif wins. ".PNG;.GIF" finds photo.gif, so case does not matter;
  // the empty entry in ";.txt" matches the file without an extension and comes before .txt; ".doc"
  // matches none.
  struct ChoiceCase {
    const char* exts;  // nullptr: the default list
    const char* page;
    const char* attachments;
  };
  // clang-format off
  const ChoiceCase cases[] = {
      {nullptr, "photo.html", "readme.txt|noext"},
      {".txt", "readme.txt", "photo.gif|noext"},
      {".PNG;.GIF", "photo.html", "readme.txt|noext"},
      {";.txt", "noext", "readme.txt|photo.gif"},
      {".doc", "", "readme.txt|photo.gif|noext"},
  };
  // clang-format on
  for (const ChoiceCase& c : cases) {
    // A new site and new settings for each case, so that neither exported files nor the extension
    // list reach the next one.
    SiteFixture site;
    SettingsScope settings;
    if (c.exts) settings.SetString("BrowseWebFileExts", c.exts);
    grvtest::DbBuilder b;
    b.Item("Home", "Home")
        .File("readme.txt", "read me")
        .File("photo.gif", kGif, Info("Our photo"))
        .File("noext", "no extension");
    GrvHandle db = site.Open(b);
    ASSERT_TRUE(db);
    __TTreeWebItem item;
    item.Name = std::string(kRoot) + "Home";
    TExportRun run(webgen_testing::RunRequest(0, 0, 0, site.engine(), db, site.out()));
    bool result = ExportItemFiles(run, item);
    // The export returns true just when it found web content. For ".doc" it returns false and
    // leaves the page empty, yet the attachments are still written, as the loop below checks.
    EXPECT_EQ(result, *c.page != 0) << (c.exts ? c.exts : "default");
    EXPECT_EQ(ExtractFileName(item.PageFile), c.page) << (c.exts ? c.exts : "default");
    EXPECT_EQ(Joined(item.Attachments), c.attachments) << (c.exts ? c.exts : "default");
    for (int i = 0; i < item.Attachments.Count(); ++i)
      EXPECT_TRUE(PathExists(site.Out(item.Attachments.Get(i)))) << item.Attachments.Get(i);
  }
}

// The title is the item's hint or, if that is empty, the picture's file name in lower case. The
// line under the picture is the file's hint, escaped for HTML, then two blanks and the date in
// brackets; without a hint the date stands alone, with no blanks before it.
TEST_F(WebContentTest, FramesAPictureWithTitleHintAndDate) {
  struct FrameCase {
    const char* itemHint;
    const char* fileHint;
    std::string title, hint;
  };
  // clang-format off
  const FrameCase cases[] = {
      {"Holiday", "Beach  & sun", "Holiday", "Beach  &amp; sun  [" + ShortDate() + "]"},
      {"Holiday", "", "Holiday", "[" + ShortDate() + "]"},
      {"", "<b>", "photo.gif", "&lt;b&gt;  [" + ShortDate() + "]"},
  };
  // clang-format on
  for (const FrameCase& c : cases) {
    SiteFixture site;
    grvtest::DbBuilder b;
    b.Item("Home", c.itemHint).File("Photo.gif", kGif, Info(c.fileHint));
    GrvHandle db = site.Open(b);
    ASSERT_TRUE(db);
    __TTreeWebItem item;
    item.Name = std::string(kRoot) + "Home";
    TExportRun run(webgen_testing::RunRequest(0, 0, 0, site.engine(), db, site.out()));
    EXPECT_TRUE(ExportItemFiles(run, item));
    EXPECT_PRED2(SameText, item.PageFile, site.Out("photo.html")) << c.fileHint;
    EXPECT_EQ(item.Attachments.Count(), 0);
    EXPECT_EQ(ReadWholeFile(site.Out("photo.gif")), kGif);
    std::string html = ReadWholeFile(item.PageFile);
    EXPECT_NE(html.find("<title>" + c.title + "</title>"), std::string::npos) << html;
    // The brackets around the expected text make it the whole content of an element, so extra
    // blanks or a leftover hint would fail the check.
    EXPECT_NE(html.find(">" + c.hint + "<"), std::string::npos) << c.hint << "\n" << html;
    EXPECT_NE(html.find("src=\"photo.gif\""), std::string::npos) << html;
    EXPECT_NE(html.find(PageCharsetText()), std::string::npos) << html;
  }
}

// With frames off the picture file itself becomes the item's page, and no HTML page is made for
// it.
TEST_F(WebContentTest, UsesThePictureItselfWhenFramesAreOff) {
  settings_.SetFlag("PhotoFrameEnabled", false);
  grvtest::DbBuilder b;
  b.Item("Home", "Home").File("photo.gif", kGif);
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  __TTreeWebItem& item = Export(db, "Home");
  EXPECT_PRED2(SameText, item.PageFile, site_.Out("photo.gif"));
  EXPECT_FALSE(PathExists(site_.Out("photo.html")));
}

// The marked page is still the item's web content, so nothing of the item is written, not even
// doc.txt. Both names are kept as attachments, while the page name stays empty.
TEST_F(WebContentTest, LeavesWebContentMarkedByAppAttributeBitZeroUnexported) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home").File("doc.txt", "d").File("page.html", "<p>", Info("", 1));
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  __TTreeWebItem& item = Export(db, "Home");
  EXPECT_EQ(item.PageFile, "");
  EXPECT_EQ(Joined(item.Attachments), "doc.txt|page.html");
  EXPECT_FALSE(PathExists(site_.Out("page.html")));
  EXPECT_FALSE(PathExists(site_.Out("doc.txt")));
}

// The page links its files with single quotes, double quotes and no quotes, and each of the three
// is found and written beside it. They are then no attachments, which leaves extra.zip. The script
// call names x.gif, which the item does not have, and must cause neither a file nor a message.
TEST_F(WebContentTest, ExportsWhatAPageUsesBesideItAndNotAsAttachment) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home")
      .File("Index.HTML",
            "<body background='bg.gif'><img src=\"logo.gif\"><a href=doc.pdf>doc</a>"
            "<a href=\"javascript:go('x.gif')\">js</a></body>")
      .File("logo.gif", kGif)
      .File("bg.gif", kOtherGif)
      .File("doc.pdf", "pdf")
      .File("extra.zip", "zip");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  FakeHost boxes;
  __TTreeWebItem& item = Export(db, "Home");
  EXPECT_PRED2(SameText, item.PageFile, site_.Out("index.html"));
  EXPECT_EQ(Joined(item.Attachments), "extra.zip");
  EXPECT_EQ(OutText("logo.gif"), kGif);
  EXPECT_EQ(OutText("bg.gif"), kOtherGif);
  EXPECT_EQ(OutText("doc.pdf"), "pdf");
  EXPECT_EQ(OutText("extra.zip"), "zip");
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
}

// A file whose name is taken is compared with what is there: equal bytes share the file, others
// get the next free number, so C, D and E end with 1, 2 and 3. The renamed files are in lower case
// while the shared one keeps its spelling. E shows that an equal size is not enough.
TEST_F(WebContentTest, SharesEqualAttachmentsAndRenamesDifferentOnes) {
  grvtest::DbBuilder b;
  b.Item("A", "A").Note("{\\rtf1 a}").File("Data.bin", "same");
  b.Item("B", "B").Note("{\\rtf1 b}").File("Data.bin", "same");
  b.Item("C", "C").Note("{\\rtf1 c}").File("Data.bin", "different");
  b.Item("D", "D").Note("{\\rtf1 d}").File("Data.bin", "different again");
  b.Item("E", "E").Note("{\\rtf1 e}").File("Data.bin", "samf");  // the size of "same"
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  // B's copy, equal to A's, is not kept: C gets the first number.
  const char* const expected[] = {"Data.bin", "Data.bin", "data_1.bin", "data_2.bin", "data_3.bin"};
  const char* const contents[] = {"same", "same", "different", "different again", "samf"};
  int i = 0;
  for (const char* path : {"A", "B", "C", "D", "E"}) {
    __TTreeWebItem& item = Export(db, path, site_.Out(std::string(path) + ".html"));
    EXPECT_EQ(Joined(item.Attachments), expected[i]) << path;
    EXPECT_EQ(OutText(item.Attachments.Get(0)), contents[i]) << path;
    ++i;
  }
}

// A folder holds a name just as a file does. As "sub" has no extension, the number goes at its
// end.
TEST_F(WebContentTest, GivesAFileNamedLikeAFolderInTheOutputANewName) {
  grvtest::DbBuilder b;
  b.Item("A", "A").Note("{\\rtf1 a}").File("sub", "a file called sub");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  ASSERT_TRUE(platform::CreateDirectory(site_.Out("sub")));
  __TTreeWebItem& item = Export(db, "A", site_.Out("a.html"));
  EXPECT_EQ(Joined(item.Attachments), "sub_1");
  EXPECT_EQ(OutText("sub_1"), "a file called sub");
}

// Names clash without regard to case: B's PIC.gif meets A's pic.gif, has other bytes and becomes
// pic_1.gif. The link follows, but the same name in the page's text stays. C's same.gif equals the
// one B wrote, so it is shared and its link is left alone.
TEST_F(WebContentTest, RenamesEveryLinkToAPictureThatHadToChangeName) {
  grvtest::DbBuilder b;
  b.Item("A", "A").File("a.html", "<img src=\"pic.gif\">").File("pic.gif", kGif);
  b.Item("B", "B")
      .File("b.html", "<img src=\"PIC.gif\"><p>see pic.gif</p><img src=\"same.gif\">")
      .File("PIC.gif", kOtherGif)
      .File("same.gif", kGif);
  b.Item("C", "C").File("c.html", "<img src=\"same.gif\">").File("same.gif", kGif);
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  Export(db, "A");
  __TTreeWebItem& second = Export(db, "B");
  Export(db, "C");
  EXPECT_EQ(OutText("a.html"), "<img src=\"pic.gif\">");
  EXPECT_EQ(OutText("pic.gif"), kGif);
  EXPECT_EQ(OutText("pic_1.gif"), kOtherGif);
  EXPECT_EQ(ReadWholeFile(second.PageFile),
            "<img src=\"pic_1.gif\"><p>see pic.gif</p><img src=\"same.gif\">");
  EXPECT_EQ(OutText("c.html"), "<img src=\"same.gif\">");
  EXPECT_FALSE(PathExists(site_.Out("same_1.gif")));
}

// Each refused link is passed over without a message, and its file is not fetched by its last part
// either: x.gif is in the item but stays a plain attachment. The link "sub/pic.gif" is allowed and
// is found in the sub-item "sub", whose name becomes a folder in the output.
TEST_F(WebContentTest, WritesNothingOutsideTheOutputFolder) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home")
      .File("page.html",
            "<img src=\"../../x.gif\"><img src=\"..\\y.gif\"><img src=\"C:\\z.gif\">"
            "<img src=\"\\w.gif\"><img src=\"/v.gif\"><img src=\"sub/pic.gif\">"
            "<img src='sub/.. /u.gif'><a href=\"http://example.org/\">out</a>")
      .File("x.gif", "x");
  b.Item("Home\\sub", "Sub").File("pic.gif", kGif);
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  FakeHost boxes;
  __TTreeWebItem& item = Export(db, "Home");
  EXPECT_PRED2(SameText, item.PageFile, site_.Out("page.html"));
  EXPECT_EQ(ReadWholeFile(JoinPath(site_.Out("sub"), "pic.gif")), kGif);
  for (const char* name : {"x.gif", "y.gif", "z.gif", "w.gif", "v.gif", "u.gif"}) {
    EXPECT_FALSE(PathExists(JoinPath(site_.root(), name))) << name;
    EXPECT_FALSE(PathExists(JoinPath(JoinPath(site_.root(), ".."), name))) << name;
  }
  EXPECT_EQ(Joined(item.Attachments), "x.gif");
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
}

// A sub-folder of the output folder that is a link leads elsewhere: the
// engine is not asked to write below it, the page says once which file was
// left out and why, and the folder the link leads to gets nothing.
TEST_F(WebContentTest, WritesNothingBelowASubFolderThatIsALink) {
  grvtest::DbBuilder b;
  b.Item("Home", "Home")
      .File("page.html", "<img src=\"sub/pic.gif\"><img src=\"top.gif\">")
      .File("top.gif", kOtherGif);
  b.Item("Home\\sub", "Sub").File("pic.gif", kGif);
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  ScratchFolder elsewhere;
  ASSERT_TRUE(elsewhere.ok());
  const std::string link = site_.Out("sub");
  ASSERT_TRUE(kyxtest::MakeSymbolicLink(elsewhere.Path(), link, true));
  // Removes the link however the test ends, also when an ASSERT returns early. It is declared
  // after elsewhere, so it is destroyed first, while the folder the link leads to still exists.
  struct RemoveLink {
    std::string path;
    ~RemoveLink() { kyxtest::RemoveSymbolicLink(path); }
  } removeLink{link};
  FakeHost boxes;
  __TTreeWebItem& item = Export(db, "Home");
  EXPECT_PRED2(SameText, item.PageFile, site_.Out("page.html"));
  EXPECT_EQ(OutText("top.gif"), kOtherGif);
  EXPECT_FALSE(PathExists(JoinPath(elsewhere.Path(), "pic.gif"))) << "written through the link";
  // One box covers both the refused file and the page's summary; top.gif, which lies beside the
  // page, is exported as usual.
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.BoxTexts();
  const std::string text = boxes.Boxes()[0].text;
  EXPECT_NE(text.find("is a link"), std::string::npos) << text;
  EXPECT_NE(text.find("File: " + JoinPath(site_.out(), "sub/pic.gif")), std::string::npos) << text;
  EXPECT_NE(text.find("(error " + std::to_string(platform::LinkRefusedError()) + ")"),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find("1 file linked from page.html could not be exported (the first: sub/pic.gif)"),
      std::string::npos)
      << text;
}

// Links name a file by their part before a fragment or query, with percent
// escapes decoded; links that name no file of the item stay as they are,
// without a message, and a linked file that had to be renamed keeps the
// link's fragment or query.
TEST_F(WebContentTest, LinksNameFilesWithoutFragmentQueryOrEscapesAndOthersAreLeftAlone) {
  const std::string links =
      "<a href=\"#top\">t</a><a href=\"?page=2\">p</a><a href=\"other.html\">o</a>"
      "<img src=\"pic.png?v=2\"><img src=\"my%20pic.png#x\"><img src=\"missing.gif\">"
      "<a href=\"http://example.org/a.png\">w</a><a href=\"page.html#top\">up</a>";
  grvtest::DbBuilder b;
  // Has the same three names that Home uses, with other contents, so that in the second half of
  // the test all three of Home's files must be renamed.
  b.Item("First", "First")
      .File("first.html", "x")
      .File("pic.png", kOtherGif)
      .File("my pic.png", "y")
      .File("page.html", "another page");
  b.Item("Home", "Home")
      .File("page.html", links)
      .File("pic.png", kGif)
      .File("my pic.png", "my picture")
      .File("notes.txt", "n");
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  FakeHost boxes;
  // Alone in the folder, the files keep their names and the page its bytes.
  __TTreeWebItem& item = Export(db, "Home");
  EXPECT_EQ(boxes.BoxTexts(), "");
  EXPECT_EQ(OutText("page.html"), links);
  EXPECT_EQ(OutText("pic.png"), kGif);
  EXPECT_EQ(OutText("my pic.png"), "my picture");
  EXPECT_EQ(Joined(item.Attachments), "notes.txt");

  // Where other files hold the names, the links get the new names and keep
  // the rest.
  for (const char* name : {"pic.png", "my pic.png", "page.html"})
    ASSERT_TRUE(platform::DeleteFile(site_.Out(name))) << name;
  Export(db, "First");
  __TTreeWebItem& renamed = Export(db, "Home");
  EXPECT_EQ(boxes.BoxTexts(), "");
  EXPECT_EQ(ExtractFileName(renamed.PageFile), "page_1.html");
  // The replaced pieces include the query or fragment, so that "pic.png?v=2" does not also hit the
  // end of "my%20pic.png#x". The renamed file has underscores for its blanks, so its link needs no
  // escape any more. The page's link to itself follows its new name too, and the links to
  // other.html, missing.gif and the web address stay.
  std::string expected = ReplaceText(ReplaceText(ReplaceText(links, "pic.png?v=2", "pic_1.png?v=2"),
                                                 "my%20pic.png#x", "my_pic_1.png#x"),
                                     "page.html#top", "page_1.html#top");
  EXPECT_EQ(ReadWholeFile(renamed.PageFile), expected);
  EXPECT_EQ(OutText("pic_1.png"), kGif);
  EXPECT_EQ(OutText("my_pic_1.png"), "my picture");
}

// The engine's export of a named file, failing for every file.
grv_export_file_fn gRealExportFile = nullptr;
// Drops the target the export asked for and calls the engine's own function, so the error reported
// is a real one of the engine. It stands in for a plain function pointer and can capture nothing,
// which is why the real function is kept in a global that must be set first.
int32_t GRV_CALL EveryFileExportFails(GrvHandle db, const char* path, const char*) {
  return gRealExportFile(db, path, "");
}

// Linked files that cannot be exported are reported once for the page,
// with the engine's error and how many there were.
TEST_F(WebContentTest, LinkedFilesThatFailAreReportedOncePerPage) {
  // Fifty different link values name only five files: i = 7 gives "p2.gif?n=7", the same file as i
  // = 2 and i = 12. The message must therefore count 5 files, not 50 links.
  std::string page;
  for (int i = 0; i < 50; ++i)
    page += "<img src=\"p" + std::to_string(i % 5) + ".gif?n=" + std::to_string(i) + "\">";
  grvtest::DbBuilder b;
  b.Item("Home", "Home").File("page.html", page);
  for (int i = 0; i < 5; ++i) b.Item("Home", "Home").File("p" + std::to_string(i) + ".gif", kGif);
  GrvHandle db = site_.Open(b);
  ASSERT_TRUE(db);
  TGRV_DllWrapper engine(site_.engine().Module());
  gRealExportFile = engine.grv_export_file;
  engine.grv_export_file = &EveryFileExportFails;
  FakeHost boxes;
  __TTreeWebItem& item = Export(db, "Home", "", &engine);
  EXPECT_PRED2(SameText, item.PageFile, site_.Out("page.html"));
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.BoxTexts();
  const std::string text = boxes.Boxes()[0].text;
  EXPECT_NE(text.find("MsgID="), std::string::npos) << text;
  EXPECT_NE(text.find("5 files linked from page.html could not be exported"), std::string::npos)
      << text;
  EXPECT_EQ(boxes.Boxes()[0].flags, 0x10u);
}

TEST(LinkScanner, CollectsAttributeValues) {
  // The name must be followed by "=", with blanks allowed around it, so srcset gives nothing while
  // datasrc counts as src. Either kind of quote ends a quoted value, and a tab does not end an
  // unquoted one. An attribute at the very start of the text, or with too little text after it as
  // in the "a" case, gives nothing; the dots keep the other cases clear of that limit.
  struct ScanCase {
    const char* text;
    const char* attribute;
    const char* values;  // joined with "|"
  };
  // clang-format off
  const ScanCase cases[] = {
      {"<img src=\"a.gif\" SRC='b.gif'>........", "src", "a.gif|b.gif"},
      {"<img src = \n a.gif>.......", "src", "a.gif"},
      {"<img src=a\tb.gif alt=x>.......", "src", "a\tb.gif"},
      {"<img src=\"a b.gif\">.......", "src", "a b.gif"},
      {"<img src=\"a.gif'>.......", "src", "a.gif"},
      {"document.write(\"<img src=\\\"s.gif\\\">\");.......", "src", "s.gif"},
      {"x = '<img src=\\\"t.gif\\\">';.......", "src", "t.gif"},
      {"<a href=\"javascript:open('p.gif')\">.......", "href", ""},
      {"<a href=\"JavaScript:x\">.......", "href", ""},
      {"<a href=\"\">.......", "href", ""},
      {"<img srcset=\"a.gif\">.......", "src", ""},
      {"<x datasrc=\"d.gif\">.......", "src", "d.gif"},
      {"<img src=\"a.gif\"><img src=\"A.GIF\">.......", "src", "a.gif"},
      {"<img src=\"a.gif\">", "src", "a.gif"},
      {"<img src=\"a\">", "src", ""},
      {"src=\"start.gif\">.......", "src", ""},
  };
  // clang-format on
  for (const ScanCase& c : cases) {
    TPageLinks links;
    CollectAttributeValues(c.text, c.attribute, links);
    EXPECT_EQ(Joined(links.Values()), c.values) << c.text;
  }
}

TEST(LinkScanner, SkipsValuesOf260CharactersOrMore) {
  // A value that is too long is dropped whole and not cut to the limit.
  for (size_t length : {259u, 260u}) {
    TPageLinks links;
    CollectAttributeValues("<img src=\"" + std::string(length, 'a') + "\">.......", "src", links);
    EXPECT_EQ(links.Values().size(), length < 260 ? 1u : 0u) << length;
  }
}

// The order is by attribute and not by place in the page: the background comes last in the text
// but first in the list. "S.GIF" in an href repeats the src value apart from case and is dropped,
// so values are unique across the three attributes.
TEST(LinkScanner, CollectsBackgroundThenSrcThenHrefOnceEachFromThePage) {
  ScratchFolder dir;
  std::string page = dir.File("p.html");
  std::string text =
      "<a href=\"h.html\"><img src=\"s.gif\"><a href=\"S.GIF\"><body background=\"b.gif\">";
  // The scan ends at a zero byte, so after.gif is not found. The byte is appended as a character
  // because a string literal would end at it.
  text += '\0';
  text += "<img src=\"after.gif\">.......";
  ASSERT_TRUE(WriteWholeFile(page, text));
  EXPECT_EQ(Joined(CollectPageLinks(page)), "b.gif|s.gif|h.html");
}

// Only link values that are the old name change: names that contain it,
// text that mentions it, and links after a zero byte stay as they are.
TEST(RenameReferences, ChangesLinkValuesThatAreTheOldNameAndNothingElse) {
  ScratchFolder dir;
  std::string page = dir.File("p.html");
  const std::string tail = std::string(1, '\0') + "<img src=\"a.png\">";
  ASSERT_TRUE(WriteWholeFile(page,
                             "<img src=\"A.PNG\"> see a.png <img src='data.png'>"
                             "<a href=a.png>x</a><body background=\"sub/a.png\">"
                             "<img src=\"b.gif\">" +
                                 tail));
  // Each old name is matched as a whole link value without regard to case, so "A.PNG" changes.
  // "sub/a.png" needs an entry of its own, as the one for "a.png" does not reach into paths, and
  // b.gif, which has no entry, stays.
  RenameReferences(page, {{"a.png", "a_1.png"}, {"sub/a.png", "sub/a_2.png"}});
  EXPECT_EQ(ReadWholeFile(page),
            "<img src=\"a_1.png\"> see a.png <img src='data.png'>"
            "<a href=a_1.png>x</a><body background=\"sub/a_2.png\">"
            "<img src=\"b.gif\">" +
                tail);
}

TEST(SameFileContents, ComparesTheBytes) {
  // The last pair of contents defeats a checksum made of plain and running sums: the bytes 1, 0,
  // 0, 1 and 0, 1, 1, 0 both add up to 2, and their running sums 1, 1, 1, 2 and 0, 1, 2, 2 both
  // add up to 5. The strings hold zero bytes, hence std::string with an explicit length.
  struct CompareCase {
    std::string a, b;
    bool same;
  };
  // clang-format off
  const CompareCase cases[] = {
      {"", "", true},
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"abc", "abcd", false},
      {std::string(300000, 'x'), std::string(300000, 'x'), true},
      // Equal sums both ways, so equal checksums: the bytes decide.
      {std::string("\x01\x00\x00\x01", 4), std::string("\x00\x01\x01\x00", 4), false},
  };
  // clang-format on
  ScratchFolder dir;
  for (const CompareCase& c : cases) {
    ASSERT_TRUE(WriteWholeFile(dir.File("a"), c.a));
    ASSERT_TRUE(WriteWholeFile(dir.File("b"), c.b));
    EXPECT_EQ(SameFileContents(dir.File("a"), dir.File("b")), c.same)
        << c.a.size() << " / " << c.b.size() << " bytes";
  }
}

// Both slashes part a name. A part made only of two or more dots is refused, also with a blank
// after it, while dots inside a longer name such as "a..b.gif" or "..gif" do no harm and "." stays
// in place. Names that start at a root or a drive are refused, "c:x.gif" without a slash too, and
// so is the empty name.
TEST(StaysInsideFolder, RefusesNamesThatLeaveTheFolder) {
  struct NameCase {
    const char* name;
    bool inside;
  };
  // clang-format off
  const NameCase cases[] = {
      {"pic.gif", true},      {"sub/pic.gif", true},   {"sub\\pic.gif", true},
      {"./pic.gif", true},    {"a..b.gif", true},      {"..gif", true},
      {"", false},            {"../x.gif", false},     {"..\\x.gif", false},
      {"sub/../../x", false}, {"..", false},           {"C:\\x.gif", false},
      {"c:x.gif", false},     {"\\x.gif", false},      {"/x.gif", false},
      {"//host/x", false},    {"http://e.org/", false}, {"... /x", false},
      {"sub/.. /x", false},   {"sub/...", false},
  };
  // clang-format on
  for (const NameCase& c : cases) EXPECT_EQ(StaysInsideFolder(c.name), c.inside) << c.name;
}

}  // namespace

namespace {

// A record below parent (null: a scope root).
__TTreeWebItem* Record(std::vector<std::unique_ptr<__TTreeWebItem>>& tree, const char* name,
                       const __TTreeWebItem* parent) {
  // The vector owns the records through pointers, so the plain pointers handed out stay good while
  // it grows. A parent has to be made before its children, because the level is counted from it.
  tree.push_back(std::make_unique<__TTreeWebItem>());
  __TTreeWebItem* item = tree.back().get();
  item->Name = name;
  item->Parent = parent;
  item->Level = parent ? parent->Level + 1 : 0;
  return item;
}

}  // namespace

// Steps are counted up to the nearest shared ancestor and then down. From A1, A2 is one up and one
// down, while B1 is two up and two down, so A2 wins. A21 and A2 are both one up from A1, but A21
// is two down, so A2 wins again.
TEST(NearestItem, PrefersTheFewestStepsUpThenDownThenTheListsOrder) {
  // R{A{A1, A2{A21}, A3}, B{B1}}, S{S1}
  std::vector<std::unique_ptr<__TTreeWebItem>> tree;
  __TTreeWebItem* r = Record(tree, "R", nullptr);
  __TTreeWebItem* a = Record(tree, "A", r);
  __TTreeWebItem* a1 = Record(tree, "A1", a);
  __TTreeWebItem* a2 = Record(tree, "A2", a);
  __TTreeWebItem* a21 = Record(tree, "A21", a2);
  __TTreeWebItem* a3 = Record(tree, "A3", a);
  __TTreeWebItem* b = Record(tree, "B", r);
  __TTreeWebItem* b1 = Record(tree, "B1", b);
  __TTreeWebItem* s = Record(tree, "S", nullptr);
  __TTreeWebItem* s1 = Record(tree, "S1", s);
  struct Case {
    const __TTreeWebItem* from;
    std::vector<const __TTreeWebItem*> candidates;
    const __TTreeWebItem* nearest;
  };
  // clang-format off
  const Case cases[] = {
      {a1, {b1, a2}, a2},         // a sibling before a cousin
      {a1, {a21, a2}, a2},        // a sibling before its sub-item
      {a21, {b1, a1}, a1},        // the parent's sibling before farther ones
      {a1, {s1, b1}, b1},         // another scope root shares nothing
      {a1, {s1}, s1},             // but is taken when it is the only one
      {a, {a21, a1}, a1},         // below the item: the nearer sub-item
      {a1, {a3, a2}, a3},         // equally near: the first in the list
      {a1, {a2, a3}, a2},
      {a1, {a1}, nullptr},        // the item itself is none
      {a1, {a1, b1}, b1},
  };
  // clang-format on
  for (const Case& c : cases) {
    const __TTreeWebItem* got = NearestItem(*c.from, c.candidates);
    EXPECT_EQ(got, c.nearest) << "from " << c.from->Name << " got " << (got ? got->Name : "none");
  }
}
