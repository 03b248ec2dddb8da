#include "textops/links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LinksTest, FindsAPrefixInEitherCaseFromAPlace) {
  const struct {
    const char* text;
    const char* what;
    size_t from, found;
    // clang-format off
  } cases[] = {
      {"see www.a.b", "www.", 0, 4},
      {"see WwW.a.b", "www.", 0, 4},
      {"ww wW w www.", "www.", 0, 8},
      {"www.a www.b", "www.", 1, 6},
      {"http", "http://", 0, std::string::npos},
      {"", "www.", 0, std::string::npos},
      {"wwwwwwww", "www.", 0, std::string::npos},
      {"hHhH HTTP://x", "http://", 0, 5},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(textops::FindLowerNoCase(c.text, c.what, c.from), c.found)
        << "'" << c.what << "' in '" << c.text << "' from " << c.from;
}

TEST(LinksTest, FindsEveryAddressOfALongTextInOrder) {
  // Many first letters of the prefixes and few addresses: each is found
  // where it stands (the walk over the letters must not start again at
  // every hit).
  std::string text;
  std::vector<size_t> expected;
  for (int i = 0; i < 20000; ++i) {
    text += "what have we here ";
    if (i % 5000 == 4999) {
      expected.push_back(text.size());
      text += "www.example.org/" + std::to_string(i) + " ";
    }
  }
  textops::LinkFinder finder(text);
  std::vector<size_t> found;
  size_t start = 0, end = 0;
  for (size_t from = 0; finder.Next(from, &start, &end); from = end) found.push_back(start);
  EXPECT_EQ(found, expected);
}

}  // namespace
