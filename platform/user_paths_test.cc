#include "platform/user_paths.h"

#include "gtest/gtest.h"

namespace platform {
namespace {

#ifdef _WIN32
constexpr bool kPosixUser = false;
#else
constexpr bool kPosixUser = true;
#endif

TEST(UserPathsTest, SeparatorsOnlyAndOnlyOnLinux) {
  struct Case {
    const char* core;
    const char* posix;  // what a Linux user sees
  };
  // clang-format off
  static const Case kCases[] = {
      {"\\tmp\\site", "/tmp/site"},
      {"\\tmp\\My Site\\", "/tmp/My Site/"},
      {"relative\\Dir", "relative/Dir"},
      {"", ""},
  };
  // clang-format on
  for (const Case& c : kCases) {
    // On Windows the posix column goes unused and both conversions must return their input.
    const std::string user = kPosixUser ? c.posix : c.core;
    EXPECT_EQ(UserPath(c.core), user) << c.core;
    EXPECT_EQ(CorePathFromUser(user), c.core) << user;
    // What an older build stored is already the core's form.
    EXPECT_EQ(CorePathFromUser(c.core), c.core) << c.core;
  }
}

TEST(UserPathsTest, PathSettingsByName) {
  struct Case {
    const char* name;
    bool path;
  };
  // clang-format off
  static const Case kCases[] = {
      {"PathHistory_Webloom", true}, {"pathhistory_webloom", true}, {"PathHistory", true},
      {"LoomwebStyleSheet", false},  {"BrowseWebFileExts", false},  {"Path", false},
      {"", false},
  };
  // clang-format on
  for (const Case& c : kCases) EXPECT_EQ(IsPathSetting(c.name), c.path) << c.name;
}

}  // namespace
}  // namespace platform
