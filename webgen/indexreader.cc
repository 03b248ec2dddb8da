/*
 * Reads a search index back from its folder and checks it against the format on the way. The
 * constructor runs Load, which takes the key list and the items; term files are read later, key by
 * key, through Terms, which caches them. Both get a file's strings from Call, and term text then
 * passes through PartTerms and Record down to NumberAt. Failed checks go to Fail, which keeps the
 * first problem, so problem() has to be looked at after reading terms, while ok() speaks for Load
 * alone.
 */
#include "webgen/indexreader.h"

#include <string_view>

#include "base/files.h"
#include "base/streams.h"
#include "textops/ascii.h"
#include "textops/utf8.h"
#include "webgen/indexwriter.h"
#include "webgen/pagetext.h"

namespace searchindex {
namespace {

// The two alphabets of the number form (kMoreDigits, kLastDigits), made
// from webgen/pagerules.txt.
#include "pagerules_digits.inc"

// One number of the index's base-32 form at text[*at]; false at the end
// or on a character of neither alphabet.
bool NumberAt(const std::string& text, size_t* at, uint32_t* value) {
  static const std::string_view more = kMoreDigits, last = kLastDigits;
  uint32_t n = 0;
  for (; *at < text.size(); ++*at) {
    size_t m = more.find(text[*at]);
    if (m != std::string::npos) {
      // A character of the first alphabet means that more digits follow, one of the second ends
      // the number, so numbers need no separator: 70 is digit 2 of the first, then digit 6 of the
      // second (2 * 32 + 6).
      n = n * 32 + static_cast<uint32_t>(m);
      continue;
    }
    size_t l = last.find(text[*at]);
    if (l == std::string::npos) return false;
    *value = n * 32 + static_cast<uint32_t>(l);
    ++*at;
    return true;
  }
  // The text ended before a closing digit; *value is left as it was.
  return false;
}

bool Numbers(const std::string& text, std::vector<uint32_t>* out) {
  size_t at = 0;
  uint32_t n = 0;
  while (at < text.size())
    if (NumberAt(text, &at, &n))
      out->push_back(n);
    else
      return false;
  return true;
}

// Undoes AppendSigned, which keeps the sign in the lowest bit: 0, 1, 2, 3 stand for 0, -1, 1, -2.
int Unzigzag(uint32_t n) {
  return n & 1 ? -static_cast<int>((n + 1) / 2) : static_cast<int>(n / 2);
}

// Turns a length in UTF-16 units into one in code points: a character above 0xFFFF uses up two
// units, so 3 units may be only two characters.
size_t Utf32Length(const std::u32string& text, uint32_t units) {
  size_t i = 0;
  for (uint32_t u = 0; i < text.size() && u < units; ++i) u += text[i] > 0xFFFF ? 2 : 1;
  return i;
}

}  // namespace

std::u32string UnescapeScriptString(const std::string& s) {
  std::u32string out;
  auto hex = [&s](size_t at, size_t n) {
    return static_cast<char32_t>(std::stoul(s.substr(at, n), nullptr, 16));
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      // ScriptDataString writes plain ASCII and escapes the rest, so one byte is one character
      // here.
      out += static_cast<unsigned char>(s[i]);
      continue;
    }
    char e = s[++i];
    if (e == 'n')
      out += U'\n';
    else if (e == 't')
      out += U'\t';
    else if (e == 'x')
      out += hex(i + 1, 2), i += 2;
    else if (e == 'u') {
      char32_t unit = hex(i + 1, 4);
      i += 4;
      if (unit >= 0xD800 && unit < 0xDC00 && i + 6 < s.size() + 1 &&
          s.compare(i + 1, 2, "\\u") == 0) {
        char32_t low = hex(i + 3, 4);
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 6;
      }
      out += unit;
    } else {
      // Escaped quotes and backslashes end up here and lose just the backslash before them.
      out += static_cast<unsigned char>(e);
    }
  }
  return out;
}

// partFirsts_ leaves out a key's first part, hence the + 1; 0 means that the list does not name
// the key.
size_t TIndexReader::PartsOf(const std::string& key) const {
  for (size_t k = 0; k < keys_.size(); ++k)
    if (keys_[k] == key) return partFirsts_[k].size() + 1;
  return 0;
}

// Goes on after a key that fails, and is also false when Load had already met a problem, since
// both share problem_.
bool TIndexReader::ReadAllTerms() {
  for (const std::string& key : keys_) Terms(key);
  return problem_.empty();
}

// The reference stays valid while other keys are read, because a std::map does not move its
// entries.
const TIndexReader::TTerms& TIndexReader::TermsWithPostings(const std::string& key) {
  return Terms(key);
}

std::vector<std::string> TIndexReader::TermsOfKey(const std::string& key) {
  std::vector<std::string> terms;
  for (const auto& term : Terms(key)) terms.push_back(term.first);
  return terms;
}

std::vector<TReadPosting> TIndexReader::PostingsOf(const std::string& term) {
  // The key is the first character, not the first byte, so the term is decoded before it is cut.
  std::string key = textops::EncodeUtf8(DecodePageText(term, true).substr(0, 1));
  for (const auto& t : Terms(key))
    if (t.first == term) return t.second;
  return {};
}

void TIndexReader::Load() {
  std::vector<std::string> list;
  if (!Call(kIndexListFile, "m", &list)) return;
  std::vector<std::string> fields = textops::SplitAt(list[1], '\t');
  if (fields.size() != 3) {
    Fail("the list has " + std::to_string(fields.size()) + " fields");
    return;
  }
  count_ = std::stoi(fields[0]);
  int block = std::stoi(fields[1]);
  // The entry "a/at/az" gives key "a" with further parts starting at "at" and "az", three files in
  // all. keys_ and partFirsts_ grow together and share their index.
  for (const std::string& entry : textops::SplitAt(fields[2], ' ')) {
    if (entry.empty()) continue;  // a list without keys
    std::vector<std::string> parts = textops::SplitAt(entry, '/');
    keys_.push_back(parts[0]);
    parts.erase(parts.begin());
    partFirsts_.push_back(parts);
  }
  std::vector<std::string> itemLists;
  if (!Call(kIndexItemsFile, "i", &itemLists)) return;
  std::vector<std::string> lists = textops::SplitAt(itemLists[1], '\t');
  if (lists.size() != 3) return Fail("the item lists are " + std::to_string(lists.size()));
  std::vector<uint32_t> levels, stored, reporting;
  if (!Numbers(lists[0], &levels) || !Numbers(lists[1], &stored) || !Numbers(lists[2], &reporting))
    return Fail("bad numbers in the item lists");
  if (levels.size() != static_cast<size_t>(count_))
    return Fail("levels for " + std::to_string(levels.size()) + " items");
  std::vector<int> lastAtLevel;
  int level = 0;
  for (int i = 0; i < count_; ++i) {
    // Levels are running sums: the differences 0, 1, 0, -1 give the levels 0, 1, 1, 0.
    level += Unzigzag(levels[i]);
    TReadItem item;
    item.level = level;
    item.parent =
        level > 0 && static_cast<int>(lastAtLevel.size()) >= level ? lastAtLevel[level - 1] : -1;
    // Drops the levels below this item, so that a later one cannot get its parent from a branch
    // already left. The parent is looked up before this.
    lastAtLevel.resize(level + 1);
    lastAtLevel[level] = i;
    items_.push_back(item);
  }
  // Starting at -1 makes the first gap the item itself: the gaps 0, 0, 2 name items 0, 1 and 4.
  // The stored snippets below count the same way.
  int reportingDoc = -1;
  for (uint32_t gap : reporting) {
    reportingDoc += static_cast<int>(gap) + 1;
    if (reportingDoc >= count_) return Fail("a reporting item past the items");
    items_[reportingDoc].reports = true;
  }
  int doc = -1;
  for (uint32_t gap : stored) {
    doc += static_cast<int>(gap) + 1;
    if (doc >= count_) return Fail("a stored snippet past the items");
    std::vector<std::string> snippets;
    // With blocks of 50, item 120 would be in file 2 at place 20.
    std::string name = std::string(kSnippetFilePrefix) + std::to_string(doc / block) + ".js";
    if (!Call(name, "d", &snippets)) return;
    bool found = false;
    for (const std::string& record : textops::SplitAt(snippets[1], '\t')) {
      size_t end = 0;
      uint32_t at = 0;
      if (!NumberAt(record, &end, &at)) return Fail(name + ": a record without its place");
      if (static_cast<int>(at) == doc % block)
        items_[doc].excerpt = record.substr(end), found = true;
    }
    if (!found) return Fail(name + " lacks item " + std::to_string(doc));
  }
  // Each failure above returns early, so this stands only for a list, items and snippets that all
  // read back.
  ok_ = true;
}

void TIndexReader::Fail(const std::string& problem) {
  if (problem_.empty()) problem_ = problem;
}

bool TIndexReader::Call(const std::string& name, const std::string& kind,
                        std::vector<std::string>* args) {
  std::string path = JoinPath(folder_, name);
  if (!PathExists(path)) return Fail("no file " + name), false;
  // Noted before the contents are checked, so FileNames also has a file that turns out malformed.
  files_.push_back(name);
  std::string bytes = ReadWholeFile(path);
  const std::string start = std::string(kDataCall) + "(";
  if (bytes.compare(0, start.size(), start) != 0) return Fail(name + " starts otherwise"), false;
  size_t i = start.size();
  std::vector<std::string> raw;
  // Strings are cut from the raw bytes, stepping over a backslash together with the character
  // after it, so that \" does not end one. Unescaping first would lose that difference.
  while (i < bytes.size() && bytes[i] == '"') {
    size_t end = i + 1;
    while (end < bytes.size() && bytes[end] != '"') end += bytes[end] == '\\' ? 2 : 1;
    raw.push_back(bytes.substr(i + 1, end - i - 1));
    i = end + 1;
    if (i < bytes.size() && bytes[i] == ',') ++i;
  }
  if (raw.size() != 3 || bytes.substr(i) != ");\n")
    return Fail(name + " is not one call of three strings"), false;
  if (raw[0] != kind) return Fail(name + " is of kind " + raw[0]), false;
  // The kind is checked and dropped: args[0] is the call's key, args[1] its data.
  args->clear();
  args->push_back(textops::EncodeUtf8(UnescapeScriptString(raw[1])));
  args->push_back(textops::EncodeUtf8(UnescapeScriptString(raw[2])));
  return true;
}

const TIndexReader::TTerms& TIndexReader::Terms(const std::string& key) {
  auto cached = cache_.find(key);
  if (cached != cache_.end()) return cached->second;
  // The entry is made before any file is read, so a key that fails is not read a second time. A
  // key the list does not name gives an empty result and no problem.
  auto& terms = cache_[key];
  size_t k = 0;
  while (k < keys_.size() && keys_[k] != key) ++k;
  if (k == keys_.size()) return terms;
  const std::u32string key32 = DecodePageText(key, true);
  const std::string name = KeyFileName(key32);
  std::u32string last;
  for (size_t part = 0; part <= partFirsts_[k].size(); ++part) {
    const std::string suffix = part ? "-" + std::to_string(part) : std::string();
    std::vector<std::string> args;
    if (!Call(std::string(kTermFilePrefix) + name + suffix + ".js", "t", &args)) return terms;
    if (args[0] != key + suffix) Fail("the file of " + key + suffix + " says " + args[0]);
    // The index this part's first term will get, to tell an empty part and to compare that term
    // with the one in the list.
    const size_t before = terms.size();
    PartTerms(args[1], &terms);
    if (terms.size() == before) Fail("part " + std::to_string(part) + " of " + key + " is empty");
    if (part && terms.size() > before && terms[before].first != partFirsts_[k][part - 1])
      Fail("part " + std::to_string(part) + " of " + key + " starts with " + terms[before].first);
  }
  for (size_t i = 0; i < terms.size(); ++i) {
    const std::u32string term = DecodePageText(terms[i].first, true);
    if (term.compare(0, key32.size(), key32) != 0)
      Fail(terms[i].first + " is in the files of " + key);
    // Checked across part borders and by code point; the comparison is strict, so a repeated term
    // is reported too.
    if (i && !(last < term)) Fail(terms[i].first + " is out of order");
    last = term;
  }
  return terms;
}

// previous and previousFirst start afresh in each part, as WriteIndexFiles resets them, so a part
// decodes without the one before. After "apple", a shared length of 4 and the rest "y" give
// "apply".
void TIndexReader::PartTerms(const std::string& text, TTerms* out) {
  auto& terms = *out;
  std::u32string previous;
  size_t at = 0;
  uint32_t previousFirst = 0;
  while (at < text.size()) {
    uint32_t shared = 0;
    if (!NumberAt(text, &at, &shared)) return Fail("a term without its shared length");
    size_t blank = text.find(' ', at);
    if (blank == std::string::npos) return Fail("a term without its end");
    std::u32string term = previous.substr(0, Utf32Length(previous, shared)) +
                          DecodePageText(text.substr(at, blank - at), true);
    at = blank + 1;
    std::vector<TReadPosting> postings;
    if (!Record(text, &at, &previousFirst, &postings))
      return Fail("bad postings of " + textops::EncodeUtf8(term));
    terms.emplace_back(textops::EncodeUtf8(term), postings);
    previous = term;
  }
}

// Leaves *at just behind the record, where the next term starts. A header of 13 (3 << 2 | 1) means
// three listed items that hold the term, some with values of their own.
bool TIndexReader::Record(const std::string& text, size_t* at, uint32_t* previousFirst,
                          std::vector<TReadPosting>* out) {
  uint32_t header = 0, n = 0;
  if (!NumberAt(text, at, &header)) return false;
  const uint32_t count = header >> 2;
  const bool complement = (header & 2) != 0, differing = (header & 1) != 0;
  std::vector<uint32_t> docs;
  int64_t doc = 0;
  // With *previousFirst at 7, the numbers 3, 0, 2 give items 5 (7 - 2), 6 and 9.
  for (uint32_t i = 0; i < count; ++i) {
    if (!NumberAt(text, at, &n)) return false;
    if (complement)
      doc = i == 0 ? n : doc + n + 1;
    else
      doc = i == 0 ? static_cast<int64_t>(*previousFirst) + Unzigzag(n) : doc + n + 1;
    if (doc < 0 || doc >= count_) return false;
    docs.push_back(static_cast<uint32_t>(doc));
  }
  // A list of lacking items leaves this alone, as TermRecord does; otherwise the next term's first
  // item would come out wrong.
  if (!complement && count) *previousFirst = docs[0];
  // Turns the items that lack the term into those that hold it: of 5 items, 1 and 3 listed leaves
  // 0, 2 and 4. This comes before the values, which are counted along the holding items.
  if (complement) {
    std::vector<uint32_t> present;
    size_t k = 0;
    for (uint32_t d = 0; d < static_cast<uint32_t>(count_); ++d) {
      if (k < docs.size() && docs[k] == d)
        ++k;
      else
        present.push_back(d);
    }
    docs.swap(present);
  }
  uint32_t weight = 0, position = 0;
  if (!NumberAt(text, at, &weight) || !NumberAt(text, at, &position)) return false;
  // All items start with the usual pair; the differing ones are overwritten below.
  std::vector<std::pair<uint32_t, uint32_t>> values(docs.size(), {weight, position});
  if (differing) {
    uint32_t e = 0;
    if (!NumberAt(text, at, &e)) return false;
    int64_t place = -1;
    for (uint32_t i = 0; i < e; ++i) {
      uint32_t gap = 0;
      if (!NumberAt(text, at, &gap) || !NumberAt(text, at, &weight) ||
          !NumberAt(text, at, &position))
        return false;
      // A place in docs, not an item number: place 1 among items 0, 2 and 4 is item 2.
      place += gap + 1;
      if (place >= static_cast<int64_t>(values.size())) return false;
      values[place] = {weight, position};
    }
  }
  for (size_t i = 0; i < docs.size(); ++i) {
    TReadPosting p;
    p.doc = docs[i];
    // A weight of 13 is a count of 3 with the title bit set and the attachment bit clear.
    p.count = values[i].first >> 2;
    p.title = (values[i].first & 1) != 0;
    p.attachment = (values[i].first & 2) != 0;
    p.firstPosition = values[i].second;
    out->push_back(p);
  }
  return true;
}

}  // namespace searchindex
