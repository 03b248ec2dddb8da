#include "webgen/searchindex.h"

#include <algorithm>
#include <cstring>

#include "base/files.h"
#include "base/streams.h"
#include "platform/text.h"
#include "textops/ascii.h"
#include "webgen/items.h"
#include "webgen/navigation.h"
#include "webgen/pages.h"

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

// The folded form of U+00C0..U+017F, one entry per code point, "|"
// between entries; an empty entry drops the character (x and division sign
// are no letters and never reach the folding). The pane's script has the
// same table.
const char kLatinFolds[] =
    // C0..DF
    "a|a|a|a|a|a|ae|c|e|e|e|e|i|i|i|i|d|n|o|o|o|o|o||o|u|u|u|u|y|th|ss|"
    // E0..FF
    "a|a|a|a|a|a|ae|c|e|e|e|e|i|i|i|i|d|n|o|o|o|o|o||o|u|u|u|u|y|th|y|"
    // 100..13F
    "a|a|a|a|a|a|c|c|c|c|c|c|c|c|d|d|d|d|e|e|e|e|e|e|e|e|e|e|g|g|g|g|g|g|g|g|h|h|h|h|"
    "i|i|i|i|i|i|i|i|i|i|ij|ij|j|j|k|k|k|l|l|l|l|l|l|l|l|"
    // 140..17F
    "l|l|l|n|n|n|n|n|n|n|n|n|o|o|o|o|o|o|oe|oe|r|r|r|r|r|r|s|s|s|s|s|s|s|s|t|t|t|t|t|t|"
    "u|u|u|u|u|u|u|u|u|u|u|u|w|w|y|y|y|z|z|z|z|z|z|s";

const std::vector<std::string>& LatinFolds() {
  static const std::vector<std::string> folds = [] {
    std::vector<std::string> out;
    std::string entry;
    for (const char* p = kLatinFolds;; ++p) {
      if (*p == '|' || *p == '\0') {
        out.push_back(entry);
        entry.clear();
        if (*p == '\0') break;
      } else {
        entry += *p;
      }
    }
    return out;
  }();
  return folds;
}

bool IsWordChar(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
  if (c >= 0xFE30 && c <= 0xFE4F) return false;
  if (c >= 0xFF00 && c <= 0xFF20) return false;  // full-width punctuation
  if (c == 0xFEFF || c >= 0xFFF0) return c >= 0x10000;
  return true;
}

// Appends the folded form of one word character.
void AppendFolded(char32_t c, std::u32string& out) {
  if (c >= 'A' && c <= 'Z') {
    out += static_cast<char32_t>(c + 32);
  } else if (c >= 0xC0 && c <= 0x17F) {
    for (char f : LatinFolds()[c - 0xC0]) out += static_cast<char32_t>(f);
  } else if (c >= 0x300 && c <= 0x36F) {
    // combining accents: dropped
  } else if (c >= 0x410 && c <= 0x42F) {
    out += static_cast<char32_t>(c + 0x20);
  } else if (c >= 0x400 && c <= 0x40F) {
    out += static_cast<char32_t>(c + 0x50);
  } else if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
    out += static_cast<char32_t>(c + 0x20);
  } else {
    out += c;
  }
}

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

bool NameIs(const std::u32string& text, size_t at, const char* name) {
  size_t n = std::strlen(name);
  if (at + n > text.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    char32_t c = text[at + i];
    if (c >= 'A' && c <= 'Z') c += 32;
    if (c != static_cast<unsigned char>(name[i])) return false;
  }
  return true;
}

size_t FindNoCase(const std::u32string& text, const char* needle, size_t from) {
  for (size_t i = from; i < text.size(); ++i)
    if (NameIs(text, i, needle)) return i;
  return std::u32string::npos;
}

// The tag name after "<" or "</" at at, lower case (ASCII); empty when no
// letter follows there.
std::string TagName(const std::u32string& text, size_t at) {
  std::string name;
  if (at >= text.size() || !((text[at] >= 'a' && text[at] <= 'z') || (text[at] >= 'A' && text[at] <= 'Z')))
    return name;
  for (size_t i = at; i < text.size() && name.size() < 16; ++i) {
    char32_t c = text[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':'))
      break;
    name += textops::AsciiLower(static_cast<char>(c));
  }
  return name;
}

// Decodes the reference at text[at] == '&'; sets *length to its size, 0
// when it is none.
char32_t Reference(const std::u32string& text, size_t at, size_t* length) {
  *length = 0;
  size_t end = at + 1;
  while (end < text.size() && end - at < 12 && text[end] != ';' && text[end] != '&' &&
         !IsSpace(text[end]) && text[end] != '<')
    ++end;
  if (end >= text.size() || text[end] != ';') return 0;
  std::string name;
  for (size_t i = at + 1; i < end; ++i) {
    if (text[i] > 0x7F) return 0;
    name += static_cast<char>(text[i]);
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

}  // namespace

std::u32string DecodePageText(const std::string& bytes, bool utf8) {
  std::u32string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80 || !utf8) {
      out += Cp1252(b);
      ++i;
      continue;
    }
    int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    char32_t code = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : b & 0x1F;
    bool valid = extra > 0;
    for (int k = 1; valid && k <= extra; ++k) {
      if (i + k >= bytes.size()) {
        valid = false;
        break;
      }
      unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (valid && ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
                  (code >= 0xD800 && code <= 0xDFFF)))
      valid = false;
    if (valid) {
      out += code;
      i += extra + 1;
    } else {
      out += Cp1252(b);
      ++i;
    }
  }
  return out;
}

std::u32string ReadableHtmlText(const std::u32string& html) {
  std::u32string out;
  size_t i = 0;
  size_t body = FindNoCase(html, "<body", 0);
  if (body != std::u32string::npos) {
    size_t close = html.find(U'>', body);
    i = close == std::u32string::npos ? html.size() : close + 1;
  }
  auto blank = [&out] {
    if (!out.empty() && out.back() != ' ') out += ' ';
  };
  while (i < html.size()) {
    char32_t c = html[i];
    if (c == '<') {
      if (NameIs(html, i, "<!--")) {
        size_t end = html.find(U"-->", i + 4);
        i = end == std::u32string::npos ? html.size() : end + 3;
        blank();
        continue;
      }
      bool closing = i + 1 < html.size() && html[i + 1] == '/';
      std::string name = TagName(html, i + (closing ? 2 : 1));
      if (name.empty() && !(i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?'))) {
        out += c;  // a "<" that starts no tag is text
        ++i;
        continue;
      }
      size_t end = html.find(U'>', i);
      i = end == std::u32string::npos ? html.size() : end + 1;
      if (!closing && std::find_if(std::begin(kHiddenElements), std::end(kHiddenElements),
                                   [&](const char* h) { return name == h; }) !=
                          std::end(kHiddenElements)) {
        std::string closeTag = "</" + name;
        size_t skip = FindNoCase(html, closeTag.c_str(), i);
        if (skip == std::u32string::npos) break;
        size_t after = html.find(U'>', skip);
        i = after == std::u32string::npos ? html.size() : after + 1;
        blank();
        continue;
      }
      if (std::find_if(std::begin(kInlineTags), std::end(kInlineTags),
                       [&](const char* t) { return name == t; }) == std::end(kInlineTags))
        blank();
      continue;
    }
    if (c == '&') {
      size_t length = 0;
      char32_t code = Reference(html, i, &length);
      if (length) {
        if (IsSpace(code)) blank();
        else if (code != 0xAD) out += code;
        i += length;
        continue;
      }
    }
    if (IsSpace(c)) blank();
    else out += c;
    ++i;
  }
  return CollapsedText(out);
}

std::u32string CollapsedText(const std::u32string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (IsSpace(c) || c < 0x20) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<std::u32string> FoldedWords(const std::u32string& text) {
  // Longer words are kept by their start: a prefix search still finds them.
  const size_t kLongestWord = 32;
  std::vector<std::u32string> words;
  std::u32string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    char32_t c = i < text.size() ? text[i] : U' ';
    if (IsWordChar(c)) {
      AppendFolded(c, word);
      continue;
    }
    if (!word.empty()) {
      if (word.size() > kLongestWord) word.resize(kLongestWord);
      words.push_back(word);
      word.clear();
    }
  }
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

// Postings are numbers written in a base-32 form of their own: every digit
// but the last from the first alphabet, the last from the second, so that
// numbers need no separator.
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

std::u32string KeyOf(const std::u32string& term) { return term.substr(0, 2); }

std::string Call(const char* kind, const std::string& key, const std::string& data) {
  return std::string("zorbelsoft_search_data(\"") + kind + "\",\"" + key + "\",\"" + data + "\");\n";
}

// A line of the item table holds tabs between its fields: none may hold one.
std::u32string FieldText(std::u32string text) {
  for (char32_t& c : text)
    if (c < 0x20) c = ' ';
  return text;
}

bool IsTextPage(const std::string& ext, bool* html) {
  std::string e = textops::AsciiLowered(ext);
  *html = e == ".html" || e == ".htm" || e == ".shtml" || e == ".xhtml";
  return *html || e == ".txt";
}

}  // namespace

TSearchIndex::TSearchIndex() : FUtf8(platform::PageCharset() == "utf-8") {}

TSearchIndex::~TSearchIndex() = default;

void TSearchIndex::AddItem(const __TTreeWebItem& item) {
  std::string page = kAbsentPage, text;
  bool html = false;
  if (!item.PageFile.empty() && PageFileExists(item.PageFile)) {
    page = ExtractFileName(item.PageFile);
    if (IsTextPage(ExtractFileExt(item.PageFile), &html)) text = ReadWholeFile(item.PageFile);
  }
  std::vector<std::string> attachments;
  for (int i = 0; i < item.Attachments.Count(); ++i)
    attachments.push_back(ExtractFileName(item.Attachments.Get(i)));
  AddDocument(item.Title, page, item.Level, text, html, attachments);
}

void TSearchIndex::AddDocument(const std::string& title, const std::string& pageLink, int level,
                               const std::string& pageText, bool html,
                               const std::vector<std::string>& attachmentNames) {
  using namespace searchindex;
  uint32_t doc = static_cast<uint32_t>(FDocs.size());
  if (level < 0) level = 0;
  if (FLevelParents.size() < static_cast<size_t>(level) + 1) FLevelParents.resize(level + 1, -1);
  int parent = level > 0 ? FLevelParents[level - 1] : -1;
  FLevelParents.resize(level + 1);
  FLevelParents[level] = static_cast<int>(doc);

  std::u32string body = DecodePageText(pageText, FUtf8);
  body = html ? ReadableHtmlText(body) : CollapsedText(body);
  // The link as the tree writes it: no apostrophes, no control characters.
  std::string link;
  for (char c : pageLink)
    if (c != '\'' && static_cast<unsigned char>(c) >= 0x20) link += c;

  TDoc entry;
  entry.title = FieldText(DecodePageText(title, FUtf8));
  entry.page = link;
  entry.parent = parent;
  entry.excerpt = body.substr(0, kExcerptLength);
  if (body.size() > static_cast<size_t>(kExcerptLength)) {
    size_t cut = entry.excerpt.rfind(U' ');
    if (cut != std::u32string::npos && cut > kExcerptLength / 2) entry.excerpt.resize(cut);
  }
  entry.excerpt = FieldText(entry.excerpt);

  // Per word of this item: weight (occurrences, title and attachment bits)
  // and the first position, positions counted over title, text, names.
  std::unordered_map<std::u32string, TPosting> words;
  uint32_t position = 0;
  auto add = [&](const std::u32string& text, uint32_t bit) {
    for (const std::u32string& word : FoldedWords(text)) {
      auto found = words.emplace(word, TPosting{doc, 0, position});
      TPosting& p = found.first->second;
      if ((p.weight >> 2) < 1023) p.weight += 4;
      p.weight |= bit;
      ++position;
    }
  };
  add(entry.title, 1);
  add(body, 0);
  for (const std::string& name : attachmentNames) add(DecodePageText(name, FUtf8), 2);
  for (auto& w : words) FTerms[w.first].push_back(w.second);
  FDocs.push_back(std::move(entry));
}

int64_t TSearchIndex::Write(const std::string& outputFolder) const {
  using namespace searchindex;
  int64_t written = 0;
  auto write = [&](const std::string& name, const std::string& bytes) {
    WriteWholeFile(JoinPath(outputFolder, name), bytes);
    written += static_cast<int64_t>(bytes.size());
  };

  std::map<std::u32string, std::vector<const std::u32string*>> keys;
  for (const auto& term : FTerms) keys[KeyOf(term.first)].push_back(&term.first);

  std::string keyList;
  for (auto& key : keys) {
    std::vector<const std::u32string*>& terms = key.second;
    std::sort(terms.begin(), terms.end(),
              [](const std::u32string* a, const std::u32string* b) { return *a < *b; });
    std::string data;
    for (const std::u32string* term : terms) {
      data += ScriptDataString(*term) + "\\t";
      uint32_t previous = 0;
      for (const TPosting& p : FTerms.at(*term)) {
        AppendNumber(p.doc - previous, data);
        AppendNumber(p.weight, data);
        AppendNumber(p.firstPosition, data);
        previous = p.doc;
      }
      data += "\\n";
    }
    std::string keyText = ScriptDataString(key.first);
    write(kTermFilePrefix + KeyFileName(key.first) + ".js", Call("t", keyText, data));
    if (!keyList.empty()) keyList += ' ';
    keyList += keyText;
  }

  for (size_t first = 0; first < FDocs.size(); first += kBlockSize) {
    std::string data;
    for (size_t i = first; i < FDocs.size() && i < first + kBlockSize; ++i) {
      const TDoc& d = FDocs[i];
      data += ScriptDataString(d.title) + "\\t" + ScriptDataString(DecodePageText(d.page, FUtf8)) +
              "\\t" + (d.parent < 0 ? "" : std::to_string(d.parent)) + "\\t" +
              ScriptDataString(d.excerpt) + "\\n";
    }
    std::string block = std::to_string(first / kBlockSize);
    write(kDocFilePrefix + block + ".js", Call("d", block, data));
  }

  write(kListFile, Call("m", "", std::to_string(FDocs.size()) + "\\t" +
                                     std::to_string(kBlockSize) + "\\t" + keyList));
  return written;
}
