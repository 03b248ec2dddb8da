// The POSIX locale services follow the environment's locale and keep UTF-8.
#include <stdlib.h>

#include "gtest/gtest.h"
#include "platform/text.h"

namespace platform {
namespace {

// Sets LC_ALL for one scope.
class ScopedLcAll {
 public:
  explicit ScopedLcAll(const char* value) {
    const char* old = getenv("LC_ALL");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("LC_ALL", value, 1);
  }
  ~ScopedLcAll() {
    if (had_) {
      setenv("LC_ALL", old_.c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(TextPosixTest, ShortDateFollowsTheUsersLocale) {
  ScopedLcAll c("C");
  std::string out;
  ASSERT_TRUE(FormatShortDate(1999, 12, 31, &out));
  EXPECT_EQ(out, "12/31/99");
  ASSERT_TRUE(FormatShortDate(2024, 2, 5, &out));
  EXPECT_EQ(out, "02/05/24");
}

TEST(TextPosixTest, UnknownLocaleFallsBackToC) {
  ScopedLcAll c("xx_NOWHERE.UTF-8");
  std::string out;
  ASSERT_TRUE(FormatShortDate(1999, 12, 31, &out));
  EXPECT_EQ(out, "12/31/99");
}

TEST(TextPosixTest, Utf8StaysIntact) {
  // "ÄÖÜ" in UTF-8 next to ASCII capitals.
  EXPECT_EQ(AnsiLowerCase("\xC3\x84\xC3\x96\xC3\x9C ABC"), "\xC3\x84\xC3\x96\xC3\x9C abc");
  EXPECT_EQ(PageCharset(), "utf-8");
}

}  // namespace
}  // namespace platform
