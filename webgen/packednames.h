// A short list of names kept in one block: its length, then the names one
// after another, each ended by a zero byte (which no file name holds). An
// item's attachment names take one allocation this way, and an empty list
// none and the room of one pointer in the record, where a list of strings
// takes one allocation per name and one for the list. Reading a name walks
// the names from the start, which suits the few names an item has.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TPackedNames {
 public:
  int Count() const;
  // The name at index; empty outside the list.
  std::string Get(int index) const;
  // Appends name; a zero byte in it ends it there.
  void Add(const std::string& name);
  void Assign(const std::vector<std::string>& names);
  // Empties the list and gives its memory back.
  void Release();

  TPackedNames() = default;
  TPackedNames(const TPackedNames& other);
  TPackedNames& operator=(const TPackedNames& other);
  TPackedNames(TPackedNames&&) = default;
  TPackedNames& operator=(TPackedNames&&) = default;

 private:
  // The names' bytes (each with its zero byte); 0 for none.
  uint32_t Size() const;
  const char* Names() const;
  // Replaces the block with one of size name bytes, the first keep of them
  // taken from the old block.
  void Resize(uint32_t size, uint32_t keep);
  // Null, or the size in its first 4 bytes and the names after it.
  std::unique_ptr<char[]> FBlock;
};
