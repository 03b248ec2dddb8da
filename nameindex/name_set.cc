/*
 * Keeps a set of exact spellings that can also be searched ignoring ASCII case. An open-addressed
 * table holds the places of the names, whose bytes lie in blocks, each name after its length byte.
 * Hashing the lower-cased name puts its spellings on one probe chain, which lookups follow until
 * an empty slot, so the table is rebuilt before it fills up.
 */
#include "nameindex/name_set.h"

#include <algorithm>

#include "textops/ascii.h"

namespace nameindex {
namespace {
constexpr uint32_t kEmpty = 0xFFFFFFFFu, kRemoved = 0xFFFFFFFEu;
constexpr size_t kNotFound = static_cast<size_t>(-1);
}  // namespace

NameSet::NameSet() : slots_(16, kEmpty) {}

size_t NameSet::Home(const std::string& name) const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a of the lower-cased name
  for (char c : name)
    h = (h ^ static_cast<unsigned char>(textops::AsciiLower(c))) * 1099511628211ull;
  return static_cast<size_t>(h) & Mask();
}

const char* NameSet::At(uint32_t place) const {
  return blocks_[place >> kBlockBits].data() + (place & ((1u << kBlockBits) - 1));
}

std::string NameSet::NameAt(uint32_t place) const {
  const char* p = At(place);
  return std::string(p + 1, static_cast<unsigned char>(*p));
}

// A name never straddles two blocks; the rest of the old block stays unused. Growing a block may
// move its bytes, so pointers from At must not be kept across this call.
uint32_t NameSet::Store(const std::string& name) {
  const size_t kBlock = size_t{1} << kBlockBits, need = name.size() + 1;
  if (blocks_.empty() || blocks_.back().size() + need > kBlock) {
    blocks_.emplace_back();
    blocks_.back().reserve(blocks_.size() == 1 ? 256 : kBlock);
  }
  std::string& block = blocks_.back();
  // The first block grows by doubling up to a whole block; the others are
  // made whole at once.
  if (block.size() + need > block.capacity()) block.reserve(std::min(kBlock, block.capacity() * 2));
  uint32_t place = static_cast<uint32_t>(((blocks_.size() - 1) << kBlockBits) | block.size());
  block += static_cast<char>(name.size());
  block += name;
  return place;
}

size_t NameSet::Locate(const std::string& name) const {
  for (size_t at = Home(name);; at = (at + 1) & Mask()) {
    uint32_t slot = slots_[at];
    if (slot == kEmpty) return kNotFound;
    if (slot == kRemoved) continue;
    const char* p = At(slot);
    if (static_cast<unsigned char>(*p) == name.size() &&
        name.compare(0, name.size(), p + 1, name.size()) == 0)
      return at;
  }
}

// Does not look for the name itself: Add must have ruled out a duplicate first.
size_t NameSet::FreeSlotFor(const std::string& name) const {
  size_t at = Home(name);
  while (slots_[at] != kEmpty && slots_[at] != kRemoved) at = (at + 1) & Mask();
  return at;
}

void NameSet::Put(const std::string& name) {
  size_t at = FreeSlotFor(name);
  if (slots_[at] == kRemoved) --removed_;
  slots_[at] = Store(name);
  ++used_;
}

// The names move from the old blocks into new ones, without the removed
// ones' bytes, one at a time: no second copy of all names at once.
void NameSet::Rebuild(size_t count) {
  std::vector<std::string> oldBlocks;
  std::vector<uint32_t> oldSlots;
  oldBlocks.swap(blocks_);
  oldSlots.swap(slots_);
  size_t size = 16;
  while (size < count * 2 + 2) size *= 2;
  slots_.assign(size, kEmpty);
  used_ = removed_ = 0;
  for (uint32_t slot : oldSlots) {
    if (slot == kEmpty || slot == kRemoved) continue;
    const char* p = oldBlocks[slot >> kBlockBits].data() + (slot & ((1u << kBlockBits) - 1));
    Put(std::string(p + 1, static_cast<unsigned char>(*p)));
  }
}

void NameSet::Add(const std::string& name) {
  // The length has to fit in one byte, so longer names are silently left out.
  if (name.empty() || name.size() > 255 || Locate(name) != kNotFound) return;
  // Removed slots count as full, since they do not end a probe. With 16 slots the 13th exceeds
  // three quarters (52 > 48): 12 names in use then lead to 32 slots, but 2 names and 10 removed
  // ones to 16 again.
  if ((used_ + removed_ + 1) * 4 > slots_.size() * 3) Rebuild(used_ + 1);
  Put(name);
}

void NameSet::Remove(const std::string& name) {
  size_t at = Locate(name);
  if (at == kNotFound) return;
  // Marking the slot empty would cut off names further along the chain. The name's bytes stay in
  // their block until the next Rebuild.
  slots_[at] = kRemoved;
  --used_;
  ++removed_;
}

bool NameSet::Has(const std::string& name) const { return Locate(name) != kNotFound; }

bool NameSet::SmallestSpelling(const std::string& name, std::string* best) const {
  bool found = false;
  for (size_t at = Home(name);; at = (at + 1) & Mask()) {
    uint32_t slot = slots_[at];
    // Only an empty slot ends the search, not the first match: "b" may come before "B" on the
    // chain, yet "B" is the smaller (0x42 against 0x62).
    if (slot == kEmpty) return found;
    if (slot == kRemoved || static_cast<unsigned char>(*At(slot)) != name.size()) continue;
    std::string spelling = NameAt(slot);
    if (textops::AsciiEqualNoCase(spelling, name) && (!found || spelling < *best)) {
      *best = spelling;
      found = true;
    }
  }
}

}  // namespace nameindex
