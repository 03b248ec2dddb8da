#include "platform/rtf_text.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/fs.h"

namespace platform {
namespace {

// ---------------------------------------------------------------------------
// Code pages. Each table gives the code points of the bytes 0x80..0xFF; the
// bytes a code page leaves undefined map to the C1 control of the same value,
// as the system's conversion does.

static const uint16_t kCp1250[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

static const uint16_t kCp1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// 1252 differs from Latin-1 only in 0x80..0x9F.
static const uint16_t kCp1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

constexpr int kCodePageUtf8 = 65001;

struct CodePageTable {
  int codePage;
  const uint16_t* high;  // code points of 0x80..0xFF
};

static const CodePageTable kCodePages[] = {
    {1250, kCp1250},
    {1251, kCp1251},
    {1252, kCp1252},
};

// Unknown code pages read as 1252: the text stays valid, and for the Western
// documents that are most of what we see it is even right.
const uint16_t* HighByteTable(int codePage) {
  for (const CodePageTable& t : kCodePages)
    if (t.codePage == codePage) return t.high;
  return kCp1252;
}

void AppendUtf8(uint32_t cp, std::string* out) {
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

constexpr uint32_t kReplacementChar = 0xFFFD;

// Length of the well-formed UTF-8 sequence at s[i], or 0 when there is none
// (overlong forms, surrogates and values above U+10FFFF are not well formed).
size_t Utf8SequenceLength(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t len;
  uint32_t min;
  uint32_t cp;
  if ((c & 0xE0) == 0xC0) {
    len = 2, min = 0x80, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, min = 0x800, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, min = 0x10000, cp = c & 0x07;
  } else {
    return 0;
  }
  if (s.size() - i < len) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
  return len;
}

bool IsValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Every byte that does not start a well-formed sequence becomes U+FFFD.
std::string SanitizeUtf8(const std::string& s) {
  if (IsValidUtf8(s)) return s;
  std::string out;
  out.reserve(s.size() + s.size() / 2);
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8SequenceLength(s, i);
    if (n == 0) {
      AppendUtf8(kReplacementChar, &out);
      ++i;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

// A file that is not RTF, as the control shows it: as text in the system's
// code page, which on Linux is UTF-8. Bytes that are not UTF-8 are taken as
// 1252 (the code page such files most likely come from). NUL ends a text in
// the control, here it is only dropped.
std::string PlainFileText(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  const bool utf8 = IsValidUtf8(bytes);
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0) continue;
    if (c < 0x80 || utf8)
      text.push_back(ch);
    else
      AppendUtf8(kCp1252[c - 0x80], &text);
  }
  return text;
}

// ---------------------------------------------------------------------------
// Control words.

enum class WordKind : uint8_t {
  kDestination,  // the rest of the group holds no body text
  kParagraph,    // paragraph mark: a line break, dropped at the very end
  kLine,         // line break inside a paragraph
  kTab,
  kChar,         // one character, the code point in value
  kUnicode,      // \uN
  kUnicodeSkip,  // \ucN
  kCodePage,     // \ansicpgN
  kAnsi,         // \ansi: code page 1252 until \ansicpg says otherwise
  kUtf8Rtf,      // \urtf: the document's bytes are UTF-8
  kBinary,       // \binN: N bytes of binary data follow
};

struct ControlWord {
  const char* name;
  WordKind kind;
  uint32_t value;
};

// Sorted by name (checked at compile time below) for the binary search.
// Destinations that writers mark with \* are skipped through the \* anyway;
// the list holds those that come without it, and a few that sometimes do.
static constexpr ControlWord kControlWords[] = {
    {"aftncn", WordKind::kDestination, 0},
    {"aftnsep", WordKind::kDestination, 0},
    {"aftnsepc", WordKind::kDestination, 0},
    {"annotation", WordKind::kDestination, 0},
    {"ansi", WordKind::kAnsi, 0},
    {"ansicpg", WordKind::kCodePage, 0},
    {"atnauthor", WordKind::kDestination, 0},
    {"atndate", WordKind::kDestination, 0},
    {"atnicn", WordKind::kDestination, 0},
    {"atnid", WordKind::kDestination, 0},
    {"atnparent", WordKind::kDestination, 0},
    {"atnref", WordKind::kDestination, 0},
    {"atntime", WordKind::kDestination, 0},
    {"author", WordKind::kDestination, 0},
    {"bin", WordKind::kBinary, 0},
    {"bkmkend", WordKind::kDestination, 0},
    {"bkmkstart", WordKind::kDestination, 0},
    {"bullet", WordKind::kChar, 0x2022},
    {"buptim", WordKind::kDestination, 0},
    {"cell", WordKind::kTab, 0},
    {"colorschememapping", WordKind::kDestination, 0},
    {"colortbl", WordKind::kDestination, 0},
    {"comment", WordKind::kDestination, 0},
    {"creatim", WordKind::kDestination, 0},
    {"datastore", WordKind::kDestination, 0},
    {"docvar", WordKind::kDestination, 0},
    {"emdash", WordKind::kChar, 0x2014},
    {"emspace", WordKind::kChar, 0x2003},
    {"endash", WordKind::kChar, 0x2013},
    {"enspace", WordKind::kChar, 0x2002},
    {"filetbl", WordKind::kDestination, 0},
    {"fldinst", WordKind::kDestination, 0},
    {"fonttbl", WordKind::kDestination, 0},
    {"footer", WordKind::kDestination, 0},
    {"footerf", WordKind::kDestination, 0},
    {"footerl", WordKind::kDestination, 0},
    {"footerr", WordKind::kDestination, 0},
    {"footnote", WordKind::kDestination, 0},
    {"ftncn", WordKind::kDestination, 0},
    {"ftnsep", WordKind::kDestination, 0},
    {"ftnsepc", WordKind::kDestination, 0},
    {"generator", WordKind::kDestination, 0},
    {"header", WordKind::kDestination, 0},
    {"headerf", WordKind::kDestination, 0},
    {"headerl", WordKind::kDestination, 0},
    {"headerr", WordKind::kDestination, 0},
    {"info", WordKind::kDestination, 0},
    {"keywords", WordKind::kDestination, 0},
    {"latentstyles", WordKind::kDestination, 0},
    {"ldblquote", WordKind::kChar, 0x201C},
    {"line", WordKind::kLine, 0},
    {"listoverridetable", WordKind::kDestination, 0},
    {"listtable", WordKind::kDestination, 0},
    {"lquote", WordKind::kChar, 0x2018},
    {"ltrmark", WordKind::kChar, 0x200E},
    {"nestcell", WordKind::kTab, 0},
    {"nestrow", WordKind::kParagraph, 0},
    {"nonshppict", WordKind::kDestination, 0},
    {"objalias", WordKind::kDestination, 0},
    {"objclass", WordKind::kDestination, 0},
    {"objdata", WordKind::kDestination, 0},
    {"objname", WordKind::kDestination, 0},
    {"objsect", WordKind::kDestination, 0},
    {"objtime", WordKind::kDestination, 0},
    {"operator", WordKind::kDestination, 0},
    {"page", WordKind::kParagraph, 0},
    {"par", WordKind::kParagraph, 0},
    {"pgdsctbl", WordKind::kDestination, 0},
    {"pict", WordKind::kDestination, 0},
    {"pn", WordKind::kDestination, 0},
    {"pntext", WordKind::kDestination, 0},
    {"pntxta", WordKind::kDestination, 0},
    {"pntxtb", WordKind::kDestination, 0},
    {"printim", WordKind::kDestination, 0},
    {"private", WordKind::kDestination, 0},
    {"qmspace", WordKind::kChar, 0x2005},
    {"rdblquote", WordKind::kChar, 0x201D},
    {"revtbl", WordKind::kDestination, 0},
    {"revtim", WordKind::kDestination, 0},
    {"row", WordKind::kParagraph, 0},
    {"rquote", WordKind::kChar, 0x2019},
    {"rsidtbl", WordKind::kDestination, 0},
    {"rtlmark", WordKind::kChar, 0x200F},
    {"rxe", WordKind::kDestination, 0},
    {"sect", WordKind::kParagraph, 0},
    {"stylesheet", WordKind::kDestination, 0},
    {"subject", WordKind::kDestination, 0},
    {"tab", WordKind::kTab, 0},
    {"tc", WordKind::kDestination, 0},
    {"template", WordKind::kDestination, 0},
    {"themedata", WordKind::kDestination, 0},
    {"title", WordKind::kDestination, 0},
    {"txe", WordKind::kDestination, 0},
    {"u", WordKind::kUnicode, 0},
    {"uc", WordKind::kUnicodeSkip, 0},
    {"urtf", WordKind::kUtf8Rtf, 0},
    {"userprops", WordKind::kDestination, 0},
    {"xe", WordKind::kDestination, 0},
    {"xmlnstbl", WordKind::kDestination, 0},
    {"zwbo", WordKind::kChar, 0x200B},
    {"zwj", WordKind::kChar, 0x200D},
    {"zwnj", WordKind::kChar, 0x200C},
};

constexpr int CompareNames(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

constexpr bool ControlWordsSorted() {
  for (size_t i = 1; i < sizeof(kControlWords) / sizeof(kControlWords[0]); ++i)
    if (CompareNames(kControlWords[i - 1].name, kControlWords[i].name) >= 0) return false;
  return true;
}
static_assert(ControlWordsSorted(), "kControlWords must be sorted by name");

const ControlWord* FindControlWord(const char* name) {
  size_t lo = 0, hi = sizeof(kControlWords) / sizeof(kControlWords[0]);
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int c = CompareNames(name, kControlWords[mid].name);
    if (c == 0) return &kControlWords[mid];
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The reader.

// Groups deeper than this share the \ucN of the deepest kept one, so memory
// stays bounded whatever the nesting. Real documents stay far below it.
constexpr size_t kMaxKeptGroups = 4096;
// Names longer than the 32 letters RTF allows cannot be ours.
constexpr size_t kMaxWordLength = 32;

bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class RtfReader {
 public:
  explicit RtfReader(const std::string& rtf)
      : p_(reinterpret_cast<const unsigned char*>(rtf.data())), end_(p_ + rtf.size()) {
    out_.reserve(rtf.size() / 2);
  }

  std::string Read() {
    while (p_ < end_ && !done_) {
      const unsigned char c = *p_++;
      switch (c) {
        case '{':
          OpenGroup();
          break;
        case '}':
          CloseGroup();
          break;
        case '\\':
          ReadControl();
          break;
        case '\r':
        case '\n':
          break;  // line ends in the file are layout, not text
        case '\0':
          DocumentByte(' ');  // the control shows a raw NUL as a blank
          break;
        default:
          DocumentByte(c);
          break;
      }
    }
    FlushSurrogate();
    // The control keeps no empty paragraph after the last mark.
    if (endsWithParagraph_) out_.resize(out_.size() - 2);
    return SanitizeUtf8(out_);
  }

 private:
  // Everything inside a skipped group is skipped too, so one depth says
  // where skipping began, exactly at any nesting.
  bool Skipping() const { return skipFrom_ != 0; }
  void SkipRestOfGroup() {
    if (!Skipping()) skipFrom_ = depth_;
  }
  int& UnicodeSkip() { return unicodeSkips_.back(); }

  void OpenGroup() {
    pendingFallback_ = 0;
    ++depth_;
    if (unicodeSkips_.empty())
      unicodeSkips_.push_back(1);
    else if (unicodeSkips_.size() < kMaxKeptGroups)
      unicodeSkips_.push_back(unicodeSkips_.back());
  }

  void CloseGroup() {
    pendingFallback_ = 0;
    if (skipFrom_ == depth_) skipFrom_ = 0;
    if (depth_ <= unicodeSkips_.size()) unicodeSkips_.pop_back();
    if (--depth_ == 0) done_ = true;  // the document group has ended
  }

  // A byte of the document's text, raw or as \'hh. Control bytes are text
  // too, except those that would end it or break its lines.
  void DocumentByte(unsigned char c) {
    if (ConsumeFallback() || Skipping()) return;
    if (c == '\0' || c == '\r' || c == '\n') return;
    if (c < 0x80)
      Emit(c);
    else if (codePage_ == kCodePageUtf8)
      EmitRawUtf8Byte(c);  // checked as a whole at the end
    else
      Emit(HighByteTable(codePage_)[c - 0x80]);
  }

  // The characters after \uN that readers without Unicode show instead: text
  // bytes, \'hh and the escaped \{ \} \\ count; a brace or any other control
  // ends the fallback early, as the control handles it.
  bool ConsumeFallback() {
    if (pendingFallback_ == 0) return false;
    --pendingFallback_;
    return true;
  }

  void ReadControl() {
    if (p_ == end_) {
      done_ = true;
      return;
    }
    const unsigned char c = *p_;
    if (IsLetter(c)) {
      ReadControlWord();
      return;
    }
    ++p_;
    switch (c) {
      case '\'':
        ReadHexByte();
        return;
      case '\\':
      case '{':
      case '}':
        DocumentByte(c);
        return;
      default:
        break;
    }
    pendingFallback_ = 0;
    if (Skipping()) return;
    switch (c) {
      case '*':
        SkipRestOfGroup();
        break;
      case '\r':
      case '\n':
        Paragraph();
        break;
      case '~':
        Emit(0x00A0);
        break;
      case '_':
        Emit('-');  // non-breaking hyphen
        break;
      case ':':
        Emit(':');  // an index subentry mark; outside an index entry the control shows it
        break;
      default:
        break;  // \- optional hyphen, \| and the rest show nothing
    }
  }

  void ReadHexByte() {
    if (end_ - p_ < 2) {
      done_ = true;
      return;
    }
    const int hi = HexValue(p_[0]);
    const int lo = HexValue(p_[1]);
    if (hi < 0 || lo < 0) {
      done_ = true;  // the control stops reading at a malformed \'hh as well
      return;
    }
    p_ += 2;
    DocumentByte(static_cast<unsigned char>(hi * 16 + lo));
  }

  void ReadControlWord() {
    char name[kMaxWordLength + 1];
    size_t length = 0;
    bool tooLong = false;
    while (p_ < end_ && IsLetter(*p_)) {
      if (length < kMaxWordLength)
        name[length++] = static_cast<char>(*p_);
      else
        tooLong = true;
      ++p_;
    }
    name[length] = '\0';

    bool hasParam = false;
    bool negative = false;
    int64_t param = 0;
    if (end_ - p_ >= 2 && *p_ == '-' && IsDigit(p_[1])) {
      negative = true;
      ++p_;
    }
    while (p_ < end_ && IsDigit(*p_)) {
      hasParam = true;
      if (param < (int64_t{1} << 32)) param = param * 10 + (*p_ - '0');  // saturates
      ++p_;
    }
    if (negative) param = -param;
    if (param > INT32_MAX) param = INT32_MAX;
    if (param < INT32_MIN) param = INT32_MIN;
    if (p_ < end_ && *p_ == ' ') ++p_;  // the delimiter belongs to the word

    pendingFallback_ = 0;
    const ControlWord* word = tooLong ? nullptr : FindControlWord(name);
    if (word == nullptr) return;  // formatting and everything else we do not show
    ApplyControlWord(*word, hasParam, static_cast<int32_t>(param));
  }

  void ApplyControlWord(const ControlWord& word, bool hasParam, int32_t param) {
    if (word.kind == WordKind::kBinary) {
      // Binary data may hold any byte, braces too; it is never text.
      const int64_t n = hasParam && param > 0 ? param : 0;
      p_ += n < end_ - p_ ? n : end_ - p_;
      return;
    }
    if (Skipping()) return;
    switch (word.kind) {
      case WordKind::kDestination:
        SkipRestOfGroup();
        break;
      case WordKind::kParagraph:
        Paragraph();
        break;
      case WordKind::kLine:
        LineBreak();
        break;
      case WordKind::kTab:
        Emit('\t');
        break;
      case WordKind::kChar:
        Emit(word.value);
        break;
      case WordKind::kUnicode:
        if (hasParam) UnicodeChar(param);
        break;
      case WordKind::kUnicodeSkip:
        UnicodeSkip() = hasParam ? (param > 0 ? param : 0) : 1;
        break;
      case WordKind::kCodePage:
        if (hasParam) codePage_ = param;
        break;
      case WordKind::kAnsi:
        codePage_ = 1252;
        break;
      case WordKind::kUtf8Rtf:
        codePage_ = kCodePageUtf8;
        break;
      case WordKind::kBinary:
        break;
    }
  }

  // \uN: N is a signed 16-bit value (writers put code points above 32767 as
  // negative numbers); characters beyond the BMP come as surrogate pairs.
  void UnicodeChar(int32_t n) {
    uint32_t cp = n < 0 && n >= -32768 ? static_cast<uint32_t>(n + 65536)
                                      : static_cast<uint32_t>(n);
    if (n < -32768) cp = kReplacementChar;
    if (cp >= 0xD800 && cp < 0xDC00) {
      FlushSurrogate();
      highSurrogate_ = cp;
    } else if (cp >= 0xDC00 && cp < 0xE000) {
      if (highSurrogate_ != 0) {
        const uint32_t full = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00);
        highSurrogate_ = 0;
        Emit(full);
      } else {
        Emit(kReplacementChar);
      }
    } else if (cp == '\r' || cp == '\n') {
      LineBreak();
    } else {
      Emit(cp > 0x10FFFF ? kReplacementChar : cp);
    }
    pendingFallback_ = UnicodeSkip();
  }

  void LineBreak() {
    FlushSurrogate();
    out_ += "\r\n";
    endsWithParagraph_ = false;
  }

  void Paragraph() {
    LineBreak();
    endsWithParagraph_ = true;
  }

  void FlushSurrogate() {
    if (highSurrogate_ == 0) return;
    highSurrogate_ = 0;
    AppendUtf8(kReplacementChar, &out_);
  }

  // NUL would end the text for every reader of it.
  void Emit(uint32_t cp) {
    if (cp == 0) return;
    FlushSurrogate();
    endsWithParagraph_ = false;
    AppendUtf8(cp, &out_);
  }

  void EmitRawUtf8Byte(unsigned char c) {
    FlushSurrogate();
    endsWithParagraph_ = false;
    out_.push_back(static_cast<char>(c));
  }

  const unsigned char* p_;
  const unsigned char* const end_;
  size_t depth_ = 0;               // open groups, the document's included
  size_t skipFrom_ = 0;            // depth of the skipped group, 0 when none
  std::vector<int> unicodeSkips_;  // \ucN of the open groups, up to kMaxKeptGroups
  bool done_ = false;
  int codePage_ = 1252;
  int pendingFallback_ = 0;
  uint32_t highSurrogate_ = 0;  // a \uN high surrogate waiting for its pair
  bool endsWithParagraph_ = false;
  std::string out_;
};

bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Documents larger than this are not notes; refusing them keeps a 32-bit
// process from running out of address space on a damaged file.
constexpr int64_t kMaxRtfFileSize = 256 * 1024 * 1024;

class FileCloser {
 public:
  explicit FileCloser(FileHandle h) : h_(h) {}
  ~FileCloser() { CloseFile(h_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  FileHandle h_;
};

}  // namespace

std::string RtfToPlainText(const std::string& rtf) {
  // The control takes a stream for RTF by these opening bytes and nothing else.
  if (!StartsWith(rtf, "{\\rtf") && !StartsWith(rtf, "{\\urtf")) return PlainFileText(rtf);
  return RtfReader(rtf).Read();
}

int RtfMaxGroupDepth(const std::string& rtf) {
  int64_t depth = 0, deepest = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    switch (rtf[i]) {
      case '\\':
        ++i;  // whatever follows is escaped, a brace included
        break;
      case '{':
        if (++depth > deepest) deepest = depth;
        break;
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest > INT32_MAX ? INT32_MAX : static_cast<int>(deepest);
}

std::string ReadRtfFile(const std::string& path) {
  OpenFlags flags;
  flags.read = true;
  flags.shareRead = true;
  flags.shareWrite = true;
  const FileHandle h = OpenFile(path, flags);
  if (h == kInvalidFile) throw std::runtime_error("Cannot open RTF file '" + path + "'");
  FileCloser closer(h);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const int n = ReadFile(h, buffer, sizeof buffer);
    if (n < 0) throw std::runtime_error("Cannot read RTF file '" + path + "'");
    if (n == 0) break;
    if (static_cast<int64_t>(bytes.size()) + n > kMaxRtfFileSize)
      throw std::runtime_error("RTF file '" + path + "' is too large");
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace platform
