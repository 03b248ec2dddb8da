#include "base/mystring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/misuse.h"
#include "textops/ascii.h"

namespace {

// Stands in for a null buffer, so Text(), CharAt() and the compares can hand out or read a valid
// address without allocating.
const char kEmptyText[1] = {0};

// The comparisons below work on unsigned bytes.
inline unsigned char FoldAscii(unsigned char c) {
  return static_cast<unsigned char>(textops::AsciiLower(static_cast<char>(c)));
}

// Going through unsigned bytes keeps values of 128 and above comparable with the folded results
// whatever the sign of char.
inline bool SameChar(char a, char b, bool caseSensitive) {
  unsigned char ua = static_cast<unsigned char>(a), ub = static_cast<unsigned char>(b);
  return caseSensitive ? ua == ub : FoldAscii(ua) == FoldAscii(ub);
}

inline int SafeLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

// Whether find occurs in text at pos (the caller checked the room).
bool MatchesAt(const char* text, int pos, const char* find, int findLength, bool caseSensitive) {
  for (int i = 0; i < findLength; ++i)
    if (!SameChar(text[pos + i], find[i], caseSensitive)) return false;
  return true;
}

// A fresh zero-filled buffer for a text of length characters.
char* NewBuffer(int length) { return new char[length + 1](); }

}  // namespace

bool IsCharOfClasses(unsigned char c, unsigned bits) {
  // Zero has to be refused: StrSkipLeft relies on it to stop at the end of a text made up wholly
  // of blanks.
  if (c == 0 || c >= 128) return false;
  if ((bits & wsSpace) && c == ' ') return true;
  if ((bits & wsTab) && c == '\t') return true;
  if ((bits & wsCR) && c == '\r') return true;
  if ((bits & wsLF) && c == '\n') return true;
  // Tab, CR and LF lie below 32 too, so wsControl alone covers them; the blank (32) needs wsSpace.
  return (bits & wsControl) && c < 32;
}

// ---- Functions on zero-terminated texts ----

int StrFind(const char* text, const char* find, bool caseSensitive, int start) {
  int textLength = SafeLength(text), findLength = SafeLength(find);
  if (textLength == 0 || findLength == 0) return -1;
  if (start < 0) start = 0;
  // The lengths are signed, so a find longer than the text gives a negative bound and the loop
  // does not start. That bound also guarantees the room MatchesAt needs.
  for (int pos = start; pos <= textLength - findLength; ++pos)
    if (MatchesAt(text, pos, find, findLength, caseSensitive)) return pos;
  return -1;
}

int StrFindLast(const char* text, const char* find, bool caseSensitive) {
  int textLength = SafeLength(text), findLength = SafeLength(find);
  if (textLength == 0 || findLength == 0) return -1;
  // Starts at the last place where find still fits and walks back, so overlapping matches count:
  // "aa" in "aaa" is found at 1.
  for (int pos = textLength - findLength; pos >= 0; --pos)
    if (MatchesAt(text, pos, find, findLength, caseSensitive)) return pos;
  return -1;
}

int StrFindEx(const char* text, const char* find, bool caseSensitive, bool fromEnd) {
  return fromEnd ? StrFindLast(text, find, caseSensitive) : StrFind(text, find, caseSensitive, 0);
}

int StrCompareN(const char* a, const char* b, int n, bool caseSensitive) {
  if (!a) a = kEmptyText;
  if (!b) b = kEmptyText;
  for (int i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (caseSensitive) {
      if (ca != cb) return ca < cb ? -1 : 1;
    } else if (FoldAscii(ca) != FoldAscii(cb)) {
      // The distance of the folded bytes, not just -1 or 1: "a" against "C" gives 97 - 99 = -2.
      // Callers should test the sign.
      return static_cast<int>(FoldAscii(ca)) - static_cast<int>(FoldAscii(cb));
    }
    // Both texts end here, so nothing behind the zeros is read even when n is larger. If one text
    // is shorter, its zero has already differed from the other's byte.
    if (ca == 0) break;
  }
  return 0;
}

int StrCompare(const char* a, const char* b, bool caseSensitive) {
  // Both texts end with a zero, so comparing up to the longer length is
  // enough to see every difference.
  int n = std::max(SafeLength(a), SafeLength(b)) + 1;
  return StrCompareN(a, b, n, caseSensitive);
}

char* StrReverse(char* text) {
  int length = SafeLength(text);
  // Null and empty texts give j = -1, so nothing is swapped.
  for (int i = 0, j = length - 1; i < j; ++i, --j) std::swap(text[i], text[j]);
  return text;
}

int StrTrimRight(char* text, unsigned bits) {
  int length = SafeLength(text), cut = 0;
  while (length > 0 && IsCharOfClasses(static_cast<unsigned char>(text[length - 1]), bits)) {
    text[--length] = 0;
    ++cut;
  }
  return cut;
}

const char* StrSkipLeft(const char* text, unsigned bits) {
  if (!text) return kEmptyText;
  while (IsCharOfClasses(static_cast<unsigned char>(*text), bits)) ++text;
  return text;
}

bool IsNullOrEmpty(const char* text) { return !text || !*text; }

std::string ReplaceText(const std::string& text, const std::string& find,
                        const std::string& replacement, bool all) {
  // An empty find would match at the same place again and again, and the loop below would not end.
  if (find.empty()) return text;
  std::string result;
  size_t from = 0;
  for (;;) {
    size_t pos = text.find(find, from);
    if (pos == std::string::npos) break;
    result.append(text, from, pos - from);
    result += replacement;
    // Searching goes on behind the match in the source, so matches do not overlap: in "aaa",
    // replacing "aa" by "b" gives "ba".
    from = pos + find.size();
    if (!all) break;
  }
  result.append(text, from, std::string::npos);
  return result;
}

bool SameText(const std::string& a, const std::string& b) {
  return textops::AsciiEqualNoCase(a, b);
}

// ---- TMyString ----

TMyString::TMyString(const char* text) { Assign(text); }

// Passes through a zero-terminated text, so anything after a zero byte inside text is lost.
TMyString::TMyString(const std::string& text) { Assign(text.c_str()); }

TMyString::TMyString(int value, int radix) {
  if (radix < 2 || radix > 36) radix = 10;
  // Zero-filled, which also terminates the digits for StrReverse. The longest result is 32 digits
  // in radix 2, so 64 bytes are ample.
  char digits[64] = {0};
  bool negative = radix == 10 && value < 0;
  // Negative values in radix 10 are written from their magnitude; in other
  // radices as the unsigned 32-bit pattern.
  uint32_t rest = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  int n = 0;
  // Digits come out lowest first and the sign last, then the whole is reversed: -25 is collected
  // as "52-" and becomes "-25". Testing at the end of the loop lets 0 give "0". The smallest int
  // works too, because its magnitude fits the unsigned type.
  do {
    digits[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[rest % radix];
    rest /= radix;
  } while (rest != 0);
  if (negative) digits[n++] = '-';
  Assign(StrReverse(digits));
}

TMyString::TMyString(const TMyString& other) { Assign(other.FText); }

// Takes the buffer and leaves other as an empty but usable string, so its destructor releases
// nothing.
TMyString::TMyString(TMyString&& other) noexcept : FText(other.FText) { other.FText = nullptr; }

TMyString::~TMyString() { delete[] FText; }

TMyString& TMyString::operator=(const TMyString& other) {
  Assign(other.FText);
  return *this;
}

TMyString& TMyString::operator=(TMyString&& other) noexcept {
  // Without this test, moving a string onto itself would delete the buffer and then keep the dead
  // pointer.
  if (this != &other) {
    delete[] FText;
    FText = other.FText;
    other.FText = nullptr;
  }
  return *this;
}

TMyString& TMyString::operator=(const char* text) {
  Assign(text);
  return *this;
}

const char* TMyString::Text() const { return FText ? FText : kEmptyText; }

int TMyString::Length() const { return SafeLength(FText); }

void TMyString::Assign(const char* text) {
  // Covers self-assignment, where there is nothing to do. Two nulls go on and end up in the empty
  // branch, which is harmless.
  if (text == FText && text != nullptr) return;
  int length = SafeLength(text);
  if (length == 0) {
    delete[] FText;
    FText = nullptr;
  } else if (length > Length()) {
    // Chosen by comparing with the current text, not with the buffer's size, which is not
    // recorded; room gained through Resize is therefore given up here. A tail of the own text
    // cannot be longer than the text, so it takes the overlapping move below instead.
    char* fresh = NewBuffer(length);
    std::memcpy(fresh, text, length);
    delete[] FText;
    FText = fresh;
  } else {
    // text may lie inside the own buffer (a tail of it).
    std::memmove(FText, text, length + 1);
  }
}

void TMyString::Append(const char* text) {
  int extra = SafeLength(text);
  if (extra == 0) return;
  int length = Length();
  // Allocates on each non-empty call, even if the old buffer has room. NewBuffer adds the byte for
  // the terminator and fills with zeros, so the copies need not bring one.
  char* fresh = NewBuffer(length + extra);
  if (length) std::memcpy(fresh, FText, length);
  std::memcpy(fresh + length, text, extra);  // text may be the own buffer: copy before release
  delete[] FText;
  FText = fresh;
}

void TMyString::Resize(int n) {
  if (n <= 0) {
    delete[] FText;
    FText = nullptr;
    return;
  }
  int length = Length();
  if (length < n) {
    // Only the buffer grows: the added bytes are zeros, so Length() stays as it was until the
    // caller writes into them.
    char* fresh = NewBuffer(n);
    if (length) std::memcpy(fresh, FText, length);
    delete[] FText;
    FText = fresh;
  } else if (length > n) {
    // Clears the whole cut part and not just byte n, keeping zeros behind the text; the buffer
    // itself is not made smaller.
    std::memset(FText + n, 0, length - n);
  }
}

const char* TMyString::CharAt(int i) const {
  if (i < 0 || i >= Length()) return kEmptyText;
  return FText + i;
}

int TMyString::Find(const char* text, bool caseSensitive, int start) const {
  return StrFind(FText, text, caseSensitive, start);
}

int TMyString::FindLast(const char* text, bool caseSensitive) const {
  return StrFindLast(FText, text, caseSensitive);
}

int TMyString::Replace(const char* fromText, const char* toText, bool all, bool caseSensitive) {
  // Copies, because either text may point into this string's buffer.
  const std::string from(fromText ? fromText : ""), to(toText ? toText : "");
  const int fromLength = static_cast<int>(from.size()), toLength = static_cast<int>(to.size());
  if (fromLength == 0 || Length() < fromLength) return 0;
  int count = 0, start = 0;
  for (;;) {
    int pos = StrFind(FText, from.c_str(), caseSensitive, start);
    if (pos < 0) break;
    int length = Length();
    if (toLength == fromLength) {
      std::memcpy(FText + pos, to.data(), toLength);
    } else if (toLength < fromLength) {
      std::memcpy(FText + pos, to.data(), toLength);
      // Closes the gap and then clears the bytes left over at the end. With "abcde" and "bcd"
      // replaced by "x", "e" moves from 4 to 2 and the two bytes from 3 on become zero, leaving
      // "axe".
      std::memmove(FText + pos + toLength, FText + pos + fromLength, length - pos - fromLength);
      std::memset(FText + length - (fromLength - toLength), 0, fromLength - toLength);
    } else {
      char* fresh = NewBuffer(length - fromLength + toLength);
      std::memcpy(fresh, FText, pos);
      std::memcpy(fresh + pos, to.data(), toLength);
      std::memcpy(fresh + pos + toLength, FText + pos + fromLength, length - pos - fromLength);
      delete[] FText;
      FText = fresh;
    }
    ++count;
    if (!all) break;
    // Continues behind the inserted text. Otherwise replacing "a" by "aa" would find its own
    // output and go on growing.
    start = pos + toLength;
  }
  // Releases the buffer when the replacements have left nothing, as Assign does for an empty text.
  if (FText && !*FText) Assign(nullptr);
  return count;
}

int TMyString::SubStr(const char* source, int start, int count) {
  int length = SafeLength(source);
  if (!source || start < 0 || count < 0 || start >= length) {
    Assign(nullptr);
    return 0;
  }
  // Subtracting start avoids the overflow that start + count could run into. For "abcdef" from 2
  // with count 10, min(10, 4) takes "cdef".
  int taken = std::min(count, length - start);
  std::string part(source + start, taken);  // source may be the own text
  Assign(part.c_str());
  return taken;
}

int TMyString::RemoveChars(unsigned bits) {
  int length = Length(), kept = 0;
  // Compacts in place: kept never runs ahead of i, so no character is overwritten before it has
  // been looked at.
  for (int i = 0; i < length; ++i)
    if (!IsCharOfClasses(static_cast<unsigned char>(FText[i]), bits)) FText[kept++] = FText[i];
  if (kept < length) std::memset(FText + kept, 0, length - kept);
  return length - kept;
}

int TMyString::TrimLeft(unsigned bits) {
  int length = Length();
  // Both addresses come from Text(), so a string without a buffer gives a cut of 0 and the null
  // FText is not touched below.
  int cut = static_cast<int>(StrSkipLeft(Text(), bits) - Text());
  if (cut > 0) {
    std::memmove(FText, FText + cut, length - cut);
    std::memset(FText + length - cut, 0, cut);
  }
  return cut;
}

int TMyString::TrimRight(unsigned bits) { return FText ? StrTrimRight(FText, bits) : 0; }

int TMyString::RemovePrefix(const char* prefix, bool caseSensitive, bool repeat) {
  int prefixLength = SafeLength(prefix);
  // -1 tells "could not apply" from 0, "applied but did not match".
  if (prefixLength == 0 || IsEmpty() || prefixLength > Length()) return -1;
  int times = 0;
  // Length is checked again each round because the text shrinks: "aaab" without repeated "a" ends
  // as "b" with 3 returned.
  while (Length() >= prefixLength && StrCompareN(FText, prefix, prefixLength, caseSensitive) == 0) {
    SubStr(Text(), prefixLength, Length() - prefixLength);
    ++times;
    if (!repeat || IsEmpty()) break;
  }
  return times;
}

int TMyString::RemoveSuffix(const char* suffix, bool caseSensitive, bool repeat) {
  int suffixLength = SafeLength(suffix);
  if (suffixLength == 0 || IsEmpty() || suffixLength > Length()) return -1;
  int times = 0;
  while (Length() >= suffixLength &&
         StrCompareN(FText + Length() - suffixLength, suffix, suffixLength, caseSensitive) == 0) {
    Resize(Length() - suffixLength);
    ++times;
    if (!repeat || IsEmpty()) break;
  }
  return times;
}

void TMyString::AppendPath(const char* name, const char* separator) {
  if (IsEmpty()) {
    Assign(name);
    return;
  }
  RemoveSuffix("/", true, true);
  RemoveSuffix("\\", true, true);
  // A copy, so that the leading separators can be cut without changing the caller's text.
  TMyString tail(name);
  tail.RemovePrefix("/", true, true);
  tail.RemovePrefix("\\", true, true);
  Append(separator ? separator : "\\");
  Append(tail.Text());
}

void TMyString::MakeValidFileName(const char* replacement) {
  // Process-wide on purpose: later exports in the same host session go on
  // numbering, so their untitled pages do not collide with earlier ones.
  static int unknownCounter = 1;
  static const char* const kForbidden[] = {"/", "\\", ":", "*", "?", "\"", "<", ">", "|", "`"};
  if (IsEmpty()) {
    Assign("unknown");
    Append(TMyString(unknownCounter++, 10).Text());
    return;
  }
  RemoveChars(wsControl);
  for (const char* forbidden : kForbidden)
    Replace(forbidden, replacement ? replacement : "", true, true);
}

bool TMyString::CompleteURL() {
  static const char* const kSchemes[] = {"http://",   "mailto:", "file://", "ftp://",  "telnet://",
                                         "gopher://", "news://", "wais://", "https://"};
  TrimLeft(wsAll);
  TrimRight(wsAll);
  Replace("\\", "/", true, true);
  if (IsEmpty()) return false;
  for (const char* scheme : kSchemes)
    if (StrCompareN(Text(), scheme, SafeLength(scheme), false) == 0) return true;

  const TMyString copy(*this);
  if (Length() >= 3 && FoldAscii(static_cast<unsigned char>(FText[0])) >= 'a' &&
      FoldAscii(static_cast<unsigned char>(FText[0])) <= 'z' && FText[1] == ':' &&
      FText[2] == '/') {
    Assign("file://");
    Append(copy.Text());
    return true;
  }
  if (MatchWildcard("//*/*", false)) {
    Assign("file://");
    Append(copy.Text());
    return true;
  }
  if (MatchWildcard("*@*.*", false)) {
    Assign("mailto:");
    Append(copy.Text());
    return true;
  }
  if (Find(".") < 0) {
    Assign("www.");
    Append(copy.Text());
    Append(".com");
  }
  TMyString full("http://");
  full.Append(Text());
  *this = std::move(full);
  return true;
}

bool TMyString::MatchWildcard(const char* pattern, bool caseSensitive) const {
  const char* text = Text();
  const int textLength = Length(), patternLength = SafeLength(pattern);
  if (textLength == 0 || patternLength == 0) return false;
  // Greedy matching with one remembered star: on a mismatch, let the last
  // star swallow one more character and retry from there. Leftmost matches of
  // the segments between stars are always good enough, so this never needs
  // to go back further than the last star.
  int t = 0, p = 0, starP = -1, starT = 0;
  while (t < textLength) {
    if (p < patternLength && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < patternLength &&
               (pattern[p] == '?' || SameChar(pattern[p], text[t], caseSensitive))) {
      ++p;
      ++t;
    } else if (starP >= 0) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < patternLength && pattern[p] == '*') ++p;
  return p == patternLength;
}

void TMyString::Attach(char* buffer) {
  // Checked before anything is released, because deleting the old buffer would also destroy the
  // one being attached.
  if (buffer != nullptr && buffer == FText) throw EMisuse("Attach of the buffer held already");
  delete[] FText;
  FText = buffer;
}

char* TMyString::Detach() {
  char* buffer = FText;
  FText = nullptr;
  return buffer;
}

size_t FindNoCase(const std::string& text, const std::string& what, size_t from) {
  // The size test also keeps the unsigned subtraction for last from wrapping around.
  if (what.empty() || text.size() < what.size()) return std::string::npos;
  // Pages are searched whole for short words: skip to the places where the
  // first letter stands, in either case, before comparing the rest.
  const char first = textops::AsciiLower(what[0]);
  const char other =
      (first >= 'a' && first <= 'z') ? static_cast<char>(first - ('a' - 'A')) : first;
  const char* data = text.data();
  const size_t last = text.size() - what.size();
  for (size_t i = from; i <= last; ++i) {
    if (first == other) {  // no other case: jump there
      // Searches just the start positions i to last, so a hit leaves room for the whole of what,
      // and the compare below stays inside text.
      const void* hit = memchr(data + i, first, last + 1 - i);
      if (!hit) break;
      i = static_cast<size_t>(static_cast<const char*>(hit) - data);
    } else if (data[i] != first && data[i] != other) {
      continue;
    }
    size_t k = 1;
    while (k < what.size() && textops::AsciiLower(data[i + k]) == textops::AsciiLower(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return std::string::npos;
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // Measuring uses up args, so the second call, which writes, needs its own copy made beforehand.
  va_copy(again, args);
  int size = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  // A failed measurement is negative and gives an empty text, as an empty result does.
  if (size > 0) {
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    vsnprintf(buffer.data(), buffer.size(), format, again);
    text.assign(buffer.data(), static_cast<size_t>(size));
  }
  va_end(again);
  return text;
}
