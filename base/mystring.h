// TMyString, the foundation's owned 8-bit text, and the functions on
// zero-terminated texts that it is built on.
//
// A TMyString owns one zero-terminated buffer (allocated with new[]) or none
// for the empty text; it is never shared, copying copies the text. Growing
// always allocates a fresh zero-filled buffer of exactly the needed size. The
// length is the length up to the first zero byte, so a buffer may be longer
// than its text.
//
// "Case-insensitive" everywhere in this module means ASCII letters compare
// equal regardless of case; every other byte compares as it is. A null text
// argument counts as an empty one unless a function says otherwise.
#pragma once
#include <string>

// Character classes for the trim and removal operations (any combination).
enum : unsigned {
  wsSpace = 0x1,     // blank (32)
  wsTab = 0x2,       // tab (9)
  wsCR = 0x4,        // carriage return (13)
  wsLF = 0x8,        // line feed (10)
  wsControl = 0x10,  // every byte from 1 to 31; bytes of 128 and above never count
  wsAll = 0x1F,
};

// True when byte c belongs to one of the classes in bits (zero never does).
bool IsCharOfClasses(unsigned char c, unsigned bits);

class TMyString {
 public:
  TMyString() = default;
  TMyString(const char* text);  // NOLINT: implicit, texts are passed everywhere
  explicit TMyString(const std::string& text);
  // value written in radix (2 to 36; anything else is taken as 10). Negative
  // values get a minus sign in radix 10 and are written as unsigned 32-bit
  // values in every other radix.
  TMyString(int value, int radix);
  TMyString(const TMyString& other);
  TMyString(TMyString&& other) noexcept;
  ~TMyString();
  TMyString& operator=(const TMyString& other);
  TMyString& operator=(TMyString&& other) noexcept;
  TMyString& operator=(const char* text);

  // The buffer, or a shared empty text when there is none. Valid until the
  // next operation that changes this string.
  const char* Text() const;
  std::string Str() const { return std::string(Text()); }
  int Length() const;
  bool IsEmpty() const { return Length() == 0; }

  // No effect when text is this string's own buffer; an empty text releases
  // the buffer; a longer text gets a new buffer, a shorter one is copied into
  // the existing buffer.
  void Assign(const char* text);
  void Append(const char* text);
  void Append(const std::string& text) { Append(text.c_str()); }
  // n <= 0 empties; a longer n keeps the text in a zero-filled buffer of
  // n + 1 bytes; a shorter n truncates.
  void Resize(int n);
  // Address of character i, or of a shared zero byte outside 0..Length()-1.
  const char* CharAt(int i) const;

  // Position of the first occurrence at or after start (negative start is 0);
  // -1 when not found, when either text is empty or the rest is too short.
  int Find(const char* text, bool caseSensitive = true, int start = 0) const;
  int FindLast(const char* text, bool caseSensitive = true) const;
  // Replaces from by to (every match when all), searching on after each
  // inserted text; returns the number of replacements.
  int Replace(const char* from, const char* to, bool all = true, bool caseSensitive = true);
  // This string becomes count characters of source from start (fewer when
  // source ends first). Empty for a null source, negative start or count, or
  // a start at or past the end. Returns the number of characters taken.
  // source may be this string's own text.
  int SubStr(const char* source, int start, int count);

  // Each returns how many characters it removed.
  int RemoveChars(unsigned bits);
  int TrimLeft(unsigned bits);
  int TrimRight(unsigned bits);
  // Remove prefix (suffix) once, or with repeat as long as the text starts
  // (ends) with it. Returns how many times; -1 when the text or the prefix is
  // empty or the prefix is longer than the text.
  int RemovePrefix(const char* prefix, bool caseSensitive, bool repeat);
  int RemoveSuffix(const char* suffix, bool caseSensitive, bool repeat);

  // Appends name after exactly one separator (a backslash when null): trailing
  // "/" then trailing "\" are removed from this string, leading "/" then
  // leading "\" from name. An empty string simply becomes name.
  void AppendPath(const char* name, const char* separator = nullptr);

  // Turns an item title into a file name: control characters removed and
  // / \ : * ? " < > | ` replaced by replacement (removed when null). An empty
  // text becomes "unknown" plus a process-wide counter starting at 1.
  void MakeValidFileName(const char* replacement);
  // Turns what a user typed as a link into a full URL (scheme added as
  // needed); false only when the text is empty after trimming.
  bool CompleteURL();
  // "*" any run (also none), "?" any one character. False for an empty text
  // or pattern.
  bool MatchWildcard(const char* pattern, bool caseSensitive) const;

  // Takes ownership of buffer (allocated with new char[], zero-terminated),
  // releasing the old one. Attaching the own buffer throws EMisuse.
  void Attach(char* buffer);
  // Gives up the buffer (may be null); the caller delete[]s it.
  char* Detach();

 private:
  char* FText = nullptr;
};

// Functions on zero-terminated texts; the TMyString operations use them.
int StrFind(const char* text, const char* find, bool caseSensitive, int start = 0);
int StrFindLast(const char* text, const char* find, bool caseSensitive);
int StrFindEx(const char* text, const char* find, bool caseSensitive, bool fromEnd);
// Case-sensitive: byte-wise unsigned, giving -1, 0 or 1. Otherwise
// case-insensitive, giving negative, 0 or positive.
int StrCompare(const char* a, const char* b, bool caseSensitive);
int StrCompareN(const char* a, const char* b, int n, bool caseSensitive);
// Reverses text in place and returns it.
char* StrReverse(char* text);
// Cuts characters of the classes at the end in place; returns how many.
int StrTrimRight(char* text, unsigned bits);
// Address of the first character that is not of the classes.
const char* StrSkipLeft(const char* text, unsigned bits);
bool IsNullOrEmpty(const char* text);

// On platform strings: replaces find by replacement scanning left to right,
// case-sensitively, never rescanning an inserted replacement; only the first
// match unless all. An empty find replaces nothing.
std::string ReplaceText(const std::string& text, const std::string& find,
                        const std::string& replacement, bool all = true);
// Case-insensitive (ASCII) equality of platform strings (textops::AsciiEqualNoCase).
bool SameText(const std::string& a, const std::string& b);
// Position of the first occurrence of what in text at or after from, ASCII
// letters in any case; std::string::npos when there is none or what is empty.
size_t FindNoCase(const std::string& text, const std::string& what, size_t from = 0);
// printf into a text of any length.
std::string FormatText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
