// The rich-text control on this target, with the RTF files of testdata/rtf:
// on Linux our own reader, on Windows the system control (wine's under
// test). Each NAME.rtf has its expected text in NAME.txt, and both targets
// must give it. Line breaks are compared after turning CR LF, LF and CR into
// LF, since the controls differ there; the final LF of a .txt file is not
// part of the text. The fixtures are ASCII, so the text is the same in UTF-8
// and in any ANSI code page.
#ifdef _WIN32
#include "platform/win32.h"
#endif

#include "platform/richedit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/testing_scratch.h"
#include "testing/scratch_folder.h"

namespace platform {
namespace {

std::string NormalizeLineBreaks(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string FixturePath(const std::string& file) {
  const char* source = std::getenv("KYX_SOURCE");
  return std::string(source ? source : "..") + "\\testdata\\rtf\\" + file;
}

// The expected text of NAME.rtf, line breaks normalised.
std::string ExpectedText(const std::string& name) {
  std::string expected = testing::ReadWholeFile(FixturePath(name + ".txt"));
  if (!expected.empty() && expected.back() == '\n') expected.pop_back();
  return NormalizeLineBreaks(expected);
}

std::string LoadedText(RichEditControl* control, const std::string& name) {
  control->LoadRtfFile(FixturePath(name + ".rtf"));
  return NormalizeLineBreaks(control->AnsiGetText());
}

// What each fixture is there for.
// clang-format off
static const char* const kFixtures[] = {
    "paragraphs",           // paragraph marks, empty paragraph, final mark dropped
    "formatting",           // character and paragraph formatting words, \plain
    "header_tables",        // font, colour and style tables, info, generator
    "ignorable",            // \* groups, headers, footers, footnotes, list tables
    "tabs",                 // \tab and a raw tab
    "escapes",              // \{ \} \\ \- \_ and symbols that show nothing
    "hex_bytes",            // \'hh text and control bytes
    "unicode_fallback",     // \uN with \ucN fallbacks, group scope, early ends
    "nested",               // nested groups, a destination inside them
    "picture",              // hex and binary pictures skipped
    "object",               // object data skipped, its result shown
    "truncated_backslash",  // the file ends in "\"
    "truncated_hex",        // the file ends in "\'4"
    "unbalanced",           // groups never closed
    "not_rtf",              // plain text is shown as it is
};
// clang-format on

class RichEditTest : public ::testing::Test {
 protected:
  void SetUp() override { control_ = CreateRichEditControl(0); }
  std::unique_ptr<RichEditControl> control_;
};

TEST_F(RichEditTest, FixturesGiveTheirExpectedText) {
  for (const char* name : kFixtures) {
    const std::string expected = ExpectedText(name);
    ASSERT_NE(expected, "<missing>") << name << ".txt";
    control_->Clear();
    EXPECT_EQ(LoadedText(control_.get(), name), expected)
        << name << ".rtf:\n"
        << testing::ReadWholeFile(FixturePath(std::string(name) + ".rtf"));
  }
}

// Documents nested deeper than a control takes (wine's crashes past 32
// levels) still give their text.
TEST_F(RichEditTest, DeepNestingGivesItsText) {
  kyxtest::ScratchFolder dir;
  ASSERT_TRUE(dir.ok());
  for (int depth : {31, 32, 40, 100000}) {
    const std::string path = dir.File("deep.rtf");
    ASSERT_TRUE(testing::WriteWholeFile(path, "{\\rtf1 " + std::string(depth, '{') + "deep" +
                                                  std::string(depth, '}') +
                                                  "\\par z{\\*\\hidden x}}"));
    control_->LoadRtfFile(path);
    EXPECT_EQ(NormalizeLineBreaks(control_->AnsiGetText()), "deep\nz") << "depth " << depth;
  }
}

// A note of megabytes, which the system's control is not asked to read
// (wine's runs a 32-bit process out of memory), gives the text that the
// control gives for its paragraphs: accents, a character of the ANSI code
// page beyond Latin-1 and one that it lacks, a tab, formatting.
TEST_F(RichEditTest, ALargeNoteGivesWhatTheControlGivesForItsParagraphs) {
  const std::string header = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 ";
  const std::string paragraph = "Caf\\'e9 \\u8364? \\u1046? {\\b bold}\\tab end\\par ";
  std::string small = header;
  for (int i = 0; i < 3; ++i) small += paragraph;
  control_->LoadRtf(small + "}");
  const std::string three = NormalizeLineBreaks(control_->AnsiGetText());
  const std::string line = three.substr(0, three.find('\n'));
  ASSERT_EQ(three, line + "\n" + line + "\n" + line);
  ASSERT_GT(line.size(), 10u) << line;

  std::string large = header, expected;
  for (int i = 0; large.size() < (3u << 20); ++i) {
    large += paragraph;
    expected += (i ? "\n" : "") + line;
  }
  control_->LoadRtf(large + "}");
  const std::string text = NormalizeLineBreaks(control_->AnsiGetText());
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_TRUE(text == expected) << text.substr(0, 200);
  EXPECT_TRUE(NormalizeLineBreaks(control_->TakeAnsiText()) == expected);
  EXPECT_EQ(control_->AnsiGetText(), "") << "taking the text leaves the control empty";
}

TEST_F(RichEditTest, LoadReplacesClearEmptiesAndFailuresThrow) {
  EXPECT_EQ(control_->AnsiGetText(), "");
  LoadedText(control_.get(), "tabs");
  EXPECT_EQ(LoadedText(control_.get(), "object"), ExpectedText("object"));
  control_->Clear();
  EXPECT_EQ(control_->AnsiGetText(), "");

  EXPECT_THROW(control_->LoadRtfFile(FixturePath("no such file.rtf")), std::runtime_error);
  // A failed load leaves the control usable.
  EXPECT_EQ(LoadedText(control_.get(), "tabs"), ExpectedText("tabs"));
}

TEST(RichEditParent, AnyParentValueGivesAWorkingControl) {
  std::vector<WindowRef> parents = {0, static_cast<WindowRef>(0x12345678)};
#ifdef _WIN32
  // A real (hidden) host window: the control becomes its child.
  HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(host, nullptr);
  parents.push_back(reinterpret_cast<WindowRef>(host));
#endif
  for (WindowRef parent : parents) {
    std::unique_ptr<RichEditControl> control = CreateRichEditControl(parent);
    ASSERT_NE(control, nullptr) << "parent " << parent;
    EXPECT_EQ(LoadedText(control.get(), "object"), ExpectedText("object")) << "parent " << parent;
  }
#ifdef _WIN32
  DestroyWindow(host);
#endif
}

TEST(ReadRtfFile, ReadsEveryByteAndNamesTheFileWhenItCannot) {
  kyxtest::ScratchFolder dir;
  ASSERT_TRUE(dir.ok());
  std::string bytes("{\\rtf1 \0\xFF\r\n}", 12);
  bytes += std::string(200000, 'x');  // more than one read
  const std::string path = dir.File("note.rtf");
  ASSERT_TRUE(testing::WriteWholeFile(path, bytes));
  EXPECT_EQ(ReadRtfFile(path), bytes);
  ASSERT_TRUE(testing::WriteWholeFile(path, ""));
  EXPECT_EQ(ReadRtfFile(path), "");

  const std::string missing = dir.File("missing.rtf");
  try {
    ReadRtfFile(missing);
    ADD_FAILURE() << "no error for a missing file";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace platform
