// Word characters and their folded form, for the search index: what counts
// as a letter of a word (letters, marks and digits of every script) and
// what it is compared as (canonical decomposition without accents, then
// case folded: "Άδειες" is "αδειες", "Łódź" "lodz", "Straße" "strasse",
// the dotless "ı" "i"). The table comes from webgen/wordfold.txt, which the
// build also turns into the pane's script, so that what a reader types
// folds as the pages' words did.
#pragma once
#include <string>

namespace wordfold {

// Whether c is part of a word (a letter, mark or digit); anything else
// (blanks, punctuation, symbols, emoji) parts words.
bool IsWordChar(char32_t c);

// Appends the folded form of the word character c: up to three
// characters, none for an accent.
void AppendFolded(char32_t c, std::u32string& out);

}  // namespace wordfold
