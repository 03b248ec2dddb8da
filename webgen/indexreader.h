// The search index's files read back, as docs/search-index.md describes
// them and as the pane's script reads them: the script string arguments
// unescaped, the list split into its fields, the postings decoded, with
// every rule of the format checked (a file that breaks one makes problem()
// say which). The writer's own names and alphabets (webgen/indexwriter.h,
// webgen/pagerules.txt); for the tests and the search index's fuzz target,
// which hold the writer to the format through it.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace searchindex {

// The value of a double-quoted script string's inside (no quotes around).
std::u32string UnescapeScriptString(const std::string& s);

// One item's posting of a term, its weight taken apart.
struct TReadPosting {
  uint32_t doc = 0, count = 0, firstPosition = 0;
  bool title = false, attachment = false;
};

// An item of the index: its level and parent (from the levels), the
// snippet stored for it (empty when its page gives its own).
struct TReadItem {
  std::string excerpt;
  int level = 0, parent = -1;
  bool reports = false;  // its page tells the pane its text
};

class TIndexReader {
 public:
  using TTerms = std::vector<std::pair<std::string, std::vector<TReadPosting>>>;

  explicit TIndexReader(const std::string& folder) : folder_(folder) { Load(); }
  bool ok() const { return ok_; }
  const std::string& problem() const { return problem_; }
  int Count() const { return count_; }
  const std::vector<std::string>& Keys() const { return keys_; }
  const std::vector<TReadItem>& Items() const { return items_; }
  const std::vector<std::string>& FileNames() const { return files_; }
  // How many term files the key has.
  size_t PartsOf(const std::string& key) const;
  // Reads every term file the list names; false (problem() says why) when
  // one is missing or does not read back.
  bool ReadAllTerms();
  // The terms of a key with their postings, in order.
  const TTerms& TermsWithPostings(const std::string& key);
  std::vector<std::string> TermsOfKey(const std::string& key);
  // The postings of exactly this term (folded, UTF-8).
  std::vector<TReadPosting> PostingsOf(const std::string& term);

 private:
  void Load();
  void Fail(const std::string& problem);
  // The file's one call: zorbelsoft_search_data("kind","key","data");
  bool Call(const std::string& name, const std::string& kind, std::vector<std::string>* args);
  // The terms of a key's files with their postings, decoded: every part
  // the list names, each starting with the term the list says, the terms
  // in order and each beginning with the key.
  const TTerms& Terms(const std::string& key);
  void PartTerms(const std::string& text, TTerms* out);
  bool Record(const std::string& text, size_t* at, uint32_t* previousFirst,
              std::vector<TReadPosting>* out);

  std::string folder_, problem_;
  bool ok_ = false;
  int count_ = 0;
  std::vector<std::string> keys_, files_;
  std::vector<std::vector<std::string>>
      partFirsts_;                       // per key, the first term of each part after the first
  std::map<std::string, TTerms> cache_;  // key -> its terms, read once
  std::vector<TReadItem> items_;
};

}  // namespace searchindex
