// Code pages of RTF text: the tables of the single-byte Windows code pages,
// the lead bytes of the double-byte ones, the font charsets that name a code
// page, and the two symbol fonts whose bytes writers use for bullets. The
// double-byte code pages (932, 936, 949, 950) are too large to keep here:
// their characters come from a decoder the caller provides (the system's
// converter); without one they read as 1252, as unknown code pages do.
#pragma once
#include <cstdint>

namespace rtf {

constexpr int kCodePageUtf8 = 65001;
// Not Windows code pages: the byte values of a symbol font.
constexpr int kCodePageSymbol = -1;     // the Symbol font (Greek letters, math, bullets)
constexpr int kCodePageWingdings = -2;  // the Wingdings font (bullets, arrows, marks)

// The system's converter for the double-byte code pages.
class MultiByteDecoder {
 public:
  virtual ~MultiByteDecoder() = default;
  // The code point of the character lead, trail in the code page (lead 0:
  // the single byte trail), or 0xFFFD.
  virtual uint32_t DecodePair(int codePage, unsigned char lead, unsigned char trail) const = 0;
};

// The code points of bytes 0x80..0xFF, or nullptr for a code page without a
// table here (bytes a code page leaves undefined map to the C1 control of
// the same value, as the system's conversion does).
const uint16_t* SingleByteTable(int codePage);
// 1252's table, which unknown code pages read as.
const uint16_t* WesternTable();

// Whether the byte starts a two-byte character in a double-byte code page.
bool IsDoubleByteCodePage(int codePage);
bool IsLeadByte(int codePage, unsigned char byte);

// The code point of a byte of a symbol font (kCodePageSymbol or kCodePageWingdings).
uint32_t SymbolFontChar(int codePage, unsigned char byte);

// The code page a font's \fcharsetN names; 0 when it names none (the
// document's code page applies). Symbol charset 2 gives kCodePageSymbol.
int CodePageOfCharset(int charset);

}  // namespace rtf
