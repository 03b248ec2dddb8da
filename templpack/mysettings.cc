/*
 * Keeps settings as lines of text of the form key=value in one list, and finds a key by walking
 * the lines from the top on each access. Reads and writes by section or as a number all end in
 * GetValue and SetValue, which clean the key before the search. Lines that are not pairs, such as
 * those starting with # or ;, are passed over by the search.
 */
#include "templpack/mysettings.h"

#include <cstring>

#include "base/streams.h"
#include "textops/ascii.h"
#include "textops/hex.h"

namespace {

const char kWrittenSeparator[] = "\t\t=";

// The key of a pair line, or false when the line is not a pair.
bool PairKey(const char* line, std::string* key) {
  const char* start = StrSkipLeft(line, wsAll);
  if (*start == 0 || *start == '#' || *start == ';' || *start == '=') return false;
  const char* equals = std::strchr(start, '=');
  if (equals == nullptr) return false;
  // Steps back over the blanks before the equals sign, so the two tabs that SetValue writes there
  // do not become part of the key.
  const char* end = equals;
  while (end > start && textops::IsBlankOrControl(end[-1])) --end;
  key->assign(start, end);
  return true;
}

// A key that, once written, reads back as itself.
bool IsWritableKey(const std::string& key) {
  // A leading # or ; would make the line a comment, and an equals sign would cut the key short:
  // "a=b" would read back as the key "a".
  return !key.empty() && key[0] != '#' && key[0] != ';' && key.find('=') == std::string::npos;
}

std::string CompoundKey(const char* section, const char* name) {
  // With both parts missing the key would be a lone dot. One missing part is allowed: no section
  // and the name "Size" give ".Size".
  if (IsNullOrEmpty(section) && IsNullOrEmpty(name)) return std::string();
  std::string key = section ? section : "";
  key += '.';
  key += name ? name : "";
  return CleanSettingsKey(key.c_str());
}

}  // namespace

// Drops blanks inside the key too, so "My Key" becomes "MyKey". Null gives an empty key.
std::string CleanSettingsKey(const char* key) {
  std::string cleaned;
  for (const char* p = key ? key : ""; *p; ++p)
    if (!textops::IsBlankOrControl(*p)) cleaned += *p;
  return cleaned;
}

int32_t ParseSettingsNumber(const char* text) {
  const char* p = StrSkipLeft(text ? text : "", wsAll);
  // Unsigned arithmetic: both forms wrap to 32 bits instead of overflowing.
  uint32_t value = 0;
  // Needs a hex digit after the x: "0x1F" gives 31, while "0x" falls through to the decimal form
  // and gives 0.
  if (std::strlen(p) > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      textops::IsHexDigit(p[2])) {
    for (p += 2; textops::IsHexDigit(*p); ++p)
      value = value * 16 + static_cast<uint32_t>(textops::HexDigitValue(*p));
    return static_cast<int32_t>(value);
  }
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<uint32_t>(*p - '0');
  // Text after the digits is ignored and no digits give 0, so "-12px" is -12 and "abc" is 0.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

TMySettings::TMySettings() : FLines(true) {}

TMySettings::~TMySettings() = default;

// The first match wins, so a later duplicate of a key is neither read nor changed.
int TMySettings::FindPair(const std::string& key) const {
  std::string lineKey;
  for (int i = 0; i < FLines.Count(); ++i)
    if (PairKey(FLines.Get(i), &lineKey) && SameText(lineKey, key)) return i;
  return -1;
}

bool TMySettings::GetValue(const char* key, TMyString& value) const {
  value.Assign("");
  std::string cleaned = CleanSettingsKey(key);
  int index = cleaned.empty() ? -1 : FindPair(cleaned);
  if (index < 0) return false;
  const char* line = FLines.Get(index);
  // PairKey has already found an equals sign in this line, so strchr cannot return null. Blanks
  // right after the sign stay in the value.
  value.Assign(std::strchr(line, '=') + 1);
  value.TrimRight(wsControl);
  return true;
}

bool TMySettings::SetValue(const char* key, const char* value) {
  std::string cleaned = CleanSettingsKey(key);
  if (!IsWritableKey(cleaned)) return false;
  if (value == nullptr) value = "";
  // A line break would split the pair in two once saved and loaded. All refusals come before the
  // list is touched.
  if (std::strpbrk(value, "\r\n") != nullptr) return false;
  std::string line = cleaned + kWrittenSeparator + value;
  int index = FindPair(cleaned);
  if (index >= 0) return FLines.Set(index, line.c_str());
  FLines.Add(line);
  return true;
}

void TMySettings::Clear() { FLines.Clear(); }

void TMySettings::SaveToStream(TMyStream& stream) const { SaveLines(FLines, stream); }

void TMySettings::LoadFromStream(TMyStream& stream) { LoadLines(FLines, stream); }

bool TMySettings::GetSectionValue(const char* section, const char* name, TMyString& value) const {
  std::string key = CompoundKey(section, name);
  if (key.empty()) {
    value.Assign("");
    return false;
  }
  return GetValue(key.c_str(), value);
}

bool TMySettings::SetSectionValue(const char* section, const char* name, const char* value) {
  std::string key = CompoundKey(section, name);
  return !key.empty() && SetValue(key.c_str(), value);
}

bool TMySettings::SetNumber(const char* key, int32_t value) {
  return SetValue(key, TMyString(value, 10).Text());
}

// A missing key leaves value as the caller set it, but a present text without digits gives 0 and
// true.
bool TMySettings::GetNumber(const char* key, int32_t& value) const {
  TMyString text;
  if (!GetValue(key, text)) return false;
  value = ParseSettingsNumber(text.Text());
  return true;
}

int TMySettings::LoadFromText(const char* text, const char* separator) {
  return FLines.Split(text, separator);
}

std::string TMySettings::JoinLines(const char* separator) const {
  return JoinList(FLines, separator, false);
}
