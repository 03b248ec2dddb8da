// Double-byte code pages through the system's own conversion.
#include "platform/win32.h"

#include "platform/codepage.h"

namespace platform {
namespace {

constexpr uint32_t kReplacementChar = 0xFFFD;

class SystemDecoder : public rtf::MultiByteDecoder {
 public:
  // A lead of 0 marks a single-byte character, and then only the trail byte is converted.
  uint32_t DecodePair(int codePage, unsigned char lead, unsigned char trail) const override {
    char in[2];
    int n = 0;
    if (lead != 0) in[n++] = static_cast<char>(lead);
    in[n++] = static_cast<char>(trail);
    wchar_t out[2];
    // With MB_ERR_INVALID_CHARS a bad pair gives 0 instead of a substitute character, and so ends
    // at the replacement below.
    const int written = MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, in,
                                            n, out, 2);
    if (written == 1 && out[0] != 0) return out[0];
    // A surrogate pair is joined into one code point: 0xD840 and 0xDC0B give 0x10000 + 0x10000 +
    // 0xB = 0x2000B.
    if (written == 2 && out[0] >= 0xD800 && out[0] < 0xDC00 && out[1] >= 0xDC00 && out[1] < 0xE000)
      return 0x10000 + ((out[0] - 0xD800u) << 10) + (out[1] - 0xDC00u);
    return kReplacementChar;
  }
};

}  // namespace

const rtf::MultiByteDecoder& SystemCodePageDecoder() {
  static const SystemDecoder decoder;
  return decoder;
}

}  // namespace platform
