/*
 * Fills a linear probing table whose size is a power of two, as Mask needs, and which keeps free
 * slots to end each search.
 */
#include "webgen/hashslots.h"

#include <utility>

void THashSlots::Put(const TSlot& entry) {
  size_t i = entry.low & Mask();
  while (FSlots[i].position >= 0) i = (i + 1) & Mask();
  FSlots[i] = entry;
}

void THashSlots::Insert(uint64_t hash, int position) {
  // Of 16 slots, the ninth entry makes 32.
  if ((FUsed + 1) * 2 > FSlots.size()) {
    std::vector<TSlot> old(FSlots.empty() ? 16 : FSlots.size() * 2);
    old.swap(FSlots);
    // The wider mask moves entries, so each is placed anew.
    for (const TSlot& s : old)
      if (s.position >= 0) Put(s);
  }
  TSlot entry;
  entry.low = static_cast<uint32_t>(hash);
  entry.high = static_cast<uint32_t>(hash >> 32);
  entry.position = position;
  Put(entry);
  ++FUsed;
}

void THashSlots::Clear() {
  std::vector<TSlot>().swap(FSlots);
  FUsed = 0;
}
