// The Linux front ends: batch (no form runner) and the host's form runner,
// played here by scripts that work on the KyxForm the dialog offers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/streams.h"
#include "base/test_support.h"
#include "options/dialog_fields.h"
#include "options/dialog_test_user.h"
#include "options/options_dialog.h"
#include "settings/settings.h"
#include "platform/posix_host_api.h"
#include "platform/user_paths.h"
#include "platform/window.h"

namespace {

// A core path (backslashes) as the system writes it.
std::string SystemPath(std::string path) {
  // The path is taken by value, so the caller's string keeps its backslashes. Nothing but the
  // separators changes: "a\b" becomes "a/b".
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// The runner the host offers for one test, and its last form.
std::function<int(const KyxForm*)>& Script() {
  // The runner is handed over as a plain function pointer that can capture nothing, so the script
  // sits in this one static, which ShowWith fills and RunScript calls.
  static std::function<int(const KyxForm*)> script;
  return script;
}
// Ignores the owner window. Calling an empty std::function throws, so a script must be in place
// before a dialog is shown with this runner.
int RunScript(uintptr_t, const KyxForm* form) { return Script()(form); }

std::string Get(const KyxForm* form, const char* name) {
  // With no buffer the form copies nothing and returns the value's length, or -1 for a name it
  // does not know.
  int n = form->get_text(form->context, name, nullptr, 0);
  if (n < 0) return "(unknown)";
  // The extra character is for the closing zero: GetText copies at most size - 1 characters, so a
  // size of n would lose the last one. The resize below drops the zero again.
  std::string text(n + 1, '\0');
  form->get_text(form->context, name, &text[0], n + 1);
  text.resize(n);
  return text;
}
bool Set(const KyxForm* form, const char* name, const char* text) {
  return form->set_text(form->context, name, text) == 1;
}
// True means that the event name is known, not that its handler succeeded: FireEvent returns true
// even when the handler raised and RunEvent showed a box. Tests that care must look at the boxes
// as well.
bool Fire(const KyxForm* form, const char* event) { return form->fire(form->context, event) == 1; }

class PosixFrontEndTest : public TDialogTest {
 protected:
  void TearDown() override {
    // The scripts capture locals of the test body by reference, and those are gone by now, so the
    // script must not outlive the test.
    Script() = nullptr;
    TDialogTest::TearDown();
  }

  // Shows the dialog with the script as the host's form runner.
  int ShowWith(std::function<int(const KyxForm*)> script) {
    Script() = std::move(script);
    user_.SetFormRunner(&RunScript);
    // The constructor loads the fields from the settings, so a test stores its start values before
    // calling ShowWith. Dialog and form are gone on return; whatever a test wants from the form
    // must be copied out inside the script.
    TDlgBox_CustomTreeWeb dialog(stylePath_);
    return dialog.ShowModal();
  }
};

TEST_F(PosixFrontEndTest, BatchLeavesTheFieldOnceAndStoresWhatItShows) {
  // An existing folder that equals the add-on's own gives exactly one of the two warnings of the
  // folder field.
  SetTargetFolder(ModuleFolder());
  SetExportRange(1);
  TDlgBox_CustomTreeWeb dialog(stylePath_);
  EXPECT_EQ(1, dialog.ShowModal());
  ASSERT_EQ(1u, user_.Boxes().size()) << user_.BoxTexts();
  EXPECT_EQ(kOwnFolderMessage, user_.Boxes()[0].text);
  // The warning does not block: OK runs after it and stores the folder all the same.
  EXPECT_EQ(ModuleFolder(), GetTargetFolder());
  EXPECT_EQ(1, GetExportRange());
  // OK writes this value unconditionally, but the style sheet only when one was already stored or
  // the memo counts as modified.
  EXPECT_TRUE(TDialogSettings::ValueStored("LoomwebKeepRTFFormatting"));
  EXPECT_FALSE(TDialogSettings::ValueStored("LoomwebStyleSheet")) << "the default style untouched";
}

TEST_F(PosixFrontEndTest, TheFormOffersTheDialogsFields) {
  struct Expected {
    const char* name;
    int kind;
    const char* caption;
    const char* page;
    int items;
  };
  // clang-format off
  const Expected kFields[] = {
      {"TargetFolder", KYX_FORM_TEXT, "&Sepecify a folder to store the Webloom and webpages", "General", 0},
      {"Browse", KYX_FORM_BUTTON, "Browse the file system", "General", 0},
      {"Range", KYX_FORM_CHOICE, " Scope to export ", "General", 2},
      {"SplitFrame", KYX_FORM_CHOICE, " Frame layout ", "General", 2},
      {"ConvertRTF2HTML", KYX_FORM_CHECK, "RTF==>HTML Conversion (Microsoft Word 2000+ Required)",
       "General", 0},
      {"TreeWebStyle", KYX_FORM_MEMO, "&Custom Style Sheet (CSS):", "Style", 0},
      {"LoadDef", KYX_FORM_BUTTON, "Reset to &Defaults", "Style", 0},
      {"Label3", KYX_FORM_LABEL,
       "For details on CSS specfications, please visit: https://www.w3.org/TR/CSS1/", "Style", 0},
      {"Label_AppTitle", KYX_FORM_LABEL, "", "About", 0},
      {"Label_Copyright", KYX_FORM_LABEL, "", "About", 0},
      {"Label_URL", KYX_FORM_LABEL, "", "About", 0},
      {"Label_Contact", KYX_FORM_LABEL, "", "About", 0},
      {"OK", KYX_FORM_BUTTON, "OK", "", 0},
      {"Cancel", KYX_FORM_BUTTON, "Cancel", "", 0},
  };
  // clang-format on
  const int n = static_cast<int>(sizeof kFields / sizeof kFields[0]);
  std::vector<std::string> values;
  std::string caption, range0, split1;
  int count = -1;
  EXPECT_EQ(2, ShowWith([&](const KyxForm* form) {
              caption = form->caption;
              count = form->field_count;
              // Bounded by both counts, so a form with more rows than expected cannot read past
              // kFields; the count itself is compared after the dialog has closed.
              for (int i = 0; i < form->field_count && i < n; ++i) {
                const KyxFormField& f = form->fields[i];
                SCOPED_TRACE(kFields[i].name);
                EXPECT_STREQ(kFields[i].name, f.name);
                EXPECT_EQ(kFields[i].kind, f.kind);
                EXPECT_STREQ(kFields[i].caption, f.caption);
                EXPECT_STREQ(kFields[i].page, f.page);
                EXPECT_EQ(kFields[i].items, f.item_count);
                values.push_back(Get(form, f.name));
              }
              // Indexes 2 and 3 are Range and SplitFrame in kFields, so these two lines depend on
              // the order of the rows.
              range0 = form->fields[2].items[0];
              split1 = form->fields[3].items[1];
              return 2;
            }));
  EXPECT_EQ("Tessaly/Webloom", caption);
  ASSERT_EQ(n, count);
  EXPECT_EQ("&Current branch", range0);
  EXPECT_EQ("Above-Below Layout", split1);
  // The About labels have empty captions in the table but get their texts from the constructor.
  // Buttons have no value of their own and return their caption, or the hint for a picture button.
  const std::vector<std::string> kValues = {"",
                                            "Browse the file system",
                                            "0",
                                            "0",
                                            "1",
                                            WithCrLf(kTestDefaultStyle),
                                            "Reset to &Defaults",
                                            kFields[7].caption,
                                            "Tessaly/Webloom 1.5",
                                            kDialogCopyright,
                                            kDialogURL,
                                            kDialogContact,
                                            "OK",
                                            "Cancel"};
  EXPECT_EQ(kValues, values);
}

TEST_F(PosixFrontEndTest, OkStoresWhatTheRunnerSet) {
  // The user types a Linux path; the dialog and the store get the core's.
  const std::string typed = folder_.File("new folder");
  EXPECT_EQ(1, ShowWith([&](const KyxForm* form) {
              EXPECT_TRUE(Set(form, "TargetFolder", platform::UserPath(typed).c_str()));
              // The folder was never created, so leaving the field gives the one box expected
              // below. Its text quotes the core path, because the form converted the typed path
              // before storing it in the field.
              EXPECT_TRUE(Fire(form, "TargetFolderExit"));
              EXPECT_TRUE(Set(form, "Range", "1"));
              EXPECT_TRUE(Set(form, "SplitFrame", "1"));
              EXPECT_TRUE(Set(form, "ConvertRTF2HTML", "0"));
              // Setting the memo turns line breaks into CR LF and marks the style as modified;
              // without that mark OK would not store it, since no style was stored before.
              EXPECT_TRUE(Set(form, "TreeWebStyle", "a\nb\n"));
              // The form remembers that OK was fired, so ShowModal does not fire it a second time
              // when the script returns 1.
              EXPECT_TRUE(Fire(form, "OK"));
              return 1;
            }));
  ASSERT_EQ(1u, user_.Boxes().size()) << user_.BoxTexts();
  EXPECT_EQ(std::string(kFolderMissingMessage) + typed + "'", user_.Boxes()[0].text);
  EXPECT_EQ(typed, GetTargetFolder());
  EXPECT_EQ(1, GetExportRange());
  EXPECT_TRUE(GetFramesAboveBelow());
  EXPECT_FALSE(GetKeepRtfFormatting());
  EXPECT_EQ("a\r\nb\r\n", GetCustomStyleSheet());
}

TEST_F(PosixFrontEndTest, ClosingWithOkWithoutPressingItStillStores) {
  // The script returns 1 without firing "OK", so ShowModal fires it itself before returning.
  EXPECT_EQ(1, ShowWith([](const KyxForm* form) {
              Set(form, "TargetFolder", "D:\\site");
              return 1;
            }));
  EXPECT_EQ("D:\\site", GetTargetFolder());
}

TEST_F(PosixFrontEndTest, CancelStoresNothing) {
  // Set and "LoadDef" change the fields alone. Any result other than 1 makes ShowModal return
  // before OK, the step that writes the settings.
  EXPECT_EQ(2, ShowWith([](const KyxForm* form) {
              Set(form, "TargetFolder", "D:\\site");
              Set(form, "Range", "1");
              Set(form, "TreeWebStyle", "mine");
              Fire(form, "LoadDef");
              return 2;
            }));
  for (const char* name : TDialogSettings::kDialogValues)
    EXPECT_FALSE(TDialogSettings::ValueStored(name)) << name;
}

TEST_F(PosixFrontEndTest, EventsRunTheHandlers) {
  kyxtest::ScratchFolder stored;
  SetTargetFolder(stored.Path());
  std::string afterBrowse, afterReset;
  ShowWith([&](const KyxForm* form) {
    // Differs from the stored folder on purpose: the picker has to start at the stored one and not
    // at the field's text.
    Set(form, "TargetFolder", "typed");
    EXPECT_TRUE(Fire(form, "Browse"));
    afterBrowse = Get(form, "TargetFolder");
    Set(form, "TreeWebStyle", "mine");
    EXPECT_TRUE(Fire(form, "LoadDef"));
    afterReset = Get(form, "TreeWebStyle");
    // The handler checks the key states at the moment of the event, so Ctrl must be down before
    // "SelectAll" is fired, and is released before the next event.
    user_.HoldKeys({platform::kVkControl});
    EXPECT_TRUE(Fire(form, "SelectAll"));
    user_.HoldKeys({});
    // Handled whether or not a pack file lies beside the add-on; a failure while writing the copy
    // would show up as a box below.
    EXPECT_TRUE(Fire(form, "F12"));
    return 2;
  });
  EXPECT_EQ(JoinPath(stored.Path(), ""), JoinPath(platform::CorePathFromUser(afterBrowse), ""))
      << "the picker started there";
  EXPECT_EQ(afterBrowse.find('\\'), std::string::npos) << "shown as a Linux path: " << afterBrowse;
  EXPECT_EQ(WithCrLf(kTestDefaultStyle), afterReset);
  EXPECT_TRUE(user_.Boxes().empty()) << user_.BoxTexts();
}

TEST_F(PosixFrontEndTest, TheFormRefusesWhatTheFieldsCannotHold) {
  struct Case {
    const char* name;
    const char* text;
  };
  // clang-format off
  const Case kRefused[] = {
      {"NoSuchField", "x"}, {"Range", "2"},    {"Range", "-1"},          {"Range", "one"},
      {"Range", ""},        {"Range", "1 "},   {"ConvertRTF2HTML", "yes"}, {"SplitFrame", "7"},
      {"Label3", "x"},      {"OK", "x"},       {nullptr, "x"},
  };
  // clang-format on
  ShowWith([&](const KyxForm* form) {
    // Range has two items, so "2" is already out of range. "one" and "1 " fail because the number
    // must end where the text ends, and labels and buttons take no text at all.
    for (const Case& c : kRefused)
      EXPECT_FALSE(Set(form, c.name, c.text))
          << (c.name ? c.name : "(null)") << " = \"" << c.text << "\"";
    // A null text is turned away before the field's setter could build a string from it.
    EXPECT_FALSE(Set(form, "TargetFolder", nullptr));
    EXPECT_EQ(-1, form->get_text(form->context, "NoSuchField", nullptr, 0));
    // "Cancel" is a field of the form but not a named event; a runner cancels through its return
    // value.
    EXPECT_FALSE(Fire(form, "Cancel"));
    EXPECT_FALSE(Fire(form, "Help"));
    EXPECT_EQ("0", Get(form, "Range")) << "unchanged";
    // A short buffer gets the start and the zero; the whole length is told.
    Set(form, "TargetFolder", "/srv/loom1");
    char out[5] = {'x', 'x', 'x', 'x', 'x'};
    // The value has 10 characters and the buffer 5, so 4 are copied and the zero goes into out[4],
    // over the last 'x'.
    EXPECT_EQ(10, form->get_text(form->context, "TargetFolder", out, sizeof out));
    EXPECT_STREQ("/srv", out);
    return 2;
  });
}

// Help opens the manual beside the add-on with the desktop's opener: here a
// stand-in opener in PATH that writes down what it was given.
TEST_F(PosixFrontEndTest, HelpOpensTheManualBesideTheAddOn) {
  std::string opened = folder_.File("opened");
  std::string opener = folder_.Write(
      "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + SystemPath(opened) + ".tmp' && mv '" +
                      SystemPath(opened) + ".tmp' '" + SystemPath(opened) + "'\n");
  // The script must be executable to be found and run through PATH.
  ASSERT_EQ(0, chmod(SystemPath(opener).c_str(), 0755));
  std::string path = getenv("PATH") ? getenv("PATH") : "";
  const char* display = getenv("DISPLAY");
  // Copied because setenv may invalidate the pointer from getenv; afterwards the pointer serves
  // only to tell an unset variable from an empty one.
  std::string oldDisplay = display ? display : "";
  setenv("PATH", (SystemPath(folder_.Path()) + ":" + path).c_str(), 1);
  setenv("DISPLAY", ":kyx-test", 1);
  {
    TDlgBox_CustomTreeWeb dialog(stylePath_);
    // Called directly, since there is no named event for it; an exception would therefore reach
    // the test and not a message box.
    dialog.Btn_HelpClick();
  }
  setenv("PATH", path.c_str(), 1);
  if (display) {
    setenv("DISPLAY", oldDisplay.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
  // The handler does not wait for the opener, so the file may appear later: up to 500 waits of 10
  // ms, about 5 seconds. The opener writes to a ".tmp" name and renames it, so a file seen here is
  // complete.
  for (int i = 0; i < 500 && !PathExists(opened); ++i) usleep(10000);
  ASSERT_TRUE(PathExists(opened));
  EXPECT_EQ(SystemPath(JoinPath(ModuleFolder(), "loomweb.chm")), ReadWholeFile(opened));
}

}  // namespace
