#include "webgen/indexwriter.h"

#include <gtest/gtest.h>

#include <string>

#include "webgen/testing/pane_script.h"

namespace {

const uint32_t kNumbers[] = {0, 1, 31, 32, 33, 1023, 1024, 65535, 1u << 20, 0xFFFFFFFFu};
const int64_t kSigned[] = {0, -1, 1, -16, 16, -100000, 100000};

TEST(IndexWriterTest, NumbersTakeOneDigitPerFiveBitsAndNeedNoSeparator) {
  std::string one, all;
  for (uint32_t n : kNumbers) {
    one.clear();
    searchindex::AppendNumber(n, one);
    size_t digits = 1;
    for (uint32_t rest = n >> 5; rest; rest >>= 5) ++digits;
    EXPECT_EQ(digits, one.size()) << n;
    all += one;
  }
  // Every number's end is known by its last digit alone: no digit ends
  // a number in one place and goes on in another.
  std::string zero, big;
  searchindex::AppendNumber(0, zero);
  searchindex::AppendNumber(32, big);
  EXPECT_EQ(std::string::npos, big.substr(0, big.size() - 1).find_first_of(zero));
}

#ifndef _WIN32
// The pane reads the numbers the writer writes, from the same alphabets.
using IndexWriterScriptTest = webgen_testing::TPaneScriptTest;

TEST_F(IndexWriterScriptTest, ThePanesScriptReadsTheWritersNumbers) {
  std::string text, expected;
  for (uint32_t n : kNumbers)
    searchindex::AppendNumber(n, text), expected += std::to_string(n) + " ";
  std::string signedText, signedExpected;
  for (int64_t n : kSigned)
    searchindex::AppendSigned(n, signedText), signedExpected += std::to_string(n) + " ";
  const std::string answer = Run(R"(
const [plain, signed] = input.split("\n"), index = zorbelsoft_index;
out(index.numbers(plain).map((n) => n + " ").join("") + "\n");
out(index.numbers(signed).map((n) => index.signed(n) + " ").join("") + "\n");
)",
                                 text + "\n" + signedText);
  EXPECT_EQ(expected + "\n" + signedExpected + "\n", answer);
}
#endif

}  // namespace
