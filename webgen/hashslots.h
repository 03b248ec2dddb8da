// A lookup index of list positions by 64-bit hash, for lists that keep their
// keys themselves: an open addressing table of (hash, position) entries of
// 12 bytes, at most half full, where a node-based multimap takes about 56
// bytes an entry. The caller checks each candidate against its own record,
// so nothing of the key is stored a second time. Entries are only added
// (Clear empties the whole table), which is what the item list and the links
// need: they index each slot as it is appended and rebuild from scratch
// otherwise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class THashSlots {
 public:
  void Insert(uint64_t hash, int position);
  // Calls visit(position) for every entry inserted with hash, in no
  // particular order.
  template <class F>
  void Visit(uint64_t hash, F&& visit) const {
    if (FSlots.empty()) return;
    const uint32_t low = static_cast<uint32_t>(hash), high = static_cast<uint32_t>(hash >> 32);
    for (size_t i = low & Mask();; i = (i + 1) & Mask()) {
      const TSlot& s = FSlots[i];
      if (s.position < 0) return;
      if (s.low == low && s.high == high) visit(s.position);
    }
  }
  size_t Count() const { return FUsed; }
  // Empties the table and gives its memory back.
  void Clear();

 private:
  struct TSlot {
    uint32_t low = 0, high = 0;  // the hash
    int32_t position = -1;       // -1: free
  };
  size_t Mask() const { return FSlots.size() - 1; }
  void Put(const TSlot& entry);

  std::vector<TSlot> FSlots;
  size_t FUsed = 0;
};
