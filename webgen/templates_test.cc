#include "webgen/templates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/misuse.h"
#include "base/errors.h"
#include "base/streams.h"
#include "base/test_support.h"
#include "engine/grv_wrapper.h"
#include "platform/dynlib.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "platform/window.h"
#include "templpack/selfextract.h"
#include "webgen/testing/webgen_fixture.h"

namespace {

using kyxtest::FakeHost;
using kyxtest::ShownBox;
using webgen_testing::SettingsScope;

// Every template file the generator uses, as the build packs them.
// clang-format off
const char* const kTemplateNames[] = {
    "index.html",          "kyx2web_absent.html",    "kyx2web_outline.html",
    "kyx2web_outlineitem.html", "kyx2web_jstree.html", "kyx2web_htmlstyle.html",
    "kyx2web_headline.html", "kyx2web_txtcontents.html", "kyx2web_imageframe.html",
    "itemlinks.gif",       "attachments.gif",        "kyxedit16.gif",
    "plus.gif",            "minus.gif",
    "kyx2web_shared.css",  "kyx2web_shared.js",      "kyx2web_shared_index.html",
    "kyx2web_shared_absent.html", "kyx2web_shared_jstree.html", "kyx2web_shared_outline.html",
    "kyx2web_shared_style.html", "kyx2web_shared_headline.html",
};
// clang-format on

const char kCorrupted[] = "The plugin file was corrupted, please re-install the plugin.";

// Every file the engine was asked to export a template into. The temporary
// folder is shared with other processes, so the tests check these names
// rather than look for whatever "~zq" files exist there.
std::vector<std::string>& ExportTargets() {
  static std::vector<std::string> targets;
  return targets;
}

// Engine exports that stand in for the pack: one that writes the pack path
// it was asked for into the target, and two that fail as the engine can.
int32_t GRV_CALL ExportWritingPackPath(GrvHandle, const char* path, const char* target) {
  ExportTargets().push_back(target);
  WriteWholeFile(target, std::string("packed ") + path);
  return 1;
}
int32_t GRV_CALL ExportReturningZero(GrvHandle, const char*, const char* target) {
  ExportTargets().push_back(target);
  return 0;
}
int32_t GRV_CALL ExportFailing(GrvHandle, const char*, const char* target) {
  ExportTargets().push_back(target);
  return -1;
}

// The real engine's export, recorded on the way.
grv_export_file_fn gEngineExport = nullptr;
int32_t GRV_CALL RecordedEngineExport(GrvHandle pack, const char* path, const char* target) {
  ExportTargets().push_back(target);
  return gEngineExport(pack, path, target);
}

// The first line of every box shown, one a line (the reasons below them are
// the business of the tests of the reasons).
std::string FirstLines(const FakeHost& boxes) {
  std::string lines;
  for (const ShownBox& box : boxes.Boxes()) lines += box.text.substr(0, box.text.find('\n')) + "\n";
  return lines;
}

// Points the system's temporary folder elsewhere for the life of the object.
class TempFolderScope {
 public:
  explicit TempFolderScope(const std::string& folder) {
    const char* old = std::getenv(kName);
    FHad = old != nullptr;
    if (FHad) FOld = old;
    Set(folder.c_str());
  }
  ~TempFolderScope() { Set(FHad ? FOld.c_str() : nullptr); }
  TempFolderScope(const TempFolderScope&) = delete;
  TempFolderScope& operator=(const TempFolderScope&) = delete;

 private:
#if defined(_WIN32)
  static constexpr const char* kName = "TMP";
  // The C library's change reaches the system's environment too.
  static void Set(const char* value) { _putenv_s(kName, value ? value : ""); }
#else
  static constexpr const char* kName = "TMPDIR";
  static void Set(const char* value) { value ? setenv(kName, value, 1) : unsetenv(kName); }
#endif
  bool FHad = false;
  std::string FOld;
};

// A template folder of the test's own, no engine binding and no pack;
// afterwards nothing extracted may be left, listed or on disk.
class TemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FPreviousBinding = CurrentGrvBinding();
    FPreviousPack = CurrentTemplPackHandle();
    SetCurrentGrvBinding(nullptr);
    SetCurrentTemplPackHandle(0);
    SetTemplateFolderForTesting(FFolder.Path());
    ExportTargets().clear();
  }
  void TearDown() override {
    EXPECT_EQ(0, ExtractedTemplateFiles().Count()) << "extracted files still listed";
    for (const std::string& target : ExportTargets()) {
      EXPECT_EQ("~zq", ExtractFileName(target).substr(0, 3)) << target;
      EXPECT_FALSE(PathExists(target)) << "left behind: " << target;
    }
    ClearExtractedTemplateFiles();
    SetTemplateFolderForTesting("");
    SetCurrentGrvBinding(FPreviousBinding);
    SetCurrentTemplPackHandle(FPreviousPack);
  }

  // A pack "opened" through an engine whose export is export.
  void UseFakePack(grv_export_file_fn exportFile) {
    FFakeEngine.grv_export_file = exportFile;
    SetCurrentGrvBinding(&FFakeEngine);
    SetCurrentTemplPackHandle(0x51);
  }

  SettingsScope FSettings;         // the site without shared files unless a test says so
  kyxtest::ScratchFolder FFolder;  // stands for the add-on's folder
  kyxtest::ScratchFolder FOut;     // an output folder
  TGRV_DllWrapper FFakeEngine{0};

 private:
  TGRV_DllWrapper* FPreviousBinding = nullptr;
  GrvHandle FPreviousPack = 0;
};

TEST(FillTemplateTextTest, ReplacesEveryOccurrenceIgnoringCase) {
  const struct {
    const char* label;
    std::string text;
    std::vector<std::string> placeholders, values;
    std::string expected;
    // clang-format off
  } cases[] = {
      {"lower case in the template", "<title>%documenttitle%</title>", {"%DocumentTitle%"}, {"Notes"},
       "<title>Notes</title>"},
      {"upper case in the template", "%HEADLINE%", {"%HeadLine%"}, {"H"}, "H"},
      {"twice", "%NoteText%|%NoteText%", {"%NoteText%"}, {"v"}, "v|v"},
      {"adjacent", "%A%%a%%A%", {"%A%"}, {"x"}, "xxx"},
      {"value holding the placeholder", "%A%.%A%", {"%A%"}, {"[%A%]"}, "[%A%].[%A%]"},
      {"later placeholder sees values", "%A%", {"%A%", "%B%"}, {"%B%%b%", "y"}, "yy"},
      {"earlier placeholder does not see later values", "%B%", {"%A%", "%B%"}, {"a", "%A%"}, "%A%"},
      {"percent before the placeholder", "%%A%", {"%A%"}, {"v"}, "%v"},
      {"no placeholder", "plain", {"%A%"}, {"v"}, "plain"},
      {"empty placeholder", "a%b", {""}, {"v"}, "a%b"},
      {"empty value", "[%A%]", {"%A%"}, {""}, "[]"},
      {"no pairs", "%A%", {}, {}, "%A%"},
      {"bytes pass through", std::string("\xE4\0%A%\xFF", 6), {"%A%"}, {"\xC3\xA9"},
       std::string("\xE4\0\xC3\xA9\xFF", 5)},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, FillTemplateText(c.text, c.placeholders, c.values)) << c.label;
}

TEST(FillTemplateTextTest, ListsOfDifferentLengthsAreMisuse) {
  EXPECT_THROW(FillTemplateText("%A%", {"%A%", "%B%"}, {"a"}), EMisuse);
  EXPECT_THROW(FillTemplateText("%A%", {}, {"a"}), EMisuse);
}

TEST_F(TemplatesTest, FillTemplateFileRewritesTheFile) {
  std::string file = FOut.Write("page.html", "<h1>%DocumentTitle%</h1><p>%NOTETEXT%</p>%notetext%");
  FillTemplateFile(file, {"%DocumentTitle%", "%NoteText%"}, {"Title", "text"});
  EXPECT_EQ("<h1>Title</h1><p>text</p>text", ReadWholeFile(file));
  try {
    FillTemplateFile(FOut.File("missing.html"), {"%A%"}, {"a"});
    ADD_FAILURE() << "no error for a missing file";
  } catch (const EMyLocaleException& e) {
    EXPECT_STREQ("TMyFileStream.OpenFileErr", e.MsgID.Text());
  }
}

TEST_F(TemplatesTest, CopyWholeFile) {
  std::string source = FFolder.Write("source.gif", std::string("GIF89a\0\x01", 8));
  std::string destination = FOut.Write("copy.gif", std::string(100, 'x'));
  EXPECT_EQ(8, CopyWholeFile(source, destination));
  EXPECT_EQ(std::string("GIF89a\0\x01", 8), ReadWholeFile(destination))
      << "a longer old file is replaced";

  std::string empty = FFolder.Write("empty", "");
  EXPECT_EQ(0, CopyWholeFile(empty, FOut.File("empty copy")));
  EXPECT_EQ(-1, CopyWholeFile(FFolder.File("missing"), FOut.File("never")));
  EXPECT_FALSE(PathExists(FOut.File("never")));
}

TEST_F(TemplatesTest, TemplatePathJoinsTheTemplateFolder) {
  EXPECT_EQ(FFolder.Path() + "\\index.html", TemplatePath("index.html"));
  SetTemplateFolderForTesting("");
  EXPECT_EQ(JoinPath(ModuleFolder(), "index.html"), TemplatePath("index.html"));
  SetTemplateFolderForTesting(FFolder.Path());
}

TEST_F(TemplatesTest, FileBesideTheAddOnIsUsedFirst) {
  std::string path = FFolder.Write("kyx2web_absent.html", "beside %DocumentTitle%");
  UseFakePack(&ExportWritingPackPath);
  FakeHost boxes;
  EXPECT_EQ(path, ResolveTemplateFile(TemplatePath("kyx2web_absent.html")));
  EXPECT_EQ("beside %DocumentTitle%", ReadTemplateText(TemplatePath("kyx2web_absent.html")));
  std::string copy = FOut.File("kyx2web_absent.html");
  EXPECT_EQ(22, InstallTemplateFile(TemplatePath("kyx2web_absent.html"), copy));
  EXPECT_EQ("beside %DocumentTitle%", ReadWholeFile(copy));
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
}

TEST_F(TemplatesTest, PackedTemplateIsExtractedToATemporaryFile) {
  UseFakePack(&ExportWritingPackPath);
  FakeHost boxes;
  std::string extracted = ResolveTemplateFile(TemplatePath("index.html"));
  EXPECT_EQ("~zq", ExtractFileName(extracted).substr(0, 3)) << extracted;
  EXPECT_EQ("packed \\Organizer\\data\\loomweb0\\index.html", ReadWholeFile(extracted));
  ASSERT_EQ(1, ExtractedTemplateFiles().Count());
  ClearExtractedTemplateFiles();
  EXPECT_FALSE(PathExists(extracted)) << "clearing the list deletes the file";

  // Reading and installing remove their extracted copy before they return.
  EXPECT_EQ("packed \\Organizer\\data\\loomweb0\\kyx2web_headline.html", HeadlineTemplateText());
  EXPECT_EQ(0, ExtractedTemplateFiles().Count());
  EXPECT_FALSE(PathExists(ExportTargets().back())) << ExportTargets().back();
  const std::string outline = "packed \\Organizer\\data\\loomweb0\\kyx2web_outline.html";
  EXPECT_EQ(static_cast<int>(outline.size()),
            InstallTemplateFile(TemplatePath("kyx2web_outline.html"), FOut.File("outline.html")));
  EXPECT_EQ(outline, ReadWholeFile(FOut.File("outline.html")));
  EXPECT_EQ(0, ExtractedTemplateFiles().Count());
  EXPECT_FALSE(PathExists(ExportTargets().back())) << ExportTargets().back();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
}

// While a cache lives, a packed template is extracted once: later reads and
// copies give the same bytes without asking the engine again. A template
// that is missing is not remembered: it is looked for (and reported) each
// time. Calls without the cache extract again.
TEST_F(TemplatesTest, ACacheExtractsEachTemplateOncePerExport) {
  UseFakePack(&ExportWritingPackPath);
  FakeHost boxes;
  const std::string headline = "packed \\Organizer\\data\\loomweb0\\kyx2web_headline.html";
  const std::string contents = "packed \\Organizer\\data\\loomweb0\\kyx2web_txtcontents.html";
  {
    TTemplateCache cache;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(headline, HeadlineTemplateText(&cache));
      std::string copy = FOut.File("page" + std::to_string(i) + ".html");
      EXPECT_EQ(
          static_cast<int>(contents.size()),
          InstallTemplateFile(TemplatePath("kyx2web_txtcontents.html", &cache), copy, &cache));
      EXPECT_EQ(contents, ReadWholeFile(copy));
      // Copied and filled in one go, as a copy filled afterwards would be.
      std::string filled = FOut.File("filled" + std::to_string(i) + ".html");
      EXPECT_EQ(static_cast<int>(contents.size()),
                InstallFilledTemplateFile(TemplatePath("kyx2web_txtcontents.html", &cache), filled,
                                          {"LOOMWEB0"}, {"pack"}, &cache));
      FillTemplateFile(copy, {"LOOMWEB0"}, {"pack"});
      EXPECT_EQ(ReadWholeFile(copy), ReadWholeFile(filled));
    }
    EXPECT_EQ(2u, ExportTargets().size()) << "one extraction per template";
    // A path that is no template path of the template folder (a copy that a
    // caller resolved itself, say) is not kept: found anew every time.
    for (int i = 0; i < 2; ++i)
      InstallTemplateFile(FFolder.File("sub\\index.html"), FOut.File("x.html"), &cache);
    EXPECT_EQ(4u, ExportTargets().size());
  }
  EXPECT_EQ(headline, HeadlineTemplateText());
  EXPECT_EQ(5u, ExportTargets().size()) << "extracted again without a cache";
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
}

TEST_F(TemplatesTest, ACacheRemembersNoMissingTemplate) {
  FakeHost boxes;
  TTemplateCache cache;
  EXPECT_EQ(
      -1, InstallTemplateFile(TemplatePath("index.html", &cache), FOut.File("index.html"), &cache));
  EXPECT_EQ(-1, InstallFilledTemplateFile(TemplatePath("index.html", &cache),
                                          FOut.File("index.html"), {}, {}, &cache));
  EXPECT_FALSE(PathExists(FOut.File("index.html")));
  EXPECT_EQ(cache.Failures(), 2) << "every lookup that could not have it counts";
  // Once it is there it is used.
  FFolder.Write("index.html", "<html>%A%</html>");
  EXPECT_EQ(16, InstallFilledTemplateFile(TemplatePath("index.html", &cache),
                                          FOut.File("index.html"), {"%a%"}, {"a"}, &cache));
  EXPECT_EQ("<html>a</html>", ReadWholeFile(FOut.File("index.html")));
  EXPECT_EQ(
      "Could not find template file 'index.html'.\nCould not find template file 'index.html'.\n",
      FirstLines(boxes));
  EXPECT_EQ(cache.Failures(), 2);
}

TEST_F(TemplatesTest, MissingTemplateWithoutPackShowsNothing) {
  FakeHost boxes;
  EXPECT_EQ("", ResolveTemplateFile(TemplatePath("index.html")));
  EXPECT_EQ("", ReadTemplateText(TemplatePath("index.html")));
  EXPECT_EQ("", HeadlineTemplateText());
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
}

// A template that cannot be copied: the message keeps its first line and
// says, a line each, where the template was looked for and why it is not
// there (the system's reason beside the add-on, the pack's below it).
TEST_F(TemplatesTest, MissingTemplateCannotBeInstalledAndTheMessageSaysWhy) {
  const std::string entry = "\\Organizer\\data\\loomweb0\\index.html";
  const std::string first = "Could not find template file 'index.html'.";
  const std::string noPack = "Not in the template pack: " + entry + " (no template pack is open)";
  const std::string missing = SystemErrorLine(2) + ")";
  const struct {
    const char* label;
    std::function<void(const std::string& beside)> arrange;
    std::vector<std::string> expected;       // lines of the last box, in order; "@" the path
    std::vector<std::string> firstBoxLines;  // lines the box before holds, if any
    // clang-format off
  } cases[] = {
      {"no pack", [](const std::string&) {}, {first, "Not beside the add-on: @ (" + missing, noPack}},
      {"a folder of its name",
       [](const std::string& beside) { ASSERT_TRUE(platform::CreateDirectory(beside)); },
       {first, "Not beside the add-on: @ (a folder of that name)", noPack}},
      {"the pack entry fails", [&](const std::string&) { UseFakePack(&ExportFailing); },
       {first, "Not beside the add-on: @ (" + missing, "Not in the template pack:",
        "Could not extract '" + entry + "' to '"},
       {kCorrupted, "Could not extract '" + entry + "' to '"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    kyxtest::ScratchFolder folder;
    SetTemplateFolderForTesting(folder.Path());
    const std::string beside = TemplatePath("index.html");
    c.arrange(beside);
    FakeHost boxes({platform::kIdOk});
    EXPECT_EQ(-1, InstallTemplateFile(beside, FOut.File("index.html"))) << c.label;
    EXPECT_FALSE(PathExists(FOut.File("index.html"))) << c.label;
    std::vector<ShownBox> shown = boxes.Boxes();
    ASSERT_EQ(c.firstBoxLines.empty() ? 1u : 2u, shown.size()) << c.label << boxes.BoxTexts();
    EXPECT_EQ((platform::kMbOk | platform::kMbIconError), shown.back().flags) << c.label;
    // Each expected line starts a line of the box, in this order.
    auto linesIn = [&](const std::string& text, const std::vector<std::string>& lines) {
      size_t at = 0;
      for (std::string line : lines) {
        if (line.find('@') != std::string::npos) line.replace(line.find('@'), 1, beside);
        size_t found = text.find(line, at);
        EXPECT_TRUE(found != std::string::npos && (found == 0 || text[found - 1] == '\n'))
            << c.label << ": no line \"" << line << "\" in order in\n"
            << text;
        if (found != std::string::npos) at = found + line.size();
      }
    };
    linesIn(shown.back().text, c.expected);
    if (!c.firstBoxLines.empty()) linesIn(shown[0].text, c.firstBoxLines);
    SetCurrentGrvBinding(nullptr);
    SetCurrentTemplPackHandle(0);
  }
  SetTemplateFolderForTesting(FFolder.Path());
#if !defined(_WIN32)
  // No temporary file for the extraction (a temporary folder where no file
  // can be made, even by root): the system's reason, not an engine error
  // that belongs to nothing.
  {
    TempFolderScope temp("/proc");
    const size_t asked = ExportTargets().size();
    UseFakePack(&ExportWritingPackPath);
    FakeHost boxes({platform::kIdOk});
    EXPECT_EQ(-1, InstallTemplateFile(TemplatePath("index.html"), FOut.File("index.html")));
    ASSERT_EQ(2u, boxes.Boxes().size()) << boxes.BoxTexts();
    const std::string corrupted = boxes.Boxes()[0].text;
    EXPECT_EQ(0u, corrupted.find(std::string(kCorrupted) + "\n\nNo temporary file for '" + entry +
                                 "' could be made: "))
        << corrupted;
    EXPECT_NE(std::string::npos, corrupted.find("(error ")) << corrupted;
    EXPECT_NE(std::string::npos, boxes.Boxes()[1].text.find("\nNo temporary file for '"))
        << boxes.Boxes()[1].text;
    EXPECT_EQ(asked, ExportTargets().size()) << "the engine was asked without a file";
  }
#endif
}

// A pack entry the engine cannot export: the corruption message; OK goes on
// with the template missing, Cancel ends the export.
TEST_F(TemplatesTest, UnexportablePackEntry) {
  const std::string destination = FOut.File("index.html");
  const struct {
    const char* name;
    std::function<std::string()> run;
    const char* resultAfterOk;
    std::vector<std::string> boxesAfterOk;
    // clang-format off
  } operations[] = {
      {"ResolveTemplateFile", [] { return ResolveTemplateFile(TemplatePath("index.html")); }, "",
       {kCorrupted}},
      {"ReadTemplateText", [] { return ReadTemplateText(TemplatePath("index.html")); }, "",
       {kCorrupted}},
      {"InstallTemplateFile",
       [&] { return std::to_string(InstallTemplateFile(TemplatePath("index.html"), destination)); },
       "-1", {kCorrupted, "Could not find template file 'index.html'."}},
  };
  // clang-format on
  const struct {
    const char* label;
    grv_export_file_fn exportFile;
    int answer;
    // clang-format off
  } engines[] = {
      {"engine failure, OK", &ExportFailing, platform::kIdOk},
      {"engine result 0, OK", &ExportReturningZero, platform::kIdOk},
      {"engine failure, Cancel", &ExportFailing, platform::kIdCancel},
  };
  // clang-format on
  for (const auto& e : engines) {
    UseFakePack(e.exportFile);
    for (const auto& op : operations) {
      std::string label = std::string(op.name) + ", " + e.label;
      FakeHost boxes({e.answer});
      bool cancelled = false;
      std::string result;
      try {
        result = op.run();
      } catch (const ECancelled& error) {
        cancelled = true;
        EXPECT_STREQ("Cancelled.", error.what()) << label;
      }
      std::vector<ShownBox> shown = boxes.Boxes();
      std::vector<std::string> texts;
      // Each box says the known first line, then where the extraction went.
      for (const ShownBox& box : shown) texts.push_back(box.text.substr(0, box.text.find('\n')));
      if (!shown.empty() && shown[0].text.find(kCorrupted) == 0)
        EXPECT_NE(std::string::npos, shown[0].text.find("Could not extract '")) << label;
      if (e.answer == platform::kIdOk) {
        EXPECT_FALSE(cancelled) << label;
        EXPECT_EQ(op.resultAfterOk, result) << label;
        EXPECT_EQ(op.boxesAfterOk, texts) << label;
      } else {
        EXPECT_TRUE(cancelled) << label;
        EXPECT_EQ(std::vector<std::string>{kCorrupted}, texts) << label;
      }
      ASSERT_FALSE(shown.empty()) << label;
      EXPECT_EQ((platform::kMbOkCancel | platform::kMbIconError), shown[0].flags) << label;
      EXPECT_EQ(0, ExtractedTemplateFiles().Count()) << label << ": failed extraction still listed";
      EXPECT_FALSE(PathExists(destination)) << label;
    }
  }
}

TEST_F(TemplatesTest, StyleSheetText) {
  FFolder.Write("kyx2web_htmlstyle.html", "body { color: black }");
  const struct {
    const char* label;
    const char* stored;  // nullptr: no value stored
    const char* expected;
    // clang-format off
  } cases[] = {
      {"no custom style", nullptr, "body { color: black }"},
      {"empty custom style", "", "body { color: black }"},
      {"blanks only", "   ", "   "},
      {"custom style", "p {}\r\nh1 {}", "p {}\r\nh1 {}"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SettingsScope settings;
    settings.SetString("LoomwebStyleSheet", "placeholder");
    std::unique_ptr<platform::SettingsKey> key =
        platform::OpenCurrentUserKey(kSettingsKeyPath, true);
    ASSERT_NE(nullptr, key);
    if (c.stored == nullptr)
      key->DeleteValue("LoomwebStyleSheet");
    else
      key->WriteString("LoomwebStyleSheet", c.stored);
    key.reset();
    EXPECT_EQ(c.expected, StyleSheetText()) << c.label;
  }
}

// With the shared site files, the style text and the headline come from
// their shared forms; a custom style sheet still takes the style's place.
TEST_F(TemplatesTest, SharedFilesTakeTheSharedFormsOfStyleAndHeadline) {
  FFolder.Write("kyx2web_htmlstyle.html", "whole style");
  FFolder.Write("kyx2web_headline.html", "whole headline");
  FFolder.Write("kyx2web_shared_style.html", "style link");
  FFolder.Write("kyx2web_shared_headline.html", "script link");
  EXPECT_EQ("whole style", StyleSheetText(nullptr, false));
  EXPECT_EQ("whole headline", HeadlineTemplateText(nullptr, false));
  EXPECT_EQ("style link", StyleSheetText(nullptr, true));
  EXPECT_EQ("script link", HeadlineTemplateText(nullptr, true));
  FSettings.SetString("LoomwebStyleSheet", "p {}");
  EXPECT_EQ("p {}", StyleSheetText(nullptr, true));
  EXPECT_EQ("script link", HeadlineTemplateText(nullptr, true));
}

// The add-on library the build made: the pack is appended and every
// template comes out of it through the engine byte for byte as it is in
// the build's template folder (some are made there from others).
class PackedLibraryTest : public TemplatesTest {
 protected:
  void SetUp() override {
    TemplatesTest::SetUp();
    const char* bin = std::getenv("KYX_BIN");
    const char* source = std::getenv("KYX_SOURCE");
    ASSERT_NE(nullptr, bin) << "KYX_BIN names the build's bin folder";
    ASSERT_NE(nullptr, source) << "KYX_SOURCE names the source folder";
    FSourceTemplates = webgen_testing::RepoTemplateFolder();
    // Whichever target this is, its bin folder holds only its own files.
    for (const char* suffix : {".dll", ".so"}) {
      if (PathExists(JoinPath(bin, std::string("kyx2web") + suffix))) {
        FAddon = JoinPath(bin, std::string("kyx2web") + suffix);
        FEngineFile = JoinPath(bin, std::string("grvdll") + suffix);
      }
    }
    ASSERT_FALSE(FAddon.empty()) << "no packed kyx2web library in " << bin;
    std::string error;
    FModule = platform::LoadLibrary(FEngineFile, &error);
    ASSERT_NE(0u, FModule) << FEngineFile << ": " << error;
    FEngine.reset(new TGRV_DllWrapper(FModule));
    gEngineExport = FEngine->grv_export_file;
    FEngine->grv_export_file = &RecordedEngineExport;
  }
  void TearDown() override {
    FPack.reset();  // closes through the binding, so before it goes
    TemplatesTest::TearDown();
    FEngine.reset();
    if (FModule != 0) platform::FreeLibrary(FModule);
  }

  // Opens the pack as the export command does.
  void OpenPack() {
    __TPackFileEntry entry;
    ASSERT_TRUE(FindPackEntry(FAddon, kTemplPackName, entry)) << FAddon;
    GrvHandle pack = FEngine->grv_open_ex(FAddon.c_str(), 1, 0, entry.Position);
    ASSERT_NE(0u, pack) << "engine cannot open the pack at " << entry.Position;
    SetCurrentGrvBinding(FEngine.get());
    SetCurrentTemplPackHandle(pack);
    FPack.reset(new __TAutoCloseTemplPack(pack));
  }

  std::string FAddon, FEngineFile, FSourceTemplates;
  platform::ModuleRef FModule = 0;
  std::unique_ptr<TGRV_DllWrapper> FEngine;
  std::unique_ptr<__TAutoCloseTemplPack> FPack;
};

TEST_F(PackedLibraryTest, EndsWithTheTrailer) {
  std::string bytes = ReadWholeFile(FAddon);
  ASSERT_GT(bytes.size(), 12u);
  EXPECT_EQ("\x1A\x7F\x31\x01", bytes.substr(bytes.size() - 4));
  __TPackFileEntry entry;
  ASSERT_TRUE(FindPackEntry(FAddon, "loomwebtempl.kyx", entry));
  EXPECT_GT(entry.Position, 0);
  EXPECT_GT(entry.Length, 0);
  EXPECT_LE(static_cast<size_t>(entry.Position) + entry.Length, bytes.size() - 12);
}

TEST_F(PackedLibraryTest, EveryTemplateComesOutOfThePack) {
  OpenPack();
  FakeHost boxes;
  for (const char* name : kTemplateNames) {
    std::string expected = ReadWholeFile(JoinPath(FSourceTemplates, name));
    std::string extracted = ResolveTemplateFile(TemplatePath(name));
    ASSERT_FALSE(extracted.empty()) << name;
    EXPECT_EQ(expected, ReadWholeFile(extracted)) << name;
    ClearExtractedTemplateFiles();
    EXPECT_FALSE(PathExists(extracted)) << name;
    EXPECT_EQ(static_cast<int>(expected.size()),
              InstallTemplateFile(TemplatePath(name), FOut.File(name)))
        << name;
    EXPECT_EQ(expected, ReadWholeFile(FOut.File(name))) << name;
  }
  EXPECT_EQ(ReadWholeFile(JoinPath(FSourceTemplates, "kyx2web_headline.html")),
            HeadlineTemplateText());
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
}

TEST_F(PackedLibraryTest, TemplateBesideTheAddOnOverridesThePack) {
  OpenPack();
  FFolder.Write("kyx2web_absent.html", "mine");
  EXPECT_EQ("mine", ReadTemplateText(TemplatePath("kyx2web_absent.html")));
  EXPECT_EQ(ReadWholeFile(JoinPath(FSourceTemplates, "index.html")),
            ReadTemplateText(TemplatePath("index.html")));
}

TEST_F(PackedLibraryTest, ClosingThePackEmptiesTheSlot) {
  OpenPack();
  FPack.reset();
  EXPECT_EQ(0u, CurrentTemplPackHandle());
  FakeHost boxes;
  EXPECT_EQ("", ReadTemplateText(TemplatePath("index.html"))) << "no pack, no template";
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.BoxTexts();
}

}  // namespace

namespace {

using kyxtest::ScratchFolder;
using webgen_testing::ReadWholeFile;
using webgen_testing::WriteWholeFile;

TEST(FillDataPlaceholdersTest, FillsEveryPlaceholderOnceWithoutSearchingValues) {
  struct FillCase {
    std::string text;
    std::string expected;
  };
  const std::vector<std::string> names = {"%A%", "%B%"};
  const std::vector<std::string> values = {"<%B%>", "[%a%]"};
  // clang-format off
  const FillCase cases[] = {
      {"", ""},
      {"no placeholder", "no placeholder"},
      {"%a%%B%%b%", "<%B%>[%a%][%a%]"},
      {"x%A%y%A", "x<%B%>y%A"},
      {"%%A%%", "%<%B%>%"},
  };
  // clang-format on
  for (const FillCase& c : cases)
    EXPECT_EQ(FillDataPlaceholders(c.text, names, values), c.expected) << c.text;
}

TEST(FillDataPlaceholdersTest, ListsOfDifferentLengthsAreMisuse) {
  EXPECT_THROW(FillDataPlaceholders("%A%", {"%A%"}, {}), EMisuse);
}

TEST(PageCharsetTest, PagesDeclareThePlatformCharset) {
  EXPECT_EQ(PageCharsetText(), "charset=\"" + platform::PageCharset() + "\"");
  const std::string page = "<head><meta charset=\"utf-8\"></head>";
  std::string expected = "<head><meta " + PageCharsetText() + "></head>";
  EXPECT_EQ(WithPageCharset(page), expected);
  if (platform::PageCharset() == "utf-8") EXPECT_EQ(WithPageCharset(page), page);

  // A value that holds the declaration is put in after the charset is made
  // right, so it stays as it is.
  ScratchFolder dir;
  ASSERT_TRUE(dir.ok());
  std::string file = JoinPath(dir.Path(), "page.html");
  ASSERT_TRUE(WriteWholeFile(file, page + "%V%"));
  FillTemplatePage(file, {"%V%"}, {"charset=\"utf-8\""});
  EXPECT_EQ(ReadWholeFile(file), expected + "charset=\"utf-8\"");
}

}  // namespace
