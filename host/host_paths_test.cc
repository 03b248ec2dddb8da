/*
 * Checks how ItemEnginePath turns an item as the user writes it into an engine path.
 */
#include "host/host_paths.h"

#include <gtest/gtest.h>

namespace {

// Covers both separators, a path that already begins with a backslash and stays as it is, and the
// empty item.
TEST(ItemEnginePath, NamesItemsBelowTheDataRoot) {
  struct Case {
    const char* item;
    const char* path;
  };
  // clang-format off
  static const Case kCases[] = {
      {"Home", "\\Organizer\\data\\Home"},
      {"Home/Projects", "\\Organizer\\data\\Home\\Projects"},
      {"Home\\Projects", "\\Organizer\\data\\Home\\Projects"},
      {"\\Organizer\\data\\Travel", "\\Organizer\\data\\Travel"},
      {"\\Elsewhere", "\\Elsewhere"},
      {"", ""},
  };
  // clang-format on
  for (const Case& c : kCases) EXPECT_EQ(kyxhost::ItemEnginePath(c.item), c.path) << c.item;
}

}  // namespace
