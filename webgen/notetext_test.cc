/*
 * Checks the way from a note to its HTML page, first step by step and then whole. Tables feed the
 * pure text steps (escaping, blanks, links) and compare exact strings. The page tests then write
 * real files into a scratch folder through a fresh export run, with a fake rich-edit control as
 * the source of the text and a fake host that records the message boxes and answers them. The
 * word-processor tests replace the automation objects with fakes that share one log, so both the
 * calls and their order can be compared.
 */
#include "webgen/notetext.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/files.h"
#include "webgen/escape.h"
#include "webgen/export_run.h"
#include "webgen/templates.h"
#include "webgen/testing/webgen_fixture.h"

namespace {

using kyxtest::FakeHost;
using kyxtest::ScratchFolder;
using webgen_testing::ReadWholeFile;
using webgen_testing::SettingsScope;
using webgen_testing::WriteWholeFile;

struct TextCase {
  const char* input;
  const char* expected;
};

// Spells out the expected run one entity at a time, so a wrong count in AppendNbsp cannot hide in
// the expectation.
std::string Nbsp(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "&nbsp;";
  return s;
}

std::string Anchor(const std::string& href, const std::string& text) {
  return "<a href='" + href + "' target='_blank'>" + text + "</a>";
}

// clang-format off
const TextCase kEscapes[] = {
    {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
    {"&lt; stays text", "&amp;lt; stays text"},
    {"one\r\ntwo", "one<br>\r\ntwo"},
    {"one\ntwo", "one<br>\r\ntwo"},
    {"one\rtwo", "one<br>\r\ntwo"},
    {"one\r\n\r\ntwo", "one<br>\r\n<br>\r\ntwo"},
    {"one\n\rtwo", "one<br>\r\n<br>\r\ntwo"},
    {"typed <br> tag", "typed &lt;br&gt; tag"},
    {"", ""},
};
// clang-format on

TEST(NoteText, EscapesMarkupAndLineBreaks) {
  // A line break is joined only when LF follows CR. "\r\n" is therefore one break, while "\n\r" is
  // two: the LF ends a line, then the CR, with no LF after it, ends another.
  for (const TextCase& c : kEscapes) EXPECT_EQ(EscapeNoteText(c.input), c.expected) << c.input;
}

// The cases sit around the remainder of 1 after dividing by 8. A run of 9 gives eight entities and
// a plain blank, 17 gives sixteen and a plain blank, but 10 leaves 2 and becomes ten entities. A
// single blank is the same rule with no entities at all. In "\t \t" the tabs end the run, so the
// blank between them counts as a run of one.
TEST(NoteText, KeepsTabsAndRunsOfBlanksVisible) {
  struct BlankCase {
    std::string input, expected;
  };
  // clang-format off
  const BlankCase cases[] = {
      {"a b", "a b"},
      {"a\tb", "a" + Nbsp(8) + "b"},
      {"a  b", "a" + Nbsp(2) + "b"},
      {"a" + std::string(7, ' ') + "b", "a" + Nbsp(7) + "b"},
      {"a" + std::string(8, ' ') + "b", "a" + Nbsp(8) + "b"},
      {"a" + std::string(9, ' ') + "b", "a" + Nbsp(8) + " b"},
      {"a" + std::string(10, ' ') + "b", "a" + Nbsp(10) + "b"},
      {"a" + std::string(17, ' ') + "b", "a" + Nbsp(16) + " b"},
      {"\t \t", Nbsp(8) + " " + Nbsp(8)},
  };
  // clang-format on
  for (const BlankCase& c : cases)
    EXPECT_EQ(KeepBlanksVisible(c.input), c.expected) << "[" << c.input << "]";
}

TEST(NoteText, TurnsAddressesIntoAnchors) {
  struct LinkCase {
    std::string input, expected;
  };
  // clang-format off
  const LinkCase cases[] = {
      {"see http://a.example/x<br>\r\nnext",
       "see " + Anchor("http://a.example/x", "http://a.example/x") + "<br>\r\nnext"},
      {"end http://a.example.", "end " + Anchor("http://a.example.", "http://a.example.")},
      {"list http://a.example, more",
       "list " + Anchor("http://a.example", "http://a.example") + ", more"},
      {"HTTP://A.EXAMPLE", Anchor("HTTP://A.EXAMPLE", "HTTP://A.EXAMPLE")},
      {"http://caf\xE9", Anchor("http://caf", "http://caf") + "\xE9"},
      {"go www.example.org now",
       "go " + Anchor("http://www.example.org", "www.example.org") + " now"},
      {"mail www.x@y.z", "mail " + Anchor("mailto:www.x@y.z", "www.x@y.z")},
      {"&lt;http://a.b&gt; x", "&lt;" + Anchor("http://a.b&gt;", "http://a.b&gt;") + " x"},
      {"file://c:\\notes\\a.txt", Anchor("file://c:/notes/a.txt", "file://c:\\notes\\a.txt")},
      {"xhttp://a*y", "x" + Anchor("http://a", "http://a") + "*y"},
      {"ftp://f 'mailto:m@n.o'",
       Anchor("ftp://f", "ftp://f") + " '" + Anchor("mailto:m@n.o", "mailto:m@n.o") + "'"},
      {"https://s news://n", Anchor("https://s", "https://s") + " " + Anchor("news://n", "news://n")},
      {"no link here", "no link here"},
      {"", ""},
  };
  // clang-format on
  for (const LinkCase& c : cases) EXPECT_EQ(LinkUrls(c.input), c.expected) << c.input;
}

// The prefix is matched without regard to case, and the href keeps the case that was typed. Text
// without a known prefix comes back unchanged.
TEST(NoteText, MakesAnchorsOnlyForLinkPrefixes) {
  // clang-format off
  const TextCase cases[] = {
      {"", ""},
      {"example.org", "example.org"},
      {"WWW.a.b", "<a href='http://WWW.a.b' target='_blank'>WWW.a.b</a>"},
      {"telnet://h", "<a href='telnet://h' target='_blank'>telnet://h</a>"},
  };
  // clang-format on
  for (const TextCase& c : cases) EXPECT_EQ(MakeUrlAnchor(c.input), c.expected) << c.input;
}

// Pages are written from the repository's templates.
class NotePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(out_.ok());
    SetTemplateFolderForTesting(webgen_testing::RepoTemplateFolder());
    // Stops here when the template is not found or has no content, so that the page tests do not
    // fail later for a reason that has nothing to do with them.
    ASSERT_FALSE(ReadTemplateText(TemplatePath("kyx2web_txtcontents.html")).empty());
  }
  // Some tests point the template folder at a scratch folder of their own and do not set it back;
  // this does it for them.
  void TearDown() override { SetTemplateFolderForTesting(""); }

  // A fresh export run into out_ (no database), with edit as its rich-edit
  // control; it lives until the next one.
  TExportRun& Run(platform::RichEditControl* edit = nullptr) {
    // reset destroys the previous run, so a reference from an earlier call is dead after this. A
    // test that needs page numbers or note losses to carry over from one note to the next must
    // call Run once and keep the reference.
    run_.reset(new TExportRun(webgen_testing::RunRequest(0, 0, 0, noEngine_, 0, out_.Path())));
    run_->RichEdit = edit;
    return *run_;
  }

  ScratchFolder out_;
  SettingsScope settings_;
  TGRV_DllWrapper noEngine_{0};
  // Declared last and so destroyed first, while the engine wrapper and the folder it was built
  // from still exist.
  std::unique_ptr<TExportRun> run_;
};

TEST_F(NotePageTest, WritesTheConvertedTextAndTheEscapedTitle) {
  FakeHost boxes;
  std::string page = WritePlainTextPage(Run(), JoinPath(out_.Path(), "My Note.html"),
                                        "\r\n  A & B\twww.example.org\n", "Q&A <1>");
  EXPECT_EQ(ExtractFileName(page), "my_note.html");
  std::string html = ReadWholeFile(page);
  // The leading line break and blanks are trimmed off, and the tab becomes eight entities.
  // KeepBlanksVisible runs after the links are made, so it also walks over the anchor tag; the
  // blanks inside the tag are single ones and stay plain, which keeps the markup whole.
  EXPECT_NE(html.find("A &amp; B" + Nbsp(8) + Anchor("http://www.example.org", "www.example.org")),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<title>Q&amp;A &lt;1&gt;</title>"), std::string::npos) << html;
  EXPECT_EQ(html.find("%NoteText%"), std::string::npos) << html;
  EXPECT_NE(html.find(PageCharsetText()), std::string::npos) << html;
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
}

TEST_F(NotePageTest, LeavesLinksAsTextWhenDetectionIsOff) {
  settings_.SetFlag("URLDetect", false);
  std::string page =
      WritePlainTextPage(Run(), JoinPath(out_.Path(), "n.html"), "www.example.org", "n");
  std::string html = ReadWholeFile(page);
  EXPECT_NE(html.find("www.example.org"), std::string::npos) << html;
  // Searches the whole page, so it also relies on the template having no anchor of its own.
  EXPECT_EQ(html.find("<a href"), std::string::npos) << html;
}

TEST_F(NotePageTest, WritesNoPageForBlankText) {
  // Trimming leaves nothing, and the function returns before it picks a file name or touches the
  // template.
  EXPECT_EQ(WritePlainTextPage(Run(), JoinPath(out_.Path(), "n.html"), " \r\n\t ", "n"), "");
  EXPECT_FALSE(PathExists(JoinPath(out_.Path(), "n.html")));
}

TEST_F(NotePageTest, FailsOnceReportedWhenTheTemplateIsMissingOrEmpty) {
  struct MissingCase {
    const char* what;
    bool emptyFile;  // else no file at all
  };
  // The two cases take different ways to the same exception. For a missing template the copy
  // returns -1 and has shown the message itself; for an empty one it returns 0 and
  // WritePlainTextPage shows the message. Either way there must be one box, not two.
  for (const MissingCase& c : {MissingCase{"missing", false}, MissingCase{"empty", true}}) {
    ScratchFolder templates;
    if (c.emptyFile) ASSERT_TRUE(WriteWholeFile(templates.File("kyx2web_txtcontents.html"), ""));
    SetTemplateFolderForTesting(templates.Path());
    FakeHost boxes;
    EXPECT_THROW(WritePlainTextPage(Run(), JoinPath(out_.Path(), "n.html"), "text", "n"),
                 ENoPageTemplate)
        << c.what;
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.what << "\n" << boxes.BoxTexts();
    // The first line as always, then why: nothing in it, or not there.
    const std::string why =
        c.emptyFile ? std::string("The template has no content.")
                    : "Not beside the add-on: " + templates.File("kyx2web_txtcontents.html") + " (";
    // rfind from position 0 matches only at the start, so this compares the beginning of the
    // message and leaves the rest open.
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(
                  "Could not find template file 'kyx2web_txtcontents.html'.\n\n" + why, 0),
              0u)
        << c.what << "\n"
        << boxes.Boxes()[0].text;
    EXPECT_EQ(boxes.Boxes()[0].flags, 0x10u);
  }
}

TEST_F(NotePageTest, GivesAnItemWithAttachmentsTheContentsAbsentPage) {
  struct NoContentCase {
    const char* title;
    const char* page;  // file name; "" when no page is made
    int attachments;
  };
  // clang-format off
  const NoContentCase cases[] = {
      {" Spaced ", "spaced.html", 1},
      {"   ", "zorbelsoft.html", 2},
      {"it's", "its.html", 1},
      {"Bare", "", 0},
  };
  // clang-format on
  for (const NoContentCase& c : cases) {
    __TTreeWebItem item;
    item.Title = c.title;
    for (int i = 0; i < c.attachments; ++i) item.Attachments.Add("a" + std::to_string(i));
    // Only the file name is made from the trimmed title. An item without attachments is left
    // alone, so its PageFile stays empty.
    WriteNoContentPage(Run(), item);
    EXPECT_EQ(ExtractFileName(item.PageFile), c.page) << "[" << c.title << "]";
    if (*c.page == 0) continue;
    std::string html = ReadWholeFile(item.PageFile);
    EXPECT_NE(html.find("<br><br>Note/Web contents absent."), std::string::npos) << html;
    // The page's title is the item's title as it stands, outer blanks included.
    EXPECT_NE(html.find(std::string("<title>") + HtmlEscape(c.title) + "</title>"),
              std::string::npos)
        << html;
  }
  // A note page of the same title keeps the blanks as underscores.
  EXPECT_EQ(ExtractFileName(FinalPageFileName(PageFileCandidate(out_.Path(), " Spaced "))),
            "_spaced_.html");
}

// The fake control below ignores the bytes it is given.
std::string SomeNote() { return "{\\rtf1 x}"; }

// A rich-edit control that gives a fixed text, or fails to load.
class FakeRichEdit : public platform::RichEditControl {
 public:
  FakeRichEdit(std::string text, bool failLoad) : text_(std::move(text)), failLoad_(failLoad) {}
  void Clear() override { cleared_ = true; }
  void LoadRtf(const std::string&) override {
    // This message must turn up below the question in the box, by way of FailureReason.
    if (failLoad_) throw std::runtime_error("bad rtf");
  }
  // Without a Clear beforehand the text is not blank, so the blank note further down would get a
  // page and its test would fail. The note with text would not show it, as only the page's name is
  // compared there.
  std::string AnsiGetText() override { return cleared_ ? text_ : "not cleared"; }

 private:
  std::string text_;
  bool failLoad_;
  bool cleared_ = false;
};

TEST_F(NotePageTest, AsksWhetherToGoOnWhenTheNoteCannotBeLoaded) {
  struct AnswerCase {
    int answer;
    bool goesOn;
  };
  for (const AnswerCase& c :
       {AnswerCase{platform::kIdYes, true}, AnswerCase{platform::kIdNo, false},
        AnswerCase{platform::kIdCancel, false}}) {
    FakeHost boxes({c.answer});
    FakeRichEdit edit("", true);
    // Starts with a value to show that the page is cleared even when the load fails.
    std::string page = "stale";
    // Only Yes goes on; No and Cancel both stop the export.
    EXPECT_EQ(
        WriteRichEditNotePage(Run(&edit), SomeNote, JoinPath(out_.Path(), "T.html"), "T", &page),
        c.goesOn)
        << "answer " << c.answer;
    EXPECT_EQ(page, "");
    ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.BoxTexts();
    EXPECT_EQ(boxes.Boxes()[0].text, "Error loading RTF text from 'T'. Continue?\n\nbad rtf");
    EXPECT_EQ(boxes.Boxes()[0].flags, 0x13u);
  }
}

TEST_F(NotePageTest, WritesThePlainTextOfTheLoadedNote) {
  struct LoadedCase {
    const char* text;
    const char* page;  // "" for none
  };
  for (const LoadedCase& c :
       {LoadedCase{" \r\nHello\r\n", "hello.html"}, LoadedCase{"\r\n \t", ""}}) {
    FakeHost boxes;
    FakeRichEdit edit(c.text, false);
    std::string page;
    EXPECT_TRUE(WriteRichEditNotePage(Run(&edit), SomeNote, JoinPath(out_.Path(), "Hello.html"),
                                      "Hello", &page));
    // The name comes from the candidate path, not from the note's text.
    EXPECT_EQ(ExtractFileName(page), c.page) << c.text;
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
  }
}

TEST_F(NotePageTest, StopsWithoutAQuestionWhenThePageCannotBeWritten) {
  ScratchFolder noTemplates;
  SetTemplateFolderForTesting(noTemplates.Path());
  FakeHost boxes;
  // The load succeeds, so the failure comes from writing the page. That is caught apart from load
  // errors: the missing template has been reported, and no question follows.
  FakeRichEdit edit("text", false);
  std::string page;
  EXPECT_FALSE(
      WriteRichEditNotePage(Run(&edit), SomeNote, JoinPath(out_.Path(), "T.html"), "T", &page));
  EXPECT_EQ(page, "");
  ASSERT_EQ(boxes.Boxes().size(), 1u) << boxes.BoxTexts();
  EXPECT_EQ(boxes.Boxes()[0].text.rfind(
                "Could not find template file 'kyx2web_txtcontents.html'.\n\n", 0),
            0u)
      << boxes.Boxes()[0].text;
}

// A page that cannot be made for want of memory leaves the note out, is
// named once in the closing message, and the next note gets its page.
TEST_F(NotePageTest, LeavesOutAPageThatRunsOutOfMemoryAndGoesOn) {
  FakeHost boxes;
  FakeRichEdit edit("text", false);
  // One run for both notes, because the losses are counted in it.
  TExportRun& run = Run(&edit);
  std::string page = "stale";
  // The hook is called after the page has been written, so there is a real file to remove when the
  // exception passes through.
  SetPlainPageFaultForTesting([] { throw std::bad_alloc(); });
  EXPECT_TRUE(
      WriteRichEditNotePage(run, SomeNote, JoinPath(out_.Path(), "Big.html"), "Big", &page));
  // The hook stays set until it is replaced, and the next note has to be written without it.
  SetPlainPageFaultForTesting(nullptr);
  EXPECT_EQ(page, "");
  // Looks for the lower-case name, which is the one the page gets on disk.
  EXPECT_FALSE(PathExists(JoinPath(out_.Path(), "big.html")))
      << "a page cut short is left in the site";
  EXPECT_EQ(
      NoteLossesText(run),
      "1 note could not keep all of its formatting:\n'Big': its page was left out, as there was "
      "not enough memory to write it.");

  EXPECT_TRUE(
      WriteRichEditNotePage(run, SomeNote, JoinPath(out_.Path(), "Next.html"), "Next", &page));
  EXPECT_EQ(ExtractFileName(page), "next.html");
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
}

// An automation object that records every call into a shared log and fails
// the one named call.
class FakeAutoObject : public platform::AutoObject {
 public:
  // The log belongs to the test and must outlive the object and every object obtained from it.
  FakeAutoObject(std::string name, std::vector<std::string>* log, std::string failing)
      : name_(std::move(name)), log_(log), failing_(std::move(failing)) {}

  bool GetProperty(const std::string& name, platform::AutoValue* result) override {
    std::string call = name_ + "." + name;
    // Logged before the failure check, so the failing call is itself the last entry.
    log_->push_back(call);
    if (call == failing_) return false;
    result->kind = platform::AutoValue::Object;
    // The new object is named after the property and gets the same log and failing call, so a call
    // on it is logged as, say, "Documents.Open".
    result->obj = std::make_shared<FakeAutoObject>(name, log_, failing_);
    return true;
  }
  // The conversion sets no properties; one that did would show up as an extra log entry.
  bool PutProperty(const std::string& name, const platform::AutoValue&) override {
    log_->push_back(name_ + "." + name + "=");
    return true;
  }
  bool CallMethod(const std::string& name, const std::vector<platform::AutoValue>& args,
                  platform::AutoValue* result) override {
    std::string call = name_ + "." + name;
    std::string entry = call + "(";
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) entry += ",";
      entry += args[i].kind == platform::AutoValue::String ? "'" + args[i].s + "'"
               : args[i].kind == platform::AutoValue::Int  ? std::to_string(args[i].i)
                                                           : "?";
    }
    log_->push_back(entry + ")");
    // Compared without the arguments: "ActiveDocument.SaveAs" fails whatever paths it is given.
    return call != failing_;
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
  std::string failing_;
};

TEST(WordProcessor, OpensTheNoteAndSavesItAsHtml) {
  ScratchFolder dir;
  std::string rtf = dir.File("note.rtf"), page = dir.File("note.html");
  // The file has to exist, as the conversion looks for it first unless told that the note was just
  // written.
  ASSERT_TRUE(WriteWholeFile(rtf, "{\\rtf1 x}"));
  const std::vector<std::string> allCalls = {
      "Word.Documents",          "Documents.Open('" + rtf + "')",
      "Word.ActiveDocument",     "ActiveDocument.SaveAs('" + page + "',8)",
      "ActiveDocument.Close(0)",
  };
  struct FailCase {
    const char* failing;  // "" for none
    // How many entries of allCalls are expected, the failing one included: when SaveAs fails the
    // count is 4, so Close must not be called.
    size_t callsMade;
  };
  // clang-format off
  const FailCase cases[] = {
      {"", 5},
      {"Word.Documents", 1},
      {"Documents.Open", 2},
      {"Word.ActiveDocument", 3},
      {"ActiveDocument.SaveAs", 4},
      {"ActiveDocument.Close", 5},
  };
  // clang-format on
  for (const FailCase& c : cases) {
    std::vector<std::string> log;
    FakeAutoObject word("Word", &log, c.failing);
    // A failing Close also makes the result false, although SaveAs has succeeded by then.
    EXPECT_EQ(ConvertWithWordProcessor(&word, rtf, page), *c.failing == 0) << c.failing;
    EXPECT_EQ(log, std::vector<std::string>(allCalls.begin(), allCalls.begin() + c.callsMade))
        << c.failing;
  }
}

TEST(WordProcessor, DoesNothingWithoutTheNoteFileOrTheObject) {
  ScratchFolder dir;
  std::vector<std::string> log;
  FakeAutoObject word("Word", &log, "");
  EXPECT_FALSE(ConvertWithWordProcessor(&word, dir.File("missing.rtf"), dir.File("p.html")));
  EXPECT_TRUE(log.empty());
  // With the file in place, the null object is the only reason left for the refusal.
  ASSERT_TRUE(WriteWholeFile(dir.File("n.rtf"), "x"));
  EXPECT_FALSE(ConvertWithWordProcessor(nullptr, dir.File("n.rtf"), dir.File("p.html")));
}

}  // namespace
