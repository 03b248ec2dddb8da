// The options dialog on Windows: a modeless dialog window (an empty
// in-memory template of the system dialog class) filled with native
// controls made from the control table, run in a modal loop of its own so
// that every key passes the form's shortcut handler first.
//
// Layout: the table's pixels are at 120 pixels per inch and are scaled by
// the screen's LOGPIXELSY / 120. The controls of all pages are children of
// the dialog, above the tab control in the z-order; a page shows its own
// and hides the others'. The Tab key follows the table's order (tab
// control, the visible page's controls, OK, Cancel), handled here rather
// than by the dialog manager, whose order the z-order would decide.
//
// The folder field's exit check runs once the focus has left the field:
// EN_KILLFOCUS only marks it and posts a message, so its warning box does
// not appear in the middle of the focus change; a button pressed meanwhile
// runs the pending check first, and OK also runs it when the focus is still
// in the field (Enter pressed there). Button clicks, too, are acted on from
// a posted message, once the button has released the mouse.
#include "platform/ui_win32.h"

#include <commctrl.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "options/dialog_fields.h"
#include "options/options_dialog.h"
#include "platform/dynlib.h"
#include "platform/window.h"

namespace {

constexpr UINT kMsgTargetFolderExit = WM_APP + 1;
constexpr UINT kMsgButtonClicked = WM_APP + 2;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;
// The memo's font: Courier New, 15 pixels high at 120 pixels per inch.
constexpr int kMemoFontHeight = 15;
// The folder picture of the Browse button, 16 pixels at 96 pixels per inch.
constexpr int kGlyphSize = 16;

// The scoped Win32 helpers of the platform layer, under this file's names.
template <class T>
using TGdiHandle = platform::win32::GdiHandle<T>;
using TScreenDC = platform::win32::ScreenDC;
using TMemoryDC = platform::win32::MemoryDC;
using TDisableOwner = platform::win32::DisabledOwner;
using TAutoLibrary = platform::ScopedLibrary;
using platform::win32::ThisModule;

// An empty dialog template with the caption: the controls are made at run
// time, in pixels.
std::vector<WORD> DialogTemplate() {
  DLGTEMPLATE header = {};
  header.style = kDialogStyle;
  header.dwExtendedStyle = kDialogExStyle;
  std::vector<WORD> words(sizeof header / sizeof(WORD));
  std::memcpy(words.data(), &header, sizeof header);
  words.push_back(0);  // no menu
  words.push_back(0);  // the system dialog class
  for (const char* p = kDialogCaption; *p; ++p) words.push_back(static_cast<unsigned char>(*p));
  words.push_back(0);
  return words;
}

class TWin32Dialog : public TDialogFields {
 public:
  explicit TWin32Dialog(TDlgBox_CustomTreeWeb& logic) : FLogic(logic) {}
  ~TWin32Dialog() override {
    if (FWindow) DestroyWindow(FWindow);
  }
  TWin32Dialog(const TWin32Dialog&) = delete;
  TWin32Dialog& operator=(const TWin32Dialog&) = delete;

  int Run();

  // TDialogFields over the controls.
  std::string TargetFolder() override { return TextOf(Item(kIdTargetFolder)); }
  void SetTargetFolder(const std::string& text) override {
    SetWindowTextA(Item(kIdTargetFolder), text.c_str());
  }
  void FocusTargetFolder() override { Focus(Item(kIdTargetFolder)); }
  int ItemIndex(int group) override;
  void SetItemIndex(int group, int index) override;
  bool Checked(int box) override {
    return SendMessageA(Item(box), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  void SetChecked(int box, bool checked) override {
    SendMessageA(Item(box), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  std::string StyleText() override { return TextOf(Item(kIdStyle)); }
  void SetStyleText(const std::string& text) override {
    SetWindowTextA(Item(kIdStyle), WithCrLf(text).c_str());
    SendMessageA(Item(kIdStyle), EM_SETMODIFY, FALSE, 0);
  }
  bool StyleModified() override { return SendMessageA(Item(kIdStyle), EM_GETMODIFY, 0, 0) != 0; }
  void SetStyleModified(bool modified) override {
    SendMessageA(Item(kIdStyle), EM_SETMODIFY, modified, 0);
  }
  void SelectAllStyle() override { SendMessageA(Item(kIdStyle), EM_SETSEL, 0, -1); }
  int ActivePage() override {
    return static_cast<int>(SendMessageA(Item(kIdPageControl), TCM_GETCURSEL, 0, 0));
  }
  void SetActivePage(int page) override { ShowPage(page); }
  std::string LabelText(int label) override { return TextOf(Item(label)); }
  void SetLabelText(int label, const std::string& text) override;
  platform::WindowRef Window() override { return reinterpret_cast<platform::WindowRef>(FWindow); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);

  HWND Item(int id) const { return GetDlgItem(FWindow, id); }
  static std::string TextOf(HWND window);
  int Scale(int pixels) const { return MulDiv(pixels, FDpi, kDialogDesignDpi); }

  void Create();
  void CreateControl(const TDialogControl& c, POINT pageOrigin);
  HWND MakeWindow(const char* className, const char* caption, DWORD style, DWORD exStyle,
                  const TDialogRect& rect, POINT origin, int id);
  void MakeGlyph();
  void AddTooltip(const TDialogControl& c);
  void PlaceOnScreen();
  void UseClassicLook(HWND window);

  void ShowPage(int page);
  bool IsShown(const TDialogControl& c) const;
  void Focus(HWND control);
  void MoveFocus(bool backwards);
  bool LabelAccelerator(char key);
  bool PreTranslate(const MSG& msg);
  void Command(int id, int code);
  void ButtonClicked(int id);
  void RunPendingExit(bool alsoWhenFocused);
  void Close(int result) { FResult = result; }

  TDlgBox_CustomTreeWeb& FLogic;
  HWND FWindow = nullptr;
  HWND FTooltip = nullptr;
  HWND FSavedFocus = nullptr;
  int FDpi = kDialogDesignDpi;
  int FPage = kPageNone;
  int FResult = 0;
  bool FExitPending = false;
  TGdiHandle<HFONT> FFont;
  TGdiHandle<HFONT> FMemoFont;
  TGdiHandle<HBITMAP> FGlyph;
  // Visual styles (Windows XP on), loaded at run time as older systems lack
  // them; freed only after the window is gone.
  TAutoLibrary FThemes{"uxtheme.dll"};
};

std::string TWin32Dialog::TextOf(HWND window) {
  int length = GetWindowTextLengthA(window);
  std::string text(length + 1, '\0');
  length = GetWindowTextA(window, &text[0], length + 1);
  text.resize(length > 0 ? length : 0);
  return text;
}

int TWin32Dialog::ItemIndex(int group) {
  const TDialogControl* c = FindDialogControl(group);
  for (int i = 0; c && i < c->ItemCount; ++i)
    if (SendMessageA(Item(RadioItemId(group, i)), BM_GETCHECK, 0, 0) == BST_CHECKED) return i;
  return -1;
}

void TWin32Dialog::SetItemIndex(int group, int index) {
  const TDialogControl* c = FindDialogControl(group);
  for (int i = 0; c && i < c->ItemCount; ++i)
    SendMessageA(Item(RadioItemId(group, i)), BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED,
                 0);
}

void TWin32Dialog::SetLabelText(int label, const std::string& text) {
  HWND window = Item(label);
  SetWindowTextA(window, text.c_str());
  const TDialogControl* c = FindDialogControl(label);
  if (!c || !(c->Flags & kCtlAutoSize)) return;
  TScreenDC screen;
  HGDIOBJ old = SelectObject(screen.Get(), FFont.get());
  // Measured as the label draws it, an accelerator's "&" taking no room.
  RECT size = {0, 0, 0, 0};
  DrawTextA(screen.Get(), text.c_str(), static_cast<int>(text.size()), &size,
            DT_CALCRECT | DT_SINGLELINE);
  SelectObject(screen.Get(), old);
  SetWindowPos(window, nullptr, 0, 0, size.right, size.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND TWin32Dialog::MakeWindow(const char* className, const char* caption, DWORD style,
                              DWORD exStyle, const TDialogRect& rect, POINT origin, int id) {
  HWND window =
      CreateWindowExA(exStyle, className, caption, WS_CHILD | style, origin.x + Scale(rect.Left),
                      origin.y + Scale(rect.Top), Scale(rect.Width), Scale(rect.Height), FWindow,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.get()), FALSE);
  return window;
}

void TWin32Dialog::CreateControl(const TDialogControl& c, POINT origin) {
  TDialogRect rect = {c.Left, c.Top, c.Width, c.Height};
  DWORD tab = (c.Flags & kCtlTabStop) ? WS_TABSTOP : 0;
  switch (c.Kind) {
    case TControlKind::TabControl: {
      HWND tabs =
          MakeWindow(WC_TABCONTROLA, "", WS_CLIPSIBLINGS | WS_GROUP | tab, 0, rect, origin, c.Id);
      UseClassicLook(tabs);
      for (int i = 0; i < 3; ++i) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(kDialogPageCaptions[i]);
        SendMessageA(tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
      }
      break;
    }
    case TControlKind::Label: {
      DWORD style = SS_LEFT | WS_GROUP | ((c.Flags & kCtlWordWrap) ? 0 : SS_LEFTNOWORDWRAP);
      MakeWindow("STATIC", c.Caption, style, 0, rect, origin, c.Id);
      break;
    }
    case TControlKind::Edit:
      MakeWindow("EDIT", "", ES_AUTOHSCROLL | WS_GROUP | tab, WS_EX_CLIENTEDGE, rect, origin, c.Id);
      break;
    case TControlKind::Memo: {
      HWND memo = MakeWindow("EDIT", "",
                             ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
                                 WS_HSCROLL | WS_VSCROLL | WS_GROUP | tab,
                             WS_EX_CLIENTEDGE, rect, origin, c.Id);
      SendMessageA(memo, WM_SETFONT, reinterpret_cast<WPARAM>(FMemoFont.get()), FALSE);
      // No limit of 30000 characters: a style sheet may be long.
      SendMessageA(memo, EM_SETLIMITTEXT, 0, 0);
      SetWindowSubclass(memo, &MemoProc, 0, reinterpret_cast<DWORD_PTR>(this));
      break;
    }
    case TControlKind::Button:
    case TControlKind::GlyphButton: {
      DWORD style = ((c.Flags & kCtlDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_GROUP | tab;
      if (c.Kind == TControlKind::GlyphButton) style |= BS_BITMAP;
      HWND button = MakeWindow("BUTTON", c.Caption, style, 0, rect, origin, c.Id);
      if (c.Kind == TControlKind::GlyphButton)
        SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(FGlyph.get()));
      break;
    }
    case TControlKind::RadioGroup:
      // Transparent: the frame leaves its inside to the tab control below,
      // which would not paint there otherwise.
      MakeWindow("BUTTON", c.Caption, BS_GROUPBOX | WS_GROUP, WS_EX_TRANSPARENT, rect, origin,
                 c.Id);
      for (int i = 0; i < c.ItemCount; ++i) {
        // The first item starts the group of arrow keys; the Tab key reaches
        // the selected one (MoveFocus).
        DWORD style = BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0);
        MakeWindow("BUTTON", c.Items[i], style, 0, RadioItemRect(c, i), origin,
                   RadioItemId(c.Id, i));
      }
      break;
    case TControlKind::CheckBox:
      MakeWindow("BUTTON", c.Caption, BS_AUTOCHECKBOX | WS_GROUP | tab, 0, rect, origin, c.Id);
      break;
  }
  if (!c.Hint[0] || !(c.Flags & kCtlShowHint)) return;
  AddTooltip(c);
}

void TWin32Dialog::AddTooltip(const TDialogControl& c) {
  if (!FTooltip) {
    FTooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, FWindow,
                               nullptr, ThisModule(), nullptr);
  }
  TTTOOLINFOA info = {};
  // The size every version of the common controls accepts.
  info.cbSize = TTTOOLINFOA_V2_SIZE;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = FWindow;
  info.uId = reinterpret_cast<UINT_PTR>(Item(c.Id));
  info.lpszText = const_cast<char*>(c.Hint);
  SendMessageA(FTooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

// A small yellow folder on the button's face colour.
void TWin32Dialog::MakeGlyph() {
  int size = MulDiv(kGlyphSize, FDpi, 96);
  TScreenDC screen;
  FGlyph.reset(CreateCompatibleBitmap(screen.Get(), size, size));
  TMemoryDC dc(screen.Get(), FGlyph.get());
  RECT all = {0, 0, size, size};
  FillRect(dc.Get(), &all, GetSysColorBrush(COLOR_BTNFACE));
  auto at = [size](int v) { return MulDiv(v, size, 16); };
  TGdiHandle<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(128, 96, 0)));
  TGdiHandle<HBRUSH> back(CreateSolidBrush(RGB(224, 176, 48)));
  TGdiHandle<HBRUSH> front(CreateSolidBrush(RGB(255, 216, 96)));
  HGDIOBJ oldPen = SelectObject(dc.Get(), pen.get());
  HGDIOBJ oldBrush = SelectObject(dc.Get(), back.get());
  // The back with its tab, then the front flap, lower and a little slanted.
  POINT backShape[] = {{at(1), at(3)},  {at(6), at(3)},   {at(7), at(5)},
                       {at(14), at(5)}, {at(14), at(13)}, {at(1), at(13)}};
  Polygon(dc.Get(), backShape, 6);
  SelectObject(dc.Get(), front.get());
  POINT frontShape[] = {{at(3), at(7)}, {at(15), at(7)}, {at(13), at(13)}, {at(1), at(13)}};
  Polygon(dc.Get(), frontShape, 4);
  SelectObject(dc.Get(), oldBrush);
  SelectObject(dc.Get(), oldPen);
}

// The pages' controls paint the face colour of the dialog; a visual style
// would give the tab control's inside another one.
void TWin32Dialog::UseClassicLook(HWND window) {
  using TSetWindowTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  auto setTheme =
      reinterpret_cast<TSetWindowTheme>(reinterpret_cast<void*>(FThemes.Find("SetWindowTheme")));
  if (setTheme) setTheme(window, L" ", L" ");
}

void TWin32Dialog::PlaceOnScreen() {
  RECT r = {0, 0, Scale(kDialogClientWidth), Scale(kDialogClientHeight)};
  AdjustWindowRectEx(&r, kDialogStyle, FALSE, kDialogExStyle);
  int width = r.right - r.left, height = r.bottom - r.top;
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(FWindow, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Dialog::Create() {
  {
    TScreenDC screen;
    FDpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  }
  // The dialog font of the system (already sized for the screen).
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    FFont.reset(CreateFontIndirectA(&metrics.lfMessageFont));
  } else {
    FFont.reset(CreateFontA(-MulDiv(8, FDpi, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_SWISS, "MS Shell Dlg"));
  }
  FMemoFont.reset(CreateFontA(-Scale(kMemoFontHeight), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              FIXED_PITCH | FF_MODERN, "Courier New"));
  MakeGlyph();
  PlaceOnScreen();

  int count = 0;
  const TDialogControl* controls = DialogControls(&count);
  POINT form = {0, 0};
  POINT page = {0, 0};
  for (int i = 0; i < count; ++i) {
    const TDialogControl& c = controls[i];
    CreateControl(c, c.Page == kPageNone ? form : page);
    if (c.Kind == TControlKind::TabControl) {
      // Pages fill the tab control's display area, below its tabs.
      HWND tabs = Item(c.Id);
      RECT area;
      GetClientRect(tabs, &area);
      SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
      MapWindowPoints(tabs, FWindow, reinterpret_cast<POINT*>(&area), 2);
      page = {area.left, area.top};
    }
  }
  for (int i = 0; i < count; ++i)
    if (controls[i].Page == kPageNone && IsShown(controls[i]))
      ShowWindow(Item(controls[i].Id), SW_SHOWNA);
  // Under everything it frames, so that it never paints over the pages.
  SetWindowPos(Item(kIdPageControl), HWND_BOTTOM, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageA(FWindow, DM_SETDEFID, kIdOKBtn, 0);
}

bool TWin32Dialog::IsShown(const TDialogControl& c) const {
  return !(c.Flags & kCtlHidden) && (c.Page == kPageNone || c.Page == FPage);
}

void TWin32Dialog::ShowPage(int page) {
  if (page < kPageGeneral || page > kPageAbout) return;
  FPage = page;
  HWND tabs = Item(kIdPageControl);
  if (SendMessageA(tabs, TCM_GETCURSEL, 0, 0) != page) SendMessageA(tabs, TCM_SETCURSEL, page, 0);
  int count = 0;
  const TDialogControl* controls = DialogControls(&count);
  HWND focus = GetFocus();
  bool focusHidden = false;
  for (int i = 0; i < count; ++i) {
    const TDialogControl& c = controls[i];
    if (c.Page == kPageNone) continue;
    int show = IsShown(c) ? SW_SHOWNA : SW_HIDE;
    for (int k = 0; k <= c.ItemCount; ++k) {
      HWND window = Item(k == 0 ? c.Id : RadioItemId(c.Id, k - 1));
      if (show == SW_HIDE && window == focus) focusHidden = true;
      ShowWindow(window, show);
    }
  }
  if (focusHidden) Focus(tabs);
}

void TWin32Dialog::Focus(HWND control) {
  // Through the dialog manager, which moves the default button's frame and
  // selects an edit field's text as it enters.
  SendMessageA(FWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void TWin32Dialog::MoveFocus(bool backwards) {
  std::vector<HWND> order;
  int current = -1;
  HWND focus = GetFocus();
  int count = 0;
  const TDialogControl* controls = DialogControls(&count);
  for (int i = 0; i < count; ++i) {
    const TDialogControl& c = controls[i];
    if (!(c.Flags & kCtlTabStop) || !IsShown(c) || !IsWindowEnabled(Item(c.Id))) continue;
    HWND stop = Item(c.Id);
    if (c.Kind == TControlKind::RadioGroup) {
      int selected = ItemIndex(c.Id);
      stop = Item(RadioItemId(c.Id, selected < 0 ? 0 : selected));
      for (int k = 0; k < c.ItemCount; ++k)
        if (Item(RadioItemId(c.Id, k)) == focus) current = static_cast<int>(order.size());
    }
    if (stop == focus) current = static_cast<int>(order.size());
    order.push_back(stop);
  }
  if (order.empty()) return;
  int n = static_cast<int>(order.size());
  int next = current < 0 ? (backwards ? n - 1 : 0) : (current + (backwards ? n - 1 : 1)) % n;
  Focus(order[next]);
}

bool TWin32Dialog::LabelAccelerator(char key) {
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
  int count = 0;
  const TDialogControl* controls = DialogControls(&count);
  for (int i = 0; i < count; ++i) {
    const TDialogControl& c = controls[i];
    if (c.Kind != TControlKind::Label || !c.FocusId || !IsShown(c)) continue;
    if (AcceleratorOf(c.Caption) != lower) continue;
    Focus(Item(c.FocusId));
    return true;
  }
  return false;
}

// What reaches the form before the focused control: the shortcut handler,
// the page keys, the Tab order and the labels' accelerators.
bool TWin32Dialog::PreTranslate(const MSG& msg) {
  if (msg.hwnd != FWindow && !IsChild(FWindow, msg.hwnd)) return false;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      bool handled = false;
      FLogic.RunEvent([&] { handled = FLogic.FormShortCut(static_cast<int>(msg.wParam)); });
      if (handled) return true;
      if (msg.wParam != VK_TAB || GetKeyState(VK_MENU) < 0) return false;
      bool backwards = GetKeyState(VK_SHIFT) < 0;
      if (ctrl) {
        ShowPage((FPage + (backwards ? 2 : 1)) % 3);
        Focus(Item(kIdPageControl));
        return true;
      }
      if (GetFocus() == Item(kIdStyle)) {
        // The memo types its tabs; the dialog manager (and an edit control
        // inside a dialog) would move the focus on.
        DispatchMessageA(&msg);
        return true;
      }
      MoveFocus(backwards);
      return true;
    }
    case WM_SYSCHAR: return LabelAccelerator(static_cast<char>(msg.wParam));
    default: return false;
  }
}

void TWin32Dialog::RunPendingExit(bool alsoWhenFocused) {
  if (!FExitPending && !(alsoWhenFocused && GetFocus() == Item(kIdTargetFolder))) return;
  FExitPending = false;
  FLogic.RunEvent([this] { FLogic.Edit_TargetFolderExit(); });
}

void TWin32Dialog::Command(int id, int code) {
  if (id == kIdTargetFolder) {
    if (code == EN_KILLFOCUS && !FExitPending) {
      FExitPending = true;
      PostMessageA(FWindow, kMsgTargetFolderExit, 0, 0);
    }
    return;
  }
  // A button reports its click while it still holds the mouse; what the
  // click starts (a box, the folder picker) waits until it has let go.
  if (code == BN_CLICKED) PostMessageA(FWindow, kMsgButtonClicked, id, 0);
}

void TWin32Dialog::ButtonClicked(int id) {
  switch (id) {
    case kIdOKBtn:
      RunPendingExit(true);
      FLogic.RunEvent([this] { FLogic.OKBtnClick(); });
      Close(platform::kIdOk);
      break;
    case kIdCancelBtn:
      RunPendingExit(false);
      Close(platform::kIdCancel);
      break;
    case kIdBrowse:
      RunPendingExit(false);
      FLogic.RunEvent([this] { FLogic.Btn_BrowseClick(); });
      break;
    case kIdLoadDef:
      RunPendingExit(false);
      FLogic.RunEvent([this] { FLogic.Btn_LoadDefClick(); });
      break;
    case kIdHelp:
      RunPendingExit(false);
      FLogic.RunEvent([this] { FLogic.Btn_HelpClick(); });
      break;
    default: break;
  }
}

INT_PTR CALLBACK TWin32Dialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    TWin32Dialog* self = reinterpret_cast<TWin32Dialog*>(lParam);
    self->FWindow = window;
    self->Create();
    return FALSE;  // Run sets the focus
  }
  TWin32Dialog* self = reinterpret_cast<TWin32Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
  if (!self) return FALSE;
  switch (message) {
    case WM_COMMAND: self->Command(LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom == kIdPageControl && header->code == TCN_SELCHANGE)
        self->ShowPage(static_cast<int>(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case kMsgTargetFolderExit: self->RunPendingExit(false); return TRUE;
    case kMsgButtonClicked: self->ButtonClicked(static_cast<int>(wParam)); return TRUE;
    case WM_ACTIVATE:
      // The focus comes back where it was when the dialog was left, at first
      // on the tab control. The dialog manager would choose the first tab
      // stop by z-order, in which the tab control is last.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window, focus)) self->FSavedFocus = focus;
      } else if (IsWindowEnabled(window)) {
        // (While a box or the folder picker is up the dialog is disabled
        // and must not take the focus from it.)
        self->Focus(self->FSavedFocus && IsWindow(self->FSavedFocus) ? self->FSavedFocus
                                                                     : self->Item(kIdPageControl));
      }
      return TRUE;
    case WM_CLOSE: self->Close(platform::kIdCancel); return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // One face colour for the dialog, its labels, boxes and groups.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    default: return FALSE;
  }
}

// The memo's own keys: every key goes to the key-down handler first, and
// Tab types a tab (the edit control's own handling would leave the field).
LRESULT CALLBACK TWin32Dialog::MemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR data) {
  TWin32Dialog* self = reinterpret_cast<TWin32Dialog*>(data);
  switch (message) {
    case WM_GETDLGCODE: return DefSubclassProc(window, message, wParam, lParam) | DLGC_WANTTAB;
    case WM_KEYDOWN: {
      int key = static_cast<int>(wParam);
      self->FLogic.RunEvent([self, key] { self->FLogic.Memo_TreeWebStyleKeyDown(key); });
      if (key == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
        SendMessageA(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("\t"));
        return 0;
      }
      break;
    }
    case WM_NCDESTROY: RemoveWindowSubclass(window, &MemoProc, 0); break;
    default: break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

int TWin32Dialog::Run() {
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_TAB_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);
  HWND owner = reinterpret_cast<HWND>(ApplicationWindow());
  std::vector<WORD> dialogTemplate = DialogTemplate();
  CreateDialogIndirectParamA(ThisModule(), reinterpret_cast<LPCDLGTEMPLATEA>(dialogTemplate.data()),
                             owner, &DialogProc, reinterpret_cast<LPARAM>(this));
  if (!FWindow) return platform::kIdCancel;

  CopyDialogFields(FLogic.Memory(), *this);
  FLogic.AttachFields(this);
  {
    TDisableOwner disabled(owner);
    ShowWindow(FWindow, SW_SHOW);
    Focus(Item(kIdPageControl));
    MSG msg;
    while (!FResult) {
      BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      if (got <= 0) {
        // WM_QUIT belongs to the application's own loop: end and pass it on.
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        FResult = platform::kIdCancel;
        break;
      }
      if (PreTranslate(msg) || IsDialogMessageA(FWindow, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // The owner is enabled again before the dialog goes, so that it gets
    // the activation back.
  }
  FLogic.AttachFields(nullptr);
  CopyDialogFields(*this, FLogic.Memory());
  ShowWindow(FWindow, SW_HIDE);
  return FResult;
}

}  // namespace

int TDlgBox_CustomTreeWeb::ShowModal() {
  TWin32Dialog dialog(*this);
  return dialog.Run();
}
