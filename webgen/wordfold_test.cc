#include "webgen/wordfold.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "textops/utf8.h"
#include "webgen/testing/pane_script.h"

namespace {

std::u32string Folded(const std::u32string& text) {
  std::u32string out;
  for (char32_t c : text)
    if (wordfold::IsWordChar(c)) wordfold::AppendFolded(c, out);
  return out;
}

TEST(WordFoldTest, FoldsCaseAndAccentsOfEveryScript) {
  const struct {
    std::u32string text, folded;
    // clang-format off
  } cases[] = {
      {U"\u0386\u03B4\u03B5\u03B9\u03B5\u03C2", U"\u03B1\u03B4\u03B5\u03B9\u03B5\u03C3"},  // Greek tonos, final sigma
      {U"\u0390\u03AA\u03CB\u1F88", U"\u03B9\u03B9\u03C5\u03B1"},  // dialytika, breathing, iota subscript
      {U"\u0401\u043B\u043A\u0430 \u0419", U"\u0435\u043B\u043A\u0430\u0438"},  // Cyrillic yo, short i
      {U"Ti\u1EBFng Vi\u1EC7t \u0110\u01B0\u1EDDng", U"tiengvietduong"},  // Vietnamese
      {U"\u0141\u00F3d\u017A \u0143", U"lodzn"},                           // Polish
      {U"Stra\u00DFe \u1E9E", U"strassess"},                             // sharp s, capital too
      {U"\u0131stanbul \u0130zmir", U"istanbulizmir"},                   // Turkish dotless and dotted i
      {U"\u00C6on \u0152uvre \u00D8re \u00DEorn", U"aeonoeuvreorethorn"},
      {U"e\u0301te\u0300", U"ete"},  // combining accents go
      {U"\uFB01n", U"fin"},          // a ligature folds to its letters
      {U"\u304C\u30D1", U"\u304B\u3099\u30CF\u309A"},  // kana keep their voicing marks
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(textops::EncodeUtf8(c.folded), textops::EncodeUtf8(Folded(c.text)))
        << textops::EncodeUtf8(c.text);
}

TEST(WordFoldTest, LettersMarksAndDigitsMakeWordsAndNothingElse) {
  const struct {
    char32_t c;
    bool word;
    // clang-format off
  } cases[] = {
      {U'a', true},      {U'7', true},       {0x00E9, true},  {0x0436, true},  {0x4E2D, true},   // CJK
      {0x0301, true},    {0x0966, true},     {0xAC00, true},  {0x1D400, true},  // a mathematical letter
      {U' ', false},     {U'-', false},      {U'_', false},   {0x00D7, false},  {0x2014, false},
      {0x1F600, false},  {0x2764, false},    {0xFFFD, false}, {0x3000, false},  {0xE000, false},  // private use
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(c.word, wordfold::IsWordChar(c.c)) << std::hex << c.c;
}

#ifndef _WIN32
// The pane's script, as the build made it, folds every code point of the
// Basic Multilingual Plane as this writer does.
using WordFoldScriptTest = webgen_testing::TPaneScriptTest;

TEST_F(WordFoldScriptTest, ThePanesScriptFoldsTheWholeBasicPlaneAsTheWriter) {
  std::istringstream lines(Run(R"(
const w = zorbelsoft_words, lines = [];
for (let c = 0; c < 0x10000; c++) {
  if (c >= 0xD800 && c <= 0xDFFF) continue;
  lines.push(!w.isWordChar(c) ? '-' : Array.from(w.foldChar(c)).map(x => x.codePointAt(0).toString(16)).join(' '));
}
out(lines.join('\n') + '\n');
)"));
  std::string line;
  int checked = 0, wrong = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    ASSERT_TRUE(static_cast<bool>(std::getline(lines, line)))
        << "the script stopped at " << std::hex << c;
    std::string expected = "-";
    if (wordfold::IsWordChar(c)) {
      std::u32string folded;
      wordfold::AppendFolded(c, folded);
      std::ostringstream hex;
      for (size_t i = 0; i < folded.size(); ++i)
        hex << (i ? " " : "") << std::hex << static_cast<uint32_t>(folded[i]);
      expected = hex.str();
    }
    ++checked;
    if (line != expected && ++wrong <= 10)
      ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c) << ": writer \"" << expected
                    << "\", script \"" << line << "\"";
  }
  EXPECT_EQ(0, wrong);
  EXPECT_EQ(0x10000 - 0x800, checked);
}
#endif

}  // namespace
