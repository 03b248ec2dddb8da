#include "host/addon_version.h"

#include <gtest/gtest.h>

#include "webloom_version.h"

namespace kyxhost {
namespace {

TEST(VersionAfterMark, TakesTheFirstCompleteLine) {
  const std::string mark = WEBLOOM_VERSION_MARK;
  struct Case {
    std::string bytes;
    std::string version;
  };
  // clang-format off
  const Case cases[] = {
      {std::string("\x7f" "ELF\0\0", 6) + "\n" + mark + "2.10.3\n" + "trailer", "2.10.3"},
      // The bare prefix (as kyx itself holds it), then the add-on's line.
      {mark + std::string(1, '\0') + "junk" + mark + "1.0.7\n", "1.0.7"},
      // Cut off at the end of the file, or not a version: none.
      {mark + "1.5", ""},
      {mark + "1.5 beta\n", ""},
      {mark + "\n", ""},
      {"no mark at all\n", ""},
      {"", ""},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(VersionAfterMark(c.bytes), c.version) << c.bytes;
}

TEST(AddonFileVersion, NoneForAMissingFile) {
  EXPECT_EQ(AddonFileVersion("no-such-library-file.bin"), "");
}

}  // namespace
}  // namespace kyxhost
