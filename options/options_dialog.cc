#include "options/options_dialog.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/shell.h"
#include "options/dialog_fields.h"
#include "settings/settings.h"
#include "platform/text.h"
#include "platform/window.h"
#include "templpack/selfextract.h"
#include "templpack/template_files.h"
#include "webloom_version.h"

// The same line as the version resources of the files that ship.
const char* const kDialogCopyright = WEBLOOM_COPYRIGHT;
const char* const kDialogURL = "https://zorbelsoft.example/webloom/";
const char* const kDialogContact = "support@zorbelsoft.example";
const char* const kBrowseTitle = "Please select a folder to store Webloom";
const char* const kFolderMissingMessage = "The directory does not exist: '";
const char* const kOwnFolderMessage =
    "Cannot export to the folder which this program is based in, please choose another one.";

namespace {

constexpr int kVkA = 65;
constexpr int kVkF12 = 123;
// The name of the add-on's copy that F12 writes: base name, "1", extension.
constexpr const char* kCopyNameFormat = "%s1%s";
// What the default handling shows for a failure that carries no text (the
// plain integer that programming errors raise).
constexpr const char* kUnknownErrorMessage = "An internal error occurred.";

// The wait cursor for the lifetime of the object.
class TAutoWaitCursor {
 public:
  TAutoWaitCursor() : FPrevious(platform::ShowWaitCursor()) {}
  ~TAutoWaitCursor() { platform::RestoreCursor(FPrevious); }
  TAutoWaitCursor(const TAutoWaitCursor&) = delete;
  TAutoWaitCursor& operator=(const TAutoWaitCursor&) = delete;

 private:
  uintptr_t FPrevious;
};

// Closes a process handle when the scope ends.
class TAutoCloseProcess {
 public:
  explicit TAutoCloseProcess(platform::ProcessRef process) : FProcess(process) {}
  ~TAutoCloseProcess() { platform::CloseProcess(FProcess); }
  TAutoCloseProcess(const TAutoCloseProcess&) = delete;
  TAutoCloseProcess& operator=(const TAutoCloseProcess&) = delete;

 private:
  platform::ProcessRef FProcess;
};

// The item of RadioGroup_Range for a stored scope. The export takes 1 for
// the entire database and any other value for the branch, so a value that
// names no item shows the item that means what the export will do with it.
int RangeItem(int stored) { return stored == 1 ? 1 : 0; }

std::string FormatCopyName(const std::string& base, const std::string& ext) {
  std::vector<char> buffer(base.size() + ext.size() + 2);
  std::snprintf(buffer.data(), buffer.size(), kCopyNameFormat, base.c_str(), ext.c_str());
  return buffer.data();
}

struct TNamedEvent {
  const char* Name;
  void (*Run)(TDlgBox_CustomTreeWeb& dialog);
};

// clang-format off
const TNamedEvent kNamedEvents[] = {
    {"TargetFolderExit", [](TDlgBox_CustomTreeWeb& d) { d.Edit_TargetFolderExit(); }},
    {"Browse", [](TDlgBox_CustomTreeWeb& d) { d.Btn_BrowseClick(); }},
    {"LoadDef", [](TDlgBox_CustomTreeWeb& d) { d.Btn_LoadDefClick(); }},
    {"SelectAll", [](TDlgBox_CustomTreeWeb& d) { d.Memo_TreeWebStyleKeyDown(kVkA); }},
    {"F12", [](TDlgBox_CustomTreeWeb& d) { d.FormShortCut(kVkF12); }},
    {"OK", [](TDlgBox_CustomTreeWeb& d) { d.OKBtnClick(); }},
};
// clang-format on

}  // namespace

TDlgBox_CustomTreeWeb::TDlgBox_CustomTreeWeb(const std::string& defaultStylePath)
    : FDefaultStylePath(defaultStylePath), FMemory(new TMemoryFields), FFields(FMemory.get()) {
  TDialogFields& f = Fields();
  f.SetLabelText(kIdAppTitle, std::string(kDialogCaption) + " " + kDialogVersion);
  f.SetLabelText(kIdCopyright, kDialogCopyright);
  f.SetLabelText(kIdURL, kDialogURL);
  f.SetLabelText(kIdContact, kDialogContact);
  f.SetActivePage(kPageGeneral);
  f.SetTargetFolder(GetTargetFolder());
  f.SetItemIndex(kIdRange, RangeItem(GetExportRange()));
  f.SetItemIndex(kIdSplitFrame, GetFramesAboveBelow() ? 1 : 0);
  f.SetChecked(kIdConvertRTF2HTML, GetKeepRtfFormatting());
  std::string style = GetCustomStyleSheet();
  if (style.empty()) {
    Btn_LoadDefClick();
  } else {
    f.SetStyleText(WithCrLf(style));
  }
}

TDlgBox_CustomTreeWeb::~TDlgBox_CustomTreeWeb() = default;

void TDlgBox_CustomTreeWeb::AttachFields(TDialogFields* fields) {
  FFields = fields ? fields : FMemory.get();
}

platform::WindowRef TDlgBox_CustomTreeWeb::Owner() {
  platform::WindowRef window = Fields().Window();
  return window ? window : ApplicationWindow();
}

void TDlgBox_CustomTreeWeb::OKBtnClick() {
  TDialogFields& f = Fields();
  SetTargetFolder(f.TargetFolder());
  SetExportRange(f.ItemIndex(kIdRange));
  SetFramesAboveBelow(f.ItemIndex(kIdSplitFrame) != 0);
  SetKeepRtfFormatting(f.Checked(kIdConvertRTF2HTML));
  // A default style is stored only once the user made it his own; a stored
  // one is kept up to date on every OK.
  if (!GetCustomStyleSheet().empty() || f.StyleModified())
    SetCustomStyleSheet(WithCrLf(f.StyleText()));
}

void TDlgBox_CustomTreeWeb::Edit_TargetFolderExit() {
  std::string typed = Fields().TargetFolder();
  std::string target = platform::AnsiLowerCase(JoinPath(typed, ""));
  std::string home = platform::AnsiLowerCase(JoinPath(ModuleFolder(), ""));
  if (!target.empty() && !PathExists(target))
    ShowMsgBox(kFolderMissingMessage + typed + "'", kMsgError);
  if (target == home) ShowMsgBox(kOwnFolderMessage, kMsgError);
}

void TDlgBox_CustomTreeWeb::Btn_BrowseClick() {
  std::string folder = BrowseForFolder(Owner(), kBrowseTitle, GetTargetFolder());
  if (folder.empty()) return;
  Fields().SetTargetFolder(folder);
  Fields().FocusTargetFolder();
}

void TDlgBox_CustomTreeWeb::Btn_LoadDefClick() {
  Fields().SetStyleText(WithCrLf(ReadTemplateText(FDefaultStylePath)));
}

void TDlgBox_CustomTreeWeb::Memo_TreeWebStyleKeyDown(int key) {
  if (key == kVkA && IsCtrlDown() && !IsAltDown() && !IsShiftDown()) Fields().SelectAllStyle();
}

void TDlgBox_CustomTreeWeb::Btn_HelpClick() {
  TAutoCloseProcess process(RunProgram("", JoinPath(ModuleFolder(), "loomweb.chm"), "open"));
}

bool TDlgBox_CustomTreeWeb::FormShortCut(int key) {
  if (key != kVkF12) return false;
  TAutoWaitCursor wait;
  std::string addon = ModuleFileName(0);
  std::string folder = ExtractFilePath(addon);
  std::string pack = JoinPath(folder, kTemplPackName);
  std::string name = ExtractFileName(addon);
  std::string ext = ExtractFileExt(name);
  std::string copy =
      JoinPath(folder, FormatCopyName(name.substr(0, name.size() - ext.size()), ext));
  if (PathExists(pack)) AppendPackFiles(addon, {pack}, copy);
  return true;
}

bool TDlgBox_CustomTreeWeb::RunEvent(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    ShowMsgBox(e.what(), kMsgError);
  } catch (...) {
    ShowMsgBox(kUnknownErrorMessage, kMsgError);
  }
  return false;
}

bool TDlgBox_CustomTreeWeb::FireEvent(const std::string& name) {
  for (const TNamedEvent& event : kNamedEvents) {
    if (name == event.Name) {
      RunEvent([&] { event.Run(*this); });
      return true;
    }
  }
  return false;
}
