// Test support for the options dialog's tests: the user at the window
// system, and a settings store emptied of the dialog's values.
//
// TTestUser answers what the dialog asks of the window system while it
// lives. On Linux it is the host's window system table (installed with
// platform::SetPosixWindowSystem). On Windows boxes and the folder picker
// are real windows: a thread of its own watches this process's dialog
// windows (all but the options dialog itself), reads a box's text and
// presses its first button, and presses OK or Cancel in the picker. The
// picker's OK gives the folder it was opened at on both targets, so tests
// see where it started by what it returned. Key states: on Linux the table
// answers them; on Windows they are set in the calling thread's keyboard
// state.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/test_support.h"
#include "settings/settings.h"
#include "platform/settings_store.h"

struct KyxForm;

struct TShownBox {
  std::string text;
  unsigned flags = 0;  // the button and icon bits the test user could see
};

// What the test user saw and is to answer; the platform's part adds its
// own state. Read and written under the mutex: on Windows the watching
// thread writes it.
struct TTestUserRecord {
  std::mutex mutex;
  std::vector<TShownBox> boxes;
  bool pickerAccepts = true;
  int pickerShown = 0;
  uintptr_t pickerOwner = 0;
};

class TTestUser {
 public:
  TTestUser();
  ~TTestUser();
  TTestUser(const TTestUser&) = delete;
  TTestUser& operator=(const TTestUser&) = delete;

  // The keys (virtual key codes) that are down; all others are up.
  void HoldKeys(const std::set<int>& keys);
  // Whether the folder picker is closed with OK (the default) or Cancel.
  void SetPickerAccepts(bool accepts) {
    std::lock_guard<std::mutex> lock(FRecord->mutex);
    FRecord->pickerAccepts = accepts;
  }

  std::vector<TShownBox> Boxes() const {
    std::lock_guard<std::mutex> lock(FRecord->mutex);
    return FRecord->boxes;
  }
  // The texts of the boxes, one a line, for failure output.
  std::string BoxTexts() const {
    std::string all;
    for (const TShownBox& box : Boxes()) all += box.text + "\n";
    return all;
  }
  int PickerShown() const {
    std::lock_guard<std::mutex> lock(FRecord->mutex);
    return FRecord->pickerShown;
  }
  // The window that owned the picker last shown.
  uintptr_t PickerOwner() const {
    std::lock_guard<std::mutex> lock(FRecord->mutex);
    return FRecord->pickerOwner;
  }
  // A new empty folder for the picker to start at, removed with the test
  // user. (Under wine the picker does not reliably select a folder deep in
  // the user's profile, so on Windows it is made at the root of drive C:.)
  std::string MakePickerFolder();
  // Linux only: the host's form runner; null (the default) for batch use.
  void SetFormRunner(int (*runner)(uintptr_t owner, const KyxForm* form));

  struct State;  // a TTestUserRecord and the platform's own state

 private:
  std::unique_ptr<State> FState;
  TTestUserRecord* FRecord;
};

// The five values the dialog reads and writes are missing when the scope
// starts and when it ends. Make one only in a store of the test run's own
// (HaveTestStore).
class TDialogSettings {
 public:
  static constexpr const char* kDialogValues[] = {"PathHistory_Webloom", "LoomwebExprotRange",
                                                  "LoomwebAboveBelow", "LoomwebKeepRTFFormatting",
                                                  "LoomwebStyleSheet"};

  TDialogSettings() { Clear(); }
  ~TDialogSettings() { Clear(); }
  TDialogSettings(const TDialogSettings&) = delete;
  TDialogSettings& operator=(const TDialogSettings&) = delete;

  static bool ValueStored(const char* name) {
    std::unique_ptr<platform::SettingsKey> key = platform::OpenCurrentUserKey(kSettingsKeyPath, false);
    return key && key->TypeOf(name) != platform::ValueType::None;
  }

 private:
  static void Clear() {
    std::unique_ptr<platform::SettingsKey> key = platform::OpenCurrentUserKey(kSettingsKeyPath, true);
    ASSERT_NE(nullptr, key);
    for (const char* name : kDialogValues) key->DeleteValue(name);
  }
};

// ctest gives the tests a store of their own (it sets KYX_SETTINGS_TEST_STORE
// and points XDG_CONFIG_HOME and WINEPREFIX into the build folder); without
// it the tests would change the user's settings, so they must not run.
inline ::testing::AssertionResult HaveTestStore() {
  if (std::getenv("KYX_SETTINGS_TEST_STORE")) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "run through ctest, which gives the test a store of its own";
}

// The default style template of the dialog's tests.
constexpr const char* kTestDefaultStyle = "body { margin: 0 }\nh1 { color: navy }\n";

// The fixture of the dialog's tests: a store without the dialog's values,
// the test user, and the default style template in a scratch folder.
class TDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HaveTestStore());
    settings_.reset(new TDialogSettings);
    stylePath_ = folder_.Write("kyx2web_htmlstyle.html", kTestDefaultStyle);
  }
  void TearDown() override { settings_.reset(); }

  TScratchFolder folder_;
  TTestUser user_;
  std::unique_ptr<TDialogSettings> settings_;
  std::string stylePath_;
};
