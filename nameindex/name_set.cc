/*
 * Stores names as length-prefixed bytes and finds them by linear probing from a hash that ignores
 * ASCII case. Adding looks for the exact spelling first, then makes the table anew if it would be
 * over half full, and only then appends the bytes and claims a slot. Exact and case-blind lookups
 * both probe until an empty slot.
 */
#include "nameindex/name_set.h"

#include "textops/ascii.h"

namespace nameindex {
namespace {
// Both marks sit at the top of the offset range, so offsets into bytes_ must stay below them.
constexpr uint32_t kEmpty = 0xFFFFFFFFu, kRemoved = 0xFFFFFFFEu;
constexpr size_t kNotFound = static_cast<size_t>(-1);
}  // namespace

NameSet::NameSet() : slots_(16, kEmpty) {}

size_t NameSet::Home(const std::string& name) const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a of the lower-cased name
  for (char c : name) h = (h ^ static_cast<unsigned char>(textops::AsciiLower(c))) * 1099511628211ull;
  return static_cast<size_t>(h) & Mask();
}

std::string NameSet::NameAt(uint32_t offset) const {
  return bytes_.substr(offset + 1, static_cast<unsigned char>(bytes_[offset]));
}

size_t NameSet::Locate(const std::string& name) const {
  for (size_t at = Home(name);; at = (at + 1) & Mask()) {
    uint32_t slot = slots_[at];
    if (slot == kEmpty) return kNotFound;
    if (slot != kRemoved && static_cast<unsigned char>(bytes_[slot]) == name.size() &&
        bytes_.compare(slot + 1, name.size(), name) == 0)
      return at;
  }
}

size_t NameSet::FreeSlotFor(const std::string& name) const {
  size_t at = Home(name);
  while (slots_[at] != kEmpty && slots_[at] != kRemoved) at = (at + 1) & Mask();
  return at;
}

void NameSet::Put(const std::string& name) {
  size_t at = FreeSlotFor(name);
  if (slots_[at] == kRemoved) --removed_;
  slots_[at] = static_cast<uint32_t>(bytes_.size());
  bytes_ += static_cast<char>(name.size());
  bytes_ += name;
  ++used_;
}

void NameSet::Rebuild(size_t count) {
  std::vector<std::string> names;
  names.reserve(used_);
  // Names are copied out before bytes_ is cleared, since the slots hold only offsets into it.
  for (uint32_t slot : slots_)
    if (slot != kEmpty && slot != kRemoved) names.push_back(NameAt(slot));
  size_t size = 16;
  while (size < count * 2 + 2) size *= 2;
  slots_.assign(size, kEmpty);
  bytes_.clear();
  used_ = removed_ = 0;
  for (const std::string& name : names) Put(name);
}

void NameSet::Add(const std::string& name) {
  if (name.empty() || name.size() > 255 || Locate(name) != kNotFound) return;
  // Marks count too, so an empty slot remains to end each probe. With 8 names in 16 slots, a ninth
  // gives 18 > 16, and Rebuild(9) needs 20 slots and takes 32.
  if ((used_ + removed_ + 1) * 2 > slots_.size()) Rebuild(used_ + 1);
  Put(name);
}

void NameSet::Remove(const std::string& name) {
  size_t at = Locate(name);
  if (at == kNotFound) return;
  // Not kEmpty, which would cut off names placed further along the same probe path.
  slots_[at] = kRemoved;
  --used_;
  ++removed_;
}

bool NameSet::Has(const std::string& name) const { return Locate(name) != kNotFound; }

bool NameSet::SmallestSpelling(const std::string& name, std::string* best) const {
  bool found = false;
  // Spellings that differ only in case share a home slot, so the probe goes on past a match to
  // compare the others.
  for (size_t at = Home(name);; at = (at + 1) & Mask()) {
    uint32_t slot = slots_[at];
    if (slot == kEmpty) return found;
    if (slot == kRemoved) continue;
    std::string spelling = NameAt(slot);
    if (textops::AsciiEqualNoCase(spelling, name) && (!found || spelling < *best)) {
      *best = spelling;
      found = true;
    }
  }
}

}  // namespace nameindex
