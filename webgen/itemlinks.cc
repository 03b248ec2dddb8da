/*
 * Stores undirected links between item folders and answers which links join a pair or touch a
 * path. Adding a link gives both paths one trailing backslash and drops self-links and repeats.
 * Lookups go through two hash tables filled slot by slot; a hash only proposes positions, and the
 * link's own text decides. Each lookup therefore brings the index up to date before visiting a
 * table.
 */
#include "webgen/itemlinks.h"

#include <algorithm>
#include <utility>

#include "base/files.h"
#include "base/mystring.h"
#include "textops/ascii.h"

namespace {

// Both orders of a pair give one key; the length prefix keeps any two
// different pairs apart whatever bytes the paths hold.
std::string PairKey(const std::string& first, const std::string& second) {
  std::string a = textops::AsciiLowered(first), b = textops::AsciiLowered(second);
  if (b < a) std::swap(a, b);
  // Without the length, "ab" with "c" and "a" with "bc" would both give "abc"; with it they give
  // "2:abc" and "1:abc".
  return std::to_string(a.size()) + ":" + a + b;
}

std::unique_ptr<char[]> BothPaths(const std::string& first, const std::string& second) {
  std::unique_ptr<char[]> bytes(new char[first.size() + second.size()]);
  std::copy(first.begin(), first.end(), bytes.get());
  std::copy(second.begin(), second.end(), bytes.get() + first.size());
  return bytes;
}

}  // namespace

// The views point into FBytes, so it must stay declared before them: members are initialised in
// declaration order. No terminator is stored; the lengths alone mark where each path ends.
__TFolderLink::__TFolderLink(const std::string& first, const std::string& second)
    : FBytes(BothPaths(first, second)),
      First(FBytes.get(), first.size()),
      Second(FBytes.get() + first.size(), second.size()) {}

bool __TFolderLinks::AddLink(const std::string& first, const std::string& second) {
  std::string a = JoinPath(first, ""), b = JoinPath(second, "");
  if (SameText(a, b)) return false;
  if (!HasLink(a, b)) Add(new __TFolderLink(a, b));
  return true;
}

bool __TFolderLinks::HasLink(const std::string& first, const std::string& second) const {
  EnsureIndex();
  std::string key = PairKey(first, second);
  bool found = false;
  FPairs.Visit(std::hash<std::string>()(key), [&](int at) {
    const __TFolderLink* link = FData[at];
    // The visit runs on after a match, so found spares building further keys.
    if (!found && link && PairKey(link->First, link->Second) == key) found = true;
  });
  return found;
}

std::vector<int> __TFolderLinks::LinksOf(const std::string& path) const {
  EnsureIndex();
  std::string key = ItemPathKey(path);
  std::vector<int> positions;
  FPaths.Visit(ItemKeyHash(key), [&](int at) {
    const __TFolderLink* link = FData[at];
    if (link && (SameText(link->First, key) || SameText(link->Second, key)))
      positions.push_back(at);
  });
  // Visiting follows the hash table, so sorting restores stored order and puts repeated positions
  // side by side for unique.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}

std::vector<int> __TFolderLinks::LinksOf(const __TTreeWebItem& item,
                                         std::vector<std::string>* others) const {
  EnsureIndex();
  // Fills item.KeyHash, which the visit below reads.
  ItemKeyOf(item);
  std::vector<std::pair<int, const TLinkEnd*>> found;
  FPaths.Visit(item.KeyHash, [&](int at) {
    const __TFolderLink* link = FData[at];
    if (!link) return;
    // Lowered once per candidate, not once per record of the item's chain.
    if (ItemHasKey(item, textops::AsciiLowered(link->First)))
      found.emplace_back(at, &link->Second);
    else if (ItemHasKey(item, textops::AsciiLowered(link->Second)))
      found.emplace_back(at, &link->First);
  });
  // Pairs sort by position first, which keeps each far end beside its link.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::vector<int> positions;
  if (others) others->clear();
  for (const auto& hit : found) {
    positions.push_back(hit.first);
    if (others) others->push_back(*hit.second);
  }
  return positions;
}

void __TFolderLinks::IndexSlot(int index) const {
  const __TFolderLink* link = FData[index];
  if (!link) return;
  std::hash<std::string> hash;
  FPairs.Insert(hash(PairKey(link->First, link->Second)), index);
  uint64_t first = ItemKeyHash(textops::AsciiLowered(link->First));
  uint64_t second = ItemKeyHash(textops::AsciiLowered(link->Second));
  FPaths.Insert(first, index);
  // When both ends hash alike, one entry is enough, because lookups test both ends of a candidate.
  if (second != first) FPaths.Insert(second, index);
}

void __TFolderLinks::ClearIndex() const {
  FPairs.Clear();
  FPaths.Clear();
}
