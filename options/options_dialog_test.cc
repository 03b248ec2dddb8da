#include "options/options_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/misuse.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/streams.h"
#include "base/test_support.h"
#include "options/dialog_fields.h"
#include "options/dialog_test_user.h"
#include "settings/settings.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "platform/window.h"
#include "templpack/selfextract.h"

// The dialog's logic on the fields in memory, on both targets: the test
// user answers boxes, the picker and key states as the window system would.
namespace {

using platform::kVkControl;
using platform::kVkMenu;
using platform::kVkShift;

// Changes only a to z, by offset: 'c' - 'a' + 'A' is 'C'. Other bytes stay as they are, so the
// result still names the same folder once case is ignored.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Folders compared as the dialog compares them.
std::string SameFolder(const std::string& folder) {
  // Joining with an empty name evens out the trailing backslash and lower-casing the rest, so
  // "D:\Web" and "d:\web\" compare equal.
  return platform::AnsiLowerCase(JoinPath(folder, ""));
}

// Takes the text exactly as typed: the dialog lower-cases a copy for its checks but quotes the
// original in the message.
std::string MissingMessage(const std::string& typed) {
  return std::string(kFolderMissingMessage) + typed + "'";
}

class OptionsDialogTest : public TDialogTest {
 protected:
  std::unique_ptr<TDlgBox_CustomTreeWeb> Open() {
    // On the heap because the dialog cannot be copied. stylePath_ is read at the call, so a test
    // can point it elsewhere first, and settings must be stored before this to be seen.
    return std::unique_ptr<TDlgBox_CustomTreeWeb>(new TDlgBox_CustomTreeWeb(stylePath_));
  }
};

TEST_F(OptionsDialogTest, OpensWithDefaultsWhenNothingIsStored) {
  auto dialog = Open();
  TMemoryFields& f = dialog->Memory();
  EXPECT_EQ(kPageGeneral, f.ActivePage());
  EXPECT_EQ("", f.TargetFolder());
  EXPECT_EQ(0, f.ItemIndex(kIdRange));
  EXPECT_EQ(0, f.ItemIndex(kIdSplitFrame));
  EXPECT_TRUE(f.Checked(kIdConvertRTF2HTML));
  EXPECT_EQ(WithCrLf(kTestDefaultStyle), f.StyleText());
  EXPECT_FALSE(f.StyleModified()) << "loading the default style is no edit";
  EXPECT_EQ("Tessaly/Webloom 1.5", f.LabelText(kIdAppTitle));
  EXPECT_EQ(kDialogCopyright, f.LabelText(kIdCopyright));
  EXPECT_EQ(kDialogURL, f.LabelText(kIdURL));
  EXPECT_EQ(kDialogContact, f.LabelText(kIdContact));
  EXPECT_TRUE(user_.Boxes().empty()) << user_.BoxTexts();
}

TEST_F(OptionsDialogTest, OpensWithAnEmptyMemoWhenTheStyleTemplateIsMissing) {
  // With no style stored the constructor reads the template, and a missing one must give an empty
  // text rather than an error that leaves the constructor.
  stylePath_ = folder_.File("no-such-template.html");
  EXPECT_EQ("", Open()->Memory().StyleText());
}

TEST_F(OptionsDialogTest, OpensWithTheStoredSettings) {
  struct Case {
    const char* folder;
    int range;
    bool aboveBelow, keepRtf;
    const char* style;
    int rangeItem, splitItem;
    const char* memo;
  };
  // clang-format off
  const Case kCases[] = {
      {"C:\\Out", 1, true, false, "p { }", 1, 1, "p { }"},
      {"D:\\web\\", 0, false, true, "a\nb\rc\r\nd", 0, 0, "a\r\nb\r\nc\r\nd"},
      // The export takes any scope but 1 as the branch; so does the dialog.
      {"x", 2, false, true, "q", 0, 0, "q"},
      {"x", -1, false, true, "q", 0, 0, "q"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << "stored folder \"" << c.folder << "\" range " << c.range << " above-below "
                 << c.aboveBelow << " keep RTF " << c.keepRtf);
    SetTargetFolder(c.folder);
    SetExportRange(c.range);
    SetFramesAboveBelow(c.aboveBelow);
    SetKeepRtfFormatting(c.keepRtf);
    SetCustomStyleSheet(c.style);
    auto dialog = Open();
    TMemoryFields& f = dialog->Memory();
    EXPECT_EQ(c.folder, f.TargetFolder());
    EXPECT_EQ(c.rangeItem, f.ItemIndex(kIdRange));
    EXPECT_EQ(c.splitItem, f.ItemIndex(kIdSplitFrame));
    EXPECT_EQ(c.keepRtf, f.Checked(kIdConvertRTF2HTML));
    EXPECT_EQ(c.memo, f.StyleText());
    EXPECT_FALSE(f.StyleModified());
  }
}

// Leaving the folder field: what it warns about, never blocking.
TEST_F(OptionsDialogTest, LeavingTheFolderFieldWarns) {
  const std::string home = ModuleFolder();
  const std::string homeBare = StripTrailingBackslash(home);
  const std::string missing = folder_.File("missing");
  struct Case {
    std::string typed;
    std::vector<std::string> boxes;
  };
  // clang-format off
  const Case kCases[] = {
      {home, {kOwnFolderMessage}},
      {Upper(home), {kOwnFolderMessage}},
      {Upper(homeBare), {kOwnFolderMessage}},
      {homeBare, {kOwnFolderMessage}},
      {missing, {MissingMessage(missing)}},
      {missing + "\\", {MissingMessage(missing + "\\")}},
      {folder_.Path(), {}},
      {Upper(folder_.Path()), {}},
      {"", {}},
  };
  // clang-format on
  auto dialog = Open();
  // The test user keeps every box since the test began and one dialog serves all cases, so this
  // marks where the boxes of the current case start.
  size_t seen = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    dialog->Memory().SetTargetFolder(c.typed);
    EXPECT_TRUE(dialog->FireEvent("TargetFolderExit"));
    std::vector<kyxtest::ShownBox> boxes = user_.Boxes();
    ASSERT_EQ(seen + c.boxes.size(), boxes.size()) << user_.BoxTexts();
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(c.boxes[i], boxes[seen + i].text);
      // The mask keeps the icon bits of the message box flags; the button bits are left out of the
      // comparison.
      EXPECT_EQ(platform::kMbIconError, boxes[seen + i].flags & 0xF0);
    }
    seen = boxes.size();
  }
}

TEST_F(OptionsDialogTest, OkStoresAMissingFolderAsTyped) {
  // The trailing blank shows that neither the warning nor the store trims what was typed.
  const std::string typed = folder_.File("not there") + " ";
  auto dialog = Open();
  dialog->Memory().SetTargetFolder(typed);
  dialog->Edit_TargetFolderExit();
  ASSERT_EQ(1u, user_.Boxes().size()) << user_.BoxTexts();
  EXPECT_EQ(MissingMessage(typed), user_.Boxes()[0].text);
  dialog->OKBtnClick();
  EXPECT_EQ(typed, GetTargetFolder());
}

TEST_F(OptionsDialogTest, OkStoresTheFields) {
  struct Case {
    const char* folder;
    int rangeItem, splitItem;
    bool checked;
    int range;
    bool aboveBelow;
  };
  // clang-format off
  const Case kCases[] = {
      {"C:\\Out", 1, 1, false, 1, true},
      {"", 0, 0, true, 0, false},
      {" E:\\a b\\ ", 0, 1, true, 0, true},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "folder \"" << c.folder << "\" items " << c.rangeItem << ", "
                                    << c.splitItem << " ticked " << c.checked);
    auto dialog = Open();
    TMemoryFields& f = dialog->Memory();
    f.SetTargetFolder(c.folder);
    f.SetItemIndex(kIdRange, c.rangeItem);
    f.SetItemIndex(kIdSplitFrame, c.splitItem);
    f.SetChecked(kIdConvertRTF2HTML, c.checked);
    dialog->OKBtnClick();
    EXPECT_EQ(c.folder, GetTargetFolder());
    EXPECT_EQ(c.range, GetExportRange());
    EXPECT_EQ(c.aboveBelow, GetFramesAboveBelow());
    EXPECT_EQ(c.checked, GetKeepRtfFormatting());
    EXPECT_FALSE(TDialogSettings::ValueStored("LoomwebStyleSheet"))
        << "the default style untouched";
  }
}

// When OK writes the style: only a stored one or the user's own; always with
// CR LF between the lines.
TEST_F(OptionsDialogTest, OkStoresTheStyleOnlyWhenStoredOrEdited) {
  enum Action { kNone, kEdit, kReset, kEditThenReset };
  struct Case {
    const char* stored;  // null: none
    Action action;
    const char* edited;
    const char* expected;  // null: none stored after OK
  };
  // Kept in a variable of its own because the table below holds a pointer into it.
  const std::string def = WithCrLf(kTestDefaultStyle);
  // clang-format off
  const Case kCases[] = {
      {nullptr, kNone, "", nullptr},
      {nullptr, kReset, "", nullptr},
      {nullptr, kEditThenReset, "mine", nullptr},
      {nullptr, kEdit, "mine", "mine"},
      {nullptr, kEdit, "a\nb\n", "a\r\nb\r\n"},
      {"old\nstyle", kNone, "", "old\r\nstyle"},  // rewritten, so with CR LF now
      {"old", kReset, "", def.c_str()},
      {"old", kEdit, "new", "new"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? c.stored : "(none)") << ", action "
                                    << c.action << ", edited \"" << c.edited << "\"");
    if (c.stored) {
      SetCustomStyleSheet(c.stored);
    } else {
      // Removes what the case before may have stored; the dialog takes an empty style for none.
      SetCustomStyleSheet("");
    }
    auto dialog = Open();
    // EditStyle stands for the user typing and sets the edited mark, which loading a text through
    // the dialog does not.
    if (c.action == kEdit || c.action == kEditThenReset) dialog->Memory().EditStyle(c.edited);
    if (c.action == kReset || c.action == kEditThenReset) {
      EXPECT_TRUE(dialog->FireEvent("LoadDef"));
    }
    dialog->OKBtnClick();
    EXPECT_EQ(c.expected ? c.expected : "", GetCustomStyleSheet());
  }
}

TEST_F(OptionsDialogTest, BrowseStartsAtTheStoredFolder) {
  // Two different folders, so the result tells whether the picker began at the stored one or at
  // the field's text.
  const std::string stored = user_.MakePickerFolder(), typed = user_.MakePickerFolder();
  // An empty stored folder would leave the picker no known place to start, and the comparison
  // below would mean nothing.
  ASSERT_FALSE(stored.empty());
  SetTargetFolder(stored);
  auto dialog = Open();
  dialog->Memory().SetTargetFolder(typed);
  EXPECT_TRUE(dialog->FireEvent("Browse"));
  EXPECT_EQ(1, user_.PickerShown());
  // The memory fields belong to no window, so Owner() falls back to the application window.
  EXPECT_EQ(ApplicationWindow(), user_.PickerOwner()) << "no window shows the fields";
  // The picker's OK gives the folder it started at.
  EXPECT_EQ(SameFolder(stored), SameFolder(dialog->Memory().TargetFolder()));
  // The handler asks for the focus once, after it has set the folder.
  EXPECT_EQ(1, dialog->Memory().FocusRequests());
  EXPECT_TRUE(user_.Boxes().empty()) << user_.BoxTexts();
}

TEST_F(OptionsDialogTest, CancelledBrowseChangesNothing) {
  SetTargetFolder(user_.MakePickerFolder());
  // A cancelled picker gives an empty folder, on which the handler returns before it touches the
  // field or the focus.
  user_.SetPickerAccepts(false);
  auto dialog = Open();
  dialog->Memory().SetTargetFolder("typed");
  dialog->Btn_BrowseClick();
  EXPECT_EQ(1, user_.PickerShown());
  EXPECT_EQ("typed", dialog->Memory().TargetFolder());
  EXPECT_EQ(0, dialog->Memory().FocusRequests());
}

TEST_F(OptionsDialogTest, ResetLoadsTheDefaultStyleAsNoEdit) {
  // A stored style is present to show that a reset reads the template and does not go back to the
  // stored text.
  SetCustomStyleSheet("stored");
  auto dialog = Open();
  // Sets the edited mark first; otherwise the last check would hold without the reset clearing
  // anything.
  dialog->Memory().EditStyle("typed");
  dialog->Btn_LoadDefClick();
  EXPECT_EQ(WithCrLf(kTestDefaultStyle), dialog->Memory().StyleText());
  EXPECT_FALSE(dialog->Memory().StyleModified());
}

TEST_F(OptionsDialogTest, CtrlASelectsTheMemoOnlyWithoutShiftAndAlt) {
  struct Case {
    int key;
    std::set<int> held;
    bool selects;
  };
  // clang-format off
  const Case kCases[] = {
      {'A', {kVkControl}, true},
      {'A', {kVkControl, kVkShift}, false},
      {'A', {kVkControl, kVkMenu}, false},
      {'A', {kVkControl, kVkShift, kVkMenu}, false},
      {'A', {}, false},
      {'A', {kVkShift}, false},
      {'B', {kVkControl}, false},
  };
  // clang-format on
  for (const Case& c : kCases) {
    std::string keys;
    for (int k : c.held) keys += " " + std::to_string(k);
    SCOPED_TRACE(testing::Message() << "key " << c.key << " with keys down:" << keys);
    // A new dialog for each case, so a selection made by an earlier one cannot pass for this
    // one's.
    auto dialog = Open();
    // The handler gets only the key and asks for the modifiers' current state, so they must be
    // down before the call. They are released right after it to keep them out of the next case.
    user_.HoldKeys(c.held);
    dialog->Memo_TreeWebStyleKeyDown(c.key);
    user_.HoldKeys({});
    EXPECT_EQ(c.selects, dialog->Memory().StyleSelectedAll());
  }
}

// F12 and the add-on's copy with the pack beside it: the add-on here is
// this test program, whose folder is the build's bin folder.
class FormShortCutTest : public OptionsDialogTest {
 protected:
  void SetUp() override {
    OptionsDialogTest::SetUp();
    addon_ = ModuleFileName(0);
    pack_ = JoinPath(ModuleFolder(), kTemplPackName);
    // The name F12 builds: base name, "1", extension. The base is spelled out here, so it must
    // follow the test program's name if that changes.
    copy_ = JoinPath(ModuleFolder(), "kyx_options_test1" + ExtractFileExt(addon_));
    // A failing ASSERT leaves SetUp before owned_ is set, so TearDown, which gtest runs even then,
    // does not delete files that were there already.
    ASSERT_FALSE(PathExists(pack_)) << pack_ << " is not this test's; it would be overwritten";
    ASSERT_FALSE(PathExists(copy_)) << copy_ << " is not this test's; it would be overwritten";
    owned_ = true;
  }
  void TearDown() override {
    if (owned_) {
      // Each path may or may not exist by now. The copy is tried both as a file and as a folder,
      // because one test puts a folder in its place.
      platform::DeleteFile(pack_);
      platform::DeleteFile(copy_);
      platform::RemoveDirectory(copy_);
    }
    OptionsDialogTest::TearDown();
  }

  std::string addon_, pack_, copy_;
  bool owned_ = false;  // the two files are this test's to remove
};

TEST_F(FormShortCutTest, OnlyF12IsHandled) {
  auto dialog = Open();
  // 122 is the key just below F12; the others are A, Enter and Escape.
  for (int key : {122, 65, 13, 27}) EXPECT_FALSE(dialog->FormShortCut(key)) << "key " << key;
  EXPECT_FALSE(PathExists(copy_));
}

TEST_F(FormShortCutTest, F12WithoutThePackDoesNothingVisible) {
  auto dialog = Open();
  // The key counts as handled even though no pack exists and nothing is written.
  EXPECT_TRUE(dialog->FormShortCut(123));
  EXPECT_FALSE(PathExists(copy_));
  EXPECT_TRUE(user_.Boxes().empty()) << user_.BoxTexts();
}

TEST_F(FormShortCutTest, F12WritesTheAddOnWithThePackAppended) {
  const std::string packBytes = "pack bytes " + CountingBytes(300);
  WriteWholeFile(pack_, packBytes);
  auto dialog = Open();
  EXPECT_TRUE(dialog->FormShortCut(123));
  EXPECT_TRUE(user_.Boxes().empty()) << user_.BoxTexts();
  ASSERT_TRUE(PathExists(copy_));

  const std::string program = ReadWholeFile(addon_);
  const std::string copy = ReadWholeFile(copy_);
  // Strictly greater, as the copy holds more than program, pack and trailer. Stopping here on a
  // shorter file also keeps the substr positions below within it.
  ASSERT_GT(copy.size(), program.size() + packBytes.size() + kPackTrailerSize);
  // Compared inside EXPECT_TRUE so that a failure does not print the whole program.
  EXPECT_TRUE(copy.compare(0, program.size(), program) == 0) << "the add-on's bytes come first";
  EXPECT_EQ(packBytes, copy.substr(program.size(), packBytes.size()));
  const unsigned char magic[4] = {0x1A, 0x7F, 0x31, 0x01};
  // The marker must be the very last four bytes of the copy.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(magic), 4), copy.substr(copy.size() - 4));
  __TPackFileEntry entry;
  ASSERT_TRUE(FindPackEntry(copy_, kTemplPackName, entry));
  // The position counts from the start of the copy, not of the appended part, so the pack begins
  // at exactly the program's size.
  EXPECT_EQ(static_cast<int>(program.size()), entry.Position);
  EXPECT_EQ(static_cast<int>(packBytes.size()), entry.Length);
}

TEST_F(FormShortCutTest, AFailedCopyIsShownAndTheDialogGoesOn) {
  WriteWholeFile(pack_, "pack");
  ASSERT_TRUE(platform::CreateDirectory(copy_));  // the copy cannot be created
  auto dialog = Open();
  // Fired by name, not called directly, so that RunEvent catches the error. True says only that
  // "F12" is a known event; the failure is seen in the box.
  EXPECT_TRUE(dialog->FireEvent("F12"));
  ASSERT_EQ(1u, user_.Boxes().size()) << user_.BoxTexts();
  EXPECT_EQ("Failed to open file!", user_.Boxes()[0].text);
  EXPECT_EQ(platform::kMbIconError, user_.Boxes()[0].flags & 0xF0);
}

// The default handling of what a handler raises.
TEST_F(OptionsDialogTest, RunEventShowsWhatAHandlerRaises) {
  struct Case {
    const char* name;
    std::function<void()> handler;
    const char* box;  // null: none
  };
  // clang-format off
  const Case kCases[] = {
      {"returns", [] {}, nullptr},
      {"raises an error", [] { throw std::runtime_error("the handler failed"); }, "the handler failed"},
      {"raises a foundation error",
       [] { RaiseOpenFileErr("x", 2); }, "Failed to open file!"},
      {"raises a misuse error", [] { throw EMisuse("misuse"); }, "An internal error occurred."},
  };
  // clang-format on
  auto dialog = Open();
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("a handler that ") + c.name);
    size_t before = user_.Boxes().size();
    // RunEvent returns true only when the handler raised nothing, which is just the case without a
    // box.
    EXPECT_EQ(c.box == nullptr, dialog->RunEvent(c.handler));
    std::vector<kyxtest::ShownBox> boxes = user_.Boxes();
    ASSERT_EQ(before + (c.box ? 1 : 0), boxes.size()) << user_.BoxTexts();
    if (c.box) {
      EXPECT_EQ(c.box, boxes.back().text);
      EXPECT_EQ(platform::kMbIconError, boxes.back().flags & 0xF0);
    }
  }
}

TEST_F(OptionsDialogTest, FireEventKnowsOnlyTheDialogsEvents) {
  auto dialog = Open();
  // Names are compared exactly, so "ok" is not "OK". Help and Cancel are buttons of the dialog but
  // not named events, and an unknown name must run no handler at all: no box and nothing stored.
  for (const char* name : {"", "ok", "Help", "Cancel", "Exit"})
    EXPECT_FALSE(dialog->FireEvent(name)) << "\"" << name << "\"";
  EXPECT_TRUE(user_.Boxes().empty()) << user_.BoxTexts();
  EXPECT_FALSE(TDialogSettings::ValueStored("PathHistory_Webloom"));
}

}  // namespace
