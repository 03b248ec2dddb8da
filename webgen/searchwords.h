// The words of the search index: characters in, folded words out. A word is
// a run of word characters (webgen/wordfold.h, the table the pane's script
// folds by too), folded as it is read; a longer word than kLongestWord is
// kept by its start, so a prefix search still finds it.
#pragma once
#include <string>
#include <vector>

#include "webgen/wordfold.h"

namespace searchindex {

// Calls word(text) at the end of each word.
class TWordSplitter {
 public:
  static const size_t kLongestWord = 32;

  template <class F>
  void Add(char32_t c, F&& word) {
    if (wordfold::IsWordChar(c)) {
      // Later letters are cut off anyway; a fold adds at most two.
      if (FWord.size() < kLongestWord) wordfold::AppendFolded(c, FWord);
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

// The words of text, each folded.
std::vector<std::u32string> FoldedWords(const std::u32string& text);

}  // namespace searchindex
