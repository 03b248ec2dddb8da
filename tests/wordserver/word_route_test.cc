// The generator's word processor route, end to end, with databases built in
// code.
//
// Windows (under wine, in a prefix of its own where wordserver.exe is
// registered as "Word.Application"): every test runs twice, once calling the
// driver (GenerateTreeWeb) directly and once through kyx.exe export, the
// host stand-in loading the packed add-on; the add-on reaches the stand-in
// server out of process through COM, and the server's log shows every call
// it received. Linux: nothing is registered, and every note takes the
// plain-text route without a message. A note whose call fails takes the
// plain-text route, and the closing message says so.
#include "webgen/driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "grvdll/host_layout.h"
#include "grvdll/testing/db_builder.h"
#include "platform/automation.h"
#include "webgen/items.h"
#include "webgen/templates.h"
#include "webgen/testing/webgen_fixture.h"

#if defined(_WIN32)
#include "platform/ui_win32.h"
#include "host/json.h"
#include "settings/settings.h"
#include "tests/wordserver/word_server.h"
#include "textops/ascii.h"
#endif

namespace {

using kyxtest::FakeHost;
using kyxtest::ShownBox;
using webgen_testing::ReadWholeFile;
using webgen_testing::SettingsScope;
using webgen_testing::SiteFixture;

const unsigned kRangeMsg = 0x8140, kStepMsg = 0x8141;
const char kKeepRtf[] = "LoomwebKeepRTFFormatting";
const char kDoneQuestion[] =
    "Successfully generated the Webloom. Do you wish to test it within your default web browser?";
const char kNoWordMessage[] = "Could not create [Word.Application] object, RTF=>HTML disabled!";
const char kNoTemplateMessage[] = "Could not find template file 'kyx2web_txtcontents.html'.";
// The plain-text page template gives its body this class.
const char kPlainTextMark[] = "<body class=\"zorbelsoft-textpage\">";
// The built-in converter's pages hold their text in this block.
const char kBuiltinMark[] = "<div class=\"zorbelsoft-rtf\"";

// A note of the test databases: its title, its text and the page the
// naming rules give it in an empty output folder.
struct Note {
  const char* title;
  const char* text;
  const char* page;
};
// clang-format off
const Note kNotes[] = {
    {"Note", "Alpha text", "note.html"},
    {"note", "Beta text", "note_1.html"},
    {"Q&A: [plan]", "Gamma text", "qa__plan.html"},
};
// clang-format on

// The notes as items Item1, Item2, ... of a database, plus an item
// without a note, which gets no page and causes no call.
grvtest::DbBuilder NotesDatabase(const std::vector<Note>& notes) {
  grvtest::DbBuilder db;
  for (size_t i = 0; i < notes.size(); ++i)
    db.Item("Item" + std::to_string(i + 1), notes[i].title)
        .Note(std::string("{\\rtf1\\ansi ") + notes[i].text + "}");
  db.Item("Empty", "Nothing to say");
  return db;
}

// How one export ended, and the message boxes it showed.
struct ExportResult {
  bool raised = false;  // an error left the driver
  // The driver's value, when the route tells it (kyx's export command
  // does not: it returns 0 whatever the driver returned).
  bool valueKnown = false;
  bool value = false;
  std::vector<std::string> boxes;  // an error report by its first line
  std::string report;              // the whole error report, when there is one
};

class RouteTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    NewSite();
    SetTemplateFolderForTesting(webgen_testing::RepoTemplateFolder());
  }
  // A new database folder and output folder, for the next case of a table.
  virtual void NewSite() {
    site_.reset(new SiteFixture);
    ASSERT_TRUE(site_->ok()) << site_->problem();
  }
  void TearDown() override { SetTemplateFolderForTesting(""); }

  // One export of the whole database through the driver; boxes are
  // answered from answers, then with their first button.
  ExportResult ExportByDriver(const grvtest::DbBuilder& db, std::vector<int> answers) {
    ExportResult result;
    GrvHandle handle = site_->Open(db);
    EXPECT_TRUE(handle);
    FakeHost recorder(std::move(answers));
    try {
      result.value =
          GenerateTreeWeb(site_->Request(handle, kRangeMsg, kStepMsg, "C:\\Notes\\Work.kyx"));
      result.valueKnown = true;
    } catch (...) {
      result.raised = true;
    }
    for (const ShownBox& box : recorder.Boxes()) result.boxes.push_back(box.text);
    return result;
  }
  std::string Page(const std::string& name) const { return ReadWholeFile(site_->Out(name)); }
  // The page is the plain-text route's and holds the note's text.
  void ExpectPlainTextPage(const Note& note) const {
    std::string page = Page(note.page);
    EXPECT_NE(page.find(kPlainTextMark), std::string::npos) << note.page << ":\n" << page;
    EXPECT_NE(page.find(note.text), std::string::npos) << note.page << ":\n" << page;
  }
  // The page is the built-in converter's, titled with the item's title,
  // and holds the note's text as a paragraph.
  void ExpectBuiltinPage(const Note& note) const {
    std::string page = Page(note.page);
    EXPECT_NE(page.find(kBuiltinMark), std::string::npos) << note.page << ":\n" << page;
    std::string title = "<title>";
    for (const char* c = note.title; *c; ++c)
      title += *c == '&' ? std::string("&amp;") : std::string(1, *c);
    EXPECT_NE(page.find(title + "</title>"), std::string::npos) << note.page << ":\n" << page;
    EXPECT_NE(page.find(std::string("<p>") + note.text + "</p>"), std::string::npos)
        << note.page << ":\n"
        << page;
    EXPECT_EQ(page.find(kPlainTextMark), std::string::npos) << note.page << ":\n" << page;
  }

  std::unique_ptr<SiteFixture> site_;
  SettingsScope settings_;
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// The first line of each box (messages that say why go on below it).
std::string FirstLines(const std::vector<std::string>& boxes) {
  std::string all;
  for (const std::string& box : boxes) all += box.substr(0, box.find('\n')) + "\n";
  return all;
}

#if defined(_WIN32)

// text matches pattern, in which "*" stands for any run of characters.
bool Matches(const char* pattern, const char* text) {
  if (*pattern == '\0') return *text == '\0';
  if (*pattern == '*')
    return Matches(pattern + 1, text) || (*text != '\0' && Matches(pattern, text + 1));
  return *pattern == *text && Matches(pattern + 1, text + 1);
}

std::string Fields(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& f : fields) line += (line.empty() ? "" : "\t") + f;
  return line;
}

// What one note went through at the server.
struct NoteCalls {
  std::string page;  // the page path SaveAs is given
  enum Outcome { kConverted, kOpenFails, kSaveAsFails } outcome = kConverted;
};

// The log the server should have written for an export that reached it:
// the lines of its start, the hiding, the calls of each note, one "Quit".
// The RTF file of each note is a temporary file of the scan ("*.tmp").
std::vector<std::string> ExpectedLog(const std::vector<std::string>& start,
                                     const std::vector<NoteCalls>& notes) {
  std::vector<std::string> log = start;
  log.push_back(Fields({"Application", "Visible", "put", "bool:false", "ok"}));
  int opened = 0;
  for (const NoteCalls& note : notes) {
    bool openFails = note.outcome == NoteCalls::kOpenFails;
    log.push_back(Fields({"Application", "Documents", "get", "ok"}));
    log.push_back(
        Fields({"Documents", "Open", "method+get", "bstr:*.tmp", openFails ? "error" : "ok"}));
    if (openFails) continue;
    std::string document = "Document" + std::to_string(++opened);
    bool saveFails = note.outcome == NoteCalls::kSaveAsFails;
    log.push_back(Fields({"Application", "ActiveDocument", "get", "ok"}));
    log.push_back(Fields({document, "SaveAs", "method+get", "bstr:" + note.page, "i4:8",
                          saveFails ? "error" : "ok"}));
    if (saveFails) continue;
    log.push_back(Fields({document, "Close", "method+get", "i4:0", "ok"}));
  }
  log.push_back(Fields({"Application", "Quit", "method+get", "ok"}));
  log.push_back(Fields({"Server", "exit"}));
  return log;
}

const std::vector<std::string> kCreatedStart = {Fields({"Server", "start", "-Embedding"}),
                                                Fields({"Server", "registered"}),
                                                Fields({"ClassFactory", "CreateInstance", "ok"})};
const std::vector<std::string> kRunningStart = {Fields({"Server", "start", "/running"}),
                                                Fields({"Server", "registered"})};

void SetSwitch(const char* name, const std::string& value) {
  SetEnvironmentVariableA(name, value.empty() ? nullptr : value.c_str());
}

// The folder of this test executable, where the build puts wordserver.exe.
std::string BinFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return ExtractFilePath(std::string(path, n));
}

// wordserver.exe /running: a word processor the user started before the
// export. Ended by force if it still runs when the holder goes.
class RunningServer {
 public:
  RunningServer() {
    std::string command = "\"" + JoinPath(BinFolder(), "wordserver.exe") + "\" /running";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process_)) {
      CloseHandle(process_.hThread);
    } else {
      process_.hProcess = nullptr;
    }
  }
  ~RunningServer() {
    if (process_.hProcess) {
      if (!Ended(0)) TerminateProcess(process_.hProcess, 1);
      CloseHandle(process_.hProcess);
    }
  }
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  bool started() const { return process_.hProcess != nullptr; }
  bool Ended(DWORD waitMs) const {
    return WaitForSingleObject(process_.hProcess, waitMs) == WAIT_OBJECT_0;
  }

 private:
  PROCESS_INFORMATION process_ = {};
};

// The two ways into the driver: called directly, and through the host
// stand-in's export command (kyx.exe export), which loads the packed add-on
// as a host does and answers its message boxes itself.
enum class Route { kDriver, kKyx };
std::string RouteName(const ::testing::TestParamInfo<Route>& info) {
  return info.param == Route::kDriver ? "Driver" : "Kyx";
}

// The export command's own message for an error that left the driver.
const char kProblemsMessage[] = "Problems creating Webloom!";

// The boxes' texts from kyx's --log (one JSON object a line; a box has a
// "caption").
std::vector<std::string> BoxesOfKyxLog(const std::string& bytes) {
  std::vector<std::string> boxes;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    try {
      kyxhost::json::Value v = kyxhost::json::Parse(line);
      if (v.Find("caption")) boxes.push_back(v.Find("text") ? v.Find("text")->value.text : "?");
    } catch (const std::exception& e) {
      boxes.push_back(std::string("unreadable log line: ") + line);
    }
  }
  return boxes;
}

class WordRoute : public RouteTestBase {
 protected:
  virtual Route route() const { return Route::kDriver; }

  void SetUp() override {
    RouteTestBase::SetUp();
    SetSwitch("KYX_WORDSERVER_FAIL", "");
    SetSwitch("KYX_WORDSERVER_FAIL_IF", "");
    settings_.SetFlag(kKeepRtf, true);
  }
  void TearDown() override {
    // A server that was started must have ended, or the next test could
    // reach it.
    std::string log = ReadWholeFile(log_);
    if (log.find("Server\tstart") != std::string::npos) {
      EXPECT_TRUE(WaitForLogLine(Fields({"Server", "exit"}))) << "the server still runs:\n" << log;
    }
    for (const char* name : {"KYX_WORDSERVER_LOG", "KYX_WORDSERVER_FAIL", "KYX_WORDSERVER_FAIL_IF"})
      SetSwitch(name, "");
    RouteTestBase::TearDown();
  }

  // Each site has a server log of its own.
  void NewSite() override {
    RouteTestBase::NewSite();
    log_ = JoinPath(site_->root(), "server.log");
    SetSwitch("KYX_WORDSERVER_LOG", log_);
  }

  ExportResult Export(const grvtest::DbBuilder& db, std::vector<int> answers) {
    return route() == Route::kDriver ? ExportByDriver(db, std::move(answers))
                                     : ExportByKyx(db, answers);
  }

  // kyx.exe export DB --out DIR --all --word|--no-word (as the setting is
  // now) --log FILE --answers LIST. kyx writes its options into the
  // settings; the settings scope puts them back afterwards.
  ExportResult ExportByKyx(const grvtest::DbBuilder& db, const std::vector<int>& answers) {
    static const struct {
      int id;
      const char* word;
    } kAnswers[] = {{platform::kIdOk, "ok"},
                    {platform::kIdCancel, "cancel"},
                    {platform::kIdYes, "yes"},
                    {platform::kIdNo, "no"}};
    ExportResult result;
    std::string n = std::to_string(++kyxRuns_);
    std::string dbFile = JoinPath(site_->root(), "kyx" + n + ".kyx");
    std::string kyxLog = JoinPath(site_->root(), "kyx" + n + ".log");
    db.Write(dbFile);
    bool word = GetKeepRtfFormatting();
    settings_.SetString("PathHistory_Webloom", site_->out());
    settings_.SetFlag("LoomwebExprotRange", true);
    std::string command = "\"" + JoinPath(BinFolder(), "kyx.exe") + "\" export \"" + dbFile +
                          "\" --out \"" + site_->out() + "\" --all " +
                          (word ? "--word" : "--no-word") + " --log \"" + kyxLog + "\"";
    std::string list;
    for (int answer : answers)
      for (const auto& a : kAnswers)
        if (a.id == answer) list += (list.empty() ? "" : ",") + std::string(a.word);
    if (!list.empty()) command += " --answers " + list;

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      ADD_FAILURE() << "cannot start " << command;
      return result;
    }
    CloseHandle(process.hThread);
    DWORD status = 1;
    if (WaitForSingleObject(process.hProcess, 180000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << command << " did not end";
      TerminateProcess(process.hProcess, 1);
    }
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    result.boxes = BoxesOfKyxLog(ReadWholeFile(kyxLog));
    // The command's error report says what failed after its first line.
    for (std::string& box : result.boxes)
      if (box.rfind(std::string(kProblemsMessage) + "\n\n", 0) == 0) {
        result.report = box;
        box = kProblemsMessage;
      }
    // Exit status 1 after a generation run: the command reported an error
    // that left the driver.
    result.raised = status != 0 && !result.boxes.empty() && result.boxes.back() == kProblemsMessage;
    EXPECT_TRUE(status == 0 || result.raised) << command << ": exit status " << status << "\n"
                                              << Lines(result.boxes);
    return result;
  }

  // A run that completed: no error left the driver, which returned true.
  static void ExpectCompleted(const ExportResult& result) {
    EXPECT_FALSE(result.raised);
    if (result.valueKnown) EXPECT_TRUE(result.value);
  }
  // The boxes of an export whose driver raised an error, by this route.
  std::vector<std::string> WithErrorReport(std::vector<std::string> boxes) const {
    if (route() == Route::kKyx) boxes.push_back(kProblemsMessage);
    return boxes;
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::string all = ReadWholeFile(log_), line;
    for (char c : all) {
      if (c != '\n') {
        line += c;
      } else {
        lines.push_back(line);
        line.clear();
      }
    }
    return lines;
  }
  // Waits up to 20 s for the server to write line.
  bool WaitForLogLine(const std::string& line) const {
    for (int i = 0; i < 400; ++i) {
      for (const std::string& seen : LogLines())
        if (seen == line) return true;
      Sleep(50);
    }
    return false;
  }
  void ExpectLog(const std::vector<std::string>& expected) const {
    std::vector<std::string> lines = LogLines();
    bool same = lines.size() == expected.size();
    for (size_t i = 0; same && i < lines.size(); ++i)
      same = Matches(expected[i].c_str(), lines[i].c_str());
    EXPECT_TRUE(same) << "server log:\n" << Lines(lines) << "expected:\n" << Lines(expected);
  }
  // The final page path of a note page, as the scan gives it to SaveAs: the
  // output folder as named, the page's name in lower case.
  std::string PagePath(const char* name) const { return site_->Out(textops::AsciiLowered(name)); }
  std::vector<NoteCalls> Converted(const std::vector<Note>& notes) const {
    std::vector<NoteCalls> calls;
    for (const Note& note : notes) calls.push_back({PagePath(note.page), NoteCalls::kConverted});
    return calls;
  }
  // The page is the server's and holds the note's text as a paragraph.
  void ExpectServerPage(const Note& note) const {
    std::string page = Page(note.page);
    EXPECT_NE(page.find(wordserver::kGeneratorMark), std::string::npos) << note.page << ":\n"
                                                                        << page;
    EXPECT_NE(page.find(std::string("<p>") + note.text + "</p>"), std::string::npos)
        << note.page << ":\n"
        << page;
    EXPECT_EQ(page.find(kPlainTextMark), std::string::npos) << note.page << ":\n" << page;
  }

  std::string log_;
  int kyxRuns_ = 0;
};

// The tests that run by both routes.
class WordRouteTest : public WordRoute, public ::testing::WithParamInterface<Route> {
 protected:
  Route route() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Routes, WordRouteTest, ::testing::Values(Route::kDriver, Route::kKyx),
                         RouteName);

TEST(WordServerRegistrationTest, TheServerIsRegisteredAsALocalServer) {
  struct Key {
    std::string path;
    std::string value;  // what the default value holds ("*" as in Matches)
  };
  const std::string clsid = "{23F83E42-CF75-4C81-AF92-3B1AFE65F7C0}";
  // clang-format off
  const Key kKeys[] = {
      {"Word.Application\\CLSID", clsid},
      {"CLSID\\" + clsid + "\\LocalServer32", "\"*\\wordserver.exe\""},
      {"CLSID\\" + clsid + "\\ProgID", "Word.Application"},
  };
  // clang-format on
  for (const Key& key : kKeys) {
    char value[MAX_PATH] = {};
    LONG size = sizeof value;
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, key.path.c_str(), value, &size), ERROR_SUCCESS)
        << key.path;
    EXPECT_TRUE(Matches(key.value.c_str(), value)) << key.path << ": " << value;
  }
  ASSERT_GE(platform::OleInit(), 0);
  CLSID found;
  EXPECT_EQ(CLSIDFromProgID(L"Word.Application", &found), S_OK);
  EXPECT_TRUE(IsEqualCLSID(found, wordserver::kClassId));
  EXPECT_TRUE(platform::ProgIdRegistered("Word.Application"));
  platform::OleUninit();
}

TEST_P(WordRouteTest, ACreatedServerWritesEveryNotePageAndQuitsAtTheEnd) {
  std::vector<Note> notes(std::begin(kNotes), std::end(kNotes));
  ExportResult result = Export(NotesDatabase(notes), {platform::kIdNo});
  ExpectCompleted(result);
  EXPECT_EQ(Lines(result.boxes), Lines({kDoneQuestion}));
  ASSERT_TRUE(WaitForLogLine(Fields({"Server", "exit"})));
  ExpectLog(ExpectedLog(kCreatedStart, Converted(notes)));
  for (const Note& note : notes) ExpectServerPage(note);
}

TEST_P(WordRouteTest, PageNamesAreMadeFreeBeforeTheServerWrites) {
  struct Case {
    std::vector<std::string> existing;  // files in the output folder before the export
    std::vector<Note> notes;
  };
  // clang-format off
  const Case kCases[] = {
      {{"Note.html"}, {{"Note", "Alpha text", "note_1.html"}, {"note", "Beta text", "note_2.html"}}},
      {{"note_1.html"}, {{"Note", "Alpha text", "note.html"}, {"Note", "Beta text", "note_2.html"}}},
      {{}, {{"two  spaces", "Alpha text", "two_spaces.html"}, {"Two spaces", "Beta text", "two_spaces_1.html"}}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    NewSite();
    for (const std::string& name : c.existing)
      webgen_testing::WriteWholeFile(site_->Out(name), "keep");
    ExportResult result = Export(NotesDatabase(c.notes), {platform::kIdNo});
    ExpectCompleted(result);
    ASSERT_TRUE(WaitForLogLine(Fields({"Server", "exit"})));
    ExpectLog(ExpectedLog(kCreatedStart, Converted(c.notes)));
    for (const Note& note : c.notes) ExpectServerPage(note);
    for (const std::string& name : c.existing) EXPECT_EQ(Page(name), "keep") << name;
  }
}

TEST_P(WordRouteTest, ARunningInstanceIsAttachedHiddenAndQuit) {
  RunningServer running;
  ASSERT_TRUE(running.started());
  ASSERT_TRUE(WaitForLogLine(Fields({"Server", "registered"}))) << Lines(LogLines());
  std::vector<Note> notes(std::begin(kNotes), std::end(kNotes));
  ExportResult result = Export(NotesDatabase(notes), {platform::kIdNo});
  ExpectCompleted(result);
  EXPECT_EQ(Lines(result.boxes), Lines({kDoneQuestion}));
  EXPECT_TRUE(running.Ended(20000)) << "Quit ends the instance that ran before the export";
  ExpectLog(ExpectedLog(kRunningStart, Converted(notes)));
  for (const Note& note : notes) ExpectServerPage(note);
}

// The built-in converter, asked for, takes the notes even where the server
// is registered: the server is neither started nor asked anything.
TEST_P(WordRouteTest, WithTheBuiltinConverterTheServerIsNotStarted) {
  settings_.SetFlag(kKeepRtf, true);
  settings_.SetFlag("LoomwebBuiltinConverter", true);
  std::vector<Note> notes(std::begin(kNotes), std::end(kNotes));
  ExportResult result = Export(NotesDatabase(notes), {platform::kIdNo});
  ExpectCompleted(result);
  EXPECT_EQ(Lines(result.boxes), Lines({kDoneQuestion}));
  for (const Note& note : notes) ExpectBuiltinPage(note);
  ExpectLog({});
}

TEST_P(WordRouteTest, WithTheSettingOffNothingIsCalledEvenWithARunningInstance) {
  settings_.SetFlag(kKeepRtf, false);
  for (bool withRunning : {false, true}) {
    NewSite();
    std::unique_ptr<RunningServer> running;
    if (withRunning) {
      running.reset(new RunningServer);
      ASSERT_TRUE(running->started());
      ASSERT_TRUE(WaitForLogLine(Fields({"Server", "registered"})));
    }
    std::vector<Note> notes(std::begin(kNotes), std::end(kNotes));
    ExportResult result = Export(NotesDatabase(notes), {platform::kIdNo});
    ExpectCompleted(result);
    EXPECT_EQ(Lines(result.boxes), Lines({kDoneQuestion})) << "running: " << withRunning;
    for (const Note& note : notes) ExpectPlainTextPage(note);
    ExpectLog(withRunning ? kRunningStart : std::vector<std::string>());
    if (withRunning) {
      // The test, not the export, ends the instance.
      ASSERT_GE(platform::OleInit(), 0);
      std::shared_ptr<platform::AutoObject> word =
          platform::AttachRunningObject("Word.Application");
      ASSERT_NE(word, nullptr);
      platform::AutoValue ignored;
      EXPECT_TRUE(word->CallMethod("Quit", {}, &ignored));
      word.reset();
      platform::OleUninit();
      EXPECT_TRUE(running->Ended(20000));
    }
  }
}

TEST_P(WordRouteTest, ACreationThatFailsIsReportedAndNotesArePlainText) {
  SetSwitch("KYX_WORDSERVER_FAIL", "create");
  std::vector<Note> notes(std::begin(kNotes), std::end(kNotes));
  ExportResult result = Export(NotesDatabase(notes), {platform::kIdOk, platform::kIdNo});
  ExpectCompleted(result);
  EXPECT_EQ(FirstLines(result.boxes), Lines({kNoWordMessage, kDoneQuestion}));
  ASSERT_FALSE(result.boxes.empty());
  EXPECT_NE(result.boxes[0].find(std::string(kNoWordMessage) + "\n\n"), std::string::npos)
      << "the reason below the first line: " << result.boxes[0];
  for (const Note& note : notes) ExpectPlainTextPage(note);
  ASSERT_TRUE(WaitForLogLine(Fields({"Server", "exit"})));
  ExpectLog({Fields({"Server", "start", "-Embedding"}), Fields({"Server", "registered"}),
             Fields({"ClassFactory", "CreateInstance", "error"}), Fields({"Server", "exit"})});
}

TEST_P(WordRouteTest, ANoteWhoseCallFailsTakesThePlainTextRouteAlone) {
  struct Case {
    const char* member;
    const char* failIf;  // picks the second note: its text, or its page name
    NoteCalls::Outcome outcome;
  };
  const Case kCases[] = {
      {"Open", "Beta text", NoteCalls::kOpenFails},
      {"SaveAs", "note_1.html", NoteCalls::kSaveAsFails},
  };
  std::vector<Note> notes(std::begin(kNotes), std::end(kNotes));
  for (const Case& c : kCases) {
    NewSite();
    SetSwitch("KYX_WORDSERVER_FAIL", c.member);
    SetSwitch("KYX_WORDSERVER_FAIL_IF", c.failIf);
    ExportResult result = Export(NotesDatabase(notes), {platform::kIdNo});
    ExpectCompleted(result);
    // The note that lost its formatting is said in the closing message.
    EXPECT_EQ(
        Lines(result.boxes),
        Lines({std::string("1 note could not keep all of its formatting:\n'") + notes[1].title +
               "': the page shows its plain text, as the word processor could not convert "
               "it.\n\n" +
               kDoneQuestion}))
        << c.member;
    ASSERT_TRUE(WaitForLogLine(Fields({"Server", "exit"}))) << c.member;
    std::vector<NoteCalls> calls = Converted(notes);
    calls[1].outcome = c.outcome;
    ExpectLog(ExpectedLog(kCreatedStart, calls));
    ExpectServerPage(notes[0]);
    ExpectPlainTextPage(notes[1]);  // under the name made free before the call
    ExpectServerPage(notes[2]);
  }
}

// A copy of the templates without the plain-text page's, so that the
// plain-text route and the no-content page fail.
class TemplatesWithoutTextPage {
 public:
  TemplatesWithoutTextPage() {
    std::string from = webgen_testing::RepoTemplateFolder();
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(from, "*", &entries);
    for (const platform::DirEntry& e : entries)
      if (!e.isDirectory && e.name != "kyx2web_txtcontents.html")
        webgen_testing::WriteWholeFile(folder_.File(e.name), ReadWholeFile(from + "\\" + e.name));
    SetTemplateFolderForTesting(folder_.Path());
  }
  ~TemplatesWithoutTextPage() { SetTemplateFolderForTesting(webgen_testing::RepoTemplateFolder()); }

 private:
  kyxtest::ScratchFolder folder_;
};

TEST_P(WordRouteTest, AnErrorBeforeTheScanStillSendsQuit) {
  // A folder where the site's first file goes (the first picture: the
  // frameset is written last): copying the site files raises an error
  // before any note is read.
  ASSERT_TRUE(platform::CreateDirectory(site_->Out("kyxedit16.gif")));
  std::vector<Note> notes(std::begin(kNotes), std::end(kNotes));
  ExportResult result = Export(NotesDatabase(notes), {});
  EXPECT_TRUE(result.raised);
  EXPECT_EQ(Lines(result.boxes), Lines(WithErrorReport({})));
  // kyx's report names the file that could not be written.
  if (route() == Route::kKyx) EXPECT_NE(result.report.find("kyxedit16.gif"), std::string::npos);
  ASSERT_TRUE(WaitForLogLine(Fields({"Server", "exit"})));
  ExpectLog(ExpectedLog(kCreatedStart, {}));
}

// The templates of kyx's add-on are packed into it, so only the driver can
// be given a template folder without the plain-text page's.
using DriverRouteTest = WordRoute;

TEST_F(DriverRouteTest, AScanThatStopsOrAnErrorAfterItStillSendsQuit) {
  TemplatesWithoutTextPage templates;
  std::vector<Note> notes(std::begin(kNotes), std::end(kNotes));
  {
    // The second note's SaveAs fails; its plain-text page cannot be written,
    // which stops the scan: the driver returns false after "Quit".
    SetSwitch("KYX_WORDSERVER_FAIL", "SaveAs");
    SetSwitch("KYX_WORDSERVER_FAIL_IF", "note_1.html");
    ExportResult result = Export(NotesDatabase(notes), {platform::kIdOk});
    EXPECT_FALSE(result.raised);
    EXPECT_TRUE(result.valueKnown && !result.value);
    EXPECT_EQ(FirstLines(result.boxes), Lines({kNoTemplateMessage}));
    ASSERT_TRUE(WaitForLogLine(Fields({"Server", "exit"})));
    std::vector<NoteCalls> calls = Converted({notes[0], notes[1]});
    calls[1].outcome = NoteCalls::kSaveAsFails;
    ExpectLog(ExpectedLog(kCreatedStart, calls));
  }
  {
    // Every note converts; then an item with an attachment and no note
    // needs the missing template for its page, and the error that raises
    // leaves the driver: "Quit" is sent on the way out.
    NewSite();
    SetSwitch("KYX_WORDSERVER_FAIL", "");
    grvtest::DbBuilder db = NotesDatabase(notes);
    db.Item("Files", "Files").File("report.pdf", "%PDF-1.4");
    ExportResult result = Export(db, {platform::kIdOk});
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(FirstLines(result.boxes), Lines({kNoTemplateMessage}));
    ASSERT_TRUE(WaitForLogLine(Fields({"Server", "exit"})));
    ExpectLog(ExpectedLog(kCreatedStart, Converted(notes)));
  }
}

#else  // Linux

// Without a word processor the built-in converter writes the pages; with
// the setting off, the notes are plain text. No message either way.
TEST_F(RouteTestBase, NothingIsRegisteredAndEveryNoteIsConvertedWithoutAMessage) {
  EXPECT_FALSE(platform::ProgIdRegistered("Word.Application"));
  EXPECT_EQ(platform::AttachRunningObject("Word.Application"), nullptr);
  std::string error;
  EXPECT_EQ(platform::CreateAutoObject("Word.Application", &error), nullptr);
  for (bool keepRtf : {true, false}) {
    NewSite();
    settings_.SetFlag(kKeepRtf, keepRtf);
    std::vector<Note> notes(std::begin(kNotes), std::end(kNotes));
    ExportResult result = ExportByDriver(NotesDatabase(notes), {platform::kIdNo});
    EXPECT_FALSE(result.raised);
    EXPECT_TRUE(result.value);
    EXPECT_EQ(Lines(result.boxes), Lines({kDoneQuestion})) << "setting " << keepRtf;
    for (const Note& note : notes) {
      if (keepRtf)
        ExpectBuiltinPage(note);
      else
        ExpectPlainTextPage(note);
    }
  }
}

#endif

}  // namespace
