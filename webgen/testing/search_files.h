// Reads the search index files of an exported site back, as the navigation
// pane's script reads them: the script string arguments unescaped, the item
// table split into its fields, the postings decoded. For tests only.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/streams.h"
#include "webgen/searchindex.h"

namespace webgen_testing {

// Encodes one code point at a time into one to four bytes. Values are not checked, so a lone
// surrogate comes out as three bytes.
inline std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // The top bits go into the lead byte and the low six into the next: U+00E9 gives C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The value of a double-quoted script string's inside (no quotes around).
inline std::u32string UnescapeScriptString(const std::string& s) {
  std::u32string out;
  // The digits must be hexadecimal, since std::stoul throws when it finds none to convert.
  auto hex = [&s](size_t at, size_t n) { return static_cast<char32_t>(std::stoul(s.substr(at, n), nullptr, 16)); };
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept as it stands.
    if (s[i] != '\\' || i + 1 >= s.size()) {
      // Each raw byte becomes one code point of the same value; UTF-8 sequences are not joined
      // here, so text beyond ASCII has to arrive as escapes.
      out += static_cast<unsigned char>(s[i]);
      continue;
    }
    char e = s[++i];
    if (e == 'n') out += U'\n';
    else if (e == 't') out += U'\t';
    else if (e == 'x') out += hex(i + 1, 2), i += 2;
    else if (e == 'u') {
      char32_t unit = hex(i + 1, 4);
      i += 4;
      // After the four digits i stands on the last of them, so a second escape would begin at i +
      // 1.
      if (unit >= 0xD800 && unit < 0xDC00 && i + 6 < s.size() + 1 && s.compare(i + 1, 2, "\\u") == 0) {
        char32_t low = hex(i + 3, 4);
        // A surrogate pair becomes one code point: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 6;
      }
      out += unit;
    } else {
      // Any other escaped character stands for itself, which covers the quote and the backslash.
      out += static_cast<unsigned char>(e);
    }
  }
  return out;
}

struct Posting {
  uint32_t doc = 0, count = 0, firstPosition = 0;
  bool title = false, attachment = false;
};

// An item's position in Items() is its number; parent is -1 when the file leaves that field empty.
struct SearchItem {
  std::string title, page, excerpt;
  int parent = -1;
};

// The constructor reads the list and all item blocks, while term files are read anew at each
// lookup. Check ok() first; a lookup that fails later shows only in problem().
class SearchFiles {
 public:
  explicit SearchFiles(const std::string& folder) : folder_(folder) {
    std::vector<std::string> list;
    if (!Call("kyx2web_search.js", "m", &list)) return;
    // Index 0 of what Call returns is the key and index 1 the data, here the item count, the block
    // size and the space-separated keys.
    std::vector<std::string> fields = Split(list[1], '\t');
    if (fields.size() != 3) {
      Fail("the list has " + std::to_string(fields.size()) + " fields");
      return;
    }
    count_ = std::stoi(fields[0]);
    int block = std::stoi(fields[1]);
    keys_ = Split(fields[2], ' ');
    // Files are numbered by block: 250 items in blocks of 100 are read from files 0, 1 and 2.
    for (int first = 0; first < count_; first += block) {
      std::vector<std::string> items;
      std::string name = "kyx2web_sd_" + std::to_string(first / block) + ".js";
      if (!Call(name, "d", &items)) return;
      for (const std::string& line : Split(items[1], '\n')) {
        // Split gives an empty last piece after a closing line break.
        if (line.empty()) continue;
        std::vector<std::string> f = Split(line, '\t');
        if (f.size() != 4) {
          Fail(name + ": an item line of " + std::to_string(f.size()) + " fields");
          return;
        }
        SearchItem item;
        item.title = f[0];
        item.page = f[1];
        item.parent = f[2].empty() ? -1 : std::stoi(f[2]);
        item.excerpt = f[3];
        items_.push_back(item);
      }
    }
    ok_ = true;
  }

  bool ok() const { return ok_; }
  const std::string& problem() const { return problem_; }
  int Count() const { return count_; }
  const std::vector<std::string>& Keys() const { return keys_; }
  const std::vector<SearchItem>& Items() const { return items_; }
  const std::vector<std::string>& FileNames() const { return files_; }

  std::vector<std::string> TermsOfKey(const std::string& key) {
    std::vector<std::string> terms;
    for (const auto& line : TermLines(key)) terms.push_back(line.first);
    return terms;
  }

  // The postings of exactly this term (folded, UTF-8).
  std::vector<Posting> PostingsOf(const std::string& term) {
    // The key is cut after two code points, not two bytes, so a character of several bytes stays
    // whole; a shorter term is its own key.
    std::string key = Utf8(searchindex::DecodePageText(term, true).substr(0, 2));
    for (const auto& line : TermLines(key))
      if (line.first == term) return Decode(line.second);
    return {};
  }

 private:
  // Gives one piece more than there are separators, empty ones included, so field counts are exact
  // and empty text yields one empty piece.
  static std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> out(1);
    for (char c : text) {
      if (c == by) out.emplace_back();
      else out.back() += c;
    }
    return out;
  }

  // Keeps the first problem, as later ones may merely follow from it.
  void Fail(const std::string& problem) {
    if (problem_.empty()) problem_ = problem;
  }

  // The file's one call: zorbelsoft_search_data("kind","key","data");
  bool Call(const std::string& name, const std::string& kind, std::vector<std::string>* args) {
    std::string path = JoinPath(folder_, name);
    if (!PathExists(path)) return Fail("no file " + name), false;
    // Noted before the content is checked, and again at each repeated read.
    files_.push_back(name);
    std::string bytes = ReadWholeFile(path);
    const std::string start = "zorbelsoft_search_data(";
    if (bytes.compare(0, start.size(), start) != 0) return Fail(name + " starts otherwise"), false;
    size_t i = start.size();
    std::vector<std::string> raw;
    while (i < bytes.size() && bytes[i] == '"') {
      // Steps over a backslash together with the character after it, so an escaped quote does not
      // end the string.
      size_t end = i + 1;
      while (end < bytes.size() && bytes[end] != '"') end += bytes[end] == '\\' ? 2 : 1;
      raw.push_back(bytes.substr(i + 1, end - i - 1));
      i = end + 1;
      if (i < bytes.size() && bytes[i] == ',') ++i;
    }
    if (raw.size() != 3 || bytes.substr(i) != ");\n") return Fail(name + " is not one call of three strings"), false;
    if (raw[0] != kind) return Fail(name + " is of kind " + raw[0]), false;
    // The kind has been checked and is dropped; the caller gets the key, then the data.
    args->clear();
    args->push_back(Utf8(UnescapeScriptString(raw[1])));
    args->push_back(Utf8(UnescapeScriptString(raw[2])));
    return true;
  }

  std::vector<std::pair<std::string, std::string>> TermLines(const std::string& key) {
    std::vector<std::pair<std::string, std::string>> lines;
    std::string name = searchindex::KeyFileName(searchindex::DecodePageText(key, true));
    std::vector<std::string> args;
    if (!Call("kyx2web_st_" + name + ".js", "t", &args)) return lines;
    // A wrong key is recorded, but the lines are still returned.
    if (args[0] != key) Fail("the file of " + key + " says " + args[0]);
    for (const std::string& line : Split(args[1], '\n')) {
      // Only the first tab separates the term from its postings; lines without one, such as the
      // empty last piece, are skipped.
      size_t tab = line.find('\t');
      if (tab != std::string::npos) lines.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return lines;
  }

  // Numbers are written in base 32, highest digit first. A digit from "more" says that others
  // follow and one from "last" ends the number: "B5" is 1 * 32 + 5 = 37. Three numbers make a
  // posting.
  static std::vector<Posting> Decode(const std::string& text) {
    static const std::string more = "ABCDEFGHIJKLMNOPQRSTUVWXYZwxyz!$";
    static const std::string last = "0123456789abcdefghijklmnopqrstuv";
    std::vector<Posting> out;
    uint32_t n = 0, doc = 0;
    int field = 0;
    Posting p;
    for (char c : text) {
      size_t m = more.find(c);
      if (m != std::string::npos) {
        n = n * 32 + static_cast<uint32_t>(m);
        continue;
      }
      size_t l = last.find(c);
      // A character of neither alphabet voids the whole list, including postings already decoded.
      if (l == std::string::npos) return {};
      n = n * 32 + static_cast<uint32_t>(l);
      if (field == 0) {
        // The first number is the distance from the previous posting's document: 3 and then 4 mean
        // documents 3 and 7.
        doc += n;
        p = Posting();
        p.doc = doc;
      } else if (field == 1) {
        // The two lowest bits are flags and the rest is the count: 13 means a count of 3, with
        // title set and attachment not.
        p.count = n >> 2;
        p.title = (n & 1) != 0;
        p.attachment = (n & 2) != 0;
      } else {
        p.firstPosition = n;
        // A posting is added only with its third number, so an incomplete last one is dropped.
        out.push_back(p);
      }
      field = (field + 1) % 3;
      n = 0;
    }
    return out;
  }

  std::string folder_, problem_;
  bool ok_ = false;
  // The count the list file states, not the number of items read.
  int count_ = 0;
  std::vector<std::string> keys_, files_;
  std::vector<SearchItem> items_;
};

}  // namespace webgen_testing
