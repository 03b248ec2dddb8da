/*
 * Checks the plain-text reader in two ways. Tables of small documents pin the exact output bytes
 * for words, breaks, skipped groups, characters and broken input. The runs over prefixes and
 * random inputs, where no expected text is at hand, check only what must hold for whatever comes
 * in: well-formed UTF-8 no longer than three times the input. The group-depth counter, which scans
 * bytes without the reader, has its own table at the end.
 */
#include "rtf/plain_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

namespace rtf {
namespace {

// Input and expected text are std::string, not char pointers, because some inputs hold a NUL byte
// and are built with an explicit length.
struct Case {
  const char* what;
  std::string rtf;
  std::string text;
};

// Calls the reader without a decoder, so these tables cannot cover the double-byte code pages. A
// mismatch does not stop the loop; what and the input tell which row failed.
void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(RtfToPlainText(c.rtf), c.text) << c.what << "\ninput: " << c.rtf;
}

// Checked independently of the reader's own check: every sequence must
// decode, with no surrogates, no overlong forms and nothing above U+10FFFF.
bool IsWellFormedUtf8(const std::string& s) {
  // The smallest code point that needs 0, 1, 2 or 3 continuation bytes. Anything below it is an
  // overlong form: C0 80 decodes to 0, which is under 0x80.
  static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  for (size_t i = 0; i < s.size();) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    // The count of continuation bytes, read from the high bits of the lead. 4 marks a byte that
    // cannot start a sequence: a stray continuation byte (80 to BF) or F8 and above.
    const size_t extra = lead < 0x80         ? 0
                         : lead >> 5 == 0x6  ? 1
                         : lead >> 4 == 0xE  ? 2
                         : lead >> 3 == 0x1E ? 3
                                             : 4;
    // Must come before the reads of s[i + k] and the lookup in kSmallest, which has no entry for
    // 4. The sequence takes extra + 1 bytes, so a remainder equal to extra is already too short.
    if (extra == 4 || s.size() - i <= extra) return false;
    // The shift leaves the payload bits of the lead: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further
    // bytes. For E2 82 AC the value goes 0x2, 0x82, 0x20AC, the euro sign.
    uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(s[i + k]);
      // A continuation byte has 10 as its top two bits; this also catches a new lead that cuts a
      // sequence short.
      if (next >> 6 != 0x2) return false;
      cp = cp << 6 | (next & 0x3F);
    }
    // The upper limit is needed because four bytes can hold more than Unicode has: F4 90 80 80
    // decodes to 0x110000.
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    i += 1 + extra;
  }
  return true;
}

// The blank after \ansi is the delimiter of that word and not text. Without it a body starting
// with a letter would run into the word, and a blank at the start of the body would be lost. Cases
// that need another header spell out the whole document.
std::string Doc(const std::string& body) { return "{\\rtf1\\ansi " + body + "}"; }

TEST(RtfToPlainText, GroupsWordsAndSymbols) {
  ExpectCases({
      {"plain text", Doc("Hello world"), "Hello world"},
      {"formatting words are ignored, their blank is theirs",
       Doc("{\\b bold} {\\i\\fs24 it}\\ul  two"), "bold it two"},
      {"a parameter ends a word, the blank after it is its delimiter",
       Doc("\\fs24 x\\li-360 y\\sb120\\sa0 z"), "xyz"},
      {"long parameters and long words are read whole", Doc("a\\par123456789012345 b"), "a\r\nb"},
      {"a word longer than 32 letters is nobody's",
       Doc("\\abcdefghijklmnopqrstuvwxyzabcdefghijklmn text"), "text"},
      {"escaped braces and backslash", Doc("\\{x\\}\\\\"), "{x}\\"},
      {"optional hyphen dropped, non-breaking hyphen kept", Doc("hy\\-phen non\\_stop"),
       "hyphen non-stop"},
      {"non-breaking space", Doc("a\\~b"),
       "a\xC2\xA0"
       "b"},
      {"other control symbols show nothing, \\: a colon", Doc("a\\|b\\:c\\!"), "ab:c"},
      {"line ends in the file are not text", Doc("a\r\nb\nc\rd"), "abcd"},
      {"an escaped line end is a paragraph mark", Doc("a\\\r\nb\\\nc"), "a\r\nb\r\nc"},
      {"raw tab", Doc("a\tb"), "a\tb"},
      {"raw control bytes are text, NUL a blank",
       Doc(std::string("a\x01\x00"
                       "b",
                       4)),
       "a\x01 b"},
      {"text after the document is ignored", "{\\rtf1 a}trailing{\\rtf1 b}", "a"},
      {"the document may be UTF-8 RTF", "{\\urtf1 x}", "x"},
  });
}

// The final mark goes only if no text, tab or \line came after it. The sink cuts one "\r\n" from
// the end, so three \par after "one" leave two breaks. A skipped group adds no text, so a mark in
// front of it still counts as the last.
TEST(RtfToPlainText, BreaksAndSpecialCharacters) {
  ExpectCases({
      {"paragraphs", Doc("one\\par two\\par three"), "one\r\ntwo\r\nthree"},
      {"the final paragraph mark is dropped", Doc("one\\par"), "one"},
      {"only the final one", Doc("one\\par\\par\\par"), "one\r\n\r\n"},
      {"a leading paragraph mark stays", Doc("\\par one"), "\r\none"},
      {"skipped groups after the last mark do not keep it", Doc("a\\par{\\*\\x y}"), "a"},
      {"section, page and row end paragraphs", Doc("a\\sect b\\page c\\row d\\sect"),
       "a\r\nb\r\nc\r\nd"},
      {"line break", Doc("a\\line b"), "a\r\nb"},
      {"a final line break is not a paragraph mark", Doc("a\\line"), "a\r\n"},
      {"tab, cell", Doc("a\\tab b\\cell c\\nestcell d"), "a\tb\tc\td"},
      {"table row", Doc("\\trowd\\cellx100\\cellx200\\intbl A\\cell B\\cell\\row after"),
       "A\tB\t\r\nafter"},
      {"dashes, bullet, quotes",
       Doc("\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote"),
       "\xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D"},
      {"spaces and joiners", Doc("\\emspace\\enspace\\qmspace\\zwj\\zwnj\\zwbo"),
       "\xE2\x80\x83\xE2\x80\x82\xE2\x80\x85\xE2\x80\x8D\xE2\x80\x8C\xE2\x80\x8B"},
  });
}

// Skipping has to end at exactly the right brace, hence the visible text after the groups. In the
// \bin5 case the five bytes }}{\x are data, and only the next brace closes the picture; counting
// them as braces would end the group too early.
TEST(RtfToPlainText, SkippedDestinations) {
  ExpectCases({
      {"font table", Doc("{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}x"), "x"},
      {"colour table", Doc("{\\colortbl;\\red255\\green0\\blue0;}x"), "x"},
      {"stylesheet", Doc("{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}}x"), "x"},
      {"info", Doc("{\\info{\\title T}{\\author A}{\\creatim\\yr2020}}x"), "x"},
      {"ignorable destination", Doc("a{\\*\\unknown hidden {nested} still}b"), "ab"},
      {"\\* in the middle of a group hides the rest of it", Doc("a{b\\*\\q y}c"), "abc"},
      {"a destination word hides the rest of its group", Doc("a{\\b b\\fonttbl x}c"), "abc"},
      {"picture with hex data", Doc("a{\\pict\\pngblip 89504e47}b"), "ab"},
      {"binary data may hold braces", Doc("a{\\pict\\bin5 }}{\\x}b"), "ab"},
      {"binary data outside a picture is skipped too", Doc("a\\bin3 xyzb"), "ab"},
      {"object: data hidden, result shown",
       Doc("{\\object{\\*\\objclass P}{\\*\\objdata 01}{\\objname n}{\\result res}}z"), "resz"},
      {"headers, footers, footnotes, annotations",
       Doc("{\\header h}{\\footerl f}{\\footnote n}{\\annotation a}{\\atnid i}x"), "x"},
      {"list tables and list numbers",
       Doc("{\\*\\listtable{\\list x}}{\\listoverridetable y}{\\pntext 1.}x"), "x"},
      {"list text is shown, as the control shows it", Doc("a{\\listtext 1.\\tab}b"), "a1.\tb"},
      {"field instruction hidden, result shown",
       Doc("{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}} after"), "link after"},
      {"generator, rsid, theme tables",
       Doc("{\\*\\generator G;}{\\*\\rsidtbl \\rsid1}"
           "{\\*\\themedata 00}{\\*\\latentstyles x}x"),
       "x"},
      {"bookmarks and index entries", Doc("{\\*\\bkmkstart b}{\\xe idx}{\\tc toc}x"), "x"},
      {"words and escapes in skipped groups do nothing", Doc("{\\*\\x \\par\\u66 \\'41\\{\\}}y"),
       "y"},
  });
}

TEST(RtfToPlainText, UnicodeAndCodePages) {
  ExpectCases({
      {"\\u with its fallback", Doc("caf\\u233?"), "caf\xC3\xA9"},
      {"negative \\u values are above 32767", Doc("\\u-4064?"), "\xEF\x80\xA0"},
      {"surrogate pair", Doc("\\u-10179?\\u-8704?"), "\xF0\x9F\x98\x80"},
      {"lone surrogates become U+FFFD", Doc("\\u-10179?x\\u-8704?"), "\xEF\xBF\xBDx\xEF\xBF\xBD"},
      {"\\uc0: no fallback", Doc("\\uc0\\u79\\u75 ."), "OK."},
      {"\\uc2 skips two fallback bytes", Doc("\\uc2\\u65\\'78\\'79z"), "Az"},
      {"\\uc belongs to its group", Doc("{\\uc2 \\u65 xy}\\u66 zq"), "ABq"},
      {"escaped braces and backslash count as fallback", Doc("\\u65\\{x\\u66\\\\y"), "AxBy"},
      {"a brace ends the fallback", Doc("\\u65{b}c"), "Abc"},
      {"a control word ends the fallback", Doc("\\u65\\par x\\u66\\tab y\\u67\\b z"),
       "A\r\nxB\tyCz"},
      {"a new \\u ends the fallback", Doc("\\u66\\u67 d"), "BC"},
      {"line ends in the file do not count", Doc("\\u65\r\nxy"), "Ay"},
      {"\\u without a number shows nothing", Doc("a\\u b"), "ab"},
      {"\\u10 and \\u13 break the line, \\u0 shows nothing, other controls stay",
       Doc("a\\u13?\\u9?\\u0?\\u1?b\\u10?c"),
       "a\r\n\t\x01"
       "b\r\nc"},
      {"\\'hh in 1252", Doc("\\'e9\\'80\\'93"), "\xC3\xA9\xE2\x82\xAC\xE2\x80\x9C"},
      {"raw 8-bit text in 1252", "{\\rtf1 caf\xE9}", "caf\xC3\xA9"},
      {"\\'hh in 1251", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", "\xD0\x90\xD0\xB1"},
      {"\\'hh in 1250", "{\\rtf1\\ansi\\ansicpg1250 \\'8a\\'b9}", "\xC5\xA0\xC4\x85"},
      {"unknown code page reads as 1252", "{\\rtf1\\ansi\\ansicpg1361 \\'e9}", "\xC3\xA9"},
      {"\\'hh in 437", "{\\rtf1\\ansi\\ansicpg437 \\'e9}", "\xCE\x98"},
      {"\\mac is Mac Roman", "{\\rtf1\\mac \\'8a\\'a5}", "\xC3\xA4\xE2\x80\xA2"},
      {"\\pc is 437", "{\\rtf1\\pc \\'9b}", "\xC2\xA2"},
      {"\\pca is 850", "{\\rtf1\\pca \\'9b\\'d5}", "\xC3\xB8\xC4\xB1"},
      {"the code page is the header's, not a group's", "{\\rtf1\\ansi{\\ansicpg1251}\\'c0}",
       "\xC3\x80"},
      {"UTF-8 code page passes bytes through", "{\\rtf1\\ansi\\ansicpg65001 \\'c3\\'a9}",
       "\xC3\xA9"},
      {"UTF-8 RTF", "{\\urtf1 caf\xC3\xA9}", "caf\xC3\xA9"},
      {"invalid UTF-8 becomes U+FFFD",
       "{\\urtf1 a\xFF"
       "b\\'c3}",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"\\'0d, \\'0a and \\'00 are dropped, other control bytes kept",
       Doc("a\\'0d\\'0a\\'00\\'09\\'01\\'1fb"),
       "a\t\x01\x1f"
       "b"},
  });
}

// The choice between UTF-8 and 1252 is made once for the whole input, not byte by byte. Unlike in
// an RTF document, where a raw NUL reads as a blank, here it disappears.
TEST(RtfToPlainText, TextThatIsNotRtf) {
  ExpectCases({
      {"plain text passes through, line breaks too", "line one\r\nline two\nthree",
       "line one\r\nline two\nthree"},
      {"a blank before the brace makes it text", " {\\rtf1 x}", " {\\rtf1 x}"},
      {"UTF-8 text stays", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"other 8-bit text is read as 1252", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"NUL bytes are dropped", std::string("a\0b", 3), "ab"},
      {"empty", "", ""},
      {"almost RTF", "{\\rt", "{\\rt"},
  });
}

// Broken input gives the text read up to that point, not an error. A \bin count beyond the end
// takes all that is left, while a negative one skips nothing, so "xyz" stays.
TEST(RtfToPlainText, TruncatedAndMalformedInput) {
  ExpectCases({
      {"ends in a backslash", "{\\rtf1 trunc\\", "trunc"},
      {"ends in \\'", "{\\rtf1 trunc\\'", "trunc"},
      {"ends in half a \\'hh", "{\\rtf1 trunc\\'4", "trunc"},
      {"a malformed \\'hh ends the reading", "{\\rtf1 a\\'zzb}", "a"},
      {"unbalanced groups", "{\\rtf1 {{{unbal", "unbal"},
      {"ends in a word", "{\\rtf1 a\\pa", "a"},
      {"ends in a parameter", "{\\rtf1 a\\fs2", "a"},
      {"ends in a paragraph mark", "{\\rtf1 a\\par", "a"},
      {"ends inside a destination", "{\\rtf1 a{\\fonttbl{\\f0 Ari", "a"},
      {"binary data longer than the file", "{\\rtf1 a\\bin999999 xyz", "a"},
      {"negative binary length", "{\\rtf1 a\\bin-5 xyz}", "axyz"},
      {"lone high surrogate at the end", "{\\rtf1 a\\u-10179?", "a\xEF\xBF\xBD"},
      {"only the signature", "{\\rtf", ""},
      {"a closing brace too many ends the document", "{\\rtf1 a}}b", "a"},
  });
}

// A depth at which code calling itself once per group could run out of stack. The destination
// cases also check the way back up: after the skipped group ends, text must show again at the
// right level, neither one group early nor one late.
TEST(RtfToPlainText, HostileNestingDepth) {
  const int kDepth = 100000;
  const std::string open(kDepth, '{'), close(kDepth, '}');
  struct DeepCase {
    const char* what;
    std::string rtf;
    std::string text;
  };
  // clang-format off
  const DeepCase cases[] = {
      {"balanced", "{\\rtf1 " + open + "deep" + close + " z}", "deep z"},
      {"never closed", "{\\rtf1 " + open + "deep", "deep"},
      {"a destination at the bottom is skipped exactly",
       "{\\rtf1 " + open + "{\\*\\x hidden}shown" + close + " z}", "shown z"},
      {"a destination at the top hides all of it",
       "{\\rtf1 {\\*\\x " + open + "hidden" + close + "} z}", " z"},
  };
  // clang-format on
  for (const DeepCase& c : cases) EXPECT_EQ(RtfToPlainText(c.rtf), c.text) << c.what;
}

// A document with a bit of everything, for the prefix and mutation runs.
const char kSampleDocument[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
    "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator x;}"
    "{\\info{\\title t}}\\uc1\\pard\\f0\\fs20 caf\\'e9 {\\b bold}\\par "
    "\\u8364?\\u-10179?\\u-8704? \\{\\}\\\\\\~\\-\\_\\tab x\\line y\\cell"
    "{\\pict\\bin3 {}}}{\\*\\x{\\y z}}{\\uc2\\u66\\'41\\'42q}\\emdash\\par}";

// Cuts the sample at each byte, so words, parameters, \'hh escapes, surrogate pairs and binary
// data all get split somewhere. Prefixes shorter than the five bytes of "{\rtf" go down the path
// for files that are not RTF.
TEST(RtfToPlainText, EveryPrefixOfADocumentReadsSafely) {
  const std::string doc = kSampleDocument;
  // The <= is meant: the last round takes the whole document.
  for (size_t n = 0; n <= doc.size(); ++n) {
    const std::string prefix = doc.substr(0, n);
    const std::string text = RtfToPlainText(prefix);
    ASSERT_TRUE(IsWellFormedUtf8(text)) << "prefix: " << prefix;
    // Three is the most a single input byte can grow to: 0x80 read as 1252 becomes E2 82 AC, and
    // an invalid UTF-8 byte becomes U+FFFD, three bytes as well.
    ASSERT_LE(text.size(), 3 * prefix.size()) << "prefix: " << prefix;
  }
  EXPECT_EQ(RtfToPlainText(doc),
            "caf\xC3\xA9 bold\r\n\xE2\x82\xAC\xF0\x9F\x98\x80 {}\\\xC2\xA0-\tx\r\ny\tBq"
            "\xE2\x80\x94");
}

// Random documents built from the bytes that matter to the reader, and
// random mutations of the sample, for a second or so: the reader must never
// crash, read out of bounds (run under a sanitizer to see that), or give
// anything but well-formed UTF-8 of bounded size.
TEST(RtfToPlainText, RandomInputsReadSafely) {
  // The backslash stands here three times to make it more likely, as most of the syntax starts
  // with it. Of the bytes at the end, C3 A9 is valid UTF-8 when the two meet; E9 and FF bring in
  // broken sequences.
  static const char kAlphabet[] = "{}\\\\\\'*-_~ uc0123456789abfinprtlAF\r\n\t\xE9\xC3\xA9\xFF";
  // A new seed for each run widens what is tried over time. It is printed on failure, and the same
  // seed produces the same inputs in the same order.
  const unsigned seed =
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::mt19937 rng(seed);
  const std::string sample = kSampleDocument;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int runs = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string input;
    // Odd runs mutate the sample. Even runs build from the alphabet, and half of those start with
    // the RTF opening; the rest nearly always count as plain text, so both paths get exercised.
    if (runs % 2 == 0) {
      input = runs % 4 == 0 ? "{\\rtf1 " : "";
      // 0 to 199 bytes, so an empty input occurs too.
      const size_t length = rng() % 200;
      // The - 1 keeps the literal's closing NUL out of the draw.
      for (size_t i = 0; i < length; ++i) input += kAlphabet[rng() % (sizeof kAlphabet - 1)];
    } else {
      input = sample;
      // One to eight changes, each made on the result of the one before.
      for (int m = 1 + rng() % 8; m > 0; --m) {
        const size_t at = rng() % input.size();
        switch (rng() % 3) {
          case 0: input[at] = static_cast<char>(rng()); break;
          // The count may reach past the end; erase then stops at the end, and the position itself
          // is always inside the string.
          case 1: input.erase(at, 1 + rng() % 4); break;
          default: input.insert(at, 1, kAlphabet[rng() % (sizeof kAlphabet - 1)]); break;
        }
        // The next round takes a remainder by the size, so at least one byte has to be left.
        if (input.empty()) input = "{";
      }
    }
    const std::string text = RtfToPlainText(input);
    ASSERT_TRUE(IsWellFormedUtf8(text)) << "seed " << seed << " input: " << input;
    ASSERT_LE(text.size(), 3 * input.size()) << "seed " << seed << " input: " << input;
    ++runs;
  }
  // Keeps the loop from passing after only a handful of inputs. It is also a speed floor: more
  // than 1000 inputs in 1.5 seconds means under 1.5 ms each on average, so a very slow build can
  // fail here.
  EXPECT_GT(runs, 1000) << "seed " << seed;
}

// Rows worth knowing: in \\{a} the first backslash escapes the second, so the brace counts.
// Surplus closing braces do not take the depth below zero, so "}}}{" gives 1. Braces in \bin data
// count, which makes "{\pict\bin2 {{}" 3 deep.
TEST(RtfMaxGroupDepth, CountsUnescapedBraces) {
  const struct {
    const char* rtf;
    int depth;
    // clang-format off
  } cases[] = {
      {"", 0},
      {"plain", 0},
      {"{\\rtf1 x}", 1},
      {"{\\rtf1 {a}{b{c}}}", 3},
      {"{\\rtf1 \\{\\{\\{ }", 1},
      {"{\\rtf1 \\\\{a}}", 2},
      {"}}}{", 1},
      {"{{{", 3},
      {"{\\rtf1 a}{{{b}}}", 3},
      {"{\\pict\\bin2 {{}", 3},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(RtfMaxGroupDepth(c.rtf), c.depth) << c.rtf;
  // The counter is a loop over the bytes with one number for the depth, so it can measure nesting
  // of this size without using stack for it.
  EXPECT_EQ(RtfMaxGroupDepth(std::string(100000, '{')), 100000);
}

}  // namespace
}  // namespace rtf
