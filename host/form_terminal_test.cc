/*
 * Drives the terminal runner with typed input from string streams and a fake form whose callbacks
 * log what they are asked to do. A test compares the result code, the log of set and fire calls,
 * or the text shown. The last test runs EditInEditor for real, with small commands in EDITOR, and
 * puts the variable back afterwards.
 */
#include "host/form_terminal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A small form with a field of every kind, recording what the runner did.
class TFakeForm {
 public:
  TFakeForm() {
    values_ = {{"TargetFolder", "C:\\Out"},
               {"Range", "0"},
               {"Check", "1"},
               {"Style", "a\r\nb"},
               {"Label", "Tessaly/Webloom 1.5"}};
    form_.caption = "Tessaly/Webloom";
    form_.fields = kFields;
    form_.field_count = sizeof kFields / sizeof kFields[0];
    // The callbacks get the object back through this pointer, so the fake must stay where it was
    // built: a copy would still point to the first one.
    form_.context = this;
    form_.get_text = [](void* c, const char* name, char* out, int size) {
      auto& values = static_cast<TFakeForm*>(c)->values_;
      auto it = values.find(name);
      // Browse, OK and Cancel have no entry in values_, so reading them takes this path and the
      // runner sees an empty value.
      if (it == values.end()) return -1;
      if (out && size > 0) {
        std::strncpy(out, it->second.c_str(), size - 1);
        out[size - 1] = 0;
      }
      // Gives the full length whether or not a buffer was passed, which lets the caller measure
      // first and fetch afterwards.
      return static_cast<int>(it->second.size());
    };
    form_.set_text = [](void* c, const char* name, const char* text) {
      TFakeForm* self = static_cast<TFakeForm*>(c);
      self->calls_.push_back(std::string("set ") + name + "=" + text);
      // Stored as well as logged, so later reads see the change. The case that toggles the check
      // box twice needs this to get 0 and then 1.
      self->values_[name] = text;
      return 1;
    };
    form_.fire = [](void* c, const char* event) {
      static_cast<TFakeForm*>(c)->calls_.push_back(std::string("fire ") + event);
      return 1;
    };
  }
  const KyxForm* Form() const { return &form_; }
  const std::vector<std::string>& Calls() const { return calls_; }

 private:
  static constexpr const char* kItems[] = {"&Current branch", "&Entire database (all items)"};
  // clang-format off
  static constexpr KyxFormField kFields[] = {
      {KYX_FORM_TEXT, "TargetFolder", "&Sepecify a folder", "General", nullptr, 0},
      {KYX_FORM_BUTTON, "Browse", "Browse the file system", "General", nullptr, 0},
      {KYX_FORM_CHOICE, "Range", " Scope to export ", "General", kItems, 2},
      {KYX_FORM_CHECK, "Check", "RTF==>HTML", "General", nullptr, 0},
      {KYX_FORM_MEMO, "Style", "&Custom Style Sheet (CSS):", "Style", nullptr, 0},
      {KYX_FORM_LABEL, "Label", "", "About", nullptr, 0},
      {KYX_FORM_BUTTON, "OK", "OK", "", nullptr, 0},
      {KYX_FORM_BUTTON, "Cancel", "Cancel", "", nullptr, 0},
  };
  // clang-format on

  KyxForm form_ = {};
  std::map<std::string, std::string> values_;
  // Set and fire calls share one list, so their order is checked too.
  std::vector<std::string> calls_;
};

// Stands for a system where no editor can be run.
bool NoEditor(std::string*) { return false; }

// With empty input the form is shown once and the first prompt already ends it, hence the 2. The
// label takes no number, so OK follows the memo as 6.
TEST(FormTerminalTest, ShowsTheCaptionsAsTheDialogShowsThem) {
  TFakeForm fake;
  std::istringstream in("");
  std::ostringstream out;
  EXPECT_EQ(2, RunTerminalFormOn(fake.Form(), in, out, &NoEditor));
  // clang-format off
  const char* kLines[] = {
      "Tessaly/Webloom\nGeneral\n",
      "   1  Sepecify a folder: C:\\Out\n",
      "   2  Browse the file system\n",
      "   3  Scope to export:  (*) Current branch  ( ) Entire database (all items)\n",
      "   4  [x] RTF==>HTML\n",
      "Style\n   5  Custom Style Sheet (CSS): 2 lines\n",
      "About\n      Tessaly/Webloom 1.5\n",
      "   6  OK\n   7  Cancel\n",
  };
  // clang-format on
  for (const char* line : kLines)
    EXPECT_NE(std::string::npos, out.str().find(line)) << line << out.str();
  // Showing the form must neither change a field nor fire an event.
  EXPECT_TRUE(fake.Calls().empty());
}

// The inputs are whole sessions. In "3\n3\n3\nx\n7\n" the choice is opened twice and refuses first
// item 3, as there are two, and then "x", before 7 cancels, so no call is logged. In "1\n" the
// input ends at the prompt for the text, which cancels as well.
TEST(FormTerminalTest, TheUserChangesFieldsByNumber) {
  struct Case {
    const char* input;
    int result;
    std::vector<std::string> calls;
  };
  // clang-format off
  const Case kCases[] = {
      {"6\n", 1, {"fire OK"}},
      {"7\n", 2, {}},
      {"", 2, {}},
      {"1\nD:\\Site\n6\n", 1, {"set TargetFolder=D:\\Site", "fire TargetFolderExit", "fire OK"}},
      {"1\n\n7\n", 2, {}},
      {"1\n-\n7\n", 2, {"set TargetFolder=", "fire TargetFolderExit"}},
      {"1\n", 2, {}},
      {"3\n2\n6\n", 1, {"set Range=1", "fire OK"}},
      {"3\n3\n3\nx\n7\n", 2, {}},
      {"4\n4\n7\n", 2, {"set Check=0", "set Check=1"}},
      {"2\n7\n", 2, {"fire Browse"}},
      {"F12\n7\n", 2, {"fire F12"}},
      {"0\n8\n1x\nOK\n\n7\n", 2, {}},
      {"5\n7\n", 2, {}},  // no editor: the memo stays as it is
  };
  // clang-format on
  for (const Case& c : kCases) {
    // A new fake per case keeps values and calls from leaking into the next one.
    TFakeForm fake;
    std::istringstream in(c.input);
    std::ostringstream out;
    EXPECT_EQ(c.result, RunTerminalFormOn(fake.Form(), in, out, &NoEditor)) << "input: " << c.input;
    EXPECT_EQ(c.calls, fake.Calls()) << "input: " << c.input;
  }
}

// The memo starts as "a\r\nb". The editor must receive it without the carriage return, and the
// edited text is set once, with LF breaks, before OK fires.
TEST(FormTerminalTest, TheMemoIsEditedWithLineFeeds) {
  TFakeForm fake;
  std::string given;
  TextEditor editor = [&](std::string* text) {
    given = *text;
    *text += "\nc";
    return true;
  };
  std::istringstream in("5\n6\n");
  std::ostringstream out;
  EXPECT_EQ(1, RunTerminalFormOn(fake.Form(), in, out, editor));
  EXPECT_EQ("a\nb", given);
  EXPECT_EQ((std::vector<std::string>{"set Style=a\nb\nc", "fire OK"}), fake.Calls());
}

// The editor reports success without touching the text. Since the stored value has a carriage
// return and the edited one has not, this fails if the two are compared unconverted.
TEST(FormTerminalTest, AnUnchangedMemoIsNoEdit) {
  TFakeForm fake;
  std::istringstream in("5\n7\n");
  std::ostringstream out;
  EXPECT_EQ(2, RunTerminalFormOn(fake.Form(), in, out, [](std::string*) { return true; }));
  EXPECT_TRUE(fake.Calls().empty());
}

TEST(FormTerminalTest, EditInEditorRunsEditor) {
  const char* old = getenv("EDITOR");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards old only tells
  // whether the variable was set, so that an unset one is unset again and not left empty.
  std::string saved = old ? old : "";
  struct Case {
    const char* editor;  // null: unset
    bool ok;
    const char* text;
  };
  // clang-format off
  const Case kCases[] = {
      {nullptr, false, "x"},
      {"", false, "x"},
      {"sed -i s/x/y/", true, "y"},
      {"false", false, "x"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    if (c.editor) {
      setenv("EDITOR", c.editor, 1);
    } else {
      unsetenv("EDITOR");
    }
    std::string text = "x";
    // The sed command edits the file in place and shows that arguments in EDITOR work. The command
    // "false" exits with 1, and the text must then stay "x".
    EXPECT_EQ(c.ok, EditInEditor(&text)) << (c.editor ? c.editor : "(unset)");
    EXPECT_EQ(c.text, text) << (c.editor ? c.editor : "(unset)");
  }
  if (old) {
    setenv("EDITOR", saved.c_str(), 1);
  } else {
    unsetenv("EDITOR");
  }
}

}  // namespace
