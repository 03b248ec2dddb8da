// Test support for the options dialog's tests: a settings store emptied of
// the dialog's values, and the fixture that adds the user at the window
// system (the fake host of testing/, which on Windows leaves the options
// dialog itself to the test) and the default style template.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "options/dialog_controls.h"
#include "settings/settings.h"
#include "platform/settings_store.h"
#include "testing/fake_host.h"
#include "testing/scratch_folder.h"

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
    std::unique_ptr<platform::SettingsKey> key =
        platform::OpenCurrentUserKey(kSettingsKeyPath, false);
    return key && key->TypeOf(name) != platform::ValueType::None;
  }

 private:
  static void Clear() {
    std::unique_ptr<platform::SettingsKey> key =
        platform::OpenCurrentUserKey(kSettingsKeyPath, true);
    ASSERT_NE(nullptr, key);
    for (const char* name : kDialogValues) key->DeleteValue(name);
  }
};

// ctest gives the tests a store of their own (it sets KYX_SETTINGS_TEST_STORE
// and points XDG_CONFIG_HOME and WINEPREFIX into the build folder); without
// it the tests would change the user's settings, so they must not run.
inline ::testing::AssertionResult HaveTestStore() {
  if (std::getenv("KYX_SETTINGS_TEST_STORE")) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "run through ctest, which gives the test a store of its own";
}

// The default style template of the dialog's tests.
constexpr const char* kTestDefaultStyle = "body { margin: 0 }\nh1 { color: navy }\n";

// The fixture of the dialog's tests: a store without the dialog's values,
// the test user, and the default style template in a scratch folder.
class TDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    user_.LeaveDialogAlone(kDialogCaption);
    ASSERT_TRUE(HaveTestStore());
    settings_.reset(new TDialogSettings);
    stylePath_ = folder_.Write("kyx2web_htmlstyle.html", kTestDefaultStyle);
  }
  void TearDown() override { settings_.reset(); }

  kyxtest::ScratchFolder folder_;
  kyxtest::FakeHost user_;
  std::unique_ptr<TDialogSettings> settings_;
  std::string stylePath_;
};
