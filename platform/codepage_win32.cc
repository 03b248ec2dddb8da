// Double-byte code pages through the system's own conversion.
#include "platform/win32.h"

#include "platform/codepage.h"

#include <string>

namespace platform {
namespace {

constexpr uint32_t kReplacementChar = 0xFFFD;

class SystemDecoder : public rtf::MultiByteDecoder {
 public:
  // A lead of 0 stands for a single byte: n is then 1 and trail is converted alone.
  uint32_t DecodePair(int codePage, unsigned char lead, unsigned char trail) const override {
    char in[2];
    int n = 0;
    if (lead != 0) in[n++] = static_cast<char>(lead);
    in[n++] = static_cast<char>(trail);
    wchar_t out[2];
    // MB_ERR_INVALID_CHARS makes a bad pair return 0 rather than a substitute, so it falls through
    // to kReplacementChar.
    const int written =
        MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, in, n, out, 2);
    if (written == 1 && out[0] != 0) return out[0];
    // A character above U+FFFF arrives as a surrogate pair: D840 DC0B gives 0x10000 + (0x40 << 10)
    // + 0xB = 0x2000B.
    if (written == 2 && out[0] >= 0xD800 && out[0] < 0xDC00 && out[1] >= 0xDC00 && out[1] < 0xE000)
      return 0x10000 + ((out[0] - 0xD800u) << 10) + (out[1] - 0xDC00u);
    return kReplacementChar;
  }
};

// Converts in two calls, the first only to measure. The result is empty for empty text and also on
// failure, so a caller that must tell them apart has to look at text.
std::wstring Widened(UINT codePage, DWORD flags, const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  std::wstring wide(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
  if (n > 0) MultiByteToWideChar(codePage, flags, text.data(), size, &wide[0], n);
  return wide;
}

// wide in codePage; false when a character has no place in it.
bool Narrowed(UINT codePage, const std::wstring& wide, std::string* out) {
  out->clear();
  if (wide.empty()) return true;
  const int size = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  // CP_UTF8 takes no default-character arguments and maps every character.
  BOOL* lossyArg = codePage == CP_UTF8 ? nullptr : &lossy;
  // Without WC_NO_BEST_FIT_CHARS a look-alike could replace a missing character and lossy would
  // stay FALSE.
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int n =
      WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, lossyArg);
  if (n <= 0 || lossy) return false;
  out->resize(static_cast<size_t>(n));
  WideCharToMultiByte(codePage, flags, wide.data(), size, &(*out)[0], n, nullptr, lossyArg);
  return !lossy;
}

}  // namespace

std::wstring WideFromAnsi(const std::string& text) { return Widened(CP_ACP, 0, text); }

std::string AnsiToUtf8(const std::string& text) {
  std::string out;
  Narrowed(CP_UTF8, WideFromAnsi(text), &out);
  return out;
}

bool Utf8ToAnsi(const std::string& text, std::string* out) {
  const std::wstring wide = Widened(CP_UTF8, MB_ERR_INVALID_CHARS, text);
  // Nothing out of a text that is not empty means invalid UTF-8.
  if (wide.empty() && !text.empty()) return false;
  // Narrowed clears its output before it converts, so a local takes the result and out keeps its
  // value on failure.
  std::string ansi;
  if (!Narrowed(CP_ACP, wide, &ansi)) return false;
  *out = ansi;
  return true;
}

const rtf::MultiByteDecoder& SystemCodePageDecoder() {
  static const SystemDecoder decoder;
  return decoder;
}

}  // namespace platform
