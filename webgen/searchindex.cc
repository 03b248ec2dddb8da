#include "webgen/searchindex.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "base/files.h"
#include "base/staging.h"
#include "base/streams.h"
#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "rtf/reader.h"
#include "textops/ascii.h"
#include "webgen/items.h"
#include "webgen/navigation.h"
#include "webgen/pages.h"
#include "webgen/wordfold.h"

namespace searchindex {
namespace {

// windows-1252 at 0x80..0x9F (0 where the code page has no character; those
// bytes are read as the C1 control of their value).
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t Cp1252(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0 && kCp1252High[byte - 0x80]) return kCp1252High[byte - 0x80];
  return byte;
}

using wordfold::AppendFolded;
using wordfold::IsWordChar;

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0xA0; }

// Character references a page may hold by name; numeric ones are decoded
// by number.
struct TNamedReference {
  const char* name;
  char32_t code;
};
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

// Tags that stand inside a word's run of text: they part no words.
const char* const kInlineTags[] = {"a",    "abbr", "b",      "bdi",  "bdo",   "big", "cite",
                                   "code", "del",  "dfn",    "em",   "font",  "i",   "ins",
                                   "kbd",  "mark", "q",      "s",    "samp",  "small",
                                   "span", "strike", "strong", "sub", "sup",  "tt",  "u",
                                   "var",  "wbr",  "o:p"};
// Elements whose content a reader does not see as text.
const char* const kHiddenElements[] = {"script", "style", "head", "title", "noscript",
                                       "template", "xml"};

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
  if (b < 0x80 || !utf8) return Cp1252(b);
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
  if (valid && ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
                (code >= 0xD800 && code <= 0xDFFF)))
    valid = false;
  if (!valid) return Cp1252(b);
  *size = extra + 1;
  return code;
}

bool IsOneOf(const std::string& name, const char* const* first, const char* const* last) {
  return std::find_if(first, last, [&](const char* n) { return name == n; }) != last;
}

}  // namespace

// Where a page's bytes come from, a piece at a time.
class TPageSource {
 public:
  virtual ~TPageSource() = default;
  // Up to n bytes into out; 0 at the end.
  virtual size_t Read(char* out, size_t n) = 0;
  virtual void Rewind() = 0;
};

namespace {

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

// Hands each character a reader sees of a page to sink, in order: of an
// HTML page the text after the body tag (all of it when there is none)
// without tags, comments, scripts and styles, character references decoded,
// a blank where a block tag parts words (inline tags do not); of any other
// page every character. White space is passed on as it is.
template <class Sink>
void ReadPageText(TPageSource& source, bool utf8, bool html, Sink&& sink) {
  TWindow w(source);
  size_t size = 1;
  if (!html) {
    for (; w.Have(1); w.Skip(size)) {
      w.Have(4);
      sink(CharAt(w.Here(), w.Avail(), utf8, &size));
    }
    return;
  }
  if (w.SkipPast("<body")) w.SkipPast(">");
  else w.Restart();
  while (w.Have(1)) {
    char c = *w.Here();
    if (c == '<') {
      std::string start = w.Peek(20);
      if (NameIs(start, 0, "<!--")) {
        w.Skip(4);
        w.SkipPast("-->");
        sink(U' ');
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
      if (!closing && IsOneOf(name, std::begin(kHiddenElements), std::end(kHiddenElements))) {
        if (!w.SkipPast("</" + name)) break;
        w.SkipPast(">");
        sink(U' ');
        continue;
      }
      if (!IsOneOf(name, std::begin(kInlineTags), std::end(kInlineTags))) sink(U' ');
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

class TStringSource : public TPageSource {
 public:
  explicit TStringSource(const std::string& bytes, size_t piece = 0) : FBytes(bytes), FPiece(piece) {}
  size_t Read(char* out, size_t n) override {
    if (FPiece) n = std::min(n, FPiece);
    n = std::min(n, FBytes.size() - FAt);
    std::memcpy(out, FBytes.data() + FAt, n);
    FAt += n;
    return n;
  }
  void Rewind() override { FAt = 0; }

 private:
  const std::string& FBytes;
  size_t FPiece, FAt = 0;
};

// A stream read from its start (an open page file).
class TStreamSource : public TPageSource {
 public:
  explicit TStreamSource(TMyStream& stream) : FStream(stream) { FStream.seek(0, 0); }
  size_t Read(char* out, size_t n) override {
    int got = FStream.DoRead(out, static_cast<int>(n));
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
  void Rewind() override { FStream.seek(0, 0); }

 private:
  TMyStream& FStream;
};

class TFileSource : public TPageSource {
 public:
  explicit TFileSource(const std::string& path) : FFile(path), FSource(FFile) {}
  size_t Read(char* out, size_t n) override { return FSource.Read(out, n); }
  void Rewind() override { FSource.Rewind(); }

 private:
  TMyOpenReadFile FFile;
  TStreamSource FSource;
};

// Characters in, folded words out: calls word(text) at the end of each.
// Longer words are kept by their start: a prefix search still finds them.
class TWordSplitter {
 public:
  static const size_t kLongestWord = 32;

  template <class F>
  void Add(char32_t c, F&& word) {
    if (IsWordChar(c)) {
      // Later letters are cut off anyway; a fold adds at most two.
      if (FWord.size() < kLongestWord) AppendFolded(c, FWord);
      FInWord = true;
      return;
    }
    End(word);
  }

  template <class F>
  void End(F&& word) {
    if (FInWord && !FWord.empty()) {
      if (FWord.size() > kLongestWord) FWord.resize(kLongestWord);
      word(FWord);
    }
    FWord.clear();
    FInWord = false;
  }

 private:
  std::u32string FWord;
  bool FInWord = false;
};

// Collects text with every run of white space (and control characters) one
// blank, none at the start, up to limit characters.
class TCollapsed {
 public:
  explicit TCollapsed(size_t limit) : FLimit(limit) {}
  void Add(char32_t c) {
    if (FText.size() >= FLimit) return;
    if (IsSpace(c) || c < 0x20) {
      if (!FText.empty() && FText.back() != ' ') FText += ' ';
    } else {
      FText += c;
    }
  }
  std::u32string Take() {
    if (!FText.empty() && FText.back() == ' ') FText.pop_back();
    return std::move(FText);
  }

 private:
  size_t FLimit;
  std::u32string FText;
};

}  // namespace

std::string EncodeUtf8(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) rtf::AppendUtf8(c, &out);
  return out;
}

std::u32string DecodeUtf8Replacing(const std::string& bytes) {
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
    if (b >= 0xC2 && b <= 0xDF) extra = 1;
    else if (b >= 0xE0 && b <= 0xEF) extra = 2, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
    else if (b >= 0xF0 && b <= 0xF4) extra = 3, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
    char32_t code = extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    size_t j = i + 1;
    int seen = 0;
    for (; seen < extra && j < bytes.size(); ++seen, ++j) {
      const unsigned char next = static_cast<unsigned char>(bytes[j]);
      if (next < (seen == 0 ? low : 0x80) || next > (seen == 0 ? high : 0xBF)) break;
      code = (code << 6) | (next & 0x3F);
    }
    // A sequence cut short is one replacement character for the bytes it
    // has; the byte that broke it starts anew.
    out += extra && seen == extra ? code : U'\uFFFD';
    i = extra ? j : i + 1;
  }
  return out;
}

std::u32string EngineText(const std::string& bytes) {
  // The engine's texts are in the ANSI code page on Windows, whichever it
  // is, and UTF-8 elsewhere; the site shows a byte that is no UTF-8 as
  // U+FFFD.
  return DecodeUtf8Replacing(platform::AnsiToUtf8(bytes));
}

std::u32string DecodePageText(const std::string& bytes, bool utf8) {
  std::u32string out;
  out.reserve(bytes.size());
  size_t size = 1;
  for (size_t i = 0; i < bytes.size(); i += size) out += CharAt(bytes.data() + i, bytes.size() - i, utf8, &size);
  return out;
}

std::u32string ReadableHtmlText(const std::u32string& html, size_t piece) {
  TCollapsed out(std::u32string::npos);
  std::string bytes = EncodeUtf8(html);
  TStringSource source(bytes, piece);
  ReadPageText(source, true, true, [&out](char32_t c) { out.Add(c); });
  return out.Take();
}

std::u32string CollapsedText(const std::u32string& text) {
  TCollapsed out(std::u32string::npos);
  for (char32_t c : text) out.Add(c);
  return out.Take();
}

std::vector<std::u32string> FoldedWords(const std::u32string& text) {
  std::vector<std::u32string> words;
  TWordSplitter splitter;
  auto word = [&words](const std::u32string& w) { words.push_back(w); };
  for (char32_t c : text) splitter.Add(c, word);
  splitter.End(word);
  return words;
}

std::string ScriptDataString(const std::u32string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + 16);
  auto unit = [&out](char32_t u) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
  };
  for (char32_t c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '<') out += "\\x3C";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
    else if (c < 0x10000) unit(c);
    else if (c <= 0x10FFFF) {
      char32_t v = c - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    }
  }
  return out;
}

std::string KeyFileName(const std::u32string& key) {
  static const char kHex[] = "0123456789abcdef";
  std::string name;
  for (char32_t c : key) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      name += static_cast<char>(c);
      continue;
    }
    std::string hex;
    for (char32_t v = c; v; v >>= 4) hex.insert(hex.begin(), kHex[v & 0xF]);
    name += "_" + (hex.empty() ? std::string("0") : hex) + "_";
  }
  return name;
}

}  // namespace searchindex

namespace {

using searchindex::ScriptDataString;

const char kListFile[] = "kyx2web_search.js";
const char kTermFilePrefix[] = "kyx2web_st_";
const char kDocFilePrefix[] = "kyx2web_sd_";

// The term and snippet files in folder that an earlier export wrote and
// this one does not (a key with fewer parts, fewer snippet blocks): the new
// list names none of them, so they go with the final step.
void RemoveOtherIndexFiles(const std::string& folder, const std::set<std::string>& written) {
  for (const char* prefix : {kTermFilePrefix, kDocFilePrefix}) {
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(folder, std::string(prefix) + "*.js", &entries)) continue;
    for (const platform::DirEntry& entry : entries)
      if (!entry.isDirectory && written.count(textops::AsciiLowered(entry.name)) == 0)
        RemoveWithFinalStep(JoinPath(folder, entry.name));
  }
}

// Numbers are written in a base-32 form of their own: every digit but the
// last from the first alphabet, the last from the second, so that numbers
// need no separator. Signed ones are zigzagged (0, -1, 1, -2, ... as 0, 1,
// 2, 3, ...).
const char kMoreDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZwxyz!$";
const char kLastDigits[] = "0123456789abcdefghijklmnopqrstuv";

void AppendNumber(uint32_t n, std::string& out) {
  char digits[8];
  int count = 0;
  do {
    digits[count++] = static_cast<char>(n & 31);
    n >>= 5;
  } while (n);
  for (int i = count - 1; i > 0; --i) out += kMoreDigits[static_cast<int>(digits[i])];
  out += kLastDigits[static_cast<int>(digits[0])];
}

void AppendSigned(int64_t n, std::string& out) {
  AppendNumber(static_cast<uint32_t>(n < 0 ? -2 * n - 1 : 2 * n), out);
}

// A term lies in the file of its first letter: the file a query needs is
// known (and loaded) from the first key on.
std::u32string KeyOf(const std::u32string& term) { return term.substr(0, 1); }

std::string Call(const char* kind, const std::string& key, const std::string& data) {
  return std::string("zorbelsoft_search_data(\"") + kind + "\",\"" + key + "\",\"" + data + "\");\n";
}

const std::string kNoText;

bool IsTextPage(const std::string& ext, bool* html) {
  std::string e = textops::AsciiLowered(ext);
  *html = e == ".html" || e == ".htm" || e == ".shtml" || e == ".xhtml";
  return *html || e == ".txt";
}

// UTF-16 units of text (what the pane's script counts in).
size_t Utf16Length(const std::u32string& text, size_t count) {
  size_t units = 0;
  for (size_t i = 0; i < count; ++i) units += text[i] > 0xFFFF ? 2 : 1;
  return units;
}

}  // namespace

TSearchIndex::TSearchIndex() : FUtf8(platform::PageCharset() == "utf-8") {}

TSearchIndex::~TSearchIndex() = default;

namespace {

std::vector<std::string> AttachmentNames(const __TTreeWebItem& item) {
  std::vector<std::string> names;
  for (int i = 0; i < item.Attachments.Count(); ++i)
    names.push_back(AttachmentShownName(item, i));
  return names;
}

}  // namespace

void TSearchIndex::AddItem(const __TTreeWebItem& item) {
  std::string page = kAbsentPage;
  bool html = false, text = false;
  if (!item.PageFile.empty() && PageFileExists(item.PageFile)) {
    page = ExtractFileName(item.PageFile);
    text = IsTextPage(ExtractFileExt(item.PageFile), &html);
  }
  // The page is read a piece at a time: a large note is never held whole.
  std::unique_ptr<searchindex::TPageSource> source;
  if (text) source.reset(new searchindex::TFileSource(item.PageFile));
  else source.reset(new searchindex::TStringSource(kNoText));
  AddPage(item.Title, page, item.Level, *source, html, item.WebContent, AttachmentNames(item));
}

void TSearchIndex::AddItemPage(const __TTreeWebItem& item, const std::string& page) {
  bool html = false;
  const bool text = IsTextPage(ExtractFileExt(item.PageFile), &html);
  searchindex::TStringSource source(text ? page : kNoText);
  AddPage(item.Title, ExtractFileName(item.PageFile), item.Level, source, html, item.WebContent,
          AttachmentNames(item));
}

void TSearchIndex::AddItemPage(const __TTreeWebItem& item, TMyStream& page) {
  bool html = false;
  if (!IsTextPage(ExtractFileExt(item.PageFile), &html)) return AddItemPage(item, std::string());
  searchindex::TStreamSource source(page);
  AddPage(item.Title, ExtractFileName(item.PageFile), item.Level, source, html, item.WebContent,
          AttachmentNames(item));
}

void TSearchIndex::AddDocument(const std::string& title, const std::string& pageLink, int level,
                               const std::string& pageText, bool html,
                               const std::vector<std::string>& attachmentNames, bool webContent) {
  searchindex::TStringSource source(pageText);
  AddPage(title, pageLink, level, source, html, webContent, attachmentNames);
}

void TSearchIndex::AddWord(const std::string& word, uint32_t bit) {
  // Each item comes once, in order: its posting is the last of the term's.
  auto found = FTerms.find(word);
  const bool full = FCapped && FPageWords >= kMaxPageWords;
  if (found == FTerms.end()) {
    if (full) return void(++FPosition);
    found = FTerms.emplace(word, TTerm()).first;
  }
  TTerm& term = found->second;
  if (term.count == 0 || FNodes[term.last].posting.doc != FCount) {
    if (full) return void(++FPosition);
    if (FCapped) ++FPageWords;
    FNodes.push_back(TNode{TPosting{FCount, 0, static_cast<uint16_t>(std::min(FPosition, kMaxPosition))}, term.last});
    term.last = static_cast<uint32_t>(FNodes.size() - 1);
    ++term.count;
  }
  TPosting& p = FNodes[term.last].posting;
  if (static_cast<uint32_t>(p.weight >> 2) < kMaxCount) p.weight = static_cast<uint16_t>(p.weight + 4);
  p.weight = static_cast<uint16_t>(p.weight | bit);
  ++FPosition;
}

void TSearchIndex::AddPage(const std::string& title, const std::string& pageLink, int level,
                           searchindex::TPageSource& page, bool html, bool webContent,
                           const std::vector<std::string>& attachmentNames) {
  using namespace searchindex;
  FLevels.push_back(static_cast<uint32_t>(level < 0 ? 0 : level));
  FPosition = 0;
  FPageWords = 0;
  TWordSplitter splitter;
  std::string utf8;
  uint32_t bit = 0;
  auto word = [&](const std::u32string& w) {
    utf8 = EncodeUtf8(w);
    AddWord(utf8, bit);
  };
  auto addText = [&](const std::u32string& text, uint32_t textBit) {
    bit = textBit;
    for (char32_t c : text) splitter.Add(c, word);
    splitter.End(word);
  };

  addText(EngineText(title), 1);
  // An .html page the export wrote gives the pane its own text; others keep
  // the start of theirs here.
  const bool reports = html && !webContent && textops::AsciiLowered(ExtractFileExt(pageLink)) == ".html";
  TCollapsed excerpt(reports ? 0 : kExcerptLength + 1);
  bit = 0;
  FCapped = true;
  ReadPageText(page, FUtf8, html, [&](char32_t c) {
    splitter.Add(c, word);
    excerpt.Add(c);
  });
  splitter.End(word);
  FCapped = false;
  if (reports) FReporting.push_back(FCount);
  for (const std::string& name : attachmentNames) addText(EngineText(name), 2);

  if (!reports) {
    std::u32string text = excerpt.Take();
    if (text.size() > static_cast<size_t>(kExcerptLength)) {
      text.resize(kExcerptLength);
      size_t cut = text.rfind(U' ');
      if (cut != std::u32string::npos && cut > kExcerptLength / 2) text.resize(cut);
    }
    if (!text.empty()) FStored.push_back(TStored{FCount, std::move(text)});
  }
  ++FCount;
}

std::vector<TSearchIndex::TPosting> TSearchIndex::PostingsOf(const TTerm& term) const {
  std::vector<TPosting> postings(term.count);
  uint32_t node = term.last;
  for (uint32_t i = term.count; i-- > 0; node = FNodes[node].previous) postings[i] = FNodes[node].posting;
  return postings;
}

// A term's postings: a header, the items, the weights and first positions.
//   header      count << 2 | 2 when the items listed are the ones that lack
//               the term | 1 when some items differ from the usual values
//   items       the items listed: the first as the difference (signed) to
//               the first item of the term before in the file that lists
//               the items holding it, each further one as its distance to
//               the one before less one; items that lack the term: the
//               first as it is, then the same distances
//   usual       the weight (count << 2 | 2 attachment name | 1 title) and
//               the first position most items of the term have
//   differing   (when the header says so) their count, then for each the
//               distance of its place among the term's items to the one
//               before less one (the first: its place), weight, position
std::string TSearchIndex::TermRecord(const std::vector<TPosting>& postings,
                                     uint32_t* previousFirst) const {
  std::string out;
  const uint32_t present = static_cast<uint32_t>(postings.size());
  const bool complement = FCount - present < present;
  std::unordered_map<uint32_t, uint32_t> pairs;
  uint32_t usual = 0, best = 0;
  for (const TPosting& p : postings) {
    uint32_t key = static_cast<uint32_t>(p.weight) << 16 | p.firstPosition;
    uint32_t n = ++pairs[key];
    if (n > best || (n == best && key < usual)) best = n, usual = key;
  }
  const bool differing = best < present;
  std::vector<uint32_t> listed;
  if (complement) {
    uint32_t next = 0;
    for (const TPosting& p : postings) {
      for (; next < p.doc; ++next) listed.push_back(next);
      next = p.doc + 1;
    }
    for (; next < FCount; ++next) listed.push_back(next);
  }
  const uint32_t count = complement ? static_cast<uint32_t>(listed.size()) : present;
  AppendNumber(count << 2 | (complement ? 2 : 0) | (differing ? 1 : 0), out);
  if (complement) {
    for (size_t i = 0; i < listed.size(); ++i)
      AppendNumber(i == 0 ? listed[0] : listed[i] - listed[i - 1] - 1, out);
  } else {
    for (size_t i = 0; i < postings.size(); ++i) {
      if (i == 0) AppendSigned(static_cast<int64_t>(postings[0].doc) - *previousFirst, out);
      else AppendNumber(postings[i].doc - postings[i - 1].doc - 1, out);
    }
    *previousFirst = postings[0].doc;
  }
  AppendNumber(usual >> 16, out);
  AppendNumber(usual & 0xFFFF, out);
  if (differing) {
    AppendNumber(present - best, out);
    uint32_t last = 0;
    bool first = true;
    for (uint32_t i = 0; i < present; ++i) {
      const TPosting& p = postings[i];
      if ((static_cast<uint32_t>(p.weight) << 16 | p.firstPosition) == usual) continue;
      AppendNumber(first ? i : i - last - 1, out);
      AppendNumber(p.weight, out);
      AppendNumber(p.firstPosition, out);
      last = i;
      first = false;
    }
  }
  return out;
}

// The files:
//   list      "<items>\t<block>\t<keys>\t<levels>\t<stored>\t<reporting>":
//             the keys with a blank between, each with "/" and the first
//             term of each further part of its terms; the level of each
//             item as its difference (signed) to the one before (the first
//             to 0); the items with a stored snippet and the items whose
//             page tells its text, each as its distance to the one before
//             less one (the first as it is)
//   terms     per term, in order (of code points): the number of its first
//             UTF-16 units that it shares with the term before in the part
//             (none for a part's first), the rest of it, a blank, its
//             postings (TermRecord, the first item as if no term stood
//             before); the call's key is the key, "-<n>" for part n
//   snippets  per item with one, "\t" between: its place in the block, its
//             snippet
int64_t TSearchIndex::Write(const std::string& outputFolder) const {
  using namespace searchindex;
  int64_t written = 0;
  std::set<std::string> names;  // lower case
  auto write = [&](const std::string& name, const std::string& bytes) {
    WriteWholeFile(JoinPath(outputFolder, name), bytes);
    written += static_cast<int64_t>(bytes.size());
    names.insert(textops::AsciiLowered(name));
  };

  // The terms in order (UTF-8 bytes sort as their code points), so that
  // those of one key stand together; decoded one at a time as written.
  using TEntry = const std::pair<const std::string, TTerm>*;
  std::vector<TEntry> order;
  order.reserve(FTerms.size());
  for (const auto& term : FTerms) order.push_back(&term);
  std::sort(order.begin(), order.end(), [](TEntry a, TEntry b) { return a->first < b->first; });

  std::string keyList;
  for (size_t i = 0; i < order.size();) {
    const std::u32string key = KeyOf(DecodePageText(order[i]->first, true));
    const std::string keyText = ScriptDataString(key);
    std::string entry = keyText;
    int part = 0;
    std::string data;
    std::u32string previous;
    uint32_t previousFirst = 0;
    auto flush = [&] {
      const std::string suffix = part ? "-" + std::to_string(part) : std::string();
      write(kTermFilePrefix + KeyFileName(key) + suffix + ".js", Call("t", keyText + suffix, data));
      data.clear();
      previous.clear();
      previousFirst = 0;
      ++part;
    };
    for (; i < order.size(); ++i) {
      const std::u32string term = DecodePageText(order[i]->first, true);
      if (KeyOf(term) != key) break;
      // A part ends after the term that fills it; the list names the first
      // term of each further part.
      if (data.size() >= kTermFilePart) {
        flush();
        entry += "/" + ScriptDataString(term);
      }
      size_t shared = 0;
      while (shared < previous.size() && shared < term.size() && previous[shared] == term[shared]) ++shared;
      AppendNumber(static_cast<uint32_t>(Utf16Length(term, shared)), data);
      data += ScriptDataString(term.substr(shared)) + " ";
      data += TermRecord(PostingsOf(order[i]->second), &previousFirst);
      previous = term;
    }
    flush();
    if (!keyList.empty()) keyList += ' ';
    keyList += entry;
  }

  std::string levels, stored;
  uint32_t level = 0;
  for (uint32_t l : FLevels) {
    AppendSigned(static_cast<int64_t>(l) - level, levels);
    level = l;
  }
  for (size_t i = 0; i < FStored.size(); ++i)
    AppendNumber(i == 0 ? FStored[0].doc : FStored[i].doc - FStored[i - 1].doc - 1, stored);

  for (size_t i = 0; i < FStored.size();) {
    uint32_t block = FStored[i].doc / kBlockSize;
    std::string data;
    for (; i < FStored.size() && FStored[i].doc / kBlockSize == block; ++i) {
      if (!data.empty()) data += "\\t";
      AppendNumber(FStored[i].doc % kBlockSize, data);
      data += ScriptDataString(FStored[i].excerpt);
    }
    std::string name = std::to_string(block);
    write(kDocFilePrefix + name + ".js", Call("d", name, data));
  }

  std::string reporting;
  for (size_t i = 0; i < FReporting.size(); ++i)
    AppendNumber(i == 0 ? FReporting[0] : FReporting[i] - FReporting[i - 1] - 1, reporting);
  write(kListFile, Call("m", "", std::to_string(FCount) + "\\t" + std::to_string(kBlockSize) + "\\t" +
                                     keyList + "\\t" + levels + "\\t" + stored + "\\t" + reporting));
  RemoveOtherIndexFiles(outputFolder, names);
  return written;
}
