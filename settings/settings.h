// The settings store: the add-on's choices between exports and the few host
// options it reads, as named values of one per-user key (the registry of the
// current user on Windows; a settings file under $XDG_CONFIG_HOME on Linux,
// same names, types and defaults).
//
// TRegEx wraps one opened key for the length of one accessor call; it owns
// the platform key object and closes it when destroyed. Every accessor below
// does exactly one open, one read or write, one close: nothing is cached, so
// each caller sees the values as they are at that moment. Readers never
// create the key; writers do. Nothing here raises or reports: a missing key,
// a missing value or a value of another type reads as the default, and a
// failed write returns false.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class SettingsKey;
}

// The key of the host product family; the add-on's own values carry its name.
constexpr const char* kSettingsKeyPath = "\\SOFTWARE\\ZORBELSOFT\\KYXEDIT";

// Registry roots as Windows numbers them. Only the current user's root is
// backed by a store on every platform; a key under any other root does not
// open.
using TRegRoot = uint32_t;
constexpr TRegRoot kRegRootCurrentUser = 0x80000001u;

class TRegEx {
 public:
  // Opens path below root, creating it when canCreate. When that fails the
  // object stays usable: every read gives its default, every write false.
  TRegEx(TRegRoot root, const std::string& path, bool canCreate);
  virtual ~TRegEx();
  TRegEx(const TRegEx&) = delete;
  TRegEx& operator=(const TRegEx&) = delete;

  bool OpenFailed() const { return FOpenFailed; }

  // False when the key is not open or the value is missing.
  bool ValueExists(const std::string& name);
  // The stored value, or def when it is missing, of another type, or
  // unreadable. A flag reads as true when the stored integer is not 0.
  std::string ReadString(const std::string& name, const std::string& def);
  int32_t ReadInteger(const std::string& name, int32_t def);
  bool ReadBool(const std::string& name, bool def);
  // False when the key is not open or the store refuses. Flags are written
  // as the integers 0 and 1.
  bool WriteString(const std::string& name, const std::string& text);
  bool WriteInteger(const std::string& name, int32_t number);
  bool WriteBool(const std::string& name, bool flag);

 private:
  std::unique_ptr<platform::SettingsKey> FKey;
  bool FOpenFailed;
};

// A key below the current user's root.
class TRegEx_HKCU : public TRegEx {
 public:
  TRegEx_HKCU(const std::string& path, bool canCreate)
      : TRegEx(kRegRootCurrentUser, path, canCreate) {}
  ~TRegEx_HKCU() override = default;
};

// The names of the values in the store, as the host product family names
// them (one of them spelled as it has always been stored).
constexpr const char* kTargetFolderValue = "PathHistory_Webloom";
constexpr const char* kExportRangeValue = "LoomwebExprotRange";
constexpr const char* kFramesAboveBelowValue = "LoomwebAboveBelow";
constexpr const char* kKeepRtfFormattingValue = "LoomwebKeepRTFFormatting";
constexpr const char* kBuiltinConverterValue = "LoomwebBuiltinConverter";
constexpr const char* kCustomStyleSheetValue = "LoomwebStyleSheet";
constexpr const char* kSimpleOutlineValue = "LoomwebSimple";
constexpr const char* kUrlDetectValue = "URLDetect";
constexpr const char* kPhotoFrameEnabledValue = "PhotoFrameEnabled";
constexpr const char* kWebFileExtsValue = "BrowseWebFileExts";
constexpr const char* kSearchValue = "LoomwebSearch";

// One accessor per value and direction, named for what the value holds:
//   TargetFolder        "PathHistory_Webloom"       string ""  last target folder
//   ExportRange         "LoomwebExprotRange"        integer 0  1 entire database, else branch
//   FramesAboveBelow    "LoomwebAboveBelow"         flag 0     frames above each other
//   KeepRtfFormatting   "LoomwebKeepRTFFormatting"  flag 1     rich text with its formatting (word
//   processor or built-in converter) BuiltinConverter    "LoomwebBuiltinConverter"   flag 0     the
//   built-in converter even where a word processor is registered CustomStyleSheet
//   "LoomwebStyleSheet"         string ""  custom style sheet SimpleOutline       "LoomwebSimple"
//   flag 0     static outline pane (read only) URLDetect           "URLDetect"                 flag
//   1     links detected in plain text (read only) PhotoFrameEnabled   "PhotoFrameEnabled" flag 1
//   picture-frame pages (read only) BrowseWebFileExts   "BrowseWebFileExts"         string
//   ".html;.htm;..." web file extensions (read only) Search              "LoomwebSearch" flag 1
//   search index, shared style and script
// The setters return whether the write succeeded; callers may ignore it.
std::string GetTargetFolder();
bool SetTargetFolder(const std::string& folder);
int GetExportRange();
bool SetExportRange(int range);
bool GetFramesAboveBelow();
bool SetFramesAboveBelow(bool aboveBelow);
bool GetKeepRtfFormatting();
bool SetKeepRtfFormatting(bool keep);
bool GetBuiltinConverter();
bool SetBuiltinConverter(bool builtin);
std::string GetCustomStyleSheet();
bool SetCustomStyleSheet(const std::string& styleSheet);
bool GetSimpleOutline();
bool GetURLDetect();
bool GetPhotoFrameEnabled();
// Split it at ";" for the list of extensions; a stored empty text gives an
// empty list, the default applies only when the value is missing.
std::string GetBrowseWebFileExts();
bool GetSearch();
bool SetSearch(bool search);

// The known values of the key, for tools that list them.
enum class TSettingKind { String, Integer, Flag };
struct TSettingInfo {
  const char* name;
  TSettingKind kind;
  int32_t defaultNumber;      // Integer and Flag
  const char* defaultString;  // String
};
// The table above, in that order; count in *count.
const TSettingInfo* KnownSettings(int* count);
