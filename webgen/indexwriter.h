// The search index's files, as docs/search-index.md describes them: the
// number form, the script strings, the term records and the files the pane
// loads. TSearchIndex collects what an export's items give and hands it
// here; nothing here knows items or pages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace searchindex {

// Items per file of the snippets.
constexpr uint32_t kBlockSize = 512;
// A term file ends after the term that takes it past this many bytes.
constexpr size_t kTermFilePart = 192 * 1024;

// The files: the list (small: what the first search needs of it), the
// item lists (loaded when first needed), the term files (prefix, key's file
// name part, "-<n>" for a further part, ".js"), the snippet files (prefix,
// block, ".js"), each one call of kDataCall.
inline constexpr char kIndexListFile[] = "kyx2web_search.js";
inline constexpr char kIndexItemsFile[] = "kyx2web_search_items.js";
inline constexpr char kTermFilePrefix[] = "kyx2web_st_";
inline constexpr char kSnippetFilePrefix[] = "kyx2web_sd_";
inline constexpr char kDataCall[] = "zorbelsoft_search_data";

// One item's posting of a term.
struct TPosting {
  uint32_t doc;
  uint16_t weight;         // count << 2 | 2 (in an attachment's name) | 1 (in the title)
  uint16_t firstPosition;  // over title, text, names
};

// A stored snippet: the start of the text of an item whose page does not
// tell its own.
struct TStoredSnippet {
  uint32_t doc;
  std::u32string excerpt;
};

// What the files hold: the terms as UTF-8 in order of their bytes (their
// code points), and for each its postings in the order of their items.
struct TIndexContents {
  uint32_t count = 0;                                   // items
  const std::vector<uint32_t>* levels = nullptr;        // of each item
  const std::vector<TStoredSnippet>* stored = nullptr;  // in the order of their items
  const std::vector<uint32_t>* reporting = nullptr;     // items whose page tells its text
  std::vector<const std::string*> terms;
  // The postings of terms[i].
  virtual std::vector<TPosting> PostingsOf(size_t i) const = 0;

 protected:
  ~TIndexContents() = default;
};

// Writes the files into the folder (existing ones replaced) and returns the
// number of bytes written.
int64_t WriteIndexFiles(const std::string& outputFolder, const TIndexContents& contents);

// Numbers in the index's base-32 form: every digit but the last from one
// alphabet, the last from the other (no separators needed). Signed ones
// zigzagged (0, -1, 1, -2, ... as 0, 1, 2, 3, ...).
void AppendNumber(uint32_t n, std::string& out);
void AppendSigned(int64_t n, std::string& out);

// text as the inside of a double-quoted script string, ASCII only: "\\",
// "\"", "<" and every character outside printable ASCII as an escape.
std::string ScriptDataString(const std::u32string& text);
// The file name part for a term key ("ab" stays, others get "_<hex>_").
std::string KeyFileName(const std::u32string& key);

}  // namespace searchindex
