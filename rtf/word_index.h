// A hashed index over a static table of control word names, for the
// readers' lookups of every word of a document (a binary search with string
// compares was a good part of the reading time). The table stays the one
// place that lists the words; the index only says where a name is in it.
// Built once, on first use, and only read after that.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace rtf {

class WordIndex {
 public:
  // table: `count` entries of `stride` bytes, each starting with a
  // const char* name; names unique.
  WordIndex(const void* table, size_t count, size_t stride) : table_(table), stride_(stride) {
    size_t slots = 64;
    while (slots < count * 4) slots *= 2;
    mask_ = slots - 1;
    slots_.assign(slots, Slot{kEmpty, 0});
    for (size_t i = 0; i < count; ++i) {
      const uint32_t h = Hash(NameAt(i));
      size_t at = h & mask_;
      while (slots_[at].entry != kEmpty) at = (at + 1) & mask_;
      slots_[at] = Slot{static_cast<uint32_t>(i), h};
    }
  }

  // The entry's position in the table, or -1.
  long Find(const char* name) const {
    // Most words a reader looks up are not in its table: the kept hash
    // turns nearly every probe of another name away without a compare.
    const uint32_t h = Hash(name);
    for (size_t at = h & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.entry == kEmpty) return -1;
      if (slot.hash == h && std::strcmp(NameAt(slot.entry), name) == 0) return static_cast<long>(slot.entry);
    }
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    uint32_t entry;  // table position, kEmpty for a free slot
    uint32_t hash;   // of the entry's name
  };

  static uint32_t Hash(const char* s) {
    uint32_t h = 2166136261u;
    for (; *s != '\0'; ++s) h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
    return h ^ (h >> 15);
  }

  const char* NameAt(size_t i) const {
    const char* name;
    std::memcpy(&name, static_cast<const char*>(table_) + i * stride_, sizeof name);
    return name;
  }

  const void* table_;
  size_t stride_;
  size_t mask_ = 0;
  std::vector<Slot> slots_;
};

}  // namespace rtf
