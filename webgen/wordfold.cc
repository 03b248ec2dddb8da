#include "webgen/wordfold.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace wordfold {
namespace {

// One record of the table: 'W' first..b word characters; 'S' b characters
// from first, 'R' b characters from first every second one, each folding to
// itself plus delta; 'D' b characters from first folding to nothing; 'M'
// first folding to folded (up to three, zero-ended).
struct TRecord {
  char kind;
  uint32_t first, b;
  int32_t delta;
  uint32_t folded[3];
};

const TRecord kRecords[] = {
#include "wordfold_table.inc"
};

struct TFold {
  char32_t from;
  char32_t to[3];
  uint8_t length;
};

struct TTables {
  std::vector<std::pair<char32_t, char32_t>> words;  // ranges, in order
  std::vector<TFold> folds;                          // by from
};

const TTables& Tables() {
  static const TTables tables = [] {
    TTables t;
    auto add = [&t](char32_t from, const char32_t* to, uint8_t length) {
      TFold f{from, {0, 0, 0}, length};
      std::copy(to, to + length, f.to);
      t.folds.push_back(f);
    };
    for (const TRecord& r : kRecords) {
      if (r.kind == 'W') {
        t.words.emplace_back(r.first, r.b);
      } else if (r.kind == 'M') {
        char32_t to[3];
        uint8_t n = 0;
        while (n < 3 && r.folded[n]) to[n] = r.folded[n], ++n;
        add(r.first, to, n);
      } else {
        const uint32_t step = r.kind == 'R' ? 2 : 1;
        for (uint32_t i = 0; i < r.b; ++i) {
          const char32_t from = r.first + i * step;
          const char32_t to = static_cast<char32_t>(static_cast<int64_t>(from) + r.delta);
          add(from, &to, r.kind == 'D' ? 0 : 1);
        }
      }
    }
    std::sort(t.folds.begin(), t.folds.end(),
              [](const TFold& a, const TFold& b) { return a.from < b.from; });
    return t;
  }();
  return tables;
}

}  // namespace

bool IsWordChar(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const auto& words = Tables().words;
  auto after = std::upper_bound(
      words.begin(), words.end(), c,
      [](char32_t v, const std::pair<char32_t, char32_t>& r) { return v < r.first; });
  return after != words.begin() && c <= (after - 1)->second;
}

void AppendFolded(char32_t c, std::u32string& out) {
  if (c < 0x80) {
    out += c >= 'A' && c <= 'Z' ? static_cast<char32_t>(c + 32) : c;
    return;
  }
  const auto& folds = Tables().folds;
  auto found = std::lower_bound(folds.begin(), folds.end(), c,
                                [](const TFold& f, char32_t v) { return f.from < v; });
  if (found == folds.end() || found->from != c) {
    out += c;
    return;
  }
  out.append(found->to, found->length);
}

}  // namespace wordfold
