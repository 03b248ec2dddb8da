#include "webgen/driver.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "grvdll/host_layout.h"
#include "platform/fs.h"
#include "webgen/templates.h"
#include "webgen/testing/webgen_fixture.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using webgen_testing::ReadWholeFile;
using webgen_testing::ScratchDir;
using webgen_testing::SettingsScope;
using webgen_testing::ShownBox;
using webgen_testing::SiteFixture;
using webgen_testing::WriteWholeFile;

const unsigned kRangeMsg = 0x8140, kStepMsg = 0x8141;
const char kDoneQuestion[] =
    "Successfully generated the Webloom. Do you wish to test it within your default web browser?";

// One progress phase as the host saw it.
struct TPhase {
  std::string status;
  uintptr_t range;
  int steps;
  bool operator==(const TPhase& o) const {
    return status == o.status && range == o.range && steps == o.steps;
  }
};
std::ostream& operator<<(std::ostream& out, const TPhase& p) {
  return out << "{" << p.status << ", " << p.range << ", " << p.steps << "}";
}

// The host as the driver meets it: a main window that receives the progress
// messages, and message boxes answered from a list (then with their first
// button). On Linux the window system is this object's; on Windows the
// window is a real one whose procedure records, and the boxes are real ones
// answered by the fixture's recorder.
class THost {
 public:
  explicit THost(std::vector<int> answers) {
    Current() = this;
#if defined(_WIN32)
    boxes_.reset(new webgen_testing::MsgBoxRecorder(answers));
    static bool registered = false;
    if (!registered) {
      WNDCLASSA cls = {};
      cls.lpfnWndProc = &Procedure;
      cls.hInstance = GetModuleHandleA(nullptr);
      cls.lpszClassName = "KyxDriverTestHost";
      registered = RegisterClassA(&cls) != 0;
    }
    window_ = CreateWindowExA(0, "KyxDriverTestHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
#else
    answers_.assign(answers.begin(), answers.end());
    KyxWindowSystem system = {};
    system.send_message = &SendHook;
    system.is_window = [](uintptr_t) { return 1; };
    system.message_box = &BoxHook;
    system.shell_open = &OpenHook;
    system_ = system;
    platform::SetPosixWindowSystem(&system_);
#endif
  }
  ~THost() {
#if defined(_WIN32)
    if (window_) DestroyWindow(window_);
    boxes_.reset();
#else
    platform::SetPosixWindowSystem(nullptr);
#endif
    Current() = nullptr;
  }
  THost(const THost&) = delete;
  THost& operator=(const THost&) = delete;

  platform::WindowRef window() const {
#if defined(_WIN32)
    return reinterpret_cast<platform::WindowRef>(window_);
#else
    return 0x5150;
#endif
  }
  const std::vector<TPhase>& phases() const { return phases_; }
  std::vector<ShownBox> boxes() const {
#if defined(_WIN32)
    return boxes_->Boxes();
#else
    return shown_;
#endif
  }
  std::string texts() const {
    std::string all;
    for (const ShownBox& box : boxes()) all += box.text + "\n";
    return all;
  }
  // The flag bits of a box that can be seen here.
  static unsigned FlagMask() { return webgen_testing::MsgBoxRecorder::FlagMask(); }
  // Documents the export opened; seen on Linux only.
  static bool SeesShellOpen() {
#if defined(_WIN32)
    return false;
#else
    return true;
#endif
  }
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  static THost*& Current() {
    static THost* current = nullptr;
    return current;
  }
  void Record(unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (message == kRangeMsg)
      phases_.push_back({lParam ? reinterpret_cast<const char*>(lParam) : "<null>", wParam, 0});
    else if (message == kStepMsg && wParam == 0 && lParam == 1 && !phases_.empty())
      ++phases_.back().steps;
    else if (message == kStepMsg)
      phases_.push_back({"<step before any range or with other parameters>", wParam, 0});
  }

#if defined(_WIN32)
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == kRangeMsg || message == kStepMsg) && Current()) {
      Current()->Record(message, wParam, lParam);
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  std::unique_ptr<webgen_testing::MsgBoxRecorder> boxes_;
  HWND window_ = nullptr;
#else
  static intptr_t SendHook(uintptr_t, unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (Current()) Current()->Record(message, wParam, lParam);
    return 0;
  }
  static int BoxHook(uintptr_t, const char*, const char* text, unsigned flags) {
    THost* host = Current();
    if (!host) return 0;
    host->shown_.push_back({text ? text : "", flags});
    if (!host->answers_.empty()) {
      int answer = host->answers_.front();
      host->answers_.pop_front();
      return answer;
    }
    unsigned buttons = flags & 0x0F;
    return buttons == platform::kMbYesNo || buttons == platform::kMbYesNoCancel ? platform::kIdYes
                                                                                : platform::kIdOk;
  }
  static int OpenHook(const char* file) {
    if (Current()) Current()->opened_.push_back(file ? file : "");
    return 1;
  }
  KyxWindowSystem system_;
  std::deque<int> answers_;
  std::vector<ShownBox> shown_;
#endif
  std::vector<TPhase> phases_;
  std::vector<std::string> opened_;
};

// Stands in for OLE and a word processor: what the driver asked for, in
// order, in log.
struct TFakeAutomation {
  static TFakeAutomation& Get() {
    static TFakeAutomation fake;
    return fake;
  }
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
        "put " + name + "=" + (value.kind == platform::AutoValue::Bool ? (value.b ? "true" : "false") : "?"));
    return true;
  }
  bool CallMethod(const std::string& name, const std::vector<platform::AutoValue>& args,
                  platform::AutoValue*) override {
    TFakeAutomation& fake = TFakeAutomation::Get();
    std::string entry = "call " + name + "(" + std::to_string(args.size()) + ")";
    std::string index = ReadWholeFile(JoinPath(fake.outputFolder, "index.html"));
    if (index.find("%DefaultPage%") == std::string::npos) entry += " after the site";
    fake.log.push_back(entry);
    return true;
  }
};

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
      if (!TFakeAutomation::Get().running) {
        TFakeAutomation::Get().log.push_back("attach: none");
        return nullptr;
      }
      return std::make_shared<TFakeWord>("attached");
    },
    [](const std::string&, std::string* error) -> std::shared_ptr<platform::AutoObject> {
      if (TFakeAutomation::Get().createFails) {
        TFakeAutomation::Get().log.push_back("create: failed");
        if (error) *error = "no server";
        return nullptr;
      }
      return std::make_shared<TFakeWord>("created");
    },
};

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
  bool Run(THost& host, GrvHandle db, const std::string& scope = "") {
    // The driver takes the binding as the export command holds it.
    return GenerateTreeWeb(host.window(), kRangeMsg, kStepMsg,
                           const_cast<TGRV_DllWrapper&>(site_.engine()), db, scope, out_,
                           "C:\\Notes\\Work.kyx", grv::kItemLinksPath);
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
        ASSERT_TRUE(WriteWholeFile(JoinPath(templates_.path(), entry.name),
                                   ReadWholeFile(repo + "/" + entry.name)));
    SetTemplateFolderForTesting(templates_.path());
  }

  SiteFixture site_;
  SettingsScope settings_;
  ScratchDir templates_;
  grvtest::DbBuilder db_;
  std::string out_ = site_.out();
  int outputs_ = 0;
};

TEST_F(DriverTest, ADatabaseWithoutItemsGivesFalseAndWritesNothing) {
  GrvHandle db = site_.Open(grvtest::DbBuilder());
  ASSERT_TRUE(db);
  THost host({});
  EXPECT_FALSE(Run(host, db));
  EXPECT_EQ(host.texts(), "");
  EXPECT_TRUE(host.phases().empty());
  EXPECT_EQ(Listing(out_), "");
}

TEST_F(DriverTest, AMissingScopeRootShowsTheEngineErrorAndWritesNothing) {
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  THost host({});
  EXPECT_FALSE(Run(host, db, "\\Organizer\\data\\Home;\\Organizer\\data\\Nowhere"));
  ASSERT_EQ(host.boxes().size(), 1u) << host.texts();
  EXPECT_FALSE(host.boxes()[0].text.empty());
  EXPECT_EQ(host.boxes()[0].flags & THost::FlagMask(), 0x10u & THost::FlagMask());
  EXPECT_TRUE(host.phases().empty());
  EXPECT_EQ(Listing(out_), "");
}

TEST_F(DriverTest, AnnouncesThreePhasesAndStepsThroughThem) {
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  THost host({platform::kIdNo});
  EXPECT_TRUE(Run(host, db));
  EXPECT_EQ(host.texts(), std::string(kDoneQuestion) + "\n");
  // Five items: Home with three below it (News, Archive, Old), Other with
  // none; the scan steps once more per scope root than announced.
  const std::vector<TPhase> expected = {
      {"Scanning 1 ...", 3, 5},
      {"Scanning 2 ...", 10, 10},
      {"Scanning 3 ...", 5, 5},
  };
  EXPECT_EQ(host.phases(), expected);
  EXPECT_TRUE(host.opened().empty());
  std::string index = ReadWholeFile(Out("index.html"));
  EXPECT_NE(index.find("<title>Work</title>"), std::string::npos) << index;
  EXPECT_NE(index.find("src=\"home.html\""), std::string::npos) << index;
  EXPECT_NE(ReadWholeFile(Out("kyx2web_jstree.html")).find("\"Other\",\"kyx2web_absent.html\""),
            std::string::npos);
}

TEST_F(DriverTest, OpensTheSiteWhenTheUserSaysYes) {
  if (!THost::SeesShellOpen()) GTEST_SKIP() << "the shell would start a browser here";
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  THost host({platform::kIdYes});
  EXPECT_TRUE(Run(host, db, "\\Organizer\\data\\Other"));
  ASSERT_EQ(host.boxes().size(), 1u) << host.texts();
  EXPECT_EQ(host.boxes()[0].flags, 0x24u);
  ASSERT_EQ(host.opened().size(), 1u);
  EXPECT_EQ(host.opened()[0], Out("index.html"));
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
    EXPECT_TRUE(Run(host, db)) << std::hex << result;
    ASSERT_EQ(host.boxes().size(), 1u) << host.texts();
    EXPECT_EQ(host.boxes()[0].text, "Failed to initialize OLE!");
    EXPECT_EQ(host.boxes()[0].flags & THost::FlagMask(), 0x24u & THost::FlagMask());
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
  const OleCase cases[] = {{0, true}, {1, true}, {0x80010106u, false}};  // RPC_E_CHANGED_MODE
  for (const OleCase& c : cases) {
    NewOutput();
    UseFakeAutomation();
    TFakeAutomation::Get().oleResult = static_cast<int32_t>(c.result);
    TFakeAutomation::Get().registered = false;
    THost host({platform::kIdNo});
    EXPECT_TRUE(Run(host, db, "\\Organizer\\data\\Other")) << std::hex << c.result;
    EXPECT_EQ(host.texts(), std::string(kDoneQuestion) + "\n");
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
  const WordCase cases[] = {
      {"running", true, true, true, false,
       "attached\nput Visible=false\nget Documents\n" + kQuit, kDone},
      {"not running", true, true, false, false,
       "attach: none\ncreated\nput Visible=false\nget Documents\n" + kQuit, kDone},
      {"cannot be created", true, true, false, true, "attach: none\ncreate: failed\n",
       "Could not create [Word.Application] object, RTF=>HTML disabled!\n" + kDone},
      {"setting off", true, false, true, false, "", kDone},
      {"not registered", false, true, true, false, "", kDone},
  };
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
    EXPECT_EQ(host.texts(), c.boxes) << c.what;
    if (c.createFails) EXPECT_EQ(host.boxes()[0].flags & THost::FlagMask(), 0x40u & THost::FlagMask());
    EXPECT_NE(ReadWholeFile(Out("home.html")).find("Welcome"), std::string::npos) << c.what;
  }
}

TEST_F(DriverTest, AnErrorLeavesAfterTheWordProcessorQuitAndOleIsUndone) {
  GrvHandle db = site_.Open(db_);
  ASSERT_TRUE(db);
  settings_.SetFlag("LoomwebSimple", true);
  TemplatesWithout("kyx2web_outlineitem.html");
  UseFakeAutomation();
  TFakeAutomation::Get().running = true;
  THost host({});
  EXPECT_THROW(Run(host, db), EMyLocaleException);
  EXPECT_EQ(Joined(TFakeAutomation::Get().log),
            "init\nregistered? Word.Application\nattached\nput Visible=false\nget Documents\n"
            "call Quit(0)\nreleased\nuninit\n");
  EXPECT_EQ(host.texts(), "");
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
  EXPECT_EQ(host.texts(), "Could not find template file 'kyx2web_txtcontents.html'.\n");
  EXPECT_EQ(Joined(TFakeAutomation::Get().log),
            "init\nregistered? Word.Application\nattached\nput Visible=false\nget Documents\n"
            "call Quit(0)\nreleased\nuninit\n");
  ASSERT_EQ(host.phases().size(), 1u);
  EXPECT_EQ(host.phases()[0].status, "Scanning 1 ...");
  // The site files copied before the scan stay.
  EXPECT_NE(ReadWholeFile(Out("index.html")).find("%DefaultPage%"), std::string::npos);
}

TEST(DocumentTitleTest, IsTheDatabaseFileNameWithoutFolderAndExtension) {
  struct TitleCase {
    const char* path;
    const char* title;
  };
  const TitleCase cases[] = {
      {"C:\\Notes\\Work.kyx", "Work"},
      {"Work.kyx", "Work"},
      {"D:\\a.b\\My.Notes.kyx", "My.Notes"},
      {"C:noext", "noext"},
  };
  for (const TitleCase& c : cases) EXPECT_EQ(DocumentTitleOf(c.path), c.title) << c.path;
}

}  // namespace
