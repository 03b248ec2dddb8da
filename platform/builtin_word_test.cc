// The built-in word processor as the note conversion drives it: Open,
// ActiveDocument, SaveAs with 8, Close.
#include "platform/builtin_word.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/testing_scratch.h"
#include "platform/text.h"
#include "rtf/document.h"
#include "rtf/html_writer.h"

namespace platform {
namespace {

using kyxtest::ScratchFolder;
using testing::ReadWholeFile;
using testing::WriteWholeFile;

// A note of many paragraphs (a page of several blocks) and a picture.
std::string Note() {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}}";
  for (int i = 0; i < 20000; ++i)
    rtf += "\\pard {\\b bold " + std::to_string(i) + "} & plain\\par\n";
  rtf += "{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a0000}\\par}";
  return rtf;
}

// Open and SaveAs; false when either fails. *problem (when given): the
// string Open or SaveAs gave as its result, "" for none.
bool Convert(AutoObject* word, const std::string& rtfFile, const std::string& page,
             std::string* problem = nullptr) {
  AutoValue documents, opened, active, saved, ignored;
  if (problem) problem->clear();
  if (!word->GetProperty("Documents", &documents) || !documents.obj) return false;
  if (!documents.obj->CallMethod("Open", {AutoValue::FromString(rtfFile)}, &opened)) {
    if (problem && opened.kind == AutoValue::String) *problem = opened.s;
    return false;
  }
  if (!word->GetProperty("ActiveDocument", &active) || !active.obj) return false;
  const bool ok = active.obj->CallMethod(
      "SaveAs", {AutoValue::FromString(page), AutoValue::FromInt(8)}, &saved);
  if (problem && saved.kind == AutoValue::String) *problem = saved.s;
  EXPECT_TRUE(active.obj->CallMethod("Close", {AutoValue::FromInt(0)}, &ignored));
  return ok;
}

TEST(BuiltinWordProcessor, WritesThePageBlockByBlockWithTheWriterBytesAndItsPictures) {
  ScratchFolder dir;
  const std::string rtf = Note();
  ASSERT_TRUE(WriteWholeFile(dir.File("note.rtf"), rtf));
  std::shared_ptr<AutoObject> word = CreateBuiltinWordProcessor();
  ASSERT_TRUE(Convert(word.get(), dir.File("note.rtf"), dir.File("note.html")));

  rtf::Document doc;
  ASSERT_TRUE(rtf::ReadDocument(rtf, &doc, &SystemCodePageDecoder()));
  rtf::HtmlOptions options;
  options.charset = PageCharset();
  options.asciiOnly = options.charset != "utf-8";
  options.title = "note";
  options.pictureFolder = "note_files";
  const rtf::HtmlPage expected = rtf::WriteHtmlPage(doc, options);
  ASSERT_GT(expected.html.size(), 2 * rtf::kPageBlockBytes);
  EXPECT_TRUE(ReadWholeFile(dir.File("note.html")) == expected.html) << "the page differs";
  ASSERT_EQ(expected.pictures.size(), 1u);
  EXPECT_EQ(ReadWholeFile(dir.File("note_files/" + expected.pictures[0].name)),
            expected.pictures[0].picture->bytes);
}

TEST(BuiltinWordProcessor, APageThatCannotBeWrittenOrANoteThatIsNotRtfFails) {
  ScratchFolder dir;
  ASSERT_TRUE(WriteWholeFile(dir.File("note.rtf"), Note()));
  ASSERT_TRUE(WriteWholeFile(dir.File("plain.rtf"), "just text"));
  std::shared_ptr<AutoObject> word = CreateBuiltinWordProcessor();
  EXPECT_FALSE(Convert(word.get(), dir.File("note.rtf"), dir.File("missing/page.html")));
  EXPECT_EQ(GetFileAttributes(dir.File("missing")), kInvalidAttributes);
  EXPECT_FALSE(Convert(word.get(), dir.File("plain.rtf"), dir.File("plain.html")));
  EXPECT_EQ(GetFileAttributes(dir.File("plain.html")), kInvalidAttributes);
  // The same object converts the next note.
  EXPECT_TRUE(Convert(word.get(), dir.File("note.rtf"), dir.File("note.html")));
  EXPECT_NE(GetFileAttributes(dir.File("note.html")), kInvalidAttributes);
}

// What the converter could not do, as its application says it, and the
// page it wrote: a page keeps its formatting without the pictures that
// cannot be written, a note that is not rich text and a page that cannot be
// written give none.
TEST(BuiltinWordProcessor, SaysWhatItCouldNotDoAndKeepsWhatItCan) {
  ScratchFolder dir;
  const std::string note =
      "{\\rtf1\\ansi {\\b bold} text{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a0000}\\par}";
  ASSERT_TRUE(WriteWholeFile(dir.File("note.rtf"), note));
  ASSERT_TRUE(WriteWholeFile(dir.File("plain.rtf"), "just text"));
  // A page name as long as a name may be (255): its picture folder's is
  // longer (the file layer takes whole paths beyond 260 characters).
  const std::string longBase(250, 'a');
  struct Case {
    const char* what;
    std::string rtf, page;
    bool saved;
    std::string problem;  // how it begins
    bool pictures;        // the page links its picture
  };
  // clang-format off
  const Case cases[] = {
      {"a note with its picture", "note.rtf", "note.html", true, "", true},
      {"pictures whose folder or files cannot be made", "note.rtf", longBase + ".html", true,
       "its pictures were left out: ", false},
      {"not rich text", "plain.rtf", "plain.html", false, "it is not rich text", false},
      {"a page that cannot be written", "note.rtf", "missing/page.html", false,
       "its page could not be written (", false},
  };
  // clang-format on
  std::shared_ptr<AutoObject> word = CreateBuiltinWordProcessor();
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(Convert(word.get(), dir.File(c.rtf), dir.File(c.page), &problem), c.saved) << c.what;
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.what << ": " << problem;
    if (c.problem.empty()) EXPECT_EQ(problem, "") << c.what;
    const std::string page = ReadWholeFile(dir.File(c.page));
    if (!c.saved) {
      EXPECT_EQ(GetFileAttributes(dir.File(c.page)), kInvalidAttributes) << c.what;
      continue;
    }
    EXPECT_NE(page.find("<strong>bold</strong>"), std::string::npos) << c.what;
    EXPECT_EQ(page.find("<img") != std::string::npos, c.pictures) << c.what;
  }
  EXPECT_EQ(GetFileAttributes(dir.File(longBase + "_files")), kInvalidAttributes);
}

// The page is titled with the item's title, asked for as each page is
// written; without one, with the note's own title, else its file's name.
TEST(BuiltinWordProcessor, TitlesThePageWithTheItemsTitle) {
  ScratchFolder dir;
  ASSERT_TRUE(WriteWholeFile(dir.File("plain.rtf"), "{\\rtf1\\ansi text\\par}"));
  ASSERT_TRUE(
      WriteWholeFile(dir.File("titled.rtf"), "{\\rtf1\\ansi{\\info{\\title Own title}}text\\par}"));
  std::string itemTitle;
  BuiltinWordOptions asking;
  asking.pageTitle = [&itemTitle] { return itemTitle; };
  const struct {
    const char* what;
    bool ask;
    std::string item, rtf, title;
    // clang-format off
  } kCases[] = {
      {"no title asked for: the file's name", false, "", "plain.rtf", "<title>page</title>"},
      {"no title asked for: the note's own", false, "", "titled.rtf", "<title>Own title</title>"},
      {"the item's title before the note's own", true, "Tips & <tricks>", "titled.rtf",
       "<title>Tips &amp; &lt;tricks&gt;</title>"},
      {"an item without a title", true, "", "titled.rtf", "<title>Own title</title>"},
  };
  // clang-format on
  for (const auto& c : kCases) {
    std::shared_ptr<AutoObject> word =
        CreateBuiltinWordProcessor(c.ask ? asking : BuiltinWordOptions());
    itemTitle = c.item;
    ASSERT_TRUE(Convert(word.get(), dir.File(c.rtf), dir.File("page.html"))) << c.what;
    EXPECT_NE(ReadWholeFile(dir.File("page.html")).find(c.title), std::string::npos) << c.what;
  }
}

// A caller that holds the note's bytes gives them to Open: its answer wins
// over the file of that name; a path it does not answer for is read from
// disk; a source that fails is a note that could not be read.
TEST(BuiltinWordProcessor, TakesTheNoteFromTheCallersSourceWhenItAnswers) {
  ScratchFolder dir;
  ASSERT_TRUE(WriteWholeFile(dir.File("held.rtf"), "{\\rtf1 {\\b on disk}\\par}"));
  ASSERT_TRUE(WriteWholeFile(dir.File("other.rtf"), "{\\rtf1 {\\b read by name}\\par}"));
  BuiltinWordOptions options;
  int asked = 0;
  options.noteBytes = [&](const std::string& path, std::string* bytes) {
    ++asked;
    if (path == dir.File("broken.rtf")) throw std::runtime_error("cannot be read");
    if (path != dir.File("held.rtf")) return false;
    *bytes = "{\\rtf1 {\\b from the source}\\par}";
    return true;
  };
  struct Case {
    const char* rtf;
    bool saved;
    const char* shown;    // the text the page holds
    const char* problem;  // Open's result when it fails
    // clang-format off
  } const cases[] = {
      {"held.rtf", true, "<strong>from the source</strong>", ""},
      {"other.rtf", true, "<strong>read by name</strong>", ""},
      {"broken.rtf", false, "", "its file could not be read"},
  };
  // clang-format on
  std::shared_ptr<AutoObject> word = CreateBuiltinWordProcessor(options);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    std::string problem;
    const std::string page = dir.File(std::string(c.rtf) + ".html");
    EXPECT_EQ(Convert(word.get(), dir.File(c.rtf), page, &problem), c.saved);
    EXPECT_EQ(problem, c.problem);
    if (c.saved) {
      EXPECT_NE(ReadWholeFile(page).find(c.shown), std::string::npos);
    }
  }
  EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace platform
