/*
 * Checks TMyString and the free text functions next to it, mostly by tables: a local Case struct
 * holds input and expected result, and a loop runs the rows. Where a method changes the text, the
 * loop builds a new TMyString for the row, so no row depends on the one before. Several tests also
 * compare the pointer from Text() before and after a call, because reuse of the buffer is part of
 * the behaviour pinned here. The numbering of empty titles depends on a process-wide counter.
 */
#include "base/mystring.h"
#include "base/misuse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The quotes let a message tell an empty text from null. Null is tested first, since a std::string
// must not be built from a null pointer.
std::string Show(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

TEST(TMyStringTest, ConstructsFromTextsAndIntegers) {
  EXPECT_STREQ(TMyString().Text(), "");
  EXPECT_STREQ(TMyString(static_cast<const char*>(nullptr)).Text(), "");
  EXPECT_STREQ(TMyString("abc").Text(), "abc");
  TMyString original("copy me");
  TMyString copy(original);
  EXPECT_STREQ(copy.Text(), "copy me");
  EXPECT_NE(copy.Text(), original.Text()) << "a copy has its own buffer";

  struct Case {
    // Radix 10 writes a sign, as in -42, while radix 16 shows the 32-bit pattern, so -1 gives
    // ffffffff. The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an
    // int; it has a row because its negation overflows.
    int value, radix;
    const char* expected;
  };
  // clang-format off
  static const Case kCases[] = {
      {0, 10, "0"},    {1234, 10, "1234"}, {-42, 10, "-42"},       {255, 16, "ff"},
      {5, 2, "101"},   {35, 36, "z"},      {-1, 16, "ffffffff"},   {7, 1, "7"},
      {-2147483647 - 1, 10, "-2147483648"},
  };
  // clang-format on
  for (const Case& c : kCases)
    EXPECT_STREQ(TMyString(c.value, c.radix).Text(), c.expected) << c.value << " radix " << c.radix;
}

TEST(TMyStringTest, AssignReusesOrReplacesTheBuffer) {
  TMyString s("longer text");
  const char* buffer = s.Text();
  s.Assign("short");
  EXPECT_STREQ(s.Text(), "short");
  EXPECT_EQ(s.Text(), buffer) << "a text that fits is copied into the existing buffer";
  s.Assign("a much longer text than before");
  EXPECT_STREQ(s.Text(), "a much longer text than before");
  // Source and target are the same buffer, so Assign must not clear or free it before the text is
  // copied.
  s.Assign(s.Text());
  EXPECT_STREQ(s.Text(), "a much longer text than before");
  // Index 7 is the l of longer. The 23 characters from there overlap the target and have to reach
  // the front undamaged.
  s.Assign(s.CharAt(7));  // a tail of the own buffer
  EXPECT_STREQ(s.Text(), "longer text than before");
  s.Assign("");
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Length(), 0);
}

TEST(TMyStringTest, AppendAndResize) {
  TMyString s("ab");
  s.Append(nullptr);
  s.Append("");
  s.Append("cd");
  // The source is the object's own text: its length 4 must be taken before the first copied
  // character overwrites the zero that ends it, or the copy would find no end.
  s.Append(s.Text());
  EXPECT_STREQ(s.Text(), "abcdabcd");

  struct Case {
    // Resize cuts but does not lengthen: 3 leaves abc, 10 leaves the six characters as they are,
    // and -1 counts as 0.
    int n;
    const char* expected;
  };
  static const Case kCases[] = {{3, "abc"}, {10, "abcdef"}, {6, "abcdef"}, {0, ""}, {-1, ""}};
  for (const Case& c : kCases) {
    TMyString t("abcdef");
    t.Resize(c.n);
    EXPECT_STREQ(t.Text(), c.expected) << "Resize(" << c.n << ")";
    EXPECT_EQ(t.Length(), static_cast<int>(std::string(c.expected).size()))
        << "Resize(" << c.n << ")";
  }
}

TEST(TMyStringTest, CharAtGivesZeroOutsideTheText) {
  TMyString s("xyz");
  EXPECT_EQ(*s.CharAt(0), 'x');
  EXPECT_EQ(*s.CharAt(2), 'z');
  // Index 3 is the place of the terminating zero; -1 and 100 lie outside the text. The pointer
  // must still lead to a zero, so a caller may read through it without checking the index first.
  for (int i : {-1, 3, 100}) EXPECT_EQ(*s.CharAt(i), 0) << i;
  EXPECT_EQ(*TMyString().CharAt(0), 0);
}

TEST(TMyStringTest, FindAndFindLast) {
  struct Case {
    const char* text;
    const char* find;
    bool caseSensitive;
    // Applies to Find but not to FindLast, which searches the whole text: in abcabc from 5 there
    // is no bc left, yet the last one is still at 4. A negative start counts as 0.
    int start;
    // Positions from 0, or -1 for no match. Matches may overlap, so aa in aaa is first at 0 and
    // last at 1. An empty search text is not found.
    int first, last;
  };
  // clang-format off
  static const Case kCases[] = {
      {"abcabc", "bc", true, 0, 1, 4},   {"abcabc", "bc", true, 2, 4, 4},
      {"abcabc", "BC", true, 0, -1, -1}, {"abcabc", "BC", false, 0, 1, 4},
      {"abcabc", "bc", true, -7, 1, 4},  {"abcabc", "bc", true, 5, -1, 4},
      {"abcabc", "", true, 0, -1, -1},   {"", "a", true, 0, -1, -1},
      {nullptr, "a", true, 0, -1, -1},   {"ab", "abc", true, 0, -1, -1},
      {"aaa", "aa", true, 0, 0, 1},      {"\xC4X", "\xE4x", false, 0, -1, -1},
  };
  // clang-format on
  for (const Case& c : kCases) {
    TMyString s(c.text);
    EXPECT_EQ(s.Find(c.find, c.caseSensitive, c.start), c.first)
        << Show(c.text) << " find " << Show(c.find) << " from " << c.start;
    EXPECT_EQ(s.FindLast(c.find, c.caseSensitive), c.last)
        << Show(c.text) << " last " << Show(c.find);
    // The last argument asks for the last match instead of the first. The raw pointer is passed
    // on, so the row with a null text tests null here as well.
    EXPECT_EQ(StrFindEx(c.text, c.find, c.caseSensitive, true), c.last) << Show(c.text);
  }
  EXPECT_EQ(StrFindEx("abab", "b", true, false), 1);
}

TEST(TMyStringTest, Replace) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    bool all, caseSensitive;
    const char* expected;
    // The number of replacements made, 0 when the text stays as it was. With <-> for - the text
    // a-b-c grows from 5 to 9 characters, which covers a result longer than the source.
    int count;
  };
  // clang-format off
  static const Case kCases[] = {
      {"a-b-c", "-", "+", true, true, "a+b+c", 2},
      {"a-b-c", "-", "+", false, true, "a+b-c", 1},
      {"a--b--c", "--", "/", true, true, "a/b/c", 2},
      {"a-b-c", "-", "<->", true, true, "a<->b<->c", 2},
      {"aa", "a", "aa", true, true, "aaaa", 2},  // inserted text is not searched again
      {"xXx", "x", "y", true, false, "yyy", 3},
      {"xXx", "x", "y", true, true, "yXy", 2},
      {"abc", "", "z", true, true, "abc", 0},
      {"ab", "abc", "z", true, true, "ab", 0},
      {"abab", "ab", nullptr, true, true, "", 2},
      {"abc", "q", "z", true, true, "abc", 0},
  };
  // clang-format on
  for (const Case& c : kCases) {
    TMyString s(c.text);
    EXPECT_EQ(s.Replace(c.from, c.to, c.all, c.caseSensitive), c.count)
        << Show(c.text) << " " << Show(c.from) << " -> " << Show(c.to);
    EXPECT_STREQ(s.Text(), c.expected)
        << Show(c.text) << " " << Show(c.from) << " -> " << Show(c.to);
  }
}

TEST(TMyStringTest, ReplaceShorterZeroesTheFreedTail) {
  TMyString s("a--b");
  const char* buffer = s.Text();
  s.Replace("--", "-", true, true);
  EXPECT_EQ(s.Text(), buffer) << "a shorter replacement works in place";
  // Compares five bytes, since a comparison of C strings would stop at the first zero: a--b and
  // its zero took 5, a-b and its zero take 4, and the byte left over must be zero too.
  EXPECT_EQ(std::string(buffer, 5), std::string("a-b\0\0", 5));
}

TEST(TMyStringTest, SubStr) {
  struct Case {
    const char* source;
    // A count that runs past the end is cut, so 4 and 10 on abcdef give ef. A start at the end and
    // a negative start or count give an empty text.
    int start, count;
    const char* expected;
    int taken;
  };
  // clang-format off
  static const Case kCases[] = {
      {"abcdef", 1, 3, "bcd", 3}, {"abcdef", 4, 10, "ef", 2}, {"abcdef", 0, 0, "", 0},
      {"abcdef", 6, 1, "", 0},    {"abcdef", -1, 2, "", 0},   {"abcdef", 1, -2, "", 0},
      {nullptr, 0, 2, "", 0},
  };
  // clang-format on
  for (const Case& c : kCases) {
    TMyString s("old");
    EXPECT_EQ(s.SubStr(c.source, c.start, c.count), c.taken)
        << Show(c.source) << " " << c.start << "," << c.count;
    EXPECT_STREQ(s.Text(), c.expected) << Show(c.source) << " " << c.start << "," << c.count;
  }
  TMyString self("hello world");
  self.SubStr(self.Text(), 6, 5);
  EXPECT_STREQ(self.Text(), "world");
}

TEST(TMyStringTest, CharacterClasses) {
  EXPECT_TRUE(IsCharOfClasses(' ', wsSpace));
  EXPECT_FALSE(IsCharOfClasses(' ', wsControl)) << "blank is not a control character";
  EXPECT_TRUE(IsCharOfClasses('\t', wsTab));
  EXPECT_TRUE(IsCharOfClasses('\r', wsCR));
  EXPECT_TRUE(IsCharOfClasses('\n', wsLF));
  for (int c = 1; c < 32; ++c)
    EXPECT_TRUE(IsCharOfClasses(static_cast<unsigned char>(c), wsControl)) << c;
  // The terminating zero must belong to no class, even under wsAll: a loop that skips characters
  // of a class then stops at the end of the text.
  for (int c : {0, 127, 128, 200, 255})
    EXPECT_FALSE(IsCharOfClasses(static_cast<unsigned char>(c), wsAll)) << c;

  struct Case {
    const char* text;
    unsigned bits;
    const char* removed;
    int removedCount;
    const char* left;
    int leftCount;
    const char* right;
    // The trims stop at the first character outside the given classes. In the second row wsCR
    // alone is given, so the LF at the end keeps this at 0, while TrimLeft takes the one CR in
    // front.
    int rightCount;
  };
  // clang-format off
  static const Case kCases[] = {
      {" \ta b\t ", wsSpace | wsTab, "ab", 5, "a b\t ", 2, " \ta b", 2},
      {"\r\nx\r\n", wsCR, "\nx\n", 2, "\nx\r\n", 1, "\r\nx\r\n", 0},
      {"\x01x\x1F\x80", wsControl, "x\x80", 2, "x\x1F\x80", 1, "\x01x\x1F\x80", 0},
      {"   ", wsSpace, "", 3, "", 3, "", 3},
      {"", wsAll, "", 0, "", 0, "", 0},
  };
  // clang-format on
  for (const Case& c : kCases) {
    TMyString removed(c.text), left(c.text), right(c.text);
    EXPECT_EQ(removed.RemoveChars(c.bits), c.removedCount) << Show(c.text);
    EXPECT_STREQ(removed.Text(), c.removed) << Show(c.text);
    EXPECT_EQ(left.TrimLeft(c.bits), c.leftCount) << Show(c.text);
    EXPECT_STREQ(left.Text(), c.left) << Show(c.text);
    EXPECT_EQ(right.TrimRight(c.bits), c.rightCount) << Show(c.text);
    EXPECT_STREQ(right.Text(), c.right) << Show(c.text);
  }
}

TEST(TMyStringTest, RemovePrefixAndSuffix) {
  struct Case {
    const char* text;
    const char* affix;
    bool caseSensitive, repeat;
    const char* afterPrefix;
    // How often the affix was taken off. 0 means it was not there; -1 means it could not be, as it
    // is null, empty or longer than the text. When xyxy is used up after two rounds the result
    // stays 2 and does not turn into -1.
    int prefixTimes;
    const char* afterSuffix;
    int suffixTimes;
  };
  // clang-format off
  static const Case kCases[] = {
      {"///a/b///", "/", true, true, "a/b///", 3, "///a/b", 3},
      {"///a/b///", "/", true, false, "//a/b///", 1, "///a/b//", 1},
      {"AbAbx", "ab", false, true, "x", 2, "AbAbx", 0},
      {"AbAbx", "ab", true, true, "AbAbx", 0, "AbAbx", 0},
      {"xyxy", "xy", true, true, "", 2, "", 2},
      {"ab", "abc", true, true, "ab", -1, "ab", -1},
      {"", "a", true, true, "", -1, "", -1},
      {"abc", "", true, true, "abc", -1, "abc", -1},
      {"abc", nullptr, true, true, "abc", -1, "abc", -1},
  };
  // clang-format on
  for (const Case& c : kCases) {
    TMyString prefixed(c.text), suffixed(c.text);
    EXPECT_EQ(prefixed.RemovePrefix(c.affix, c.caseSensitive, c.repeat), c.prefixTimes)
        << Show(c.text) << " prefix " << Show(c.affix) << " repeat " << c.repeat;
    EXPECT_STREQ(prefixed.Text(), c.afterPrefix) << Show(c.text) << " prefix " << Show(c.affix);
    EXPECT_EQ(suffixed.RemoveSuffix(c.affix, c.caseSensitive, c.repeat), c.suffixTimes)
        << Show(c.text) << " suffix " << Show(c.affix) << " repeat " << c.repeat;
    EXPECT_STREQ(suffixed.Text(), c.afterSuffix) << Show(c.text) << " suffix " << Show(c.affix);
  }
}

TEST(TMyStringTest, AppendPath) {
  struct Case {
    const char* folder;
    const char* name;
    // Null selects the backslash. Separators of both kinds at the joint shrink to one. An empty
    // folder leaves the name untouched, its leading backslash included.
    const char* separator;
    const char* expected;
  };
  // clang-format off
  static const Case kCases[] = {
      {"C:\\out/", "\\page.html", nullptr, "C:\\out\\page.html"},
      {"C:\\out\\\\", "//\\\\page", nullptr, "C:\\out\\page"},
      {"a", "b", "/", "a/b"},
      {"", "\\name", nullptr, "\\name"},
      {"folder", "", nullptr, "folder\\"},
      {"folder\\/", nullptr, nullptr, "folder\\"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    TMyString s(c.folder);
    s.AppendPath(c.name, c.separator);
    EXPECT_STREQ(s.Text(), c.expected) << Show(c.folder) << " + " << Show(c.name);
  }
}

TEST(TMyStringTest, MakeValidFileName) {
  struct Case {
    const char* title;
    // Put in for each forbidden character; it may be longer than one character, or null to drop
    // them. Control characters go without a replacement, so the tab in the fourth row leaves no
    // underscore.
    const char* replacement;
    const char* expected;
  };
  // clang-format off
  static const Case kCases[] = {
      {"a/b:c?d", "_", "a_b_c_d"},
      {"\\*\"<>|`", "_", "_______"},
      {"keep .-+ \xE4 all", "_", "keep .-+ \xE4 all"},
      {"tab\there\r\n", "_", "tabhere"},
      {"a/b\\c", nullptr, "abc"},
      {"x?y", "--", "x--y"},
      {"\x01\x02\x1F", "_", ""},  // empty after cleaning, but not numbered
  };
  // clang-format on
  for (const Case& c : kCases) {
    TMyString s(c.title);
    s.MakeValidFileName(c.replacement);
    EXPECT_STREQ(s.Text(), c.expected) << Show(c.title) << " with " << Show(c.replacement);
  }
}

TEST(TMyStringTest, MakeValidFileNameNumbersEmptyTitles) {
  // The counter is process-wide and starts at 1; this is its only user in
  // this test program, so the first run of this test sees 1 and 2.
  static bool firstRun = true;
  TMyString first, second;
  first.MakeValidFileName("_");
  second.MakeValidFileName("_");
  // rfind from position 0 tests for the prefix alone. ASSERT ends the test when it is missing,
  // since the next line relies on digits after the 7 characters of unknown.
  ASSERT_EQ(std::string(first.Text()).rfind("unknown", 0), 0u) << first.Text();
  int n = std::stoi(first.Text() + 7);
  EXPECT_EQ(second.Str(), "unknown" + std::to_string(n + 1));
  // When the test is repeated in one process the counter runs on, so the absolute number is
  // checked in the first run and the step of one in every run.
  if (firstRun) {
    EXPECT_EQ(first.Str(), "unknown1");
  }
  firstRun = false;
}

TEST(TMyStringTest, CompleteURL) {
  struct Case {
    const char* typed;
    const char* expected;
  };
  // clang-format off
  static const Case kCases[] = {
      {"  example \t", "http://www.example.com"},
      {"example.org/x", "http://example.org/x"},
      {"C:\\docs\\a.txt", "file://C:/docs/a.txt"},
      {"d:/x", "file://d:/x"},
      {"\\\\server\\share\\f", "file:////server/share/f"},
      {"joe@example.org", "mailto:joe@example.org"},
      {"HTTP://Example.org", "HTTP://Example.org"},
      {"https://a.b", "https://a.b"},
      {"Mailto:x@y.z", "Mailto:x@y.z"},
      {"news://group", "news://group"},
      {"a.b@host", "http://a.b@host"},  // the dot comes before the at sign
  };
  // clang-format on
  for (const Case& c : kCases) {
    TMyString s(c.typed);
    EXPECT_TRUE(s.CompleteURL()) << Show(c.typed);
    EXPECT_STREQ(s.Text(), c.expected) << Show(c.typed);
  }
  for (const char* blank : {"", " \t\r\n", static_cast<const char*>(nullptr)}) {
    TMyString s(blank);
    EXPECT_FALSE(s.CompleteURL()) << Show(blank);
  }
}

TEST(TMyStringTest, MatchWildcard) {
  struct Case {
    const char* text;
    // Must cover the whole text, so abc fails on abcabc. ? takes exactly one character and * may
    // take none, though an empty text does not match even *. A partial hit must not end the
    // search: for *sip* in mississippi the s at index 3 is followed by i and s, and the match is
    // found at 6.
    const char* pattern;
    bool caseSensitive;
    bool expected;
  };
  // clang-format off
  static const Case kCases[] = {
      {"joe@example.org", "*@*.*", false, true},
      {"a.b@c", "*@*.*", false, false},
      {"a@", "*@*.*", false, false},
      {"x", "*", false, true},
      {"", "*", false, false},
      {"abc", "", false, false},
      {"abc", "abc", true, true},
      {"ABC", "abc", false, true},
      {"ABC", "abc", true, false},
      {"abc", "a?c", true, true},
      {"ac", "a?c", true, false},
      {"abcabc", "abc", true, false},
      {"//srv/share", "//*/*", false, true},
      {"//srv", "//*/*", false, false},
      {"readme.txt", "*.TXT", false, true},
      {"readme.txt.bak", "*.txt", false, false},
      {"aXbXc", "a*b*c", true, true},
      {"a", "a*b*", true, false},
      {"mississippi", "*sip*", true, true},
      {"mississippi", "m*iss*ppi", true, true},
      {"abc", "a**c", true, true},
      {"abcd", "?b*", true, true},
  };
  // clang-format on
  for (const Case& c : kCases)
    EXPECT_EQ(TMyString(c.text).MatchWildcard(c.pattern, c.caseSensitive), c.expected)
        << Show(c.text) << " against " << Show(c.pattern) << " caseSensitive " << c.caseSensitive;
}

TEST(TMyStringTest, AttachAndDetach) {
  TMyString s("old");
  char* buffer = new char[4]{'n', 'e', 'w', 0};
  s.Attach(buffer);
  EXPECT_STREQ(s.Text(), "new");
  // Attaching the buffer the object already holds is refused: releasing the old buffer would
  // destroy the new one.
  EXPECT_THROW(s.Attach(buffer), EMisuse);
  EXPECT_STREQ(s.Text(), "new") << "a refused Attach keeps the buffer";
  char* detached = s.Detach();
  EXPECT_EQ(detached, buffer);
  EXPECT_TRUE(s.IsEmpty());
  // Detach handed the buffer back to the caller, so it is freed here and not by s.
  delete[] detached;
}

TEST(StrFunctionsTest, Compare) {
  struct Case {
    const char* a;
    const char* b;
    int caseSensitive;  // exact -1, 0, 1
    // Only the sign is compared, as the size of this result is not fixed. Zeta sorts before alpha
    // by bytes, Z being 0x5A and a 0x61, but after it when case is ignored. The byte 0xE4 must
    // sort above a, which needs an unsigned comparison.
    int caseInsensitiveSign;
  };
  // clang-format off
  static const Case kCases[] = {
      {"abc", "abc", 0, 0},   {"abc", "abd", -1, -1}, {"b", "a", 1, 1},   {"ABC", "abc", -1, 0},
      {"ab", "abc", -1, -1},  {"", "", 0, 0},         {nullptr, "", 0, 0}, {"\xE4", "a", 1, 1},
      {"Zeta", "alpha", -1, 1},
  };
  // clang-format on
  auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const Case& c : kCases) {
    EXPECT_EQ(StrCompare(c.a, c.b, true), c.caseSensitive) << Show(c.a) << " vs " << Show(c.b);
    EXPECT_EQ(sign(StrCompare(c.a, c.b, false)), c.caseInsensitiveSign)
        << Show(c.a) << " vs " << Show(c.b);
  }
  EXPECT_EQ(StrCompareN("abcX", "abcY", 3, true), 0);
  EXPECT_EQ(StrCompareN("abcX", "ABCY", 4, false) < 0, true);
  // The limit of 10 lies beyond both texts; the comparison has to end at their zeros.
  EXPECT_EQ(StrCompareN("ab", "ab", 10, true), 0);
}

TEST(StrFunctionsTest, InPlaceHelpers) {
  char text[] = "abc  \t";
  EXPECT_EQ(StrTrimRight(text, wsSpace | wsTab), 3);
  EXPECT_STREQ(text, "abc");
  EXPECT_STREQ(StrReverse(text), "cba");
  char single[] = "x";
  EXPECT_STREQ(StrReverse(single), "x");
  EXPECT_STREQ(StrSkipLeft(" \t x y", wsSpace | wsTab), "x y");
  EXPECT_STREQ(StrSkipLeft("   ", wsSpace), "");
  EXPECT_TRUE(IsNullOrEmpty(nullptr));
  EXPECT_TRUE(IsNullOrEmpty(""));
  EXPECT_FALSE(IsNullOrEmpty(" "));
}

TEST(StrFunctionsTest, ReplaceTextAndSameText) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    // False stops after the first match. The search is case-sensitive, so x does not find X in
    // aXa.
    bool all;
    const char* expected;
  };
  // clang-format off
  static const Case kCases[] = {
      {"a%X%b%X%", "%X%", "y", true, "ayby"}, {"a%X%b%X%", "%X%", "y", false, "ayb%X%"},
      {"aa", "a", "aa", true, "aaaa"},        {"abc", "", "z", true, "abc"},
      {"aXa", "x", "y", true, "aXa"},         {"", "a", "b", true, ""},
  };
  // clang-format on
  for (const Case& c : kCases)
    EXPECT_EQ(ReplaceText(c.text, c.find, c.replacement, c.all), c.expected)
        << Show(c.text) << " " << Show(c.find) << " -> " << Show(c.replacement);
  EXPECT_TRUE(SameText("Index.HTML", "index.html"));
  EXPECT_FALSE(SameText("index.htm", "index.html"));
  EXPECT_FALSE(SameText("\xC4", "\xE4"));
}

TEST(FormatTextTest, FormatsTextsOfAnyLength) {
  std::string longTitle(100000, 'x');
  EXPECT_EQ(FormatText("%d-%s", 7, "ab"), "7-ab");
  EXPECT_EQ(FormatText("(%s)", longTitle.c_str()), "(" + longTitle + ")");
  EXPECT_EQ(FormatText("%s", ""), "");
}

TEST(StrFunctionsTest, FindNoCaseIgnoresAsciiCaseOnly) {
  const struct {
    const char* text;
    const char* what;
    // Where the search begins; the result still counts from the start of the text. Searching
    // abcABC for abc from 1 gives 3.
    size_t from;
    size_t expected;
    // clang-format off
  } cases[] = {
      {"<HTML><Body>", "<body>", 0, 6},
      {"abcABC", "abc", 1, 3},
      {"abc", "", 0, std::string::npos},
      {"ab", "abc", 0, std::string::npos},
      {"x\xC9t\xE9", "\xE9", 0, 3},  // non-ASCII bytes compare as they are
      {"x\xC9", "\xE9", 0, std::string::npos},
      {"%a%%A%", "%A%", 1, 3},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(FindNoCase(c.text, c.what, c.from), c.expected) << c.text << " / " << c.what;
}

}  // namespace
