// A hashed index over a static table of control word names, for the
// readers' lookups of every word of a document (a binary search with string
// compares was a good part of the reading time). The table stays the one
// place that lists the words; the index only says where a name is in it.
// Built once, on first use, and only read after that.
//
// Names are compared eight letters at a time: the index keeps its own
// copies of the names, padded with zeros, and a name looked up must be
// padded so too (kNamePadding: its bytes up to the next multiple of eight
// after its letters are zero).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace rtf {

class WordIndex {
 public:
  // table: `count` entries of `stride` bytes, each starting with a
  // const char* name; names unique.
  // Longest name; a padded name takes up to kMaxName + kNamePadding bytes.
  static constexpr size_t kMaxName = 32;
  static constexpr size_t kNamePadding = 8;

  WordIndex(const void* table, size_t count, size_t stride) : table_(table), stride_(stride) {
    names_.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const char* name = NameAt(i);
      names_[i].fill(0);
      std::memcpy(names_[i].data(), name, std::min(std::strlen(name), kMaxName));
    }
    size_t slots = 64;
    while (slots < count * 4) slots *= 2;
    mask_ = slots - 1;
    slots_.assign(slots, Slot{kEmpty, 0, 0});
    for (size_t i = 0; i < count; ++i) {
      const char* name = NameAt(i);
      const uint32_t h = Hash(name);
      size_t at = h & mask_;
      while (slots_[at].entry != kEmpty) at = (at + 1) & mask_;
      slots_[at] = Slot{static_cast<uint32_t>(i), h, static_cast<uint32_t>(std::strlen(name))};
    }
  }

  // The entry's position in the table, or -1, for a padded name whose
  // length and Hash() the caller knows (the reader hashes each word as it
  // reads its letters, once for every index).
  long Find(const char* name, size_t length, uint32_t hash) const {
    // Most words a reader looks up are not in its table: the kept hash
    // turns nearly every probe of another name away without a compare.
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.entry == kEmpty) return -1;
      if (slot.hash == hash && slot.length == length &&
          SameLetters(names_[slot.entry].data(), name, length))
        return static_cast<long>(slot.entry);
    }
  }

  // The hash of a name, also letter by letter: HashEnd(HashStep(...HashStep(kHashStart, c0)...,
  // cn)).
  static constexpr uint32_t kHashStart = 2166136261u;
  static uint32_t HashStep(uint32_t h, unsigned char c) { return (h ^ c) * 16777619u; }
  static uint32_t HashEnd(uint32_t h) { return h ^ (h >> 15); }
  static uint32_t Hash(const char* s) {
    uint32_t h = kHashStart;
    for (; *s != '\0'; ++s) h = HashStep(h, static_cast<unsigned char>(*s));
    return HashEnd(h);
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    uint32_t entry;   // table position, kEmpty for a free slot
    uint32_t hash;    // of the entry's name
    uint32_t length;  // of the entry's name
  };

  // Two padded names of n letters: eight letters at a time.
  static bool SameLetters(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; i += 8) {
      uint64_t x, y;
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return false;
    }
    return true;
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
  std::vector<std::array<char, kMaxName + kNamePadding>>
      names_;  // padded copies, by table position
};

}  // namespace rtf
