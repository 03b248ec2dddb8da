// The export command in the test process: its early stops, the engine
// binding it leaves behind and the template pack it opens and closes. The
// whole road of an export, with the host stand-in, is tested end to end in
// tests/.
#include "addon/export_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "addon/param_block.h"
#include "base/errors.h"
#include "base/files.h"
#include "engine/grv_wrapper.h"
#include "options/dialog_controls.h"
#include "templpack/selfextract.h"
#include "testing/fake_host.h"
#include "webgen/testing/webgen_fixture.h"

#if defined(_WIN32)
#include "platform/ui_win32.h"
#endif

namespace {

using kyxtest::FakeHost;
using webgen_testing::SettingsScope;
using webgen_testing::SiteFixture;

TEST(ExportCommand, RecordsTheBlockAndWritesTheResultFirst) {
  struct Case {
    const char* params;
    bool withResult;
  };
  static const char kBlock[] = "Database.HANDLE=0\n";
  static const Case kCases[] = {{kBlock, true}, {nullptr, true}, {kBlock, false}, {nullptr, false}};
  FakeHost boxes;
  for (const Case& c : kCases) {
    char result[32];
    std::memset(result, 'Z', sizeof result);
    RecordParamBlock("stale");
    EXPECT_EQ(RunExportCommand(c.params, c.withResult ? result : nullptr), -1)
        << (c.params ? "block" : "null block") << (c.withResult ? "" : ", no result buffer");
    // The host's block is not kept past its call.
    EXPECT_EQ(RecordedParamBlock(), nullptr);
    if (c.withResult) {
      EXPECT_STREQ(result, "refresh.how=0");
      EXPECT_EQ(result[14], 'Z');
    }
  }
}

// While the call runs, the translated-text request reads the call's own
// block: a host too old for the add-on is asked for the prompt's text.
TEST(ExportCommand, AsksForTextsThroughTheBlockOfTheRunningCall) {
  constexpr unsigned kLocaleMessage = 0x8007;
  FakeHost host;
  const std::string block = "MainWindow.HWND=" + std::to_string(host.Window()) +
                            "\nMainWindow.WM_LOCALE_MSG=" + std::to_string(kLocaleMessage) +
                            "\nDatabase.HANDLE=1\nApplication.VersionNum=1\n";
  const char* recordedDuringCall = "not asked";
  host.SetMessageHandler([&](unsigned message, uintptr_t, intptr_t) -> intptr_t {
    if (message == kLocaleMessage) recordedDuringCall = RecordedParamBlock();
    return 0;
  });
  RecordParamBlock("stale");
  EXPECT_EQ(RunExportCommand(block.c_str(), nullptr), -1);
  EXPECT_EQ(recordedDuringCall, block.c_str());
  EXPECT_EQ(RecordedParamBlock(), nullptr);
  SetApplicationWindow(0);
}

TEST(FormatHigherVersionPrompt, FillsTheVersionBytesIntoAFormatOfDecimals) {
  struct Case {
    const char* format;
    const char* expected;
  };
  // clang-format off
  static const Case kCases[] = {
      {kHigherVersionPrompt,
       "In order to get this plug-in working normally, please upgrade your copy of Tessaly to "
       "Ver4.80 or higher."},
      {"Bitte auf Version %d.%d%d aktualisieren.", "Bitte auf Version 4.80 aktualisieren."},
      {"Version %d only", "Version 4 only"},
      {"100%% sure: %d.%d", "100% sure: 4.8"},
      {"no numbers", "no numbers"},
      {"", ""},
  };
  // clang-format on
  for (const Case& c : kCases)
    EXPECT_EQ(FormatHigherVersionPrompt(c.format), c.expected) << "format \"" << c.format << '"';
}

TEST(FormatHigherVersionPrompt, GivesTheDefaultPromptForAnyOtherFormat) {
  static const char* const kUnsafe[] = {
      "Ver%s", "Ver%d.%d%d%d", "%n", "%x", "%5d", "%-d", "%ld", "trailing %", "%d%",
  };
  const std::string fallback = FormatHigherVersionPrompt(kHigherVersionPrompt);
  for (const char* format : kUnsafe)
    EXPECT_EQ(FormatHigherVersionPrompt(format), fallback) << "format \"" << format << '"';
}

// Stops before the engine is bound: what the user sees, by block.
TEST(ExportCommand, StopsEarlyWithTheMessageOfTheFailedCheck) {
  struct Case {
    const char* what;
    std::string block;
    const char* message;  // null: no message box
    unsigned flags;
  };
  const std::string ok = "Application.VersionNum=0x04080000\nTreeView.CurNode_GrvPath=\\A\n";
  // clang-format off
  const Case kCases[] = {
      {"no database", "MainWindow.HWND=1\nDatabase.HANDLE=0\n" + ok, kNoDatabaseMessage,
       kMsgInformation},
      {"database key absent", "MainWindow.HWND=1\n" + ok, kNoDatabaseMessage, kMsgInformation},
      {"version absent", "Database.HANDLE=3\nTreeView.CurNode_GrvPath=\\A\n",
       "In order to get this plug-in working normally, please upgrade your copy of Tessaly to "
       "Ver4.80 or higher.",
       kMsgInformation},
      {"version one below", "Database.HANDLE=3\nApplication.VersionNum=0x0407FFFF\n",
       "In order to get this plug-in working normally, please upgrade your copy of Tessaly to "
       "Ver4.80 or higher.",
       kMsgInformation},
      {"no item", "Database.HANDLE=3\nApplication.VersionNum=0x04080000\n",
       kNoItemSelectedMessage, kMsgInformation},
      // Compared unsigned: a version with the top bit set is a high one.
      {"no item, top bit version", "Database.HANDLE=3\nApplication.VersionNum=0xF0000000\n",
       kNoItemSelectedMessage, kMsgInformation},
      {"no main window", "Database.HANDLE=3\ngrvdll.HINSTANCE=9\n" + ok,
       "Problems creating Webloom!\n\nThe host gave no MainWindow.HWND.", kMsgError},
#if defined(_WIN32)
      // The system shows no box owned by a window that is not there.
      {"no engine module", "Database.HANDLE=3\nMainWindow.HWND=7\n" + ok, nullptr, 0},
#else
      {"no engine module", "Database.HANDLE=3\nMainWindow.HWND=7\n" + ok,
       "Problems creating Webloom!\n\nThe host gave no grvdll.HINSTANCE.", kMsgError},
#endif
  };
  // clang-format on
  for (const Case& c : kCases) {
    FakeHost boxes;
    char result[16];
    EXPECT_EQ(RunExportCommand(c.block.c_str(), result), -1) << c.what;
    const std::vector<kyxtest::ShownBox> shown = boxes.Boxes();
    if (!c.message) {
      EXPECT_TRUE(shown.empty()) << c.what << ": " << boxes.BoxTexts();
      continue;
    }
    ASSERT_EQ(shown.size(), 1u) << c.what << ": " << boxes.BoxTexts();
    EXPECT_EQ(shown[0].text, c.message) << c.what;
    EXPECT_EQ(shown[0].flags, c.flags) << c.what;
  }
  SetApplicationWindow(0);
}

// A binding of the test's own that counts its destruction.
int gDestroyedBindings = 0;
class TCountedBinding : public TGRV_DllWrapper {
 public:
  TCountedBinding() : TGRV_DllWrapper(0) {}
  ~TCountedBinding() override { ++gDestroyedBindings; }
};

// The block of an export of item from the database db of the fixture's
// engine, owned by window; the add-on file is the built one unless given.
std::string ExportBlock(const SiteFixture& site, GrvHandle db, const std::string& item,
                        platform::WindowRef window, const std::string& addonFile = "") {
  char numbers[160];
  std::snprintf(numbers, sizeof numbers,
                "MainWindow.HWND=%llu\nDatabase.HANDLE=%u\ngrvdll.HINSTANCE=0x%llx\n",
                static_cast<unsigned long long>(window), db,
                static_cast<unsigned long long>(site.engine().Module()));
  const char* bin = std::getenv("KYX_BIN");
  const std::string addon = std::string(bin ? bin : ".") + "\\kyx2web" +
#if defined(_WIN32)
                            ".dll";
#else
                            ".so";
#endif
  return std::string(numbers) +
         "Application.VersionNum=0x04080000\nTreeView.CurNode_GrvPath=" + item +
         "\nAddonDLL.FullPath=" + (addonFile.empty() ? addon : addonFile) + "\n";
}

// A database of the one item "Home", opened by the fixture's engine.
GrvHandle OpenHome(SiteFixture& site) {
  grvtest::DbBuilder db;
  db.Item("Home");
  return site.Open(db);
}

// An add-on file whose template pack cannot be read stops the command with
// the file and the system's reason.
TEST(ExportCommand, AnAddOnFileThatCannotBeReadStopsWithTheFileAndTheReason) {
  SiteFixture site;
  ASSERT_TRUE(site.ok()) << site.problem();
  const GrvHandle handle = OpenHome(site);
  ASSERT_NE(handle, 0u);
  const std::string missing = site.Out("no-such-addon.dll");
  {
    FakeHost boxes;
    const std::string block =
        ExportBlock(site, handle, "\\Organizer\\data\\Home", boxes.Window(), missing);
    EXPECT_EQ(RunExportCommand(block.c_str(), nullptr), -1);
    const std::vector<kyxtest::ShownBox> shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u) << boxes.BoxTexts();
    const std::string& text = shown[0].text;
    EXPECT_EQ(text.rfind("Could not read the template pack of '" + missing + "': ", 0), 0u) << text;
    EXPECT_NE(text.find("\n\nFile: " + missing + "\n" + SystemErrorLine(2)), std::string::npos)
        << text;
    EXPECT_EQ(shown[0].flags, kMsgError);
  }
  EXPECT_EQ(CurrentTemplPackHandle(), 0u);
  delete CurrentGrvBinding();
  SetCurrentGrvBinding(nullptr);
  SetApplicationWindow(0);
}

TEST(ExportCommand, LeavesItsNewBindingCurrentAndDestroysThePreviousOne) {
  SiteFixture site;
  ASSERT_TRUE(site.ok()) << site.problem();
  grvtest::DbBuilder open, locked;
  open.Item("Home");
  locked.Item("Home");
  locked.Locked();
  const GrvHandle openDb = site.Open(open), lockedDb = site.Open(locked);
  ASSERT_NE(openDb, 0u);
  ASSERT_NE(lockedDb, 0u);

  struct Case {
    const char* what;
    GrvHandle db;
    const char* item;
    const char* message;  // null: no message box
  };
  const Case kCases[] = {
      {"item not found", openDb, "\\Organizer\\data\\Nowhere", kNoItemSelectedMessage},
      {"locked database", lockedDb, "\\Organizer\\data\\Home", kLockedDatabaseMessage},
  };
  for (const Case& c : kCases) {
    FakeHost boxes;
    gDestroyedBindings = 0;
    SetCurrentGrvBinding(new TCountedBinding);
    const std::string block = ExportBlock(site, c.db, c.item, boxes.Window());
    EXPECT_EQ(RunExportCommand(block.c_str(), nullptr), -1) << c.what;
    EXPECT_EQ(gDestroyedBindings, 1) << c.what;
    TGRV_DllWrapper* current = CurrentGrvBinding();
    ASSERT_NE(current, nullptr) << c.what;
    EXPECT_EQ(current->Module(), site.engine().Module()) << c.what;
    EXPECT_EQ(current->BoundCount(), site.engine().BoundCount()) << c.what;
    EXPECT_EQ(CurrentTemplPackHandle(), 0u) << c.what;
    // The known first line, then what is wrong: the item named.
    const std::vector<kyxtest::ShownBox> shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u) << c.what << ": " << boxes.BoxTexts();
    EXPECT_EQ(shown[0].text.substr(0, shown[0].text.find('\n')), c.message) << c.what;
    if (c.message == kNoItemSelectedMessage)
      EXPECT_NE(shown[0].text.find(std::string("'") + c.item + "' is not in the open database"),
                std::string::npos)
          << shown[0].text;
  }
  // The next command destroys the binding the last one left.
  delete CurrentGrvBinding();
  SetCurrentGrvBinding(nullptr);
  SetApplicationWindow(0);
}

// The options dialog, cancelled as soon as it shows. While it shows, the
// user sees the pack that the command opened; what the test saw of it is
// kept here.
struct TPackSeen {
  int dialogs = 0;
  GrvHandle pack = 0;
  bool packReadable = false;
};
TPackSeen gPackSeen;

void SeePack() {
  ++gPackSeen.dialogs;
  gPackSeen.pack = CurrentTemplPackHandle();
  TGRV_DllWrapper* engine = CurrentGrvBinding();
  gPackSeen.packReadable =
      engine && gPackSeen.pack && engine->grv_get_folder(gPackSeen.pack, "\\Organizer\\data\\", 0);
}

// The user, who cancels the options dialog as soon as it shows: the fake
// host's form runner on Linux; on Windows a thread hook that cancels the
// dialog window as it activates (the fake host leaves that window alone).
#if defined(_WIN32)
class TDialogCanceller {
 public:
  explicit TDialogCanceller(FakeHost& host)
      : FHook(SetWindowsHookExA(WH_CBT, &Hook, nullptr, GetCurrentThreadId())) {
    host.LeaveDialogAlone(kDialogCaption);
  }
  ~TDialogCanceller() { UnhookWindowsHookEx(FHook); }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
      HWND window = reinterpret_cast<HWND>(wParam);
      char caption[64] = {};
      GetWindowTextA(window, caption, sizeof caption);
      if (std::strcmp(caption, kDialogCaption) == 0) {
        SeePack();
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK FHook;
};
#else
class TDialogCanceller {
 public:
  explicit TDialogCanceller(FakeHost& host) {
    host.SetFormRunner([](uintptr_t, const KyxForm*) {
      SeePack();
      return 2;
    });
  }
};
#endif

TEST(ExportCommand, CancellingTheDialogLeavesNoPackOpen) {
  SettingsScope settings;
  SiteFixture site;
  ASSERT_TRUE(site.ok()) << site.problem();
  const GrvHandle handle = OpenHome(site);
  ASSERT_NE(handle, 0u);
  settings.SetString("PathHistory_Webloom", site.out());

  gPackSeen = TPackSeen();
  {
    FakeHost host;
    TDialogCanceller user(host);
    const std::string block = ExportBlock(site, handle, "\\Organizer\\data\\Home", host.Window());
    EXPECT_EQ(RunExportCommand(block.c_str(), nullptr), -1);
  }
  EXPECT_EQ(gPackSeen.dialogs, 1);
  EXPECT_NE(gPackSeen.pack, 0u) << "the packed add-on's templates were not opened";
  EXPECT_TRUE(gPackSeen.packReadable);
  EXPECT_EQ(CurrentTemplPackHandle(), 0u);
  ASSERT_NE(CurrentGrvBinding(), nullptr);
  EXPECT_EQ(CurrentGrvBinding()->grv_get_folder(gPackSeen.pack, "\\Organizer\\data\\", 0), 0u)
      << "the pack is still open";
  // Nothing was written.
  EXPECT_FALSE(PathExists(site.Out("index.html")));
  delete CurrentGrvBinding();
  SetCurrentGrvBinding(nullptr);
  SetApplicationWindow(0);
}

}  // namespace
