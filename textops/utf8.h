// UTF-8 both ways: one code point written as its bytes, and bytes read as a
// browser reads them (every byte or cut-short sequence that is no UTF-8 one
// U+FFFD). Header-only and without dependencies, as the rest of textops/.
#pragma once
#include <string>

namespace textops {

// The bytes of one code point (surrogates and values past U+10FFFF are
// written as they are: the caller checks what it takes in).
inline void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

inline std::string EncodeUtf8(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendUtf8(c, &out);
  return out;
}

// bytes as a browser reads UTF-8: every byte or cut-short sequence that is
// no UTF-8 is one U+FFFD (overlong forms, surrogates and values past
// U+10FFFF included); the byte that broke a sequence starts anew.
inline std::u32string DecodeUtf8Replacing(const std::string& bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += b;
      ++i;
      continue;
    }
    // The bytes that may follow the lead byte second; the rest are 80..BF.
    int extra = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF)
      extra = 1;
    else if (b >= 0xE0 && b <= 0xEF)
      extra = 2, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
    else if (b >= 0xF0 && b <= 0xF4)
      extra = 3, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
    char32_t code = extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    size_t j = i + 1;
    int seen = 0;
    for (; seen < extra && j < bytes.size(); ++seen, ++j) {
      const unsigned char next = static_cast<unsigned char>(bytes[j]);
      if (next < (seen == 0 ? low : 0x80) || next > (seen == 0 ? high : 0xBF)) break;
      code = (code << 6) | (next & 0x3F);
    }
    out += extra && seen == extra ? code : U'\uFFFD';
    i = extra ? j : i + 1;
  }
  return out;
}

}  // namespace textops
