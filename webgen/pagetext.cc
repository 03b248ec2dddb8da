#include "webgen/pagetext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/streams.h"
#include "platform/codepage.h"
#include "textops/ascii.h"
#include "textops/codepages.h"
#include "textops/utf8.h"

namespace searchindex {
namespace {

// The tag lists (kInlineTags, kHiddenElements), made from webgen/pagerules.txt.
#include "pagerules_tags.inc"

// Character references a page may hold by name; numeric ones are decoded
// by number.
struct TNamedReference {
  const char* name;
  char32_t code;
};
// clang-format off
const TNamedReference kNamedReferences[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},
    {"apos", '\''},     {"nbsp", 0xA0},     {"shy", 0xAD},      {"copy", 0xA9},
    {"reg", 0xAE},      {"laquo", 0xAB},    {"raquo", 0xBB},    {"ndash", 0x2013},
    {"mdash", 0x2014},  {"hellip", 0x2026}, {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bull", 0x2022},   {"middot", 0xB7},
    {"euro", 0x20AC},   {"szlig", 0xDF},    {"auml", 0xE4},     {"ouml", 0xF6},
    {"uuml", 0xFC},     {"Auml", 0xC4},     {"Ouml", 0xD6},     {"Uuml", 0xDC},
    {"eacute", 0xE9},   {"egrave", 0xE8},   {"ecirc", 0xEA},    {"Eacute", 0xC9},
    {"agrave", 0xE0},   {"aacute", 0xE1},   {"acirc", 0xE2},    {"ccedil", 0xE7},
    {"iacute", 0xED},   {"oacute", 0xF3},   {"uacute", 0xFA},   {"ntilde", 0xF1},
    {"aring", 0xE5},    {"oslash", 0xF8},   {"aelig", 0xE6},    {"oelig", 0x153},
};
// clang-format on

// The helpers below read a page's bytes as they are: tags, comments and
// references are ASCII in any of the pages' encodings, and every byte of a
// UTF-8 sequence or a windows-1252 letter is at least 0x80.

bool NameIs(const std::string& text, size_t at, const char* name) {
  size_t n = std::strlen(name);
  if (at + n > text.size()) return false;
  for (size_t i = 0; i < n; ++i)
    if (textops::AsciiLower(text[at + i]) != name[i]) return false;
  return true;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The tag name after "<" or "</" at at, lower case (ASCII); empty when no
// letter follows there.
std::string TagName(const std::string& text, size_t at) {
  std::string name;
  if (at >= text.size() || !IsAsciiLetter(text[at])) return name;
  for (size_t i = at; i < text.size() && name.size() < 16; ++i) {
    char c = text[i];
    if (!(IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == ':')) break;
    name += textops::AsciiLower(c);
  }
  return name;
}

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Decodes the reference at text[at] == '&'; sets *length to its size, 0
// when it is none.
char32_t Reference(const std::string& text, size_t at, size_t* length) {
  *length = 0;
  size_t end = at + 1;
  while (end < text.size() && end - at < 12 && text[end] != ';' && text[end] != '&' &&
         !IsAsciiSpace(text[end]) && text[end] != '<')
    ++end;
  if (end >= text.size() || text[end] != ';') return 0;
  std::string name;
  for (size_t i = at + 1; i < end; ++i) {
    if (static_cast<unsigned char>(text[i]) > 0x7F) return 0;
    name += text[i];
  }
  char32_t code = 0;
  if (name.size() > 1 && name[0] == '#') {
    bool hex = name[1] == 'x' || name[1] == 'X';
    const char* digits = name.c_str() + (hex ? 2 : 1);
    if (!*digits) return 0;
    char* rest = nullptr;
    unsigned long value = std::strtoul(digits, &rest, hex ? 16 : 10);
    if (*rest || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    code = static_cast<char32_t>(value);
  } else {
    for (const TNamedReference& r : kNamedReferences)
      if (name == r.name) code = r.code;
    if (!code) return 0;
  }
  *length = end + 1 - at;
  return code;
}

// The character at p (avail bytes there) and how many bytes it takes: UTF-8
// when utf8 (a byte that starts no valid sequence is read as windows-1252),
// else windows-1252.
char32_t CharAt(const char* p, size_t avail, bool utf8, size_t* size) {
  unsigned char b = static_cast<unsigned char>(p[0]);
  *size = 1;
  if (b < 0x80 || !utf8) return textops::Windows1252Char(b);
  int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
  char32_t code = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : b & 0x1F;
  bool valid = extra > 0;
  for (int k = 1; valid && k <= extra; ++k) {
    if (static_cast<size_t>(k) >= avail) {
      valid = false;
      break;
    }
    unsigned char next = static_cast<unsigned char>(p[k]);
    if ((next & 0xC0) != 0x80) valid = false;
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (valid &&
      ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
       (code >= 0xD800 && code <= 0xDFFF)))
    valid = false;
  if (!valid) return textops::Windows1252Char(b);
  *size = extra + 1;
  return code;
}

template <size_t N>
bool IsOneOf(const std::string& name, const char* const (&names)[N]) {
  return std::find_if(std::begin(names), std::end(names),
                      [&](const char* n) { return name == n; }) != std::end(names);
}

// A page's bytes seen through a window that moves on as they are read:
// what is kept is a chunk and what an open construct still needs, never the
// whole page.
class TWindow {
 public:
  explicit TWindow(TPageSource& source) : FSource(source) {}

  // At least n bytes from here on, unless the page ends sooner.
  bool Have(size_t n) {
    while (FBytes.size() - FAt < n && !FEnd) Fill();
    return FBytes.size() - FAt >= n;
  }
  size_t Avail() const { return FBytes.size() - FAt; }
  const char* Here() const { return FBytes.data() + FAt; }
  // Up to n bytes from here on, as a string of their own.
  std::string Peek(size_t n) {
    Have(n);
    return FBytes.substr(FAt, n);
  }
  void Skip(size_t n) { FAt += std::min(n, Avail()); }
  // Moves on past the next needle (ASCII, letter case ignored); false, at
  // the end, when none follows.
  bool SkipPast(const std::string& needle) {
    for (;;) {
      for (size_t i = FAt; i + needle.size() <= FBytes.size(); ++i) {
        if (textops::AsciiLower(FBytes[i]) == needle[0] && NameIs(FBytes, i, needle.c_str())) {
          FAt = i + needle.size();
          return true;
        }
      }
      // All but the bytes a needle may still begin in are done with.
      if (FBytes.size() - FAt >= needle.size()) FAt = FBytes.size() - (needle.size() - 1);
      if (FEnd) {
        FAt = FBytes.size();
        return false;
      }
      Fill();
    }
  }
  void Restart() {
    FSource.Rewind();
    FBytes.clear();
    FAt = 0;
    FEnd = false;
  }

 private:
  static const size_t kChunk = 64 * 1024;
  void Fill() {
    if (FAt >= kChunk || FAt == FBytes.size()) {
      FBytes.erase(0, FAt);
      FAt = 0;
    }
    size_t old = FBytes.size();
    FBytes.resize(old + kChunk);
    size_t got = FSource.Read(&FBytes[old], kChunk);
    FBytes.resize(old + got);
    if (got == 0) FEnd = true;
  }

  TPageSource& FSource;
  std::string FBytes;
  size_t FAt = 0;
  bool FEnd = false;
};

// The characters of ReadPageText, each to sink.
template <class Sink>
void ReadPageChars(TPageSource& source, bool utf8, bool html, Sink&& sink) {
  TWindow w(source);
  size_t size = 1;
  if (!html) {
    for (; w.Have(1); w.Skip(size)) {
      w.Have(4);
      sink(CharAt(w.Here(), w.Avail(), utf8, &size));
    }
    return;
  }
  if (w.SkipPast("<body"))
    w.SkipPast(">");
  else
    w.Restart();
  while (w.Have(1)) {
    char c = *w.Here();
    if (c == '<') {
      std::string start = w.Peek(20);
      if (NameIs(start, 0, "<!--")) {
        // Neither a comment nor a hidden element parts words: the reader
        // sees the text on both sides of it as one run.
        w.Skip(4);
        w.SkipPast("-->");
        continue;
      }
      bool closing = start.size() > 1 && start[1] == '/';
      std::string name = TagName(start, closing ? 2 : 1);
      if (name.empty() && !(start.size() > 1 && (start[1] == '!' || start[1] == '?'))) {
        sink(U'<');  // a "<" that starts no tag is text
        w.Skip(1);
        continue;
      }
      w.SkipPast(">");
      if (!closing && IsHiddenElement(name)) {
        if (!w.SkipPast("</" + name)) break;
        w.SkipPast(">");
        continue;
      }
      if (!IsInlineTag(name)) sink(U' ');
      continue;
    }
    if (c == '&') {
      size_t length = 0;
      char32_t code = Reference(w.Peek(16), 0, &length);
      if (length) {
        if (code != 0xAD) sink(code);
        w.Skip(length);
        continue;
      }
    }
    w.Have(4);
    sink(CharAt(w.Here(), w.Avail(), utf8, &size));
    w.Skip(size);
  }
}

}  // namespace

bool IsInlineTag(const std::string& name) { return IsOneOf(name, kInlineTags); }
bool IsHiddenElement(const std::string& name) { return IsOneOf(name, kHiddenElements); }

void ReadPageText(TPageSource& source, bool utf8, bool html, TTextSink& sink) {
  // Handed on in runs: one call per run, not per character.
  static const size_t kRun = 4096;
  char32_t run[kRun];
  size_t used = 0;
  ReadPageChars(source, utf8, html, [&](char32_t c) {
    run[used++] = c;
    if (used == kRun) sink.Text(run, used), used = 0;
  });
  if (used) sink.Text(run, used);
}

size_t TStringSource::Read(char* out, size_t n) {
  if (FPiece) n = std::min(n, FPiece);
  n = std::min(n, FBytes.size() - FAt);
  std::memcpy(out, FBytes.data() + FAt, n);
  FAt += n;
  return n;
}

TStreamSource::TStreamSource(TMyStream& stream) : FStream(stream) { FStream.seek(0, 0); }

size_t TStreamSource::Read(char* out, size_t n) {
  int got = FStream.DoRead(out, static_cast<int>(n));
  return got > 0 ? static_cast<size_t>(got) : 0;
}

void TStreamSource::Rewind() { FStream.seek(0, 0); }

TFileSource::TFileSource(const std::string& path)
    : FFile(new TMyOpenReadFile(path)), FSource(new TStreamSource(*FFile)) {}
TFileSource::~TFileSource() = default;
size_t TFileSource::Read(char* out, size_t n) { return FSource->Read(out, n); }
void TFileSource::Rewind() { FSource->Rewind(); }

std::u32string EngineText(const std::string& bytes) {
  // The engine's texts are in the ANSI code page on Windows, whichever it
  // is, and UTF-8 elsewhere; the site shows a byte that is no UTF-8 as
  // U+FFFD.
  return textops::DecodeUtf8Replacing(platform::AnsiToUtf8(bytes));
}

std::u32string DecodePageText(const std::string& bytes, bool utf8) {
  std::u32string out;
  out.reserve(bytes.size());
  size_t size = 1;
  for (size_t i = 0; i < bytes.size(); i += size)
    out += CharAt(bytes.data() + i, bytes.size() - i, utf8, &size);
  return out;
}

std::u32string ReadableHtmlText(const std::u32string& html, size_t piece) {
  TCollapsed out(std::u32string::npos);
  std::string bytes = textops::EncodeUtf8(html);
  TStringSource source(bytes, piece);
  ReadPageChars(source, true, true, [&out](char32_t c) { out.Add(c); });
  return out.Take();
}

std::u32string CollapsedText(const std::u32string& text) {
  TCollapsed out(std::u32string::npos);
  for (char32_t c : text) out.Add(c);
  return out.Take();
}

}  // namespace searchindex
