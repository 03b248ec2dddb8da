// The names of one folder, kept compact for folders of 300,000 files: the
// bytes of every name one after another, each after a length byte (names are
// at most 255 bytes), in blocks of at most 64 KB (so that growing never
// copies, nor leaves half of a doubled text unused), and an open addressing
// table of their places, hashed on the name with ASCII letters lower-cased.
// A removed name leaves a mark in the table and its bytes unused until the
// table is made anew (when names and marks fill three quarters of it).
//
// Spellings that differ only in letter case are kept side by side, as a
// POSIX folder can hold them. Not thread-safe: its owner locks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nameindex {

class NameSet {
 public:
  NameSet();

  // Adds name unless this very spelling is there. Empty names and names
  // longer than 255 bytes (which no folder holds) are not kept.
  void Add(const std::string& name);
  void Remove(const std::string& name);
  // This very spelling is there.
  bool Has(const std::string& name) const;
  // The smallest spelling equal to name ignoring ASCII letter case; false
  // when there is none. The smallest, so that the choice among several does
  // not depend on hash order.
  bool SmallestSpelling(const std::string& name, std::string* best) const;

 private:
  static constexpr uint32_t kBlockBits = 16;  // blocks of 64 KB
  size_t Mask() const { return slots_.size() - 1; }
  size_t Home(const std::string& name) const;
  // The length byte and bytes of the name at place (block and offset).
  const char* At(uint32_t place) const;
  std::string NameAt(uint32_t place) const;
  // Appends name's length byte and bytes; its place.
  uint32_t Store(const std::string& name);
  // The slot holding exactly name, or kNotFound.
  size_t Locate(const std::string& name) const;
  size_t FreeSlotFor(const std::string& name) const;
  void Put(const std::string& name);
  // A table for at least count names (at most half full), without the
  // removed ones.
  void Rebuild(size_t count);

  std::vector<std::string> blocks_;
  std::vector<uint32_t> slots_;
  size_t used_ = 0, removed_ = 0;
};

}  // namespace nameindex
