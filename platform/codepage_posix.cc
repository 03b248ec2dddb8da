// Double-byte code pages through iconv: one converter per code page, kept
// for the process; each character is converted on its own (notes hold few
// of them, and a bad pair must not spoil the next).
#include <iconv.h>

#include <cstring>
#include <mutex>

#include "platform/codepage.h"

namespace platform {
namespace {

constexpr uint32_t kReplacementChar = 0xFFFD;

class IconvDecoder : public rtf::MultiByteDecoder {
 public:
  ~IconvDecoder() override {
    for (Converter& c : converters_)
      if (c.handle != kNone) iconv_close(c.handle);
  }

  uint32_t DecodePair(int codePage, unsigned char lead, unsigned char trail) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    iconv_t handle = HandleFor(codePage);
    if (handle == kNone) return kReplacementChar;
    char in[2];
    size_t inLeft = 0;
    if (lead != 0) in[inLeft++] = static_cast<char>(lead);
    in[inLeft++] = static_cast<char>(trail);
    unsigned char out[8];
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(handle, nullptr, nullptr, nullptr, nullptr);  // a fresh state per character
    if (iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
        inLeft != 0 || sizeof out - outLeft != 4) {
      return kReplacementChar;
    }
    // UTF-32LE: one code point.
    const uint32_t cp = out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
    return cp == 0 || cp > 0x10FFFF ? kReplacementChar : cp;
  }

 private:
  struct Converter {
    int codePage;
    const char* name;
    iconv_t handle;
    bool tried;
  };
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

  iconv_t HandleFor(int codePage) const {
    for (Converter& c : converters_) {
      if (c.codePage != codePage) continue;
      if (!c.tried) {
        c.tried = true;
        c.handle = iconv_open("UTF-32LE", c.name);
      }
      return c.handle;
    }
    return kNone;
  }

  mutable std::mutex mutex_;
  // clang-format off
  mutable Converter converters_[4] = {
      {932, "CP932", kNone, false},
      {936, "CP936", kNone, false},
      {949, "CP949", kNone, false},
      {950, "CP950", kNone, false},
  };
  // clang-format on
};

}  // namespace

std::string AnsiToUtf8(const std::string& text) { return text; }

bool Utf8ToAnsi(const std::string& text, std::string* out) {
  *out = text;
  return true;
}

const rtf::MultiByteDecoder& SystemCodePageDecoder() {
  static const IconvDecoder decoder;
  return decoder;
}

}  // namespace platform
