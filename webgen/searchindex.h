// The site's search index, written by the export beside the pages as script
// files that the navigation pane loads with script elements (a script
// element works from disk where a request for data does not).
//
// What is indexed is what a reader sees: the title of every item, the text
// of its page file as it was written (tags dropped, whatever wrote the page:
// a plain-text note, a converted note, web content) and the names of its
// attachments. Words are folded (letter case and accents ignored, "Zürich"
// is "zurich", "Άδειες" "αδειες") by webgen/wordfold.h, whose table the
// build also puts into the pane's script: what a reader types folds alike.
//
// The pane already has the title, page and place of every item (the tree
// script or the outline lists them in the order the export walks them), so
// the index names items by their number in that list and keeps what the pane
// lacks: the words with their postings, the level of each item (for the
// place in the tree), which items' pages tell the pane their text and a
// stored snippet for the others. Only the .html pages the export wrote
// itself (notes, picture frames) are asked for their text, in a hidden
// frame: they run no script but the site's. Web content, .htm, .txt and
// the like get a stored snippet, so that no page of the notes' own runs
// before the reader opens it.
//
// What a page costs is bounded: the text of one page gives at most
// kMaxPageWords distinct words (its title and attachment names always
// count); words that first appear after that many others are not found in
// that page.
//
// Files, all plain ASCII whatever the pages' code page:
//   kyx2web_search.js          the list: item count, block size, term keys
//                              (each with its parts)
//   kyx2web_search_items.js    the item lists: the levels, the items with a
//                              stored snippet, the items whose page tells
//                              its text
//   kyx2web_st_<key>.js        the terms that begin with <key> (their first
//                              letter) with their postings; a key whose
//   kyx2web_st_<key>-<n>.js    terms fill more than kTermFilePart bytes
//                              goes on in parts 1, 2, ..., each starting
//                              with the term the list names for it
//   kyx2web_sd_<n>.js          the stored snippets of items n*block ...
// Numbers are written in a base-32 form of their own that needs no
// separators (every digit but the last from one alphabet, the last from
// another); docs/search-index.md describes the records.
// Each file is one call zorbelsoft_search_data(kind, key, data) whose
// arguments are script strings, escaped for that place (ScriptDataString):
// no title or note text can end the string or the script.
//
// One TSearchIndex is held by the driver for an export when the setting is
// on (the export run points to it); the item pages' pass adds each item
// before its page gets the headline, and the driver writes the files at the
// end of that pass. A page is read once, word by word: what an item costs in
// memory is its distinct words, not its text. Single-threaded.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "webgen/indexwriter.h"

class TMyStream;

class __TTreeWebItem;

namespace searchindex {
class TPageSource;
}  // namespace searchindex

class TSearchIndex {
 public:
  // Items per file of the item table.
  static const int kBlockSize = static_cast<int>(searchindex::kBlockSize);
  // Characters of a page's text kept for the snippet of a page that cannot
  // give its own.
  static const int kExcerptLength = 160;
  // Positions and counts are kept up to these (ranking needs no more).
  static constexpr uint32_t kMaxPosition = 0xFFFF, kMaxCount = 1023;
  // Distinct words a page's text gives at most.
  static constexpr uint32_t kMaxPageWords = 50000;
  // A term file ends after the term that takes it past this many bytes.
  static constexpr size_t kTermFilePart = searchindex::kTermFilePart;

  TSearchIndex();
  ~TSearchIndex();
  TSearchIndex(const TSearchIndex&) = delete;
  TSearchIndex& operator=(const TSearchIndex&) = delete;

  // The item with its page file's text (an .html, .htm, .shtml or .txt page
  // that exists; others give the title and attachments only). Items come in
  // list order: an item's parent is the last one added at one level less.
  void AddItem(const __TTreeWebItem& item);
  // The same for an item whose page file exists and has been read by the
  // caller: its bytes, or the file open, read from its start.
  void AddItemPage(const __TTreeWebItem& item, const std::string& page);
  void AddItemPage(const __TTreeWebItem& item, TMyStream& page);
  // The same from its parts: pageText the page's bytes, html whether they
  // are HTML. An .html page the export wrote gives its own snippet; others
  // (webContent: the item's own file) get a stored one.
  void AddDocument(const std::string& title, const std::string& pageLink, int level,
                   const std::string& pageText, bool html,
                   const std::vector<std::string>& attachmentNames, bool webContent = false);

  // Writes the files into the folder (existing ones replaced) and returns
  // the number of bytes written.
  int64_t Write(const std::string& outputFolder) const;

  int Count() const { return static_cast<int>(FCount); }

 private:
  using TPosting = searchindex::TPosting;
  void AddPage(const std::string& title, const std::string& pageLink, int level,
               searchindex::TPageSource& page, bool html, bool webContent,
               const std::vector<std::string>& attachmentNames);
  void AddWord(const std::string& word, uint32_t bit);
  // A term's postings, in the order of their items.
  struct TTerm {
    uint32_t last = 0, count = 0;  // the last one's node, how many
  };
  std::vector<TPosting> PostingsOf(const TTerm& term) const;

  uint32_t FCount = 0;
  std::vector<uint32_t> FLevels;
  std::vector<searchindex::TStoredSnippet> FStored;
  std::vector<uint32_t> FReporting;  // items whose page tells its text
  // Folded terms (UTF-8) and their postings, one per item holding the
  // term: all postings in one list, each with the one before of its term.
  struct TNode {
    TPosting posting;
    uint32_t previous;
  };
  std::unordered_map<std::string, TTerm> FTerms;
  std::deque<TNode> FNodes;
  uint32_t FPosition = 0;   // of the next word of the item being added
  uint32_t FPageWords = 0;  // distinct words the page's text gave so far
  bool FCapped = false;     // whether the words coming count against kMaxPageWords
  bool FUtf8;
};
