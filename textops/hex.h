// Hexadecimal digits, both ways: the one place that knows them, for every
// reader of "%41", "\x41", "\'41", "0x41" and "\u0041" in the tree and every
// writer of such escapes. Header-only and without dependencies, as the rest
// of textops/.
#pragma once
#include <string>

namespace textops {

// The value of one hexadecimal digit of either case; -1 for any other byte.
constexpr int HexDigitValue(char c) {
  return (c >= '0' && c <= '9')   ? c - '0'
         : (c >= 'a' && c <= 'f') ? c - 'a' + 10
         : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                  : -1;
}

constexpr bool IsHexDigit(char c) { return HexDigitValue(c) >= 0; }

// The value of the two digits at text[0] and text[1]; -1 when either is no
// digit. The caller makes sure both bytes exist.
constexpr int HexByteValue(const char* text) {
  const int high = HexDigitValue(text[0]);
  const int low = high < 0 ? -1 : HexDigitValue(text[1]);
  return low < 0 ? -1 : high * 16 + low;
}

enum class HexCase { kUpper, kLower };

// Appends the byte as two digits ("%" and "\x" escapes add their own prefix).
inline void AppendHexByte(std::string* out, unsigned char byte, HexCase letters = HexCase::kUpper) {
  const char* digits = letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  *out += digits[byte >> 4];
  *out += digits[byte & 0xF];
}

// Appends value with as many digits as it needs, and at least width (zeros
// in front): names that carry a number in hexadecimal.
inline void AppendHexNumber(std::string* out, unsigned long long value, size_t width = 1,
                            HexCase letters = HexCase::kUpper) {
  const char* digits = letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  char text[16];
  size_t count = 0;
  for (; value != 0 || count < width; value >>= 4) text[count++] = digits[value & 0xF];
  while (count > 0) *out += text[--count];
}

}  // namespace textops
