#include "addon/param_block.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "base/errors.h"
#include "base/mystring.h"
#include "platform/window.h"
#include "textops/ascii.h"
#include "textops/hex.h"

namespace {

const char* gRecordedBlock = nullptr;

// The host answers the translated-text request in a buffer of this size.
constexpr int kLocaleTextSize = 2049;

struct ValueRef {
  const char* text = nullptr;
  size_t length = 0;
};

// Finds the first line whose trimmed key equals key (ignoring case). The
// value points into the block; nothing is copied, so an overlong line costs
// no more than its scan.
bool LookupValue(const char* block, const char* key, ValueRef* value) {
  const size_t keyLength = std::strlen(key);
  const char* p = block;
  while (*p != '\0') {
    const char* lineEnd = std::strchr(p, '\n');
    if (lineEnd == nullptr) lineEnd = p + std::strlen(p);
    const char* next = *lineEnd == '\n' ? lineEnd + 1 : lineEnd;

    const size_t used = std::min<size_t>(lineEnd - p, kParamLineLimit);
    const char* equals = static_cast<const char*>(std::memchr(p, '=', used));
    if (equals != nullptr) {
      const char* keyBegin = p;
      const char* keyEnd = equals;
      while (keyBegin < keyEnd && textops::IsBlankOrControl(*keyBegin)) ++keyBegin;
      while (keyEnd > keyBegin && textops::IsBlankOrControl(keyEnd[-1])) --keyEnd;
      const size_t found = keyEnd - keyBegin;
      if (found > 0 && found <= static_cast<size_t>(kParamKeyLimit) && found == keyLength &&
          StrCompareN(keyBegin, key, static_cast<int>(found), false) == 0) {
        value->text = equals + 1;
        value->length = (p + used) - value->text;
        return true;
      }
    }
    p = next;
  }
  return false;
}

// The number grammar at the width of Signed: hexadecimal saturates at the
// largest unsigned value of that width, decimal at the limits of Signed. The
// result is the number's bits as the unsigned type of the width.
template <class Signed>
typename std::make_unsigned<Signed>::type ParseNumber(const ValueRef& value, Signed defaultValue) {
  using Unsigned = typename std::make_unsigned<Signed>::type;
  const char* p = value.text;
  const char* end = value.text + value.length;
  while (p < end && textops::IsBlankOrControl(*p)) ++p;
  if (p == end) return static_cast<Unsigned>(defaultValue);

  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    if (p == end || !textops::IsHexDigit(*p)) return static_cast<Unsigned>(defaultValue);
    const Unsigned limit = std::numeric_limits<Unsigned>::max();
    Unsigned number = 0;
    for (; p < end && textops::IsHexDigit(*p); ++p) {
      const Unsigned digit = static_cast<Unsigned>(textops::HexDigitValue(*p));
      number = number > (limit - digit) / 16 ? limit : number * 16 + digit;
    }
    return number;
  }

  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // The magnitude of the limit in the direction of the sign.
  const Unsigned limit = negative ? static_cast<Unsigned>(std::numeric_limits<Signed>::max()) + 1u
                                  : static_cast<Unsigned>(std::numeric_limits<Signed>::max());
  Unsigned number = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    const Unsigned digit = static_cast<Unsigned>(*p - '0');
    number = number > (limit - digit) / 10 ? limit : number * 10 + digit;
  }
  return negative ? static_cast<Unsigned>(0u - number) : number;
}

}  // namespace

bool FindParamValue(const char* block, const char* key, char* buffer, int size) {
  if (block == nullptr || key == nullptr || buffer == nullptr || size < 1) return false;
  std::memset(buffer, 0, size);
  ValueRef value;
  if (!LookupValue(block, key, &value)) return false;
  std::memcpy(buffer, value.text, std::min<size_t>(value.length, size - 1));
  return true;
}

int32_t GetParamInt(const char* block, const char* key, int32_t defaultValue) {
  ValueRef value;
  if (block == nullptr || key == nullptr || !LookupValue(block, key, &value)) return defaultValue;
  return static_cast<int32_t>(ParseNumber<int32_t>(value, defaultValue));
}

uintptr_t GetParamPtr(const char* block, const char* key, uintptr_t defaultValue) {
  ValueRef value;
  if (block == nullptr || key == nullptr || !LookupValue(block, key, &value)) return defaultValue;
  return static_cast<uintptr_t>(ParseNumber<intptr_t>(value, static_cast<intptr_t>(defaultValue)));
}

std::string GetParamText(const char* block, const char* key, const std::string& defaultValue) {
  ValueRef value;
  if (block == nullptr || key == nullptr || !LookupValue(block, key, &value)) return defaultValue;
  return std::string(value.text, value.length);
}

void RecordParamBlock(const char* block) { gRecordedBlock = block; }
const char* RecordedParamBlock() { return gRecordedBlock; }

std::string GetLocaleText(const char* msgId, const std::string& defaultText) {
  const int32_t message = GetParamInt(gRecordedBlock, "MainWindow.WM_LOCALE_MSG", 0);
  const platform::WindowRef window = ApplicationWindow();
  if (msgId == nullptr || !platform::IsWindow(window)) return defaultText;

  std::vector<char> buffer(kLocaleTextSize, '\0');
  const intptr_t answer = platform::SendWindowMessage(window, static_cast<unsigned>(message),
                                                      reinterpret_cast<uintptr_t>(msgId),
                                                      reinterpret_cast<intptr_t>(buffer.data()));
  // The host may fill the whole buffer; the text ends at its last byte.
  buffer.back() = '\0';
  return answer > 0 ? std::string(buffer.data()) : defaultText;
}
