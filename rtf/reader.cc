#include "rtf/reader.h"

#include <algorithm>
#include <cstring>

#include "rtf/word_index.h"
#include "textops/hex.h"

namespace rtf {
namespace {

constexpr uint32_t kReplacementChar = 0xFFFD;
// Names longer than the 32 letters RTF allows cannot be anybody's.
constexpr size_t kMaxWordLength = 32;

// Bytes that are text as they are in every code page but a symbol font's.
bool IsPlainText(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '\\' && c != '{' && c != '}';
}

// Eight bytes at once, as a little-endian number.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the targets are little endian");
constexpr uint64_t kEachByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;
// A high bit set where... some byte is zero (exact as a yes or no).
uint64_t AnyZeroByte(uint64_t x) { return (x - kEachByte) & ~x & kHighBits; }

// A high bit set where some byte is \\, { or } (the lowest one exact).
uint64_t AnySpecialByte(uint64_t x) {
  return AnyZeroByte(x ^ (kEachByte * '\\')) | AnyZeroByte(x ^ (kEachByte * '{')) |
         AnyZeroByte(x ^ (kEachByte * '}'));
}

// The first \\, { or } from p, or end: what ends the data of a picture or
// the text of a skipped group.
const unsigned char* SpecialByte(const unsigned char* p, const unsigned char* end) {
  while (end - p >= 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    if (const uint64_t special = AnySpecialByte(x)) return p + (__builtin_ctzll(special) >> 3);
    p += 8;
  }
  while (p < end && *p != '\\' && *p != '{' && *p != '}') ++p;
  return p;
}

// The end of the run of plain text bytes (IsPlainText) from p: text runs
// between control words are most of a note's bytes.
const unsigned char* PlainTextEnd(const unsigned char* p, const unsigned char* end) {
  while (end - p >= 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    const uint64_t below = (x - kEachByte * 0x20) & ~x & kHighBits;  // a byte < 0x20
    const uint64_t stop = below | AnySpecialByte(x) | (x & kHighBits);
    if (stop != 0) {
      // The lowest flag is a true one (a false one only follows a true one,
      // in the byte above it; little endian: the next byte).
      p += __builtin_ctzll(stop) >> 3;
      break;
    }
    p += 8;
  }
  while (p < end && IsPlainText(*p)) ++p;
  return p;
}

// Letters and digits by a table: a control word's every byte is asked.
struct ByteClasses {
  static constexpr uint8_t kLetter = 1, kDigit = 2;
  uint8_t of[256] = {};
  ByteClasses() {
    for (int c = 'a'; c <= 'z'; ++c) of[c] = of[c - 'a' + 'A'] = kLetter;
    for (int c = '0'; c <= '9'; ++c) of[c] = kDigit;
  }
};
const ByteClasses kByteClasses;

bool IsLetter(unsigned char c) { return kByteClasses.of[c] == ByteClasses::kLetter; }
bool IsDigit(unsigned char c) { return kByteClasses.of[c] == ByteClasses::kDigit; }

// The words the reader handles itself.
enum class Own : uint8_t {
  kChar,
  kUnicode,
  kUnicodeSkip,
  kCodePage,
  kNamedCodePage,
  kAnsi,
  kUtf8Rtf,
  kBinary
};

struct OwnWord {
  const char* name;
  Own kind;
  uint32_t value;
};

// Kept sorted by name (checked at compile time below), so that a word
// added twice shows.
// clang-format off
static constexpr OwnWord kOwnWords[] = {
    {"ansi", Own::kAnsi, 0},
    {"ansicpg", Own::kCodePage, 0},
    {"bin", Own::kBinary, 0},
    {"bullet", Own::kChar, 0x2022},
    {"emdash", Own::kChar, 0x2014},
    {"emspace", Own::kChar, 0x2003},
    {"endash", Own::kChar, 0x2013},
    {"enspace", Own::kChar, 0x2002},
    {"ldblquote", Own::kChar, 0x201C},
    {"lquote", Own::kChar, 0x2018},
    {"ltrmark", Own::kChar, 0x200E},
    {"mac", Own::kNamedCodePage, 10000},
    {"pc", Own::kNamedCodePage, 437},
    {"pca", Own::kNamedCodePage, 850},
    {"qmspace", Own::kChar, 0x2005},
    {"rdblquote", Own::kChar, 0x201D},
    {"rquote", Own::kChar, 0x2019},
    {"rtlmark", Own::kChar, 0x200F},
    {"u", Own::kUnicode, 0},
    {"uc", Own::kUnicodeSkip, 0},
    {"urtf", Own::kUtf8Rtf, 0},
    {"zwbo", Own::kChar, 0x200B},
    {"zwj", Own::kChar, 0x200D},
    {"zwnj", Own::kChar, 0x200C},
};
// clang-format on

constexpr int CompareNames(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

constexpr bool OwnWordsSorted() {
  for (size_t i = 1; i < sizeof(kOwnWords) / sizeof(kOwnWords[0]); ++i)
    if (CompareNames(kOwnWords[i - 1].name, kOwnWords[i].name) >= 0) return false;
  return true;
}
static_assert(OwnWordsSorted(), "kOwnWords must be sorted by name");

const OwnWord* FindOwnWord(const ControlWord& word) {
  static const WordIndex index(kOwnWords, sizeof kOwnWords / sizeof kOwnWords[0],
                               sizeof kOwnWords[0]);
  const long i = index.Find(word.name, word.length, word.hash);
  return i < 0 ? nullptr : &kOwnWords[i];
}

// A word the reader reports for what the input spells otherwise (an
// escaped line end, a \u of a line break). Its name is padded as the
// words' indexes want it.
struct SynthesizedName {
  char letters[WordIndex::kNamePadding];
};
constexpr SynthesizedName kParName = {"par"}, kLineName = {"line"};
// \- (an optional hyphen): the sink decides whether it shows one.
constexpr SynthesizedName kOptionalHyphenName = {"shy"};

ControlWord SynthesizedWord(const SynthesizedName& name) {
  return {name.letters,
          false,
          0,
          false,
          static_cast<uint32_t>(std::strlen(name.letters)),
          WordIndex::Hash(name.letters)};
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when there is none
// (overlong forms, surrogates and values above U+10FFFF are not well formed).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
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

}  // namespace

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    // ASCII, eight bytes at a time.
    uint64_t eight;
    while (s.size() - i >= 8 &&
           (std::memcpy(&eight, s.data() + i, 8), (eight & 0x8080808080808080ull) == 0))
      i += 8;
    if (i == s.size()) break;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t n = Utf8SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + s.size() / 2);
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8SequenceLength(s, i);
    if (n == 0) {
      AppendUtf8(kReplacementChar, &out);
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

Reader::Reader(std::string_view rtf, Sink* sink, const MultiByteDecoder* decoder,
               InputRelease* release)
    : p_(reinterpret_cast<const unsigned char*>(rtf.data())),
      end_(p_ + rtf.size()),
      sink_(sink),
      decoder_(decoder),
      release_(release),
      nextRelease_(p_) {}

// What is read is let go, all but a run of text that waits in the input.
void Reader::Release() {
  const unsigned char* keep = p_;
  if (plainRunLength_ > 0) keep = std::min(keep, reinterpret_cast<const unsigned char*>(plainRun_));
  release_->Before(reinterpret_cast<const char*>(keep));
  nextRelease_ = end_ - p_ > static_cast<ptrdiff_t>(kReleaseStep) ? p_ + kReleaseStep : end_;
}

void Reader::Read() {
  while (p_ < end_ && !done_) {
    if (release_ && p_ >= nextRelease_) Release();
    const unsigned char c = *p_++;
    switch (c) {
      case '{': OpenGroup(); break;
      case '}': CloseGroup(); break;
      case '\\': ReadControl(); break;
      case '\r':
      case '\n': break;  // line ends in the file are layout, not text
      default:
        if (starPending_) AfterStar();
        if (Skipping()) {
          // Nothing in a skipped group is heard, and what is pending (a
          // \uN fallback) ends with the group or the next control.
          SkipToSpecial();
          break;
        }
        if (c >= 0x20 && c < 0x80 && pendingFallback_ == 0 && leadByte_ == 0 &&
            highSurrogate_ == 0 && !Raw() && TextCodePage() >= 0) {
          // The common case: a run of ASCII text, which every code page
          // reads as itself.
          const unsigned char* start = p_ - 1;
          p_ = PlainTextEnd(p_, end_);
          const char* run = reinterpret_cast<const char*>(start);
          const size_t length = static_cast<size_t>(p_ - start);
          if (plainRunLength_ == 0 && text_.empty()) {
            plainRun_ = run;
            plainRunLength_ = length;
          } else {
            PendingText().append(run, length);
          }
          break;
        }
        if (Raw()) {
          // Picture data: pass runs of bytes up to the next control or brace.
          const unsigned char* start = p_ - 1;
          p_ = SpecialByte(p_, end_);
          Flush();
          sink_->RawBytes(reinterpret_cast<const char*>(start), static_cast<size_t>(p_ - start));
        } else {
          DocumentByte(c == '\0' ? ' ' : c);  // the control shows a raw NUL as a blank
        }
        break;
    }
  }
  FlushPendingSurrogate();
}

void Reader::SkipToSpecial() { p_ = SpecialByte(p_, end_); }

void Reader::SetGroupCodePage(int codePage) {
  if (!groups_.empty()) groups_.back().codePage = codePage;
}

void Reader::FlushPendingSurrogate() {
  if (highSurrogate_ != 0) {
    highSurrogate_ = 0;
    AppendUtf8(kReplacementChar, &PendingText());
  }
  Flush();
}

// The pending text as a buffer that more text can join.
std::string& Reader::PendingText() {
  if (plainRunLength_ != 0) {
    text_.append(plainRun_, plainRunLength_);
    plainRunLength_ = 0;
  }
  return text_;
}

void Reader::Flush() {
  if (plainRunLength_ != 0) {
    const size_t length = plainRunLength_;
    plainRunLength_ = 0;
    sink_->Text(std::string_view(plainRun_, length), true);
    return;
  }
  if (text_.empty()) return;
  sink_->Text(text_, textWellFormed_);
  text_.clear();
  textWellFormed_ = true;
}

int Reader::TextCodePage() const {
  const int groupPage = groups_.empty() ? 0 : groups_.back().codePage;
  return groupPage != 0 ? groupPage : codePage_;
}

WordAction Reader::CallWord(const ControlWord& word) {
  Flush();
  return sink_->Word(word);
}

// A \* is followed by the word that names its destination; anything else
// means the rest of the group is nobody's.
void Reader::AfterStar() {
  starPending_ = false;
  if (!Skipping()) skipFrom_ = depth_;
}

void Reader::OpenGroup() {
  if (starPending_) AfterStar();
  pendingFallback_ = 0;
  leadByte_ = 0;
  ++depth_;
  if (groups_.empty())
    groups_.push_back({1, 0});
  else if (groups_.size() < kMaxKeptGroups)
    groups_.push_back(groups_.back());
  if (!Skipping()) {
    Flush();
    sink_->GroupOpen();
  }
}

void Reader::CloseGroup() {
  starPending_ = false;
  pendingFallback_ = 0;
  leadByte_ = 0;
  const bool heard = !Skipping() || skipFrom_ == depth_;
  if (skipFrom_ == depth_) skipFrom_ = 0;
  if (rawFrom_ == depth_) rawFrom_ = 0;
  if (depth_ <= groups_.size() && !groups_.empty()) groups_.pop_back();
  if (heard) {
    Flush();
    sink_->GroupClose();
  }
  if (--depth_ == 0) done_ = true;  // the document group has ended
}

// A byte of the document's text, raw or as \'hh. Control bytes are text
// too, except those that would end it or break its lines.
void Reader::DocumentByte(unsigned char c) {
  if (ConsumeFallback() || Skipping()) return;
  if (Raw()) return;  // a \'hh among picture data is nobody's text
  if (c == '\0' || c == '\r' || c == '\n') return;
  const int page = TextCodePage();
  if (page < 0) {
    Emit(SymbolFontChar(page, c));
    return;
  }
  if (leadByte_ != 0) {
    const unsigned char lead = leadByte_;
    leadByte_ = 0;
    Emit(decoder_->DecodePair(page, lead, c));
    return;
  }
  if (c < 0x80) {
    Emit(c);
  } else if (page == kCodePageUtf8) {
    EmitRawUtf8Byte(c);  // checked by the sink
  } else if (decoder_ != nullptr && IsDoubleByteCodePage(page)) {
    if (IsLeadByte(page, c))
      leadByte_ = c;
    else
      Emit(decoder_->DecodePair(page, 0, c));
  } else {
    const uint16_t* table = SingleByteTable(page);
    Emit((table ? table : WesternTable())[c - 0x80]);
  }
}

bool Reader::ConsumeFallback() {
  if (pendingFallback_ == 0) return false;
  --pendingFallback_;
  return true;
}

void Reader::ReadControl() {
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
  if (starPending_) {
    starPending_ = false;
    if (!Skipping()) skipFrom_ = depth_;
  }
  switch (c) {
    case '\'': ReadHexByte(); return;
    case '\\':
    case '{':
    case '}': DocumentByte(c); return;
    default: break;
  }
  pendingFallback_ = 0;
  leadByte_ = 0;
  if (Skipping()) return;
  switch (c) {
    case '*': starPending_ = true; break;
    case '\r':
    case '\n': CallWord(SynthesizedWord(kParName)); break;
    case '~': Emit(0x00A0); break;
    case '_': Emit(sink_->NonBreakingHyphen()); break;
    case ':':
      Emit(':');  // an index subentry mark; outside an index entry the control shows it
      break;
    case '-': CallWord(SynthesizedWord(kOptionalHyphenName)); break;
    default: break;  // \| and the rest show nothing
  }
}

void Reader::ReadHexByte() {
  if (end_ - p_ < 2) {
    done_ = true;
    return;
  }
  const int byte = textops::HexByteValue(reinterpret_cast<const char*>(p_));
  if (byte < 0) {
    done_ = true;  // the control stops reading at a malformed \'hh as well
    return;
  }
  p_ += 2;
  DocumentByte(static_cast<unsigned char>(byte));
}

void Reader::ReadControlWord() {
  static_assert(kMaxWordLength == WordIndex::kMaxName, "the indexes' longest name");
  char name[kMaxWordLength + WordIndex::kNamePadding];
  size_t length = 0;
  bool tooLong = false;
  uint32_t hash = WordIndex::kHashStart;
  while (p_ < end_ && IsLetter(*p_)) {
    if (length < kMaxWordLength) {
      name[length++] = static_cast<char>(*p_);
      hash = WordIndex::HashStep(hash, *p_);
    } else {
      tooLong = true;
    }
    ++p_;
  }
  std::memset(name + length, 0, WordIndex::kNamePadding);  // the name's end, and its padding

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
  const bool starred = starPending_;
  starPending_ = false;
  if (tooLong) {
    if (starred && !Skipping()) skipFrom_ = depth_;
    return;
  }
  ApplyWord({name, hasParam, static_cast<int32_t>(param), starred, static_cast<uint32_t>(length),
             WordIndex::HashEnd(hash)});
}

void Reader::ApplyWord(const ControlWord& word) {
  const OwnWord* own = FindOwnWord(word);
  if (own != nullptr && own->kind == Own::kBinary) {
    // Binary data may hold any byte, braces too; it is never text.
    const int64_t n = word.hasParam && word.param > 0 ? word.param : 0;
    const int64_t available = end_ - p_;
    const int64_t taken = n < available ? n : available;
    if (Raw() && !Skipping() && !word.starred && taken > 0) {
      Flush();
      sink_->Binary(reinterpret_cast<const char*>(p_), static_cast<size_t>(taken));
    }
    p_ += taken;
    if (word.starred && !Skipping()) skipFrom_ = depth_;
    return;
  }
  if (Skipping()) return;
  if (own == nullptr || word.starred) {
    if (own == nullptr) leadByte_ = 0;
    const WordAction action = CallWord(word);
    switch (action) {
      case WordAction::kHandled: break;
      case WordAction::kUnknown:
        if (word.starred) skipFrom_ = depth_;
        break;
      case WordAction::kSkipGroup: skipFrom_ = depth_; break;
      case WordAction::kReadRaw:
        if (!Raw()) rawFrom_ = depth_;
        break;
    }
    return;
  }
  leadByte_ = 0;
  switch (own->kind) {
    case Own::kChar: Emit(own->value); break;
    case Own::kUnicode:
      if (word.hasParam) UnicodeChar(word.param);
      break;
    case Own::kUnicodeSkip:
      if (!groups_.empty())
        groups_.back().unicodeSkip = word.hasParam ? (word.param > 0 ? word.param : 0) : 1;
      break;
    // The document's code page: said in its header, at the top level (in
    // a group, such as a font table one reader skips and another reads, it
    // would change the meaning of all text after it for one of them).
    case Own::kCodePage:
      if (word.hasParam && depth_ == 1) codePage_ = word.param;
      break;
    case Own::kAnsi:
      if (depth_ == 1) codePage_ = 1252;
      break;
    case Own::kNamedCodePage:  // \mac, \pc, \pca
      if (depth_ == 1) codePage_ = static_cast<int>(own->value);
      break;
    case Own::kUtf8Rtf:
      if (depth_ == 1) codePage_ = kCodePageUtf8;
      break;
    case Own::kBinary: break;
  }
}

// \uN: N is a signed 16-bit value (writers put code points above 32767 as
// negative numbers); characters beyond the BMP come as surrogate pairs.
void Reader::UnicodeChar(int32_t n) {
  uint32_t cp = n < 0 && n >= -32768 ? static_cast<uint32_t>(n + 65536) : static_cast<uint32_t>(n);
  if (n < -32768) cp = kReplacementChar;
  if (cp >= 0xD800 && cp < 0xDC00) {
    if (highSurrogate_ != 0) AppendUtf8(kReplacementChar, &PendingText());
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
    FlushPendingSurrogate();
    CallWord(SynthesizedWord(kLineName));
  } else {
    Emit(cp > 0x10FFFF ? kReplacementChar : cp);
  }
  pendingFallback_ = groups_.empty() ? 1 : groups_.back().unicodeSkip;
}

// NUL would end the text for every reader of it.
void Reader::Emit(uint32_t cp) {
  if (cp == 0) return;
  PendingChar(cp);
}

void Reader::PendingChar(uint32_t cp) {
  std::string& text = PendingText();
  if (highSurrogate_ != 0) {
    highSurrogate_ = 0;
    AppendUtf8(kReplacementChar, &text);
  }
  // A decoder's answer is not trusted to be a scalar value; the sink
  // checks such text as it checks raw bytes.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) textWellFormed_ = false;
  AppendUtf8(cp, &text);
}

void Reader::EmitRawUtf8Byte(unsigned char c) {
  std::string& text = PendingText();
  if (highSurrogate_ != 0) {
    highSurrogate_ = 0;
    AppendUtf8(kReplacementChar, &text);
  }
  text.push_back(static_cast<char>(c));
  textWellFormed_ = false;
}

}  // namespace rtf
