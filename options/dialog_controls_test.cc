/*
 * Checks the control table against the rules its users build on, then the line break conversion
 * and the in-memory fields. The table tests read the rows from DialogControls and look them up
 * again by id, so table and lookup are held against each other. The field tests set values and
 * read them back, without a window.
 */
#include "options/dialog_controls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "options/dialog_fields.h"

namespace {

TEST(DialogControlsTest, IdsAndNamesAreUniqueAndFoundAgain) {
  int count = 0;
  const TDialogControl* controls = DialogControls(&count);
  std::set<int> ids;
  std::set<std::string> names, fields;
  for (int i = 0; i < count; ++i) {
    const TDialogControl& c = controls[i];
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(names.insert(c.Name).second);
    // Null must be skipped, as no std::string can be built from it.
    if (c.FieldName) {
      EXPECT_TRUE(fields.insert(c.FieldName).second);
    }
    // Rows and radio items share one set, because an item's id follows from its group's: group 104
    // takes 105 and 106, so another row with either id fails here.
    EXPECT_TRUE(ids.insert(c.Id).second);
    EXPECT_EQ(&c, FindDialogControl(c.Id));
    for (int k = 0; k < c.ItemCount; ++k) {
      EXPECT_TRUE(ids.insert(RadioItemId(c.Id, k)).second) << "item " << k;
      EXPECT_EQ(&c, FindDialogControl(RadioItemId(c.Id, k)));
    }
    if (c.FocusId) {
      // ASSERT leaves the test on null, before the next line dereferences the result.
      ASSERT_NE(nullptr, FindDialogControl(c.FocusId));
      EXPECT_EQ(c.Page, FindDialogControl(c.FocusId)->Page) << "the accelerator's target";
    }
  }
  EXPECT_EQ(nullptr, FindDialogControl(0));
  EXPECT_EQ(nullptr, FindDialogControl(999));
}

TEST(DialogControlsTest, TabOrderStartsWithThePagesAndEndsWithOkAndCancel) {
  int count = 0;
  const TDialogControl* controls = DialogControls(&count);
  ASSERT_GT(count, 3);
  EXPECT_EQ(kIdPageControl, controls[0].Id);
  EXPECT_EQ(kIdOKBtn, controls[count - 2].Id);
  EXPECT_EQ(kIdCancelBtn, controls[count - 1].Id);
  // Starting at -1 lets any first page pass; from then on the page may repeat or grow but not fall
  // back.
  int page = kPageNone;
  for (int i = 1; i < count - 2; ++i) {
    EXPECT_GE(controls[i].Page, page) << controls[i].Name << ": pages one after another";
    page = controls[i].Page;
  }
}

TEST(DialogControlsTest, RadioItemsShareTheGroupBelowItsCaption) {
  const TDialogControl& group = *FindDialogControl(kIdRange);
  TDialogRect first = RadioItemRect(group, 0), second = RadioItemRect(group, 1);
  EXPECT_GT(first.Top, group.Top + kDialogTextHeight - 1);
  EXPECT_EQ(first.Top + first.Height, second.Top);
  EXPECT_LE(second.Top + second.Height, group.Top + group.Height);
  EXPECT_GT(first.Left, group.Left);
  EXPECT_LT(first.Left + first.Width, group.Left + group.Width);
}

TEST(DialogControlsTest, AcceleratorOfACaption) {
  struct Case {
    const char* caption;
    char key;
  };
  // clang-format off
  const Case kCases[] = {
      {"&Sepecify a folder", 's'}, {"Reset to &Defaults", 'd'}, {"Fish && &Chips", 'c'},
      {"Fish && Chips", 0},        {"OK", 0},                   {"", 0},
      {"trailing &", 0},
  };
  // clang-format on
  for (const Case& c : kCases)
    EXPECT_EQ(c.key, AcceleratorOf(c.caption)) << "\"" << c.caption << "\"";
}

TEST(DialogFieldsTest, WithCrLfMakesEveryLineBreakCrLf) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // In the last case the first CR stands alone, the second pairs with the LF after it, and the
  // final LF stands alone: three breaks.
  const Case kCases[] = {
      {"", ""},
      {"a", "a"},
      {"a\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"a\n\nb\n", "a\r\n\r\nb\r\n"},
      {"\r\r\n\n", "\r\n\r\n\r\n"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.expected, WithCrLf(c.text)) << "\"" << c.text << "\"";
}

TEST(DialogFieldsTest, MemoryFieldsKeepWhatTheyAreGiven) {
  TMemoryFields f;
  EXPECT_EQ(FindDialogControl(kIdLabel3)->Caption, f.LabelText(kIdLabel3));
  EXPECT_EQ(-1, f.ItemIndex(kIdRange)) << "none selected at first";
  struct Case {
    int index, expected;
  };
  // The range group has two items, so 2 is out of range. It comes after the valid 0, so -1 shows
  // that a bad index clears the selection instead of keeping it.
  for (Case c : {Case{1, 1}, Case{0, 0}, Case{2, -1}, Case{-5, -1}}) {
    f.SetItemIndex(kIdRange, c.index);
    EXPECT_EQ(c.expected, f.ItemIndex(kIdRange)) << "index " << c.index;
  }
  f.EditStyle("typed");
  EXPECT_TRUE(f.StyleModified());
  f.SelectAllStyle();
  EXPECT_TRUE(f.StyleSelectedAll());
  // Loading must clear both marks, which the lines above have set.
  f.SetStyleText("loaded");
  EXPECT_FALSE(f.StyleModified());
  EXPECT_FALSE(f.StyleSelectedAll());
}

TEST(DialogFieldsTest, CopyTakesEveryValue) {
  TMemoryFields from, to;
  from.SetTargetFolder("C:\\Out");
  from.SetItemIndex(kIdRange, 1);
  // Item 0 and the About page differ from the -1 and page 0 that a new TMemoryFields starts with,
  // so a copy that left them out would show.
  from.SetItemIndex(kIdSplitFrame, 0);
  from.SetChecked(kIdConvertRTF2HTML, true);
  from.EditStyle("p { }");
  from.SetActivePage(kPageAbout);
  from.SetLabelText(kIdContact, "someone");
  CopyDialogFields(from, to);
  EXPECT_EQ("C:\\Out", to.TargetFolder());
  EXPECT_EQ(1, to.ItemIndex(kIdRange));
  EXPECT_EQ(0, to.ItemIndex(kIdSplitFrame));
  EXPECT_TRUE(to.Checked(kIdConvertRTF2HTML));
  EXPECT_EQ("p { }", to.StyleText());
  EXPECT_TRUE(to.StyleModified());
  EXPECT_EQ(kPageAbout, to.ActivePage());
  EXPECT_EQ("someone", to.LabelText(kIdContact));
}

}  // namespace
