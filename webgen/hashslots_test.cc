#include "webgen/hashslots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

std::vector<int> Found(const THashSlots& slots, uint64_t hash) {
  std::vector<int> positions;
  slots.Visit(hash, [&](int p) { positions.push_back(p); });
  std::sort(positions.begin(), positions.end());
  return positions;
}

// Hashes that share their low bits land in one run of slots, and hashes
// that share only their high or only their low half must stay apart; the
// table grows many times on the way, each entry found where it was put.
TEST(HashSlots, FindsEveryPositionOfAHashAndNoOther) {
  struct Case {
    const char* name;
    uint64_t (*hashOf)(int i);
  };
  // clang-format off
  const Case cases[] = {
      {"spread", [](int i) -> uint64_t { return uint64_t(i) * 0x9E3779B97F4A7C15ull; }},
      {"same low bits", [](int i) -> uint64_t { return uint64_t(i % 97) << 32; }},
      {"same high bits", [](int i) -> uint64_t { return uint64_t(7) << 32 | uint64_t(i % 89) << 8; }},
  };
  // clang-format on
  for (const Case& c : cases) {
    THashSlots slots;
    std::map<uint64_t, std::vector<int>> expected;
    for (int i = 0; i < 3000; ++i) {
      slots.Insert(c.hashOf(i), i);
      expected[c.hashOf(i)].push_back(i);
    }
    EXPECT_EQ(slots.Count(), 3000u) << c.name;
    for (const auto& e : expected) EXPECT_EQ(Found(slots, e.first), e.second) << c.name;
    EXPECT_TRUE(Found(slots, 0xFFFFFFFFFFFFFFFFull).empty()) << c.name;
    slots.Clear();
    EXPECT_TRUE(Found(slots, c.hashOf(1)).empty()) << c.name;
    slots.Insert(c.hashOf(1), 5);
    EXPECT_EQ(Found(slots, c.hashOf(1)), std::vector<int>{5}) << c.name;
  }
}

}  // namespace
