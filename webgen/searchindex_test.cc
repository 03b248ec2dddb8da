#include "webgen/searchindex.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/staging.h"
#include "base/streams.h"
#include "base/test_support.h"
#include "platform/text.h"
#include "textops/utf8.h"
#include "webgen/indexwriter.h"
#include "webgen/pagetext.h"
#include "webgen/indexreader.h"
#include "webgen/searchwords.h"

namespace {

using searchindex::CollapsedText;
using searchindex::DecodePageText;
using searchindex::FoldedWords;
using searchindex::KeyFileName;
using searchindex::ReadableHtmlText;
using searchindex::ScriptDataString;
using Posting = searchindex::TReadPosting;
using SearchFiles = searchindex::TIndexReader;
using searchindex::UnescapeScriptString;

std::u32string U(const std::string& utf8) { return DecodePageText(utf8, true); }
std::string Utf8(const std::u32string& text) { return textops::EncodeUtf8(text); }

// UTF-8 text as the pages of this platform hold it: as it is where pages
// are UTF-8, else in windows-1252 (the test texts keep to Latin-1).
std::string PageBytes(const std::string& utf8) {
  if (platform::PageCharset() == "utf-8") return utf8;
  std::string out;
  for (char32_t c : U(utf8)) out += static_cast<char>(c < 0x100 ? c : '?');
  return out;
}

TEST(SearchTextTest, DecodesUtf8AndReadsOtherBytesAsWindows1252) {
  const struct {
    const char* bytes;
    bool utf8;
    std::u32string expected;
    // clang-format off
  } cases[] = {
      {"Z\xC3\xBCrich", true, U"Z\u00FCrich"},
      {"Z\xFCrich", true, U"Z\u00FCrich"},           // not UTF-8: the byte as windows-1252
      {"\x80 \x9C", false, U"\u20AC \u0153"},          // euro sign, oe ligature
      {"\xC0\xAF", true, U"\u00C0\u00AF"},           // an overlong "/" is two bytes
      {"\xED\xA0\x80", true, U"\u00ED\u00A0\u20AC"},  // a surrogate is no character
      {"\xF0\x9F\x98\x80!", true, U"\U0001F600!"},
      {"\xE2\x82", true, U"\u00E2\u201A"},           // cut short at the end
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(c.expected, DecodePageText(c.bytes, c.utf8)) << c.bytes;
}

TEST(SearchTextTest, ReadsWhatAReaderSeesOfAPage) {
  const struct {
    const char* html;
    const char* expected;
    // clang-format off
  } cases[] = {
      {"<html><head><title>T</title><style>p{}</style></head><body bgcolor=\"#fff\">Hi <b>Z\xC3\xBC</b>rich</body>",
       "Hi Z\xC3\xBCrich"},
      {"one<br>two<p>three</p><div>four</div>", "one two three four"},
      {"a<script>var s = \"</b>\";</script>b<!-- c -->d", "abd"},  // unseen, so no break
      {"a<style>x</style> b<!-- c --> d", "a b d"},
      {"Beans &amp; &lt;Peas&gt; &#252; &#xFC; &eacute; &bogus; &amp", "Beans & <Peas> \xC3\xBC \xC3\xBC \xC3\xA9 &bogus; &amp"},
      {"1 < 2 and <3", "1 < 2 and <3"},
      {"line\r\n\t  next&nbsp;word", "line next word"},
      {"<BODY><SPAN>caps</SPAN><STYLE>x</STYLE>", "caps"},
      {"unclosed <script> rest", "unclosed"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(U(c.expected), ReadableHtmlText(U(c.html))) << c.html;
  EXPECT_EQ(U"a b", CollapsedText(U"  a \r\n\x01 b  "));
}

// Pages are read a piece at a time: comments, scripts, references, tags and
// letters of several bytes read the same wherever a piece ends.
TEST(SearchTextTest, ReadsALargePageAsItReadsEachOfItsParts) {
  const std::string unit =
      "<p>Z\xC3\xBCrich &amp; caf\xC3\xA9<!-- a -- comment --><script>var s = '</b>';</script>"
      "<b>bo</b>ld &#x263A; <span\nclass=\"x\">in</span>line \xF0\xA0\x80\x80</p>\r\n";
  const std::u32string one = ReadableHtmlText(U(unit));
  ASSERT_EQ(U("Z\xC3\xBCrich & caf\xC3\xA9"
              "bold \xE2\x98\xBA inline \xF0\xA0\x80\x80"),
            one);
  std::string page = "<html><head><title>t</title></head><body>";
  std::u32string expected;
  for (int i = 0; i < 3000; ++i) {  // many pieces of the usual size
    page += unit;
    expected += (i ? U" " : U"") + one;
  }
  page += "</body></html>";
  EXPECT_EQ(expected, ReadableHtmlText(U(page)));
  // Pieces of a few bytes end at every place of a unit.
  EXPECT_EQ(expected, ReadableHtmlText(U(page), 7));
  EXPECT_EQ(expected, ReadableHtmlText(U(page), 1));
}

TEST(SearchTextTest, FoldsWordsAsTheSearchBoxDoes) {
  const struct {
    const char* text;
    std::vector<std::string> words;
    // clang-format off
  } cases[] = {
      {"Z\xC3\xBCrich, Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e", {"zurich", "creme", "brulee"}},
      {"Stra\xC3\x9F" "e \xC3\x86on \xC5\x93uvre \xC5\x81\xC3\xB3" "d\xC5\xBA", {"strasse", "aeon", "oeuvre", "lodz"}},
      {"\xD0\x96\xD0\xA3\xD0\x9A \xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", {"\xD0\xB6\xD1\x83\xD0\xBA", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"}},
      {"e\xCC\x81t\xC3\xA9", {"ete"}},  // a combining accent is dropped too
      {"don't stop-here 3.14 a\xC3\x97" "b", {"don", "t", "stop", "here", "3", "14", "a", "b"}},
      {"\xE2\x80\x94 \xE2\x80\x9Cquoted\xE2\x80\x9D \xC2\xA0", {"quoted"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const std::u32string& w : FoldedWords(U(c.text))) got.push_back(Utf8(w));
    EXPECT_EQ(c.words, got) << c.text;
  }
  std::u32string longWord(40, U'x');
  ASSERT_EQ(1u, FoldedWords(longWord).size());
  EXPECT_EQ(32u, FoldedWords(longWord)[0].size());
}

TEST(SearchTextTest, ScriptDataStringsHoldAnyTextAndNeverEndTheScript) {
  // clang-format off
  const std::u32string cases[] = {
      U"</script><script>alert(1)</script>",
      U"quote \" backslash \\ \\\" end",
      U"line\nbreak\ttab\r\x01\x1F\x7F",
      U"sep \u2028 para \u2029 nul \u0000",
      U"Z\u00FCrich \U0001F600 \uFFFF",
  };
  // clang-format on
  for (const std::u32string& text : cases) {
    std::string escaped = ScriptDataString(text);
    for (unsigned char c : escaped) {
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "not printable ASCII: " << int(c) << " in " << escaped;
      EXPECT_NE('<', c) << escaped;
    }
    // A quote only ever stands behind a backslash that is not escaped itself.
    for (size_t i = 0; i < escaped.size(); ++i) {
      if (escaped[i] != '"') continue;
      size_t slashes = 0;
      while (slashes < i && escaped[i - 1 - slashes] == '\\') ++slashes;
      EXPECT_EQ(1u, slashes % 2) << escaped;
    }
    EXPECT_EQ(text, UnescapeScriptString(escaped)) << escaped;
  }
}

TEST(SearchTextTest, KeyFileNamesAreLowerCaseAsciiAndDistinct) {
  EXPECT_EQ("ab", KeyFileName(U"ab"));
  EXPECT_EQ("z_e9_", KeyFileName(U"z\u00E9"));
  EXPECT_NE(KeyFileName(U"_e"), KeyFileName(U"\u00E9"));
  EXPECT_EQ("_436__443_", KeyFileName(U"\u0436\u0443"));
}

// Documents in, files out, read back as the pane's script reads them.
class SearchIndexTest : public ::testing::Test {
 protected:
  kyxtest::ScratchFolder FOut;
};

TEST_F(SearchIndexTest, WritesTermsLevelsAndStoredSnippetsAsScriptData) {
  {
    TSearchIndex index;
    index.AddDocument("Travel", "travel.html", 0,
                      PageBytes("<body>Trips: Z\xC3\xBCrich and more</body>"), true, {});
    index.AddDocument(
        PageBytes("Z\xC3\xBCrich"), PageBytes("z\xC3\xBCrich.html"), 1,
        PageBytes("<body><p>The old town of Z\xC3\xBCrich, z\xC3\xBCrich again.</p></body>"), true,
        {"map_of_zurich.pdf"});
    index.AddDocument("Untitled", "kyx2web_absent.html", 2, "", false, {});
    index.AddDocument("Say \"hi\" \\ </script>", "say.txt", 0, "plain </script> \"\\\r\n\tnext",
                      false, {});
    index.AddDocument("Old", "old.htm", 1, PageBytes("<body><b>Web</b> <i>page</i>\xC3\xA9</body>"),
                      true, {});
    index.Write(FOut.Path());
  }

  SearchFiles files(FOut.Path());
  ASSERT_TRUE(files.ok()) << files.problem();
  EXPECT_EQ(5, files.Count());

  // The levels give every item its parent; only pages that cannot give
  // their own text (here the .txt and .htm ones) have a stored snippet.
  ASSERT_EQ(5u, files.Items().size());
  const int parents[] = {-1, 0, 1, -1, 3};
  const char* const excerpts[] = {"", "", "", "plain </script> \"\\ next", "Web page\xC3\xA9"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(parents[i], files.Items()[i].parent) << i;
    EXPECT_EQ(excerpts[i], files.Items()[i].excerpt) << i;
  }

  // "zurich": in the body of item 0, in the title, body (twice) and an
  // attachment's name of item 1.
  std::vector<Posting> zurich = files.PostingsOf("zurich");
  ASSERT_EQ(2u, zurich.size());
  EXPECT_EQ(0u, zurich[0].doc);
  EXPECT_FALSE(zurich[0].title);
  EXPECT_EQ(1u, zurich[1].doc);
  EXPECT_TRUE(zurich[1].title);
  EXPECT_TRUE(zurich[1].attachment);
  EXPECT_EQ(4u, zurich[1].count);
  EXPECT_EQ(0u, zurich[1].firstPosition);
  EXPECT_EQ(2u, zurich[0].firstPosition);  // "travel trips zurich"
  ASSERT_EQ(1u, files.PostingsOf("untitled").size());
  EXPECT_EQ(2u, files.PostingsOf("untitled")[0].doc);
  ASSERT_EQ(1u, files.PostingsOf("script").size());
  EXPECT_EQ(3u, files.PostingsOf("script")[0].doc);
  EXPECT_EQ(2u, files.PostingsOf("script")[0].count);
  EXPECT_EQ(4u, files.PostingsOf("pagee").at(0).doc) << "inline tags part no words";
  EXPECT_TRUE(files.PostingsOf("b").empty());

  // Each term lies in the file of its first letter.
  for (const std::string& key : files.Keys())
    for (const std::string& term : files.TermsOfKey(key)) EXPECT_EQ(0u, term.rfind(key, 0)) << term;

  // No file holds a raw "<" or anything but printable ASCII.
  for (const std::string& name : files.FileNames()) {
    std::string bytes = ReadWholeFile(JoinPath(FOut.Path(), name));
    EXPECT_EQ(std::string::npos, bytes.find('<')) << name;
    for (unsigned char c : bytes) ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << name;
  }
}

// Terms that share their start, words in nearly every item, counts and
// positions that differ from item to item: all read back as they went in.
TEST_F(SearchIndexTest, PostingsOfRareAndCommonTermsReadBackExactly) {
  const int n = TSearchIndex::kBlockSize + 40;
  std::map<std::string, std::vector<Posting>> expected;
  {
    TSearchIndex index;
    for (int i = 0; i < n; ++i) {
      std::string text = i % 7 == 3 ? "" : "common ";  // in all items but every seventh
      if (i % 10 == 0) text += "lead ";                // moves "common" on by one
      text += "common " + std::to_string(1000 + i);
      if (i % 97 == 0)
        text +=
            " Z\xC3\xBC"
            "ge Z\xC3\xBC"
            "gel \xF0\xA0\x80\x80\xF0\xA0\x80\x80x \xF0\xA0\x80\x80\xF0\xA0\x80\x80y";
      index.AddDocument(i % 5 ? "Item" : "", "p" + std::to_string(i) + ".html",
                        i == 0 ? 0 : 1 + i % 3, PageBytes(text), false, {});
    }
    index.Write(FOut.Path());
  }
  SearchFiles files(FOut.Path());
  ASSERT_TRUE(files.ok()) << files.problem();
  ASSERT_EQ(n, files.Count());

  std::vector<Posting> common = files.PostingsOf("common");
  std::vector<Posting> item = files.PostingsOf("item");
  ASSERT_EQ(static_cast<size_t>(n), common.size());
  size_t k = 0;
  for (int i = 0; i < n; ++i) {
    uint32_t titleWords = i % 5 ? 1 : 0;
    EXPECT_EQ(static_cast<uint32_t>(i), common[i].doc);
    EXPECT_EQ(i % 7 == 3 ? 1u : 2u, common[i].count) << i;
    EXPECT_EQ(titleWords + (i % 7 != 3 || i % 10 != 0 ? 0 : 1), common[i].firstPosition) << i;
    if (!titleWords) continue;
    ASSERT_LT(k, item.size());
    EXPECT_EQ(static_cast<uint32_t>(i), item[k].doc);
    EXPECT_TRUE(item[k++].title);
  }
  EXPECT_EQ(k, item.size());

  for (int i = 0; i < n; i += 150) {
    std::vector<Posting> number = files.PostingsOf(std::to_string(1000 + i));
    ASSERT_EQ(1u, number.size()) << i;
    EXPECT_EQ(static_cast<uint32_t>(i), number[0].doc);
  }
  // Shared starts count UTF-16 units: letters past U+FFFF (only UTF-8
  // pages hold them) take two.
  std::vector<std::string> shared = {"zuge", "zugel"};
  if (platform::PageCharset() == "utf-8")
    shared.insert(shared.end(),
                  {"\xF0\xA0\x80\x80\xF0\xA0\x80\x80x", "\xF0\xA0\x80\x80\xF0\xA0\x80\x80y"});
  for (const std::string& term : shared) {
    std::vector<Posting> postings = files.PostingsOf(term);
    ASSERT_EQ(static_cast<size_t>((n - 1) / 97 + 1), postings.size()) << term;
    EXPECT_EQ(97u, postings[1].doc) << term;
  }
  for (int i = 0; i < n; i += 37) EXPECT_EQ(i == 0 ? 0 : 1 + i % 3, files.Items()[i].level) << i;
}

// What an item costs the index is its distinct words: a long page of few
// words adds few postings, and its count and first position are kept small.
TEST_F(SearchIndexTest, ALongPageCountsEachDistinctWordOnce) {
  std::string page = "<body>";
  for (int i = 0; i < 50000; ++i) page += i % 2 ? "beta <b>alpha</b> " : "gamma ";
  page += "omega</body>";
  {
    TSearchIndex index;
    index.AddDocument("Long", "long.html", 0, page, true, {});
    index.Write(FOut.Path());
  }
  SearchFiles files(FOut.Path());
  ASSERT_TRUE(files.ok()) << files.problem();
  EXPECT_EQ(TSearchIndex::kMaxCount, files.PostingsOf("alpha").at(0).count);
  EXPECT_EQ(3u, files.PostingsOf("alpha").at(0).firstPosition);
  EXPECT_EQ(TSearchIndex::kMaxPosition, files.PostingsOf("omega").at(0).firstPosition);
  EXPECT_EQ("", files.Items()[0].excerpt);
  int64_t bytes = 0;
  for (const std::string& name : files.FileNames())
    bytes += static_cast<int64_t>(ReadWholeFile(JoinPath(FOut.Path(), name)).size());
  EXPECT_LT(bytes, 1000) << "five terms";
}

}  // namespace

namespace {

// The items holding every word of typed (UTF-8) as a word's start, as the
// pane finds them in the files.
std::set<uint32_t> Find(SearchFiles& files, const std::string& typed) {
  std::set<uint32_t> found;
  bool first = true;
  for (const std::u32string& word : FoldedWords(U(typed))) {
    std::set<uint32_t> docs;
    for (const auto& term : files.TermsWithPostings(Utf8(word.substr(0, 1))))
      if (term.first.compare(0, Utf8(word).size(), Utf8(word)) == 0)
        for (const Posting& p : term.second) docs.insert(p.doc);
    if (first) found = docs;
    std::set<uint32_t> both;
    for (uint32_t d : docs)
      if (found.count(d)) both.insert(d);
    found = both;
    first = false;
  }
  return found;
}

// What is typed and the items that hold it.
struct FindCase {
  std::string typed;
  std::set<uint32_t> docs;
};

void ExpectFinds(SearchFiles& files, const std::vector<FindCase>& cases) {
  for (const FindCase& c : cases) EXPECT_EQ(c.docs, Find(files, c.typed)) << c.typed;
}

TEST_F(SearchIndexTest, FindsWordsOfEveryScriptFoldedAsTheyAreTyped) {
  // Page text by character reference, so that pages in any code page hold
  // it; titles in letters every page code page has.
  // clang-format off
  const char* const pages[] = {
      "<body>&#x386;&#x3B4;&#x3B5;&#x3B9;&#x3B5;&#x3C2; &#x3AA;&#x3C9;&#x3BD;&#x3AF;&#x3B1;</body>",  // Greek
      "<body>&#x401;&#x43B;&#x43A;&#x430; &#x432; &#x41C;&#x43E;&#x441;&#x43A;&#x432;&#x435;</body>",  // Cyrillic
      "<body>Ti&#x1EBF;ng Vi&#x1EC7;t, &#x110;&#x1B0;&#x1EDD;ng ph&#x1ED1;</body>",                    // Vietnamese
      "<body>&#x141;&#xF3;d&#x17A; &#x131;stanbul</body>",                                           // Polish, Turkish
      "<body>nothing else</body>",
  };
  // clang-format on
  const char* const titles[] = {"Greek", "Cyrillic", "Vietnamese", "Other",
                                "Stra\xC3\x9F"
                                "e Gr\xC3\xBC\xC3\x9F"
                                "e"};
  {
    TSearchIndex index;
    for (int i = 0; i < 5; ++i)
      index.AddDocument(PageBytes(titles[i]), "p" + std::to_string(i) + ".html", 0, pages[i], true,
                        {});
    index.Write(FOut.Path());
  }
  SearchFiles files(FOut.Path());
  ASSERT_TRUE(files.ok()) << files.problem();
  ExpectFinds(
      files,
      {
          {"\xCE\xB1\xCE\xB4\xCE\xB5\xCE\xB9\xCE\xB5\xCF\x82", {0}},  // "αδειες" finds "Άδειες"
          {"\xCE\x91\xCE\x94\xCE\x95\xCE\x99\xCE\x95\xCE\xA3", {0}},  // in capitals
          {"\xCE\xB9\xCF\x89\xCE\xBD\xCE\xB9\xCE\xB1", {0}},          // dialytika and tonos off
          {"\xD0\xB5\xD0\xBB\xD0\xBA\xD0\xB0 \xD0\x9C\xD0\x9E\xD0\xA1", {1}},  // "елка МОС"
          {"tieng viet", {2}},
          {"DUONG pho", {2}},
          {"lodz istanbul", {3}},
          {"\xC5\x81\xC3\x93"
           "D\xC5\xB9",
           {3}},  // "ŁÓDŹ"
          {"strasse GRUSSE", {4}},
          {"Gr\xC3\xBC\xC3\x9F"
           "e",
           {4}},
          {"stra\xC3\x9F"
           "e viet",
           {}},
      });
}

TEST_F(SearchIndexTest, EmojiPartWordsAndTitlesThatAreNoUtf8ReadAsTheSiteShowsThem) {
  const bool utf8 = platform::PageCharset() == "utf-8";
  {
    TSearchIndex index;
    index.AddDocument("Weather", "w.html", 0,
                      "<body>Rain&#x1F327;&#xFE0F;today &#x1F600;sun</body>", true, {});
    // Where pages are UTF-8 a byte that starts no character is U+FFFD in
    // the tree, which parts words there.
    index.AddDocument("caf\xE9 au lait", "c.html", 0, "", true,
                      {"menu\xFF"
                       "card.txt"});
    index.Write(FOut.Path());
  }
  SearchFiles files(FOut.Path());
  ASSERT_TRUE(files.ok()) << files.problem();
  ExpectFinds(files, {{"rain", {0}}, {"today", {0}}, {"sun", {0}}, {"au lait", {1}}});
  if (utf8) {
    EXPECT_EQ(std::vector<std::string>({"caf", "card"}), files.TermsOfKey("c"))
        << "no windows-1252 letter where the tree shows U+FFFD";
    EXPECT_EQ(std::set<uint32_t>({1}), Find(files, "menu card"));
  } else {
    EXPECT_EQ(std::set<uint32_t>({1}), Find(files, "cafe"));
  }
}

TEST(SearchTextTest, Utf8ThatIsNoneGivesOneReplacementPerBrokenSequence) {
  const struct {
    const char* bytes;
    std::u32string expected;
    // clang-format off
  } cases[] = {
      {"Z\xC3\xBCrich", U"Z\u00FCrich"},
      {"caf\xE9!", U"caf\uFFFD!"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xE2\x82", U"\uFFFD"},                  // cut short at the end
      {"\xE2\x82x", U"\uFFFDx"},                // cut short before a letter
      {"\xF0\x9F\x98\x80\xF4\x90\x80\x80", U"\U0001F600\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, textops::DecodeUtf8Replacing(c.bytes)) << c.bytes;
}

TEST_F(SearchIndexTest, APageGivesAtMostItsCapOfDistinctWordsAndTheNextPageAllOfHis) {
  const uint32_t cap = TSearchIndex::kMaxPageWords;
  std::string page = "<body>";
  for (uint32_t i = 0; i < cap + 50; ++i) page += "w" + std::to_string(i) + " ";
  page += "w0</body>";
  {
    TSearchIndex index;
    index.AddDocument("Many words", "m.html", 0, page, true, {"list.txt"});
    index.AddDocument("Next", "n.html", 0, "<body>w" + std::to_string(cap + 10) + " other</body>",
                      true, {});
    index.Write(FOut.Path());
  }
  SearchFiles files(FOut.Path());
  ASSERT_TRUE(files.ok()) << files.problem();
  ASSERT_TRUE(files.ReadAllTerms()) << files.problem();
  ExpectFinds(files, {
                         {"w0", {0}},  // a word seen before the cap counts again after it
                         {"w" + std::to_string(cap - 1), {0}},
                         {"w" + std::to_string(cap), {}},
                         {"w" + std::to_string(cap + 10), {1}},
                         {"many list", {0}},  // title and attachment names are always indexed
                         {"other", {1}},
                     });
  EXPECT_EQ(2u, files.PostingsOf("w0").at(0).count);
}

TEST_F(SearchIndexTest, TermFilesAreSplitIntoPartsAndEveryWordIsInThePartTheListNames) {
  const int perPage = 20000, pages = 3;
  {
    TSearchIndex index;
    for (int d = 0; d < pages; ++d) {
      std::string page = "<body>";
      for (int i = 0; i < perPage; ++i) page += "k" + std::to_string(d * perPage + i) + " ";
      index.AddDocument("Page", "p" + std::to_string(d) + ".html", 0, page + "</body>", true, {});
    }
    index.Write(FOut.Path());
  }
  SearchFiles files(FOut.Path());
  ASSERT_TRUE(files.ok()) << files.problem();
  ASSERT_TRUE(files.ReadAllTerms()) << files.problem();
  EXPECT_GE(files.PartsOf("k"), 3u);
  EXPECT_EQ(1u, files.PartsOf("p"));
  for (const std::string& name : files.FileNames())
    EXPECT_LE(ReadWholeFile(JoinPath(FOut.Path(), name)).size(), TSearchIndex::kTermFilePart + 1024)
        << name;
  for (int n = 0; n < pages * perPage; n += 997) {
    std::vector<Posting> postings = files.PostingsOf("k" + std::to_string(n));
    ASSERT_EQ(1u, postings.size()) << n;
    EXPECT_EQ(static_cast<uint32_t>(n / perPage), postings[0].doc) << n;
  }
  EXPECT_EQ(std::set<uint32_t>({0, 1}), Find(files, "k2"));
  EXPECT_EQ(std::set<uint32_t>({0, 2}), Find(files, "k5"));
}

// The index files of an earlier export (more parts of a key, more snippet
// blocks, another letter case) that this one does not write go, and only
// files of the index's own names: with the final step when one is open (an
// export that fails before it keeps them with the earlier list), else at
// once.
TEST(SearchIndexFilesTest, TheIndexFilesOfAnEarlierExportThatItDoesNotWriteGo) {
  const std::vector<std::string> stale = {"kyx2web_st_k-7.js", "KYX2WEB_ST_Q.JS",
                                          "kyx2web_sd_4.js"};
  const std::vector<std::string> others = {"kyx2web_shared.js", "kyx2web_st_k.txt",
                                           "notes_st_k-1.js", "kyx2web_sd_1.js.bak"};
  enum Mode { kNoFinalStep, kFinished, kFailed };
  for (Mode mode : {kNoFinalStep, kFinished, kFailed}) {
    SCOPED_TRACE(mode);
    kyxtest::ScratchFolder out;
    for (const std::string& name : stale) out.Write(name, "earlier");
    for (const std::string& name : others) out.Write(name, "someone's");
    out.Write("kyx2web_st_k.js", "earlier");
    {
      TSearchIndex index;
      index.AddDocument("Kettle", "kettle.txt", 0, "kettle", false, {});
      std::unique_ptr<TStagingArea> area;
      if (mode != kNoFinalStep) area = std::make_unique<TStagingArea>(out.Path(), "0000ABCD");
      {
        TFinalStep step(area.get());
        index.Write(out.Path());
      }
      if (mode != kNoFinalStep)
        for (const std::string& name : stale)
          EXPECT_TRUE(PathExists(out.File(name))) << name << " before Finish";
      if (mode == kFinished) area->Finish();
    }
    for (const std::string& name : stale)
      EXPECT_EQ(PathExists(out.File(name)), mode == kFailed) << name;
    for (const std::string& name : others) EXPECT_TRUE(PathExists(out.File(name))) << name;
    EXPECT_EQ(ReadWholeFile(out.File("kyx2web_st_k.js")) == "earlier", mode == kFailed);
    if (mode != kFailed) {
      SearchFiles files(out.Path());
      ASSERT_TRUE(files.ok()) << files.problem();
      EXPECT_EQ(std::set<uint32_t>({0}), Find(files, "kettle"));
    }
  }
}

}  // namespace
