/*
 * Holds the options dialog as one constant table and answers questions about it: which row an id
 * belongs to, where a radio button sits inside its group, and which letter a caption makes its
 * accelerator. Rows refer to each other by id, so a label's focus id has to name another row, and
 * a radio group also takes up the ids right after its own. DialogControls and FindDialogControl
 * hand out pointers into the table, which last as long as the program; RadioItemRect and
 * AcceleratorOf work from their arguments alone.
 */
#include "options/dialog_controls.h"

#include "textops/ascii.h"

// In the order of the page numbers 0 to 2, so that a page constant other than kPageNone can index
// it.
const char* const kDialogPageCaptions[3] = {"General", "Style", "About"};

namespace {

// The position in the array is the item index of the radio group. The rows below give the number
// of items by hand, so a new item needs a new count there and a free id after the group's.
const char* const kRangeItems[] = {"&Current branch", "&Entire database (all items)"};
const char* const kSplitFrameItems[] = {"Left-Right Layout", "Above-Below Layout"};

using K = TControlKind;
constexpr unsigned kTab = kCtlTabStop;

// clang-format off
const TDialogControl kControls[] = {
  // kind           name                        id                  page          caption
  //   left top width height  flags  hint  focus  field name  items
  {K::TabControl,  "PageControl1",             kIdPageControl,     kPageNone,    "",
     10, 10, 572, 415, kTab, "", 0, nullptr, nullptr, 0},

  {K::Label,       "Label1",                   kIdLabel1,          kPageGeneral,
     "&Sepecify a folder to store the Webloom and webpages",
     10, 10, 318, 16, kCtlAutoSize, "", kIdTargetFolder, nullptr, nullptr, 0},
  {K::Edit,        "Edit_TargetFolder",        kIdTargetFolder,    kPageGeneral, "",
     10, 39, 503, 24, kTab, "", 0, "TargetFolder", nullptr, 0},
  {K::GlyphButton, "Btn_Browse",               kIdBrowse,          kPageGeneral, "",
     522, 39, 31, 26, kTab | kCtlShowHint, "Browse the file system", 0, "Browse", nullptr, 0},
  {K::RadioGroup,  "RadioGroup_Range",         kIdRange,           kPageGeneral, " Scope to export ",
     10, 79, 543, 80, kTab, "", 0, "Range", kRangeItems, 2},
  {K::RadioGroup,  "RadioGroup_SplitFrame",    kIdSplitFrame,      kPageGeneral, " Frame layout ",
     10, 177, 543, 80, kTab, "", 0, "SplitFrame", kSplitFrameItems, 2},
  {K::CheckBox,    "CheckBox_ConvertRTF2HTML", kIdConvertRTF2HTML, kPageGeneral,
     "RTF==>HTML Conversion (Microsoft Word 2000+ Required)",
     20, 276, 523, 21, kTab, "", 0, "ConvertRTF2HTML", nullptr, 0},

  {K::Label,       "Label2",                   kIdLabel2,          kPageStyle,   "&Custom Style Sheet (CSS):",
     10, 10, 157, 16, kCtlAutoSize, "", kIdStyle, nullptr, nullptr, 0},
  {K::Memo,        "Memo_TreeWebStyle",        kIdStyle,           kPageStyle,   "",
     10, 39, 543, 290, kTab, "", 0, "TreeWebStyle", nullptr, 0},
  {K::Button,      "Btn_LoadDef",              kIdLoadDef,         kPageStyle,   "Reset to &Defaults",
     364, 5, 181, 27, kTab, "", 0, "LoadDef", nullptr, 0},
  // The address is the published recommendation of CSS level 1.
  {K::Label,       "Label3",                   kIdLabel3,          kPageStyle,
     "For details on CSS specfications, please visit: https://www.w3.org/TR/CSS1/",
     10, 344, 543, 31, kCtlWordWrap, "", 0, "Label3", nullptr, 0},

  {K::Label,       "Label_AppTitle",           kIdAppTitle,        kPageAbout,   "",
     20, 20, 0, 0, kCtlAutoSize, "", 0, "Label_AppTitle", nullptr, 0},
  {K::Label,       "Label_Copyright",          kIdCopyright,       kPageAbout,   "",
     20, 49, 0, 0, kCtlAutoSize, "", 0, "Label_Copyright", nullptr, 0},
  {K::Label,       "Label_URL",                kIdURL,             kPageAbout,   "",
     20, 79, 0, 0, kCtlAutoSize, "", 0, "Label_URL", nullptr, 0},
  {K::Label,       "Label_Contact",            kIdContact,         kPageAbout,   "",
     20, 108, 0, 0, kCtlAutoSize, "", 0, "Label_Contact", nullptr, 0},
  // Hidden: only code could press it, so the form runner is not offered it.
  {K::Button,      "Btn_Help",                 kIdHelp,            kPageAbout,   "&Help ...",
     20, 148, 92, 27, kTab | kCtlHidden | kCtlShowHint, "Open users' manual", 0, nullptr, nullptr, 0},

  {K::Button,      "OKBtn",                    kIdOKBtn,           kPageNone,    "OK",
     383, 438, 92, 27, kTab | kCtlDefault | kCtlShowHint, "Start converting", 0, "OK", nullptr, 0},
  {K::Button,      "CancelBtn",                kIdCancelBtn,       kPageNone,    "Cancel",
     481, 438, 93, 27, kTab | kCtlCancel, "", 0, "Cancel", nullptr, 0},
};
// clang-format on

}  // namespace

// The count comes from the array itself, so a new row needs no change here. It is written
// unconditionally: count must not be null.
const TDialogControl* DialogControls(int* count) {
  *count = static_cast<int>(sizeof kControls / sizeof kControls[0]);
  return kControls;
}

const TDialogControl* FindDialogControl(int id) {
  for (const TDialogControl& c : kControls) {
    if (c.Id == id) return &c;
    // Radio items have no rows of their own. Group 104 with two items answers for 105 and 106, but
    // not for 107, which is the next group.
    if (c.Kind == TControlKind::RadioGroup && id > c.Id && id <= c.Id + c.ItemCount) return &c;
  }
  return nullptr;
}

// For kIdRange (top 79, height 80, two items) the space is 80 - 16 - 5 = 59, each item gets 29 and
// the first starts at 79 + 16 + 1 + 0 = 96. The second starts at 125 and ends at 154, inside the
// group's end at 159.
TDialogRect RadioItemRect(const TDialogControl& group, int index) {
  // Keeps the divisions below from dividing by zero for a control without items.
  int count = group.ItemCount > 0 ? group.ItemCount : 1;
  int space = group.Height - kDialogTextHeight - 5;
  int each = space / count;
  // Half of the pixels left over by the division go above the first item: three items in 59 pixels
  // would leave 2 and start 1 lower.
  int top = group.Top + kDialogTextHeight + 1 + (space % count) / 2;
  return {group.Left + 8, top + index * each, group.Width - 16, each};
}

char AcceleratorOf(const char* caption) {
  // A null caption ends the loop at once and gives 0, like an empty one.
  for (const char* p = caption; p && *p; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      // Steps over the second "&" as well, or it would be taken for a marker: "Fish && &Chips" has
      // to give "c", not a space.
      ++p;
      continue;
    }
    // The first single "&" decides. At the end of the caption p[1] is the terminator, and the
    // result is 0.
    return p[1] ? textops::AsciiLower(p[1]) : 0;
  }
  return 0;
}
