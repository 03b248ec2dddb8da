/*
 * Checks the JSON reader and writer against tables of texts. Accepted texts are parsed and dumped,
 * and the dump is compared exactly, while refused ones must throw with a given line, column and
 * part of the message. Further tests check both styles of Quote and read the result back, look at
 * the recorded positions of keys and values, and compare parse times for a small and a large
 * object. The tables are loops with a message per case, so a failure names the text that caused
 * it.
 */
#include "host/json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

namespace kyxhost {
namespace json {
namespace {

TEST(Json, ParsesValues) {
  struct Case {
    const char* text;
    const char* dump;
  };
  // clang-format off
  const Case cases[] = {
      {"{}", "{}"},
      {" [ ] ", "[]"},
      {"{\"a\": [1, -2.5e3, true, false, null, \"x\"]}",
       "{\"a\":[1,-2.5e3,true,false,null,\"x\"]}"},
      {"\"esc \\\" \\\\ \\/ \\b\\f\\n\\r\\t\"",
       "\"esc \\\" \\\\ / \\u0008\\u000c\\u000a\\u000d\\u0009\""},
      {"\"\\u00e9\\u20AC\\ud83d\\ude00\"", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      {"\"raw \xC3\xA9 and \xFF bytes\"", "\"raw \xC3\xA9 and \xFF bytes\""},
      {"\xEF\xBB\xBF{\"bom\":0}", "{\"bom\":0}"},
      {"{\"b\":1,\"a\":2}", "{\"b\":1,\"a\":2}"},
      {"0", "0"},
      {"\r\n\t[0.5]\n", "[0.5]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Catches the fault inside the loop, so that one wrongly refused text fails its own case and
    // the rest still run.
    try {
      EXPECT_EQ(Dump(Parse(c.text)), c.dump) << c.text;
    } catch (const PositionedError& e) {
      ADD_FAILURE() << c.text << ": " << e.Where();
    }
  }
}

TEST(Json, QuotesTextInEitherStyleOfEscapes) {
  struct Case {
    // A std::string rather than a C string because one case holds a NUL byte; its length of 9 is
    // given explicitly, or the text would end after "nul".
    std::string text;
    const char* plain;    // as Dump writes strings
    const char* shorter;  // as kyx export's log writes them
  };
  // clang-format off
  const Case cases[] = {
      {"plain", "\"plain\"", "\"plain\""},
      {"say \"hi\" \\ back", "\"say \\\"hi\\\" \\\\ back\"", "\"say \\\"hi\\\" \\\\ back\""},
      {"a\nb\rc\td", "\"a\\u000ab\\u000dc\\u0009d\"", "\"a\\nb\\rc\\td\""},
      {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\"", "\"nul\\u0000bell\\u0007\""},
      {"\xC3\xA9 \xFF", "\"\xC3\xA9 \xFF\"", "\"\xC3\xA9 \xFF\""},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(Quote(c.text), c.plain) << c.text;
    EXPECT_EQ(Quote(c.text, true), c.shorter) << c.text;
    // Parsing undoes the quoting, so the original bytes must return, including the NUL and the
    // 0xFF that is not valid UTF-8.
    Value parsed = Parse(Quote(c.text, true));
    EXPECT_EQ(parsed.text, c.text) << "the short escapes read back";
  }
}

TEST(Json, RemembersWhereValuesStart) {
  Value v = Parse("{\n  \"items\": [\n    {\"name\": \"Home\"}\n  ]\n}");
  const Member* items = v.Find("items");
  // An assertion that stops the test, since the next lines use the pointer.
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->line, 2);
  EXPECT_EQ(items->column, 3);
  EXPECT_EQ(items->value.line, 2);
  // In the second line the key takes columns 3 to 9, the colon 10 and the space 11, so the bracket
  // is at 12.
  EXPECT_EQ(items->value.column, 12);
  const Value& name = items->value.items[0].Find("name")->value;
  EXPECT_EQ(name.line, 3);
  EXPECT_EQ(name.column, 14);
}

// Positions mark where reading stopped: in {"a" 1} the colon is missed at the 1, column 6, after
// the space is skipped. Of 300 open brackets 257 are accepted, which puts the fault at column 258.
TEST(Json, RefusesBadText) {
  struct Case {
    std::string text;
    int line, column;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"", 1, 1, "unexpected end"},
      {"{", 1, 2, "expected a key"},
      {"{\"a\" 1}", 1, 6, "expected ':'"},
      {"{\"a\":1,}", 1, 8, "trailing comma in an object"},
      {"[1,]", 1, 4, "trailing comma in an array"},
      {"[1 2]", 1, 4, "expected ']' or ','"},
      {"{\"a\":1 \"b\":2}", 1, 8, "expected '}' or ','"},
      {"{\n  \"a\": 1,\n  \"a\": 2\n}", 3, 3, "key \"a\" is repeated"},
      {"[01]", 1, 3, "do not begin with 0"},
      {"[-]", 1, 3, "expected digits"},
      {"[1.]", 1, 4, "after '.'"},
      {"[1e]", 1, 4, "exponent"},
      {"[tru]", 1, 2, "unknown word"},
      {"[nulls]", 1, 2, "unknown word"},
      {"'a'", 1, 1, "expected a value"},
      {"\"abc", 1, 5, "unterminated string"},
      {"\"a\nb\"", 1, 3, "control character"},
      {"\"\\x\"", 1, 3, "unknown escape \\x"},
      {"\"\\u12G4\"", 1, 6, "four hexadecimal digits"},
      {"\"\\udc00\"", 1, 8, "lone low surrogate"},
      {"\"\\ud800x\"", 1, 8, "without its pair"},
      {"\"\\ud800\\u0041\"", 1, 14, "without its pair"},
      {"{} {}", 1, 4, "after the JSON value"},
      {"// no\n{}", 1, 1, "expected a value"},
      {std::string(300, '['), 1, 258, "nested deeper"},
      {std::string("[\0]", 3), 1, 2, "expected a value"},
  };
  // clang-format on
  for (const Case& c : cases) {
    try {
      Parse(c.text);
      // Reached only if Parse did not throw.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const PositionedError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text << ": " << e.Where();
      EXPECT_EQ(e.column(), c.column) << c.text << ": " << e.Where();
      // Looks for a part of the message, so the tables need not repeat its full wording.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.text << ": " << e.Where();
    }
  }
}

// Each key of an object is checked against the keys before it: a search
// through them makes an object of ten times the keys take a hundred times as
// long. The best of three runs of each size is compared; a hash set's
// rehashing and the caches give the larger size up to about forty times the
// time, well apart from the hundred times of a search.
TEST(Json, ObjectsWithManyKeysParseInTimeLinearInTheKeys) {
  // Makes an object of distinct keys, key0, key1 and so on, so the repeated-key check runs for
  // each of them and refuses none.
  auto objectOf = [](int keys) {
    std::string text = "{";
    for (int k = 0; k < keys; ++k) text += (k ? ",\"key" : "\"key") + std::to_string(k) + "\":1";
    return text + "}";
  };
  auto bestSeconds = [](const std::string& text, size_t members) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
      std::clock_t start = std::clock();
      Value v = Parse(text);
      // The clock is read while v is still alive, so freeing the tree is not part of the measured
      // time.
      best = std::min(best, double(std::clock() - start) / CLOCKS_PER_SEC);
      EXPECT_EQ(v.members.size(), members);
    }
    return best;
  };
  double small = bestSeconds(objectOf(5000), 5000);
  double large = bestSeconds(objectOf(50000), 50000);
  // The floor of 2 ms keeps a coarse clock from making the limit zero: if the small object
  // measures 0 s, the large one may still take 0.12 s.
  EXPECT_LT(large, std::max(small, 2e-3) * 60)
      << small << " s for 5,000 keys, " << large << " s for 50,000";
}

}  // namespace
}  // namespace json
}  // namespace kyxhost
