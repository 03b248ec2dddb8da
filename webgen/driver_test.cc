#include "webgen/driver.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <memory>
#include <string>
#include <vector>

#include "base/autostrings.h"
#include "base/errors.h"
#include "base/files.h"
#include "grvdll/host_layout.h"
#include "platform/fs.h"
#include "testing/fake_host.h"
#include "webgen/templates.h"
#include "webgen/testing/webgen_fixture.h"

namespace {

using kyxtest::ScratchFolder;
using webgen_testing::ReadWholeFile;
using webgen_testing::SettingsScope;
using webgen_testing::SiteFixture;
using webgen_testing::WriteWholeFile;

// The driver is handed these two numbers and THost watches for the same two; progress is recorded
// only while both sides agree.
const unsigned kRangeMsg = 0x8140, kStepMsg = 0x8141;
// A copy, because the driver keeps its own text in an unnamed namespace that cannot be reached
// from here. A change of wording has to be made in both places.
const char kDoneQuestion[] =
    "Successfully generated the Webloom. Do you wish to test it within your default web browser?";

std::ostream& operator<<(std::ostream& out, const kyxtest::ProgressPhase& p) {
  return out << "{" << p.text << ", " << p.range << ", " << p.steps << "}";
}

// The host as the driver meets it: the test library's fake host, its main
// window watching this test's two progress messages, boxes answered from a
// list (then with their first button).
class THost : public kyxtest::FakeHost {
 public:
  explicit THost(std::vector<int> answers) : FakeHost(std::move(answers)) {
    WatchProgress(kRangeMsg, kStepMsg);
  }
};

// Stands in for OLE and a word processor: what the driver asked for, in
// order, in log.
struct TFakeAutomation {
  // One shared instance, because the services are plain function pointers and have no object of
  // their own to keep state in.
  static TFakeAutomation& Get() {
    static TFakeAutomation fake;
    return fake;
  }
  // Zero is S_OK, so unless a test says otherwise the initialisation succeeds and an "uninit" is
  // due at the end.
  int32_t oleResult = 0;
  bool registered = true, running = false, createFails = false;
  std::string outputFolder;  // to tell whether Quit comes after the site is complete
  std::vector<std::string> log;
};

class TFakeWord : public platform::AutoObject {
 public:
  explicit TFakeWord(const char* how) { TFakeAutomation::Get().log.push_back(how); }
  ~TFakeWord() override { TFakeAutomation::Get().log.push_back("released"); }
  // No documents: every note takes the rich-edit route.
  bool GetProperty(const std::string& name, platform::AutoValue*) override {
    TFakeAutomation::Get().log.push_back("get " + name);
    return false;
  }
  bool PutProperty(const std::string& name, const platform::AutoValue& value) override {
    TFakeAutomation::Get().log.push_back(
        "put " + name + "=" +
        (value.kind == platform::AutoValue::Bool ? (value.b ? "true" : "false") : "?"));
    return true;
  }
  bool CallMethod(const std::string& name, const std::vector<platform::AutoValue>& args,
                  platform::AutoValue*) override {
    TFakeAutomation& fake = TFakeAutomation::Get();
    std::string entry = "call " + name + "(" + std::to_string(args.size()) + ")";
    // The frameset is written last, filled.
    std::string index = JoinPath(fake.outputFolder, "index.html");
    if (PathExists(index) && ReadWholeFile(index).find("%DefaultPage%") == std::string::npos)
      entry += " after the site";
    fake.log.push_back(entry);
    return true;
  }
};

// The entries are matched to the members of TAutomationServices by position: init, uninit,
// registered, attach, create. The lambdas must stay without captures, or they no longer convert to
// function pointers.
const TAutomationServices kFakeServices = {
    [] {
      TFakeAutomation::Get().log.push_back("init");
      return TFakeAutomation::Get().oleResult;
    },
    [] { TFakeAutomation::Get().log.push_back("uninit"); },
    [](const std::string& progId) {
      TFakeAutomation::Get().log.push_back("registered? " + progId);
      return TFakeAutomation::Get().registered;
    },
    [](const std::string&) -> std::shared_ptr<platform::AutoObject> {
      // A null result without an exception is how the driver learns that nothing is running; it
      // then goes on to CreateAutoObject.
      if (!TFakeAutomation::Get().running) {
        TFakeAutomation::Get().log.push_back("attach: none");
        return nullptr;
      }
      return std::make_shared<TFakeWord>("attached");
    },
    [](const std::string&, std::string* error) -> std::shared_ptr<platform::AutoObject> {
      if (TFakeAutomation::Get().createFails) {
        TFakeAutomation::Get().log.push_back("create: failed");
        // The driver shows this text below its own message, after a blank line, which the "cannot
        // be created" case checks.
        if (error) *error = "no server";
        return nullptr;
      }
      return std::make_shared<TFakeWord>("created");
    },
};

// Every entry ends in a newline, the last one too, so expected logs must end in one; an empty log
// gives an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.ok()) << site_.problem();
    SetTemplateFolderForTesting(webgen_testing::RepoTemplateFolder());
    // A rich-text note keeps the scan honest; it needs the text page template.
    db_.Item("Home", "Home").Note("{\\rtf1\\ansi Welcome}");
    db_.Item("Home\\News", "News").File("report.pdf", "%PDF-1.4");
    db_.Item("Home\\Archive\\Old", "Old");
    db_.Item("Other", "Other");
    db_.Link("Home", "Home\\News");
  }
  void TearDown() override {
    SetAutomationServicesForTesting(nullptr);
    SetTemplateFolderForTesting("");
  }
  // Every case of a table exports into an output folder of its own.
  void NewOutput() {
    out_ = JoinPath(site_.root(), "site" + std::to_string(++outputs_));
    ASSERT_TRUE(platform::CreateDirectory(out_));
  }
  std::string Out(const std::string& name) const { return JoinPath(out_, name); }
  void UseFakeAutomation() {
    TFakeAutomation::Get() = TFakeAutomation();
    TFakeAutomation::Get().outputFolder = out_;
    SetAutomationServicesForTesting(&kFakeServices);
  }
  // The export command's request for an export into out_.
  TExportRequest Request(THost& host, TGRV_DllWrapper& engine, GrvHandle db,
                         const std::string& scope = "") const {
    TExportRequest request;
    request.MainWindow = host.Window();
    request.ProgressRangeMsg = kRangeMsg;
    request.ProgressStepMsg = kStepMsg;
    request.Engine = &engine;
    request.Database = db;
    request.Scope = scope;
    request.OutputFolder = out_;
    request.DatabaseFile = "C:\\Notes\\Work.kyx";
    request.ItemLinksFile = grv::kItemLinksPath;
    return request;
  }
  bool Run(THost& host, GrvHandle db, const std::string& scope = "") {
    // The driver takes the binding as the export command holds it.
    return GenerateTreeWeb(Request(host, const_cast<TGRV_DllWrapper&>(site_.engine()), db, scope));
  }
  // The names in a folder, "." and ".." left out.
  static std::string Listing(const std::string& folder) {
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(folder, "*", &entries);
    std::string names;
    for (const platform::DirEntry& entry : entries)
      if (!IsDotEntry(entry.name)) names += entry.name + "\n";
    return names;
  }
  // A template folder with the repository's templates but the one named.
  void TemplatesWithout(const std::string& missing) {
    std::vector<platform::DirEntry> entries;
    std::string repo = webgen_testing::RepoTemplateFolder();
    ASSERT_TRUE(platform::ListDirectory(repo, "*", &entries));
    for (const platform::DirEntry& entry : entries)
      if (!entry.isDirectory && entry.name != missing)
        ASSERT_TRUE(WriteWholeFile(JoinPath(templates_.Path(), entry.name),
                                   ReadWholeFile(repo + "/" + entry.name)));
    SetTemplateFolderForTesting(templates_.Path());
  }

  SiteFixture site_;
  SettingsScope settings_;
  ScratchFolder templates_;
  grvtest::DbBuilder db_;
  // Initialised from site_, so it has to stay declared after it.
  std::string out_ = site_.out();
  int outputs_ = 0;
};

TEST_F(DriverTest, ADatabaseWithoutItemsGivesFalseAndWritesNothing) {
  // An empty builder is opened in place of db_, so no scope root is found and the driver returns
  // before it takes the folder lock or touches OLE.
  GrvHandle db = site_.Open(grvtest::DbBuilder());
  ASSERT_TRUE(db);
  THost host({});
  EXPECT_FALSE(Run(host, db));
  EXPECT_EQ(host.BoxTexts(), "");
  EXPECT_TRUE(host.Progress().empty());
  EXPECT_EQ(Listing(out_), "");
}

TEST_F(DriverTest, AMissingScopeRootShowsTheEngineErrorAndWritesNothing) {
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  THost host({});
  // The first root exists and the second does not. The driver looks up every root before it
  // writes, so the valid one must not leave files behind either.
  EXPECT_FALSE(Run(host, db, "\\Organizer\\data\\Home;\\Organizer\\data\\Nowhere"));
  ASSERT_EQ(host.Boxes().size(), 1u) << host.BoxTexts();
  EXPECT_FALSE(host.Boxes()[0].text.empty());
  EXPECT_EQ(host.Boxes()[0].flags, 0x10u);
  EXPECT_TRUE(host.Progress().empty());
  EXPECT_EQ(Listing(out_), "");
}

TEST_F(DriverTest, AnnouncesThreePhasesAndStepsThroughThem) {
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  THost host({platform::kIdNo});
  EXPECT_TRUE(Run(host, db));
  EXPECT_EQ(host.BoxTexts(), std::string(kDoneQuestion) + "\n");
  // Five items: Home with three below it (News, Archive, Old), Other with
  // none; the scan steps once more per scope root than announced.
  const std::vector<kyxtest::ProgressPhase> expected = {
      {"Scanning 1 ...", 3, 5},
      {"Scanning 2 ...", 10, 10},
      {"Scanning 3 ...", 5, 5},
  };
  // Phase 1 announces the items below the roots, 3 for Home and 0 for Other. Phase 2 announces
  // twice the item count, 2 * 5 = 10.
  EXPECT_EQ(host.Progress(), expected);
  EXPECT_TRUE(host.Opened().empty());
  std::string index = ReadWholeFile(Out("index.html"));
  EXPECT_NE(index.find("<title>Work</title>"), std::string::npos) << index;
  EXPECT_NE(index.find("src=\"home.html\""), std::string::npos) << index;
  // Other has neither a note nor a file, so its tree entry leads to the page for absent contents.
  EXPECT_NE(ReadWholeFile(Out("kyx2web_jstree.html")).find("\"Other\",\"kyx2web_absent.html\""),
            std::string::npos);
}

TEST_F(DriverTest, OpensTheSiteWhenTheUserSaysYes) {
  if (!kyxtest::FakeHost::SeesShellOpen()) GTEST_SKIP() << "the shell would start a browser here";
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  THost host({platform::kIdYes});
  EXPECT_TRUE(Run(host, db, "\\Organizer\\data\\Other"));
  ASSERT_EQ(host.Boxes().size(), 1u) << host.BoxTexts();
  // The same flags as in the OLE failure test below, since the driver passes kMsgQuestionYesNo for
  // both boxes.
  EXPECT_EQ(host.Boxes()[0].flags, 0x24u);
  ASSERT_EQ(host.Opened().size(), 1u);
  EXPECT_EQ(host.Opened()[0], Out("index.html"));
}

TEST_F(DriverTest, OleResultsThatStopTheExportWriteNothing) {
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  const uint32_t stops[] = {0x80070057u, 0x8007000Eu, 0x8000FFFFu, 0x8004000Eu};
  for (uint32_t result : stops) {
    NewOutput();
    UseFakeAutomation();
    TFakeAutomation::Get().oleResult = static_cast<int32_t>(result);
    THost host({platform::kIdNo});
    // True although nothing was written: the driver returns false for other endings, but not for
    // this one.
    EXPECT_TRUE(Run(host, db)) << std::hex << result;
    ASSERT_EQ(host.Boxes().size(), 1u) << host.BoxTexts();
    EXPECT_EQ(host.Boxes()[0].text, "Failed to initialize OLE!");
    EXPECT_EQ(host.Boxes()[0].flags, 0x24u);
    // The word processor is not even asked for, and there is no "uninit", because OleUninit is
    // only due after a result of 0 or 1.
    EXPECT_EQ(Joined(TFakeAutomation::Get().log), "init\n") << std::hex << result;
    EXPECT_EQ(Listing(out_), "") << std::hex << result;
  }
}

TEST_F(DriverTest, OtherOleResultsGoOnAndOnlySuccessIsUndone) {
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  struct OleCase {
    uint32_t result;
    bool uninit;
  };
  // 0 and 1 count as success and are undone. The third is a failure code outside the driver's stop
  // list, so the export goes on but must not call OleUninit.
  const OleCase cases[] = {{0, true}, {1, true}, {0x80010106u, false}};  // RPC_E_CHANGED_MODE
  for (const OleCase& c : cases) {
    NewOutput();
    UseFakeAutomation();
    TFakeAutomation::Get().oleResult = static_cast<int32_t>(c.result);
    // With no word processor registered, neither attaching nor creating is tried, which keeps the
    // log down to the OLE calls and the one question.
    TFakeAutomation::Get().registered = false;
    THost host({platform::kIdNo});
    EXPECT_TRUE(Run(host, db, "\\Organizer\\data\\Other")) << std::hex << c.result;
    EXPECT_EQ(host.BoxTexts(), std::string(kDoneQuestion) + "\n");
    EXPECT_EQ(Joined(TFakeAutomation::Get().log),
              std::string("init\nregistered? Word.Application\n") + (c.uninit ? "uninit\n" : ""))
        << std::hex << c.result;
  }
}

TEST_F(DriverTest, AttachesToOrStartsTheWordProcessorAndEndsIt) {
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  struct WordCase {
    const char* what;
    bool registered, setting, running, createFails;
    std::string log;
    std::string boxes;
  };
  const std::string kQuit = "call Quit(0) after the site\nreleased\n";
  const std::string kDone = std::string(kDoneQuestion) + "\n";
  // The word processor converts nothing: the note's plain text is said.
  const std::string kPlainDone =
      "1 note could not keep all of its formatting:\n'Home': the page shows its plain text, as "
      "the word processor could not convert it.\n\n" +
      kDone;
  // clang-format off
  const WordCase cases[] = {
      {"running", true, true, true, false,
       "attached\nput Visible=false\nget Documents\n" + kQuit, kPlainDone},
      {"not running", true, true, false, false,
       "attach: none\ncreated\nput Visible=false\nget Documents\n" + kQuit,
       kPlainDone},
      {"cannot be created", true, true, false, true, "attach: none\ncreate: failed\n",
       "Could not create [Word.Application] object, RTF=>HTML disabled!\n\nno server\n" + kDone},
      {"setting off", true, false, true, false, "", kDone},
      {"not registered", false, true, true, false, "", kDone},
  };
  // clang-format on
  for (const WordCase& c : cases) {
    NewOutput();
    UseFakeAutomation();
    TFakeAutomation& fake = TFakeAutomation::Get();
    fake.registered = c.registered;
    fake.running = c.running;
    fake.createFails = c.createFails;
    settings_.SetFlag("LoomwebKeepRTFFormatting", c.setting);
    THost host({platform::kIdOk, platform::kIdNo});
    EXPECT_TRUE(Run(host, db, "\\Organizer\\data\\Home")) << c.what;
    EXPECT_EQ(Joined(fake.log), "init\nregistered? Word.Application\n" + c.log + "uninit\n")
        << c.what;
    EXPECT_EQ(host.BoxTexts(), c.boxes) << c.what;
    if (c.createFails) EXPECT_EQ(host.Boxes()[0].flags, 0x40u);
    EXPECT_NE(ReadWholeFile(Out("home.html")).find("Welcome"), std::string::npos) << c.what;
  }
}

TEST_F(DriverTest, AnErrorLeavesAfterTheWordProcessorQuitAndOleIsUndone) {
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  // The simple outline is built after the item pages, so its missing template raises an error in
  // the middle of an export that has already written pages.
  settings_.SetFlag("LoomwebSimple", true);
  TemplatesWithout("kyx2web_outlineitem.html");
  UseFakeAutomation();
  TFakeAutomation::Get().running = true;
  THost host({});
  EXPECT_THROW(Run(host, db), EMyLocaleException);
  // The error unwinds through the driver, which ends the word processor first and OLE after it.
  // Quit has no suffix here because the frameset was never filled.
  EXPECT_EQ(Joined(TFakeAutomation::Get().log),
            "init\nregistered? Word.Application\nattached\nput Visible=false\nget Documents\n"
            "call Quit(0)\nreleased\nuninit\n");
  EXPECT_EQ(host.BoxTexts(), "");
  // Pages written before the error stay in the folder.
  EXPECT_NE(ReadWholeFile(Out("home.html")), "<missing>");
}

TEST_F(DriverTest, AScanThatStopsGivesFalseAfterTheWordProcessorQuit) {
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  TemplatesWithout("kyx2web_txtcontents.html");
  UseFakeAutomation();
  TFakeAutomation::Get().running = true;
  THost host({});
  EXPECT_FALSE(Run(host, db));
  ASSERT_EQ(host.Boxes().size(), 1u) << host.BoxTexts();
  EXPECT_EQ(
      host.Boxes()[0].text.rfind("Could not find template file 'kyx2web_txtcontents.html'.\n\n", 0),
      0u)
      << host.BoxTexts();
  EXPECT_EQ(Joined(TFakeAutomation::Get().log),
            "init\nregistered? Word.Application\nattached\nput Visible=false\nget Documents\n"
            "call Quit(0)\nreleased\nuninit\n");
  ASSERT_EQ(host.Progress().size(), 1u);
  EXPECT_EQ(host.Progress()[0].text, "Scanning 1 ...");
  // The site's own files take their names with the frameset, in the final
  // step that the run did not reach: none is there, nor any staging file.
  EXPECT_FALSE(PathExists(Out("kyxedit16.gif")));
  EXPECT_FALSE(PathExists(Out("index.html")));
  TAutoStrings left;
  ListFiles(left, out_, "*.*", true);
  for (int i = 0; i < left.Count(); ++i)
    EXPECT_NE(ExtractFileName(left.Get(i)).rfind("~kx", 0), 0u) << left.Get(i);
}

// The engine's export of a file, failing for the first note asked for: the
// engine reports it as it reports any failed export.
grv_file_exportto_fn gRealFileExport = nullptr;
int gFileExports = 0;
// Counts before it compares, so call 1 fails and later calls pass through unchanged. Set
// gRealFileExport first, and put gFileExports back to 0 before each run, or no note fails.
int32_t GRV_CALL FirstNoteExportFails(GrvEntry file, const char* target) {
  if (++gFileExports == 1) return gRealFileExport(file, "");
  return gRealFileExport(file, target);
}

// A note that cannot be exported: its error is shown, the other items are
// still written, and the end says how many were left out instead of
// offering the site.
TEST_F(DriverTest, ANoteThatCannotBeExportedIsShownCountedAndTheRunIsIncomplete) {
  db_.Item("Notes", "Notes").Note("{\\rtf1\\ansi Elsewhere}");
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  TGRV_DllWrapper engine(site_.engine().Module());
  gRealFileExport = engine.grv_file_exportto;
  gFileExports = 0;
  engine.grv_file_exportto = &FirstNoteExportFails;
  THost host({});
  EXPECT_FALSE(GenerateTreeWeb(Request(host, engine, db)));
  const std::vector<kyxtest::ShownBox> boxes = host.Boxes();
  ASSERT_EQ(boxes.size(), 2u) << host.BoxTexts();
  EXPECT_NE(boxes[0].text.find("MsgID="), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[1].text, IncompleteSiteMessage(1, 6, 0, out_));
  EXPECT_NE(boxes[1].text.find("1 of 6 items was left out"), std::string::npos) << boxes[1].text;
  EXPECT_EQ(host.BoxTexts().find("Successfully"), std::string::npos);
  // The other note has its page, the failed one none.
  EXPECT_NE(ReadWholeFile(Out("notes.html")).find("Elsewhere"), std::string::npos);
  EXPECT_FALSE(PathExists(Out("home.html")));
}

// A note the converter cannot keep whole is said once, in the closing
// message, with its title and why; its page keeps the formatting without
// the pictures. Here the picture folder's name ("<page>_files") is longer
// than a name may be.
TEST_F(DriverTest, ANoteThatLosesItsPicturesIsSaidInTheClosingMessage) {
  // A page name as long as a name may be (255): its picture folder's is
  // longer (the file layer takes whole paths beyond 260 characters).
  const std::string title(250, 'a');
  db_.Item("Long", title)
      .Note(
          "{\\rtf1\\ansi {\\b Bold} words{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a0000}\\par}");
  db_.Item("Short", "Short")
      .Note("{\\rtf1\\ansi {\\i Fine}{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a0000}\\par}");
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  THost host({platform::kIdNo});
  EXPECT_TRUE(Run(host, db));
  ASSERT_EQ(host.Boxes().size(), 1u) << host.BoxTexts();
  const std::string text = host.Boxes()[0].text;
  const std::string said =
      "1 note could not keep all of its formatting:\n'" + title + "': its pictures were left out: ";
  EXPECT_EQ(text.rfind(said, 0), 0u) << text;
  const std::string done = ").\n\n" + std::string(kDoneQuestion);  // after the system's reason
  ASSERT_GT(text.size(), done.size());
  EXPECT_EQ(text.substr(text.size() - done.size()), done) << text;
  const std::string page = ReadWholeFile(Out(title + ".html"));
  EXPECT_NE(page.find("<strong>Bold</strong>"), std::string::npos) << page.substr(0, 400);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  // The other note keeps its picture.
  EXPECT_NE(ReadWholeFile(Out("short.html")).find("<img src=\"short_files/image001.png\""),
            std::string::npos);
}

// A run that is not complete keeps the frameset of a site that was in the
// folder (it still opens as it was) and says so; into a folder without one
// it writes its own, which opens what it did export.
TEST_F(DriverTest, AnIncompleteRunKeepsTheFramesetOfTheSiteThatWasThere) {
  const char* const frameset[] = {"index.html", "kyx2web_jstree.html", "kyx2web_absent.html"};
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  TGRV_DllWrapper engine(site_.engine().Module());
  gRealFileExport = engine.grv_file_exportto;
  engine.grv_file_exportto = &FirstNoteExportFails;
  for (bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "earlier site" : "empty folder");
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    out_ = folder.Path();
    if (earlier)
      for (const char* name : frameset) ASSERT_TRUE(WriteWholeFile(Out(name), name));
    gFileExports = 0;
    THost host({});
    EXPECT_FALSE(GenerateTreeWeb(Request(host, engine, db)));
    const std::vector<kyxtest::ShownBox> boxes = host.Boxes();
    ASSERT_EQ(boxes.size(), 2u) << host.BoxTexts();
    EXPECT_EQ(boxes[1].text, IncompleteSiteMessage(1, 5, 0, out_, earlier));
    for (const char* name : frameset) {
      std::string text = ReadWholeFile(Out(name));
      if (earlier)
        EXPECT_EQ(text, name);
      else
        EXPECT_EQ(text.find("%DocumentTitle%"), std::string::npos) << name;
    }
    if (!earlier) {
      EXPECT_NE(ReadWholeFile(Out("index.html")).find("kyx2web_jstree.html"), std::string::npos);
      EXPECT_NE(ReadWholeFile(Out("kyx2web_jstree.html")).find("\"news.html\""), std::string::npos);
    }
  }
  EXPECT_NE(IncompleteSiteMessage(1, 5, 0, "F", true).find("'index.html' was kept"),
            std::string::npos);
  EXPECT_EQ(IncompleteSiteMessage(1, 5, 0, "F", false).find("was kept"), std::string::npos);
}

#if !defined(_WIN32)
// Where letter cases make different folders, the pages go into the folder
// as named, and a folder whose name differs only in case is left as it is.
TEST_F(DriverTest, PagesGoIntoTheFolderAsNamedNotOneThatDiffersInCase) {
  std::string parent = JoinPath(site_.root(), "Parent"), lower = JoinPath(site_.root(), "parent");
  out_ = JoinPath(parent, "Site");
  // The file layer finds "parent" as "Parent": the system makes them.
  for (const std::string& folder : {parent, out_, lower, JoinPath(lower, "site")})
    ASSERT_EQ(mkdir(webgen_testing::NativePath(folder).c_str(), 0777), 0) << folder;
  std::string bystander = JoinPath(JoinPath(lower, "site"), "home.html");
  ASSERT_TRUE(WriteWholeFile(bystander, "not a page of this export"));
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  THost host({platform::kIdNo});
  EXPECT_TRUE(Run(host, db));
  EXPECT_EQ(Listing(JoinPath(lower, "site")), "home.html\n");
  EXPECT_TRUE(ReadWholeFile(bystander) == "not a page of this export")
      << "the other folder's page changed";
  std::string pages = Listing(out_);
  for (const char* page : {"index.html", "kyx2web_jstree.html", "home.html", "news.html"})
    EXPECT_NE(pages.find(std::string(page) + "\n"), std::string::npos) << page << "\n" << pages;
  EXPECT_NE(ReadWholeFile(Out("home.html")).find("Welcome"), std::string::npos);
}

// Links in the output folder are never written through: the file a link
// leads to keeps its bytes, a dangling link creates nothing where it
// points, and the page that would have had its name gets another one.
TEST_F(DriverTest, LinksInTheOutputFolderAreNotWrittenThrough) {
  ScratchFolder elsewhere;
  ASSERT_TRUE(elsewhere.ok());
  std::string target = JoinPath(elsewhere.Path(), "precious.html");
  ASSERT_TRUE(WriteWholeFile(target, "keep me"));
  std::string nowhere = webgen_testing::NativePath(JoinPath(elsewhere.Path(), "made.html"));
  ASSERT_EQ(symlink(webgen_testing::NativePath(target).c_str(),
                    webgen_testing::NativePath(Out("kyx2web_jstree.html")).c_str()),
            0);
  ASSERT_EQ(symlink(nowhere.c_str(), webgen_testing::NativePath(Out("home.html")).c_str()), 0);
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  THost host({platform::kIdNo});
  Run(host, db);
  EXPECT_TRUE(ReadWholeFile(target) == "keep me") << "written through the link";
  EXPECT_NE(access(nowhere.c_str(), F_OK), 0) << "created through the dangling link";
  EXPECT_NE(ReadWholeFile(Out("home_1.html")).find("Welcome"), std::string::npos);
}
#endif

TEST(DocumentTitleTest, IsTheDatabaseFileNameWithoutFolderAndExtension) {
  struct TitleCase {
    const char* path;
    const char* title;
  };
  // clang-format off
  const TitleCase cases[] = {
      {"C:\\Notes\\Work.kyx", "Work"},
      {"Work.kyx", "Work"},
      {"D:\\a.b\\My.Notes.kyx", "My.Notes"},
      {"C:noext", "noext"},
  };
  // clang-format on
  for (const TitleCase& c : cases) EXPECT_EQ(DocumentTitleOf(c.path), c.title) << c.path;
}

}  // namespace
