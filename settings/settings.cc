/*
 * Serves the add-on's options by name, each getter and setter passing its value name through one
 * of six small helpers to a short-lived key object. That object checks that the key is open and
 * that the stored type fits before it hands a value out, and gives the caller's default otherwise.
 * The accessors share no mutable state, only constants. A default stands both in the table of
 * known values and in its getter, so the two have to be changed together.
 */
#include "settings/settings.h"

#include "platform/settings_store.h"

namespace {

using platform::ValueType;

// Used by both the table and GetBrowseWebFileExts, so this default cannot differ between them.
const char kDefaultWebFileExts[] = ".html;.htm;.shtml;.mht;.eml;.gif;.jpg;.png;.txt;.xml";

// clang-format off
const TSettingInfo kKnownSettings[] = {
    {kTargetFolderValue, TSettingKind::String, 0, ""},
    {kExportRangeValue, TSettingKind::Integer, 0, nullptr},
    {kFramesAboveBelowValue, TSettingKind::Flag, 0, nullptr},
    {kKeepRtfFormattingValue, TSettingKind::Flag, 1, nullptr},
    {kBuiltinConverterValue, TSettingKind::Flag, 0, nullptr},
    {kCustomStyleSheetValue, TSettingKind::String, 0, ""},
    {kSimpleOutlineValue, TSettingKind::Flag, 0, nullptr},
    {kUrlDetectValue, TSettingKind::Flag, 1, nullptr},
    {kPhotoFrameEnabledValue, TSettingKind::Flag, 1, nullptr},
    {kWebFileExtsValue, TSettingKind::String, 0, kDefaultWebFileExts},
    {kSearchValue, TSettingKind::Flag, 1, nullptr},
};
// clang-format on

// The accessors: one key object per call, gone before the call returns.
std::string ReadSettingString(const char* name, const char* def) {
  return TRegEx_HKCU(kSettingsKeyPath, false).ReadString(name, def);
}
int32_t ReadSettingInteger(const char* name, int32_t def) {
  return TRegEx_HKCU(kSettingsKeyPath, false).ReadInteger(name, def);
}
bool ReadSettingBool(const char* name, bool def) {
  return TRegEx_HKCU(kSettingsKeyPath, false).ReadBool(name, def);
}
bool WriteSettingString(const char* name, const std::string& text) {
  return TRegEx_HKCU(kSettingsKeyPath, true).WriteString(name, text);
}
bool WriteSettingInteger(const char* name, int32_t number) {
  return TRegEx_HKCU(kSettingsKeyPath, true).WriteInteger(name, number);
}
bool WriteSettingBool(const char* name, bool flag) {
  return TRegEx_HKCU(kSettingsKeyPath, true).WriteBool(name, flag);
}

}  // namespace

// Any other root leaves FKey null without asking the platform, even when canCreate is true.
// FOpenFailed is computed from FKey, so FKey must stay declared before it in the class: members
// are initialized in declaration order.
TRegEx::TRegEx(TRegRoot root, const std::string& path, bool canCreate)
    : FKey(root == kRegRootCurrentUser ? platform::OpenCurrentUserKey(path, canCreate) : nullptr),
      FOpenFailed(FKey == nullptr) {}

// Defined here because the header only declares SettingsKey, and unique_ptr needs the complete
// type to delete it.
TRegEx::~TRegEx() = default;

// A value of any type counts, so this can be true for a name whose ReadString still gives the
// default.
bool TRegEx::ValueExists(const std::string& name) {
  return FKey != nullptr && FKey->TypeOf(name) != ValueType::None;
}

std::string TRegEx::ReadString(const std::string& name, const std::string& def) {
  std::string value;
  // The null test must come first, as the later operands use the key. A stored empty text passes
  // all three tests and is returned as it is, not replaced by def.
  if (FKey == nullptr || FKey->TypeOf(name) != ValueType::String || !FKey->ReadString(name, &value))
    return def;
  return value;
}

int32_t TRegEx::ReadInteger(const std::string& name, int32_t def) {
  int32_t value = 0;
  if (FKey == nullptr || FKey->TypeOf(name) != ValueType::Integer ||
      !FKey->ReadInteger(name, &value))
    return def;
  return value;
}

bool TRegEx::ReadBool(const std::string& name, bool def) {
  // The default travels through ReadInteger as 1 or 0 and comes back unchanged. A stored 5 or -1
  // reads as true.
  return ReadInteger(name, def ? 1 : 0) != 0;
}

bool TRegEx::WriteString(const std::string& name, const std::string& text) {
  return FKey != nullptr && FKey->WriteString(name, text);
}

bool TRegEx::WriteInteger(const std::string& name, int32_t number) {
  return FKey != nullptr && FKey->WriteInteger(name, number);
}

bool TRegEx::WriteBool(const std::string& name, bool flag) {
  return WriteInteger(name, flag ? 1 : 0);
}

std::string GetTargetFolder() { return ReadSettingString(kTargetFolderValue, ""); }
bool SetTargetFolder(const std::string& folder) {
  return WriteSettingString(kTargetFolderValue, folder);
}
// The number is not checked against a range: a stored 2 or -1 reaches the caller as it is.
int GetExportRange() { return ReadSettingInteger(kExportRangeValue, 0); }
bool SetExportRange(int range) { return WriteSettingInteger(kExportRangeValue, range); }
bool GetFramesAboveBelow() { return ReadSettingBool(kFramesAboveBelowValue, false); }
bool SetFramesAboveBelow(bool aboveBelow) {
  return WriteSettingBool(kFramesAboveBelowValue, aboveBelow);
}
bool GetKeepRtfFormatting() { return ReadSettingBool(kKeepRtfFormattingValue, true); }
bool SetKeepRtfFormatting(bool keep) { return WriteSettingBool(kKeepRtfFormattingValue, keep); }
bool GetBuiltinConverter() { return ReadSettingBool(kBuiltinConverterValue, false); }
bool SetBuiltinConverter(bool builtin) { return WriteSettingBool(kBuiltinConverterValue, builtin); }
std::string GetCustomStyleSheet() { return ReadSettingString(kCustomStyleSheetValue, ""); }
bool SetCustomStyleSheet(const std::string& styleSheet) {
  return WriteSettingString(kCustomStyleSheetValue, styleSheet);
}
bool GetSimpleOutline() { return ReadSettingBool(kSimpleOutlineValue, false); }
bool GetURLDetect() { return ReadSettingBool(kUrlDetectValue, true); }
bool GetPhotoFrameEnabled() { return ReadSettingBool(kPhotoFrameEnabledValue, true); }
std::string GetBrowseWebFileExts() {
  return ReadSettingString(kWebFileExtsValue, kDefaultWebFileExts);
}
bool GetSearch() { return ReadSettingBool(kSearchValue, true); }
bool SetSearch(bool search) { return WriteSettingBool(kSearchValue, search); }

const TSettingInfo* KnownSettings(int* count) {
  *count = static_cast<int>(sizeof(kKnownSettings) / sizeof(kKnownSettings[0]));
  // The table is static, so the pointer stays valid for the whole run and the caller must not free
  // it.
  return kKnownSettings;
}
