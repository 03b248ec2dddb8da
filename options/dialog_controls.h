// The controls of the options dialog as data: kind, name, control id, page,
// caption, place and size, flags and hint, one row a control. Every front
// end builds from this table: the Windows dialog creates its windows from it,
// the Linux form runner offers its fields, and the tests compare what they
// find with it. The table and its texts are static; nothing here owns
// anything.
//
// Places and sizes are pixels at 120 pixels per inch (the Windows front end
// scales them to the screen); a page's controls are placed relative to the
// page, the area inside the tab control below its tabs.
//
// Control ids (Win32: GetDlgItem on the dialog window, whose class is the
// system dialog class "#32770" and whose caption is "Tessaly/Webloom"):
//   1    OKBtn                     Button
//   2    CancelBtn                 Button
//   100  PageControl1              SysTabControl32 (tabs General, Style, About)
//   101  Label1                    Static
//   102  Edit_TargetFolder         Edit
//   103  Btn_Browse                Button (bitmap)
//   104  RadioGroup_Range          Button (group box); items 105, 106
//   107  RadioGroup_SplitFrame     Button (group box); items 108, 109
//   110  CheckBox_ConvertRTF2HTML  Button (check box)
//   111  Label2                    Static
//   112  Memo_TreeWebStyle         Edit (multi-line)
//   113  Btn_LoadDef               Button
//   114  Label3                    Static
//   115  Label_AppTitle            Static
//   116  Label_Copyright           Static
//   117  Label_URL                 Static
//   118  Label_Contact             Static
//   119  Btn_Help                  Button (hidden)
// The items of a radio group are radio buttons with the ids that follow the
// group's: item i has the id group + 1 + i.
#pragma once

// The dialog's caption, version and the client area of its window.
constexpr const char* kDialogCaption = "Tessaly/Webloom";
constexpr const char* kDialogVersion = "1.5";
constexpr int kDialogDesignDpi = 120;
constexpr int kDialogClientWidth = 591;
constexpr int kDialogClientHeight = 473;
// The height of a line of the dialog's font at the design resolution.
constexpr int kDialogTextHeight = 16;

enum TDialogControlId {
  kIdOKBtn = 1,
  kIdCancelBtn = 2,
  kIdPageControl = 100,
  kIdLabel1 = 101,
  kIdTargetFolder = 102,
  kIdBrowse = 103,
  kIdRange = 104,
  kIdSplitFrame = 107,
  kIdConvertRTF2HTML = 110,
  kIdLabel2 = 111,
  kIdStyle = 112,
  kIdLoadDef = 113,
  kIdLabel3 = 114,
  kIdAppTitle = 115,
  kIdCopyright = 116,
  kIdURL = 117,
  kIdContact = 118,
  kIdHelp = 119,
};

// The radio button of item index of the group with id group.
constexpr int RadioItemId(int group, int index) { return group + 1 + index; }

// The pages in tab order; a control of the form itself is on kPageNone.
enum TDialogPage { kPageNone = -1, kPageGeneral = 0, kPageStyle = 1, kPageAbout = 2 };
extern const char* const kDialogPageCaptions[3];

enum class TControlKind {
  TabControl,
  Label,
  Edit,  // single line
  Memo,  // multi-line, fixed-pitch font, both scroll bars, tabs typed in
  Button,
  GlyphButton,  // a picture instead of a caption
  RadioGroup,   // a framed group of radio buttons, one of them selected
  CheckBox,
};

// Flags of a control.
constexpr unsigned kCtlTabStop = 0x01;   // reached with the Tab key
constexpr unsigned kCtlHidden = 0x02;    // never shown
constexpr unsigned kCtlDefault = 0x04;   // the Enter key presses it
constexpr unsigned kCtlCancel = 0x08;    // the Escape key presses it
constexpr unsigned kCtlWordWrap = 0x10;  // a label whose text wraps in its box
// A label sized to its text; a size given is the one it had at design time.
constexpr unsigned kCtlAutoSize = 0x20;
constexpr unsigned kCtlShowHint = 0x40;  // the hint shows as a tooltip

struct TDialogControl {
  TControlKind Kind;
  const char* Name;  // the control's name in the form
  int Id;
  int Page;
  // The caption as shown, "&" marking the accelerator; for a label whose
  // text is set at start, empty.
  const char* Caption;
  int Left, Top, Width, Height;
  unsigned Flags;
  const char* Hint;  // empty: none
  int FocusId;       // a label: the control its accelerator focuses; else 0
  // The name under which the Linux form runner reads, sets or fires it
  // (posix_host_api.h); null when the control is not offered there.
  const char* FieldName;
  const char* const* Items;  // a radio group's item captions
  int ItemCount;
};

// The table, in tab order: the tab control, the controls of each page in
// page order, OK and Cancel. count receives the number of rows.
const TDialogControl* DialogControls(int* count);
// The row of a control id (radio items give their group's row); null for
// an unknown id.
const TDialogControl* FindDialogControl(int id);

// The design position of item index of a radio group: the items share the
// space below the group's caption evenly, one above the other. Pixels at
// 120 pixels per inch, relative to the group's page like the group itself.
struct TDialogRect {
  int Left, Top, Width, Height;
};
TDialogRect RadioItemRect(const TDialogControl& group, int index);

// The accelerator key of a caption: the letter after a single "&", in
// lower case ("&&" is a plain "&"); 0 when there is none.
char AcceleratorOf(const char* caption);
