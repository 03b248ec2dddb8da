/*
 * Gathers the splitter's words in text order, repeats kept.
 */
#include "webgen/searchwords.h"

namespace searchindex {

std::vector<std::u32string> FoldedWords(const std::u32string& text) {
  std::vector<std::u32string> words;
  TWordSplitter splitter;
  auto word = [&words](const std::u32string& w) { words.push_back(w); };
  for (char32_t c : text) splitter.Add(c, word);
  // Without this, a word running to the text's end is lost.
  splitter.End(word);
  return words;
}

}  // namespace searchindex
