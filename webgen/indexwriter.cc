#include "webgen/indexwriter.h"

#include <set>
#include <unordered_map>

#include "base/files.h"
#include "base/staging.h"
#include "base/streams.h"
#include "platform/fs.h"
#include "textops/ascii.h"
#include "textops/hex.h"
#include "webgen/pagetext.h"

namespace searchindex {
namespace {

// The two alphabets of the number form (kMoreDigits, kLastDigits), made
// from webgen/pagerules.txt.
#include "pagerules_digits.inc"

// A term lies in the file of its first letter: the file a query needs is
// known (and loaded) from the first key on.
std::u32string KeyOf(const std::u32string& term) { return term.substr(0, 1); }

std::string Call(const char* kind, const std::string& key, const std::string& data) {
  return std::string(kDataCall) + "(\"" + kind + "\",\"" + key + "\",\"" + data + "\");\n";
}

// The term and snippet files in folder that an earlier export wrote and
// this one does not (a key with fewer parts, fewer snippet blocks): the new
// list names none of them, so they go with the final step.
void RemoveOtherIndexFiles(const std::string& folder, const std::set<std::string>& written) {
  for (const char* prefix : {kTermFilePrefix, kSnippetFilePrefix}) {
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(folder, std::string(prefix) + "*.js", &entries)) continue;
    for (const platform::DirEntry& entry : entries)
      if (!entry.isDirectory && written.count(textops::AsciiLowered(entry.name)) == 0)
        RemoveWithFinalStep(JoinPath(folder, entry.name));
  }
}

// UTF-16 units of text (what the pane's script counts in).
size_t Utf16Length(const std::u32string& text, size_t count) {
  size_t units = 0;
  for (size_t i = 0; i < count; ++i) units += text[i] > 0xFFFF ? 2 : 1;
  return units;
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
std::string TermRecord(const std::vector<TPosting>& postings, uint32_t itemCount,
                       uint32_t* previousFirst) {
  std::string out;
  const uint32_t present = static_cast<uint32_t>(postings.size());
  const bool complement = itemCount - present < present;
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
    for (; next < itemCount; ++next) listed.push_back(next);
  }
  const uint32_t count = complement ? static_cast<uint32_t>(listed.size()) : present;
  AppendNumber(count << 2 | (complement ? 2 : 0) | (differing ? 1 : 0), out);
  if (complement) {
    for (size_t i = 0; i < listed.size(); ++i)
      AppendNumber(i == 0 ? listed[0] : listed[i] - listed[i - 1] - 1, out);
  } else {
    for (size_t i = 0; i < postings.size(); ++i) {
      if (i == 0)
        AppendSigned(static_cast<int64_t>(postings[0].doc) - *previousFirst, out);
      else
        AppendNumber(postings[i].doc - postings[i - 1].doc - 1, out);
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

}  // namespace

// The files:
//   list      "<items>\t<block>\t<keys>": the keys with a blank between,
//             each with "/" and the first term of each further part of its
//             terms
//   items     "<levels>\t<stored>\t<reporting>": the level of each item as
//             its difference (signed) to the one before (the first to 0);
//             the items with a stored snippet and the items whose page tells
//             its text, each as its distance to the one before less one (the
//             first as it is)
//   terms     per term, in order (of code points): the number of its first
//             UTF-16 units that it shares with the term before in the part
//             (none for a part's first), the rest of it, a blank, its
//             postings (TermRecord, the first item as if no term stood
//             before); the call's key is the key, "-<n>" for part n
//   snippets  per item with one, "\t" between: its place in the block, its
//             snippet
int64_t WriteIndexFiles(const std::string& outputFolder, const TIndexContents& contents) {
  int64_t written = 0;
  std::set<std::string> names;  // lower case
  auto write = [&](const std::string& name, const std::string& bytes) {
    WriteWholeFile(JoinPath(outputFolder, name), bytes);
    written += static_cast<int64_t>(bytes.size());
    names.insert(textops::AsciiLowered(name));
  };

  // The terms come in order, so that those of one key stand together;
  // decoded one at a time as written.
  const std::vector<const std::string*>& order = contents.terms;
  const std::vector<uint32_t>& itemLevels = *contents.levels;
  const std::vector<TStoredSnippet>& snippets = *contents.stored;
  const std::vector<uint32_t>& reportingItems = *contents.reporting;

  std::string keyList;
  for (size_t i = 0; i < order.size();) {
    const std::u32string key = KeyOf(DecodePageText(*order[i], true));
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
      const std::u32string term = DecodePageText(*order[i], true);
      if (KeyOf(term) != key) break;
      // A part ends after the term that fills it; the list names the first
      // term of each further part.
      if (data.size() >= kTermFilePart) {
        flush();
        entry += "/" + ScriptDataString(term);
      }
      size_t shared = 0;
      while (shared < previous.size() && shared < term.size() && previous[shared] == term[shared])
        ++shared;
      AppendNumber(static_cast<uint32_t>(Utf16Length(term, shared)), data);
      data += ScriptDataString(term.substr(shared)) + " ";
      data += TermRecord(contents.PostingsOf(i), contents.count, &previousFirst);
      previous = term;
    }
    flush();
    if (!keyList.empty()) keyList += ' ';
    keyList += entry;
  }

  std::string levels, stored;
  uint32_t level = 0;
  for (uint32_t l : itemLevels) {
    AppendSigned(static_cast<int64_t>(l) - level, levels);
    level = l;
  }
  for (size_t i = 0; i < snippets.size(); ++i)
    AppendNumber(i == 0 ? snippets[0].doc : snippets[i].doc - snippets[i - 1].doc - 1, stored);

  for (size_t i = 0; i < snippets.size();) {
    uint32_t block = snippets[i].doc / kBlockSize;
    std::string data;
    for (; i < snippets.size() && snippets[i].doc / kBlockSize == block; ++i) {
      if (!data.empty()) data += "\\t";
      AppendNumber(snippets[i].doc % kBlockSize, data);
      data += ScriptDataString(snippets[i].excerpt);
    }
    std::string name = std::to_string(block);
    write(kSnippetFilePrefix + name + ".js", Call("d", name, data));
  }

  std::string reporting;
  for (size_t i = 0; i < reportingItems.size(); ++i)
    AppendNumber(i == 0 ? reportingItems[0] : reportingItems[i] - reportingItems[i - 1] - 1,
                 reporting);
  write(kIndexItemsFile, Call("i", "", levels + "\\t" + stored + "\\t" + reporting));
  write(kIndexListFile, Call("m", "",
                             std::to_string(contents.count) + "\\t" + std::to_string(kBlockSize) +
                                 "\\t" + keyList));
  RemoveOtherIndexFiles(outputFolder, names);
  return written;
}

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

std::string ScriptDataString(const std::u32string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  auto unit = [&out](char32_t u) {
    out += "\\u";
    textops::AppendHexByte(&out, static_cast<unsigned char>(u >> 8));
    textops::AppendHexByte(&out, static_cast<unsigned char>(u & 0xFF));
  };
  for (char32_t c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '"')
      out += "\\\"";
    else if (c == '<')
      out += "\\x3C";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c >= 0x20 && c < 0x7F)
      out += static_cast<char>(c);
    else if (c < 0x10000)
      unit(c);
    else if (c <= 0x10FFFF) {
      char32_t v = c - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    }
  }
  return out;
}

std::string KeyFileName(const std::u32string& key) {
  std::string name;
  for (char32_t c : key) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      name += static_cast<char>(c);
      continue;
    }
    name += '_';
    textops::AppendHexNumber(&name, c, 1, textops::HexCase::kLower);
    name += '_';
  }
  return name;
}

}  // namespace searchindex
