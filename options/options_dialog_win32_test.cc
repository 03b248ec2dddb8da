// The Windows dialog itself, driven through its controls from a second
// thread while ShowModal runs on the test's thread; what it stored is read
// back through the settings accessors (the registry of the test run's own
// wine prefix). The test user answers the boxes and the folder picker.
//
// With KYX_SCREENSHOT_DIR set, OptionsDialogUiTest.Screenshots also writes
// a picture of each page (dialog-general.ppm, dialog-style.ppm,
// dialog-about.ppm) into that folder, with the style template that
// KYX_SCREENSHOT_STYLE names; scripts/dialog-screenshots.sh runs it.
#include "platform/ui_win32.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "options/dialog_controls.h"
#include "options/dialog_fields.h"
#include "options/dialog_test_user.h"
#include "options/options_dialog.h"
#include "settings/settings.h"
#include "platform/text.h"
#include "platform/window.h"
#include "testing/dialog_windows_win32.h"

namespace {

using kyxtest::CaptionOf;
using kyxtest::ClassOf;
using kyxtest::FindDialog;
using kyxtest::TextOf;
using kyxtest::WaitFor;

// The window's rectangle in the client coordinates of the dialog.
RECT PlaceIn(HWND dialog, HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  // A RECT is laid out as two POINTs, so a count of 2 converts both corners; the null source
  // window means the input is in screen coordinates.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// GetFocus would report on the calling thread's own input queue, but the dialog belongs to the
// thread inside ShowModal, so the focus is asked for by that thread's id. GetGUIThreadInfo needs
// cbSize filled in; if the call fails, the result stays null.
HWND FocusOf(HWND dialog) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
  return info.hwndFocus;
}

// TCM_SETCURSEL moves the tab without sending TCN_SELCHANGE, so the notification is sent by hand
// to make the dialog switch its page. Both messages are sent, not posted, so the dialog has
// handled them by the time this returns.
void SelectPage(HWND dialog, int page) {
  HWND tabs = GetDlgItem(dialog, kIdPageControl);
  SendMessageA(tabs, TCM_SETCURSEL, page, 0);
  NMHDR change = {tabs, static_cast<UINT_PTR>(kIdPageControl), static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageA(dialog, WM_NOTIFY, kIdPageControl, reinterpret_cast<LPARAM>(&change));
}

void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// The cast through unsigned char keeps bytes above 0x7F from being sign-extended into a wrong
// character code.
void Type(HWND window, const std::string& text) {
  for (char c : text) SendMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 1);
}

// Converts a design length to screen pixels the way the expectations need it. MulDiv rounds to the
// nearest integer: on a screen with 1.25 times the design resolution, 15 becomes 18.75 and so 19.
int Scale(int pixels) {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return MulDiv(pixels, dpi, kDialogDesignDpi);
}

// Runs a script on the dialog from a thread of its own: waits for the
// dialog to show, runs the script, and closes the dialog should the script
// have left it open, so that ShowModal always returns.
class TDialogDriver {
 public:
  // The thread starts inside the initialiser list and writes to members through this. That works
  // because FThread is declared last, so Found and LeftOpen already have their initial values;
  // moving FThread above them would let the initialisers overwrite what the thread stored.
  explicit TDialogDriver(std::function<void(HWND)> script)
      : FThread([this, script] {
          HWND dialog = nullptr;
          Found = WaitFor(
              [&] {
                dialog = FindDialog([](HWND d) { return CaptionOf(d) == kDialogCaption; });
                return dialog != nullptr;
              },
              20000);
          if (!Found) return;
          script(dialog);
          // A dialog that was destroyed and one that was merely hidden both count as closed. The
          // wait is there because the script's last click may return before the window has gone.
          if (!WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 3000)) {
            LeftOpen = true;
            // Posted, not sent, so this thread does not wait for the dialog to handle the close.
            PostMessageA(dialog, WM_CLOSE, 0, 0);
          }
        }) {}
  ~TDialogDriver() { Join(); }
  // May be called more than once: after the first join the thread is no longer joinable and the
  // call does nothing. The destructor relies on this, since destroying a std::thread that is still
  // joinable ends the process.
  void Join() {
    if (FThread.joinable()) FThread.join();
  }

  // Found and LeftOpen are written on the driver's thread without a lock, so read them after Join,
  // which orders those writes before the read.
  bool Found = false;
  bool LeftOpen = false;

 private:
  std::thread FThread;
};

// The scripts run on the driver's thread while this thread pumps messages in ShowModal. Tests
// therefore copy what they see into locals captured by reference, and check most of it after Show
// has returned and the windows are gone.
class OptionsDialogUiTest : public TDialogTest {
 protected:
  // ShowModal's result with the script driving the dialog.
  int Show(std::function<void(HWND)> script) {
    // The dialog takes stylePath_ at construction, so a test that wants another template must set
    // it before calling Show. Because the driver is declared after the dialog, it is destroyed
    // first, and its thread has ended before the dialog object goes away.
    TDlgBox_CustomTreeWeb dialog(stylePath_);
    TDialogDriver driver(std::move(script));
    int result = dialog.ShowModal();
    driver.Join();
    EXPECT_TRUE(driver.Found) << "the dialog did not show";
    EXPECT_FALSE(driver.LeftOpen) << "the script did not close the dialog";
    return result;
  }
};

// What the driver saw of one control.
struct TSeenControl {
  bool exists = false;
  std::string className, text;
  RECT place = {};
  // Indexed by page number: one entry is appended per page, in the order in which the pages are
  // selected.
  std::vector<bool> visibleOnPage;
};

// The driver records every control on all three pages, then the table from DialogControls is
// compared with the record. Positions, sizes and texts are thus checked against the same table
// that describes the controls, scaled to the current screen.
TEST_F(OptionsDialogUiTest, ShowsTheTableScaledToTheScreen) {
  int count = 0;
  const TDialogControl* controls = DialogControls(&count);
  std::vector<TSeenControl> seen(count);
  std::vector<TSeenControl> items;  // the radio items, group by group
  std::string caption, memoFace, memoText;
  RECT client = {}, pageArea = {};
  LONG memoHeight = 0;
  int page = -1;
  bool rangeFirst = false, splitFirst = false, ticked = false, okDefault = false, modified = true;
  EXPECT_EQ(platform::kIdCancel, Show([&](HWND dialog) {
              caption = TextOf(dialog);
              GetClientRect(dialog, &client);
              HWND tabs = GetDlgItem(dialog, kIdPageControl);
              page = static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
              GetClientRect(tabs, &pageArea);
              // With FALSE, the tab control turns its own rectangle into the display area below
              // the tabs. The result is in the tab control's coordinates, so it is mapped to the
              // dialog's next, to be comparable with PlaceIn.
              SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&pageArea));
              MapWindowPoints(tabs, dialog, reinterpret_cast<POINT*>(&pageArea), 2);
              // Each pass overwrites the class, text and place, so those of the last page remain,
              // while visibleOnPage grows by one entry. Hidden windows still report their text and
              // rectangle.
              for (int p = 0; p < 3; ++p) {
                SelectPage(dialog, p);
                for (int i = 0; i < count; ++i) {
                  HWND w = GetDlgItem(dialog, controls[i].Id);
                  TSeenControl& s = seen[i];
                  s.exists = w != nullptr;
                  s.className = ClassOf(w);
                  s.text = TextOf(w);
                  s.place = PlaceIn(dialog, w);
                  s.visibleOnPage.push_back(IsWindowVisible(w) != 0);
                }
              }
              SelectPage(dialog, kPageGeneral);
              // Items are appended control by control and item by item; the comparison further
              // down walks them in this same order with a single running index.
              for (int i = 0; i < count; ++i)
                for (int k = 0; k < controls[i].ItemCount; ++k) {
                  HWND w = GetDlgItem(dialog, RadioItemId(controls[i].Id, k));
                  TSeenControl s;
                  s.exists = w != nullptr;
                  s.className = ClassOf(w);
                  s.text = TextOf(w);
                  s.place = PlaceIn(dialog, w);
                  items.push_back(s);
                }
              rangeFirst = SendMessageA(GetDlgItem(dialog, RadioItemId(kIdRange, 0)), BM_GETCHECK,
                                        0, 0) == BST_CHECKED;
              splitFirst = SendMessageA(GetDlgItem(dialog, RadioItemId(kIdSplitFrame, 0)),
                                        BM_GETCHECK, 0, 0) == BST_CHECKED;
              ticked = SendMessageA(GetDlgItem(dialog, kIdConvertRTF2HTML), BM_GETCHECK, 0, 0) ==
                       BST_CHECKED;
              // The low four bits of a button's style hold its type, so they are compared as one
              // value, not tested as separate flags.
              okDefault = (GetWindowLongA(GetDlgItem(dialog, kIdOKBtn), GWL_STYLE) & 0x0F) ==
                          BS_DEFPUSHBUTTON;
              HWND memo = GetDlgItem(dialog, kIdStyle);
              memoText = TextOf(memo);
              modified = SendMessageA(memo, EM_GETMODIFY, 0, 0) != 0;
              LOGFONTA font = {};
              GetObjectA(reinterpret_cast<HFONT>(SendMessageA(memo, WM_GETFONT, 0, 0)), sizeof font,
                         &font);
              memoFace = font.lfFaceName;
              memoHeight = font.lfHeight;
              Click(dialog, kIdCancelBtn);
            }));

  EXPECT_EQ(kDialogCaption, caption);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  EXPECT_EQ(Scale(kDialogClientWidth), client.right);
  EXPECT_EQ(Scale(kDialogClientHeight), client.bottom);
  EXPECT_EQ(kPageGeneral, page);
  size_t item = 0;
  for (int i = 0; i < count; ++i) {
    const TDialogControl& c = controls[i];
    const TSeenControl& s = seen[i];
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(s.exists);
    // Indexed by the numeric value of TControlKind, so the order must follow that enumeration; a
    // kind added or moved there needs the same change here.
    const char* kClasses[] = {"SysTabControl32", "Static", "Edit",   "Edit",
                              "Button",          "Button", "Button", "Button"};
    EXPECT_EQ(kClasses[static_cast<int>(c.Kind)], s.className);
    // Edits, memos and labels with an empty caption in the table get their text at run time, so
    // there is no fixed caption to compare.
    bool fixedText = c.Kind != TControlKind::Edit && c.Kind != TControlKind::Memo &&
                     (c.Kind != TControlKind::Label || c.Caption[0]);
    if (fixedText) {
      EXPECT_EQ(c.Caption, s.text);
    }
    // Controls on a page are placed relative to the display area, the others relative to the
    // dialog. With the area starting at 4 and a scaled Left of 10, a page control is expected at
    // 14 and one outside the pages at 10.
    POINT origin = c.Page == kPageNone ? POINT{0, 0} : POINT{pageArea.left, pageArea.top};
    EXPECT_EQ(origin.x + Scale(c.Left), s.place.left);
    EXPECT_EQ(origin.y + Scale(c.Top), s.place.top);
    // An auto-sized control takes its size from its text, so just its position is checked.
    if (!(c.Flags & kCtlAutoSize)) {
      EXPECT_EQ(Scale(c.Width), s.place.right - s.place.left);
      EXPECT_EQ(Scale(c.Height), s.place.bottom - s.place.top);
    }
    for (int p = 0; p < 3; ++p) {
      bool shown = !(c.Flags & kCtlHidden) && (c.Page == kPageNone || c.Page == p);
      EXPECT_EQ(shown, s.visibleOnPage[p]) << "on page " << p;
    }
    // The index item is not reset between controls, because items holds the radio items of all
    // groups in one list.
    for (int k = 0; k < c.ItemCount; ++k, ++item) {
      SCOPED_TRACE(c.Items[k]);
      ASSERT_LT(item, items.size());
      TDialogRect r = RadioItemRect(c, k);
      EXPECT_EQ("Button", items[item].className);
      EXPECT_EQ(c.Items[k], items[item].text);
      EXPECT_EQ(origin.x + Scale(r.Left), items[item].place.left);
      EXPECT_EQ(origin.y + Scale(r.Top), items[item].place.top);
    }
  }
  EXPECT_TRUE(rangeFirst);
  EXPECT_TRUE(splitFirst);
  EXPECT_TRUE(ticked);
  EXPECT_TRUE(okDefault);
  EXPECT_EQ(WithCrLf(kTestDefaultStyle), memoText);
  EXPECT_FALSE(modified);
  EXPECT_EQ("Courier New", memoFace);
  // A negative lfHeight asks for character height without internal leading, hence the minus sign.
  EXPECT_EQ(-Scale(15), memoHeight);
  for (const char* name : TDialogSettings::kDialogValues)
    EXPECT_FALSE(TDialogSettings::ValueStored(name)) << name << ": Cancel stores nothing";
}

// Changes the folder, the range, the tick box and the style, leaves the frame split alone, and
// checks that OK stores the changes while the untouched setting keeps its default.
TEST_F(OptionsDialogUiTest, OkStoresWhatTheUserChanged) {
  const std::string typed = folder_.File("new site");
  bool styleShown = false, folderHidden = false;
  EXPECT_EQ(platform::kIdOk, Show([&](HWND dialog) {
              HWND edit = GetDlgItem(dialog, kIdTargetFolder);
              SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
              // WM_SETTEXT does not move the focus, so the field's loss of focus is reported by
              // hand, with the control id in the low word and the code in the high word. The
              // dialog answers with the missing-folder box, which the wait below lets appear
              // before the script goes on.
              SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kIdTargetFolder, EN_KILLFOCUS),
                           reinterpret_cast<LPARAM>(edit));
              WaitFor([&] { return !user_.Boxes().empty(); });
              Click(dialog, RadioItemId(kIdRange, 1));
              // The box starts ticked, so one click clears it and GetKeepRtfFormatting is expected
              // to be false.
              Click(dialog, kIdConvertRTF2HTML);
              SelectPage(dialog, kPageStyle);
              HWND memo = GetDlgItem(dialog, kIdStyle);
              styleShown = IsWindowVisible(memo) != 0;
              folderHidden = !IsWindowVisible(edit);
              // Puts the caret at the start, so the typed text lands in front of the default
              // style, as the stored value is expected to show.
              SendMessageA(memo, EM_SETSEL, 0, 0);
              Type(memo, "/* mine */");
              Click(dialog, kIdOKBtn);
            }));
  EXPECT_TRUE(styleShown);
  EXPECT_TRUE(folderHidden);
  ASSERT_EQ(1u, user_.Boxes().size()) << user_.BoxTexts();
  EXPECT_EQ(std::string(kFolderMissingMessage) + typed + "'", user_.Boxes()[0].text);
  // The mask 0xF0 picks the icon bits out of the message box flags and ignores the button bits.
  EXPECT_EQ(platform::kMbIconError, user_.Boxes()[0].flags & 0xF0);
  // The folder is stored although the box reported it missing: the message does not block OK.
  EXPECT_EQ(typed, GetTargetFolder());
  EXPECT_EQ(1, GetExportRange());
  EXPECT_FALSE(GetFramesAboveBelow());
  EXPECT_FALSE(GetKeepRtfFormatting());
  EXPECT_EQ("/* mine */" + WithCrLf(kTestDefaultStyle), GetCustomStyleSheet());
}

TEST_F(OptionsDialogUiTest, BrowseStartsAtTheStoredFolderAndF12ShowsNothing) {
  const std::string stored = user_.MakePickerFolder();
  ASSERT_FALSE(stored.empty());
  // Must come before Show. The field is later overwritten with other text, which shows that the
  // picker starts from the stored folder and not from what was typed.
  SetTargetFolder(stored);
  HWND shown = nullptr;
  std::string afterBrowse;
  bool focusInField = false, openAfterF12 = false;
  EXPECT_EQ(platform::kIdCancel, Show([&](HWND dialog) {
              shown = dialog;
              HWND edit = GetDlgItem(dialog, kIdTargetFolder);
              // Also serves as a marker: the script knows that the picker's answer has arrived
              // once the field no longer reads this.
              SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("typed"));
              Click(dialog, kIdBrowse);
              WaitFor([&] { return user_.PickerShown() > 0; }, 20000);
              WaitFor([&] { return TextOf(edit) != "typed"; });
              afterBrowse = TextOf(edit);
              focusInField = FocusOf(dialog) == edit;
              // Keys are posted so that they pass through the dialog's message loop, where
              // keyboard shortcuts are handled; a sent message would go straight to the edit's
              // window procedure.
              PostMessageA(edit, WM_KEYDOWN, VK_F12, 1);
              PostMessageA(edit, WM_KEYUP, VK_F12, 0xC0000001);
              // The expected outcome is that nothing happens, so there is no condition to wait
              // for, just a fixed time in which a reaction could show.
              Sleep(300);
              openAfterF12 = IsWindowVisible(dialog) != 0;
              Click(dialog, kIdCancelBtn);
            }));
  EXPECT_EQ(1, user_.PickerShown());
  // The dialog is gone by now; its handle is compared purely as a number.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(shown), user_.PickerOwner());
  EXPECT_EQ(platform::AnsiLowerCase(JoinPath(stored, "")),
            platform::AnsiLowerCase(JoinPath(afterBrowse, "")))
      << "the picker started there";
  EXPECT_TRUE(focusInField);
  EXPECT_TRUE(openAfterF12);
  EXPECT_TRUE(user_.Boxes().empty()) << user_.BoxTexts();
  EXPECT_EQ(stored, GetTargetFolder()) << "Cancel stores nothing";
}

TEST_F(OptionsDialogUiTest, KeyboardFocusOrderAcceleratorsAndTabsInTheMemo) {
  std::vector<int> order;
  int afterLabel1 = 0, afterLabel2 = 0, afterHiddenLabel = 0, afterTabInMemo = 0;
  std::string memoText;
  Show([&](HWND dialog) {
    auto focusId = [&] { return GetDlgCtrlID(FocusOf(dialog)); };
    // A posted key takes effect later, so this waits for the focus to leave the control that had
    // it. When the focus is meant to stay, the wait runs to its limit and the unchanged id is
    // returned.
    auto press = [&](UINT message, WPARAM key, LPARAM data) {
      int before = focusId();
      PostMessageA(FocusOf(dialog), message, key, data);
      WaitFor([&] { return focusId() != before; }, 1000);
      return focusId();
    };
    order.push_back(focusId());
    // Eight presses plus the starting control give nine entries, the last showing that the order
    // wraps round to the page control. A radio group counts as one stop, at its checked item.
    for (int i = 0; i < 8; ++i) order.push_back(press(WM_KEYDOWN, VK_TAB, 1));
    // Label2 is on another page: Alt+C is the radio item's there.
    afterHiddenLabel = press(WM_SYSCHAR, 'c', 0x20000001);
    // Bit 29 of the data, 0x20000000, says that Alt is held; the low 1 is the repeat count. A
    // label cannot take the focus, so its accelerator passes it to the edit that follows.
    afterLabel1 = press(WM_SYSCHAR, 's', 0x20000001);
    SelectPage(dialog, kPageStyle);
    afterLabel2 = press(WM_SYSCHAR, 'C', 0x20000001);
    // In the memo the Tab key types a tab.
    HWND memo = GetDlgItem(dialog, kIdStyle);
    SendMessageA(memo, EM_SETSEL, 0, 0);
    afterTabInMemo = press(WM_KEYDOWN, VK_TAB, 1);
    // The tab character is a separate message made from the key press, so the text is waited for
    // as well as the focus.
    WaitFor([&] { return TextOf(memo)[0] == '\t'; }, 1000);
    memoText = TextOf(memo);
    Click(dialog, kIdCancelBtn);
  });
  // Radio groups appear by their item 0, which is the checked one with default settings.
  const std::vector<int> kOrder = {kIdPageControl,
                                   kIdTargetFolder,
                                   kIdBrowse,
                                   RadioItemId(kIdRange, 0),
                                   RadioItemId(kIdSplitFrame, 0),
                                   kIdConvertRTF2HTML,
                                   kIdOKBtn,
                                   kIdCancelBtn,
                                   kIdPageControl};
  EXPECT_EQ(kOrder, order);
  EXPECT_EQ(RadioItemId(kIdRange, 0), afterHiddenLabel);
  EXPECT_EQ(kIdTargetFolder, afterLabel1);
  EXPECT_EQ(kIdStyle, afterLabel2);
  EXPECT_EQ(kIdStyle, afterTabInMemo);
  EXPECT_EQ("\t" + WithCrLf(kTestDefaultStyle), memoText);
}

// A picture of the screen under the window, as 8-bit RGB rows.
struct TPicture {
  int width = 0, height = 0;
  // Three bytes per pixel, top row first; empty if the bitmap could not be created.
  std::string rgb;
};

// Copies from the screen and not from the window, so anything lying over the window ends up in the
// picture; the caller has to bring it to the front and let it paint first.
TPicture Capture(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  TPicture picture;
  picture.width = r.right - r.left;
  picture.height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, picture.width, picture.height, screen, r.left, r.top, SRCCOPY);
  // GDI may batch the copy, so it is flushed before the bitmap's memory is read directly.
  GdiFlush();
  const unsigned char* bgra = static_cast<const unsigned char*>(bits);
  // Pixels are stored as blue, green, red and an unused byte: pixel 2 occupies bytes 8 to 11, with
  // red at 10, green at 9 and blue at 8. Rows of four-byte pixels need no padding, so one index
  // runs through the whole picture.
  for (int i = 0; bgra && i < picture.width * picture.height; ++i) {
    picture.rgb += static_cast<char>(bgra[4 * i + 2]);
    picture.rgb += static_cast<char>(bgra[4 * i + 1]);
    picture.rgb += static_cast<char>(bgra[4 * i]);
  }
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first. Deleting it also frees the memory behind bits, which is why the pixels are copied
  // out before.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return picture;
}

bool WritePpm(const TPicture& picture, const std::string& path) {
  // Binary mode keeps pixel bytes that equal a line feed from being expanded to two bytes.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height);
  bool ok = std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), file) == picture.rgb.size();
  // fclose comes first in the expression so that the file is closed even after a short write; its
  // result also catches errors from flushing the buffer.
  return std::fclose(file) == 0 && ok;
}

TEST_F(OptionsDialogUiTest, Screenshots) {
  const char* folder = std::getenv("KYX_SCREENSHOT_DIR");
  if (!folder || !*folder) GTEST_SKIP() << "KYX_SCREENSHOT_DIR not set";
  // The pictures show the real default style when the script names it.
  if (const char* style = std::getenv("KYX_SCREENSHOT_STYLE")) stylePath_ = style;
  const char* kNames[] = {"dialog-general.ppm", "dialog-style.ppm", "dialog-about.ppm"};
  std::vector<TPicture> pictures;
  Show([&](HWND dialog) {
    SetForegroundWindow(dialog);
    for (int page = 0; page < 3; ++page) {
      SelectPage(dialog, page);
      // Invalidates the dialog, its frame and its children; the pause that follows gives the
      // dialog's thread time to paint before the screen is copied.
      RedrawWindow(dialog, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
      Sleep(700);
      pictures.push_back(Capture(dialog));
    }
    Click(dialog, kIdCancelBtn);
  });
  ASSERT_EQ(3u, pictures.size());
  for (int page = 0; page < 3; ++page) {
    const TPicture& p = pictures[page];
    SCOPED_TRACE(kNames[page]);
    EXPECT_GT(p.width, 100);
    EXPECT_GT(p.height, 100);
    // Compares with a string that repeats the first byte, so a uniformly black, white or grey
    // picture fails, and so does an empty one.
    EXPECT_NE(std::string(p.rgb.size(), p.rgb[0]), p.rgb) << "a picture of one colour";
    // Comparing with the next page, wrapping from 2 to 0, covers each pair of the three pages
    // once.
    EXPECT_NE(pictures[(page + 1) % 3].rgb, p.rgb) << "the pages look alike";
    EXPECT_TRUE(WritePpm(p, std::string(folder) + "\\" + kNames[page]));
  }
}

}  // namespace
