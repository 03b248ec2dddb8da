/*
 * Keeps the names in one heap block, a 4-byte size and then the zero-terminated names. Adding and
 * assigning have Resize make a block with the new size in front, then fill in the name bytes it
 * leaves unset. Counting and lookup scan for the zero bytes, and a null block is the empty list.
 */
#include "webgen/packednames.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
const size_t kSizeBytes = sizeof(uint32_t);
}  // namespace

TPackedNames::TPackedNames(const TPackedNames& other) { *this = other; }

TPackedNames& TPackedNames::operator=(const TPackedNames& other) {
  if (this == &other) return *this;
  if (!other.FBlock) {
    Release();
    return *this;
  }
  const size_t bytes = kSizeBytes + other.Size();
  std::unique_ptr<char[]> copy(new char[bytes]);
  std::memcpy(copy.get(), other.FBlock.get(), bytes);
  FBlock = std::move(copy);
  return *this;
}

uint32_t TPackedNames::Size() const {
  if (!FBlock) return 0;
  uint32_t size;
  std::memcpy(&size, FBlock.get(), kSizeBytes);
  return size;
}

const char* TPackedNames::Names() const { return FBlock ? FBlock.get() + kSizeBytes : ""; }

void TPackedNames::Resize(uint32_t size, uint32_t keep) {
  std::unique_ptr<char[]> block(new char[kSizeBytes + size]);
  std::memcpy(block.get(), &size, kSizeBytes);
  // Names() still points into the old block here, so FBlock is replaced only afterwards; keep must
  // not exceed the old or the new size.
  if (keep > 0) std::memcpy(block.get() + kSizeBytes, Names(), keep);
  FBlock = std::move(block);
}

int TPackedNames::Count() const {
  const char* names = Names();
  return static_cast<int>(std::count(names, names + Size(), '\0'));
}

std::string TPackedNames::Get(int index) const {
  // Keeps the walk below inside the block, as strlen past the last name would read beyond it.
  if (index < 0 || index >= Count()) return std::string();
  const char* at = Names();
  for (int i = 0; i < index; ++i) at += std::strlen(at) + 1;
  return std::string(at);
}

void TPackedNames::Add(const std::string& name) {
  const size_t length = std::strlen(name.c_str());
  const uint32_t size = Size();
  if (length + 1 > UINT32_MAX - kSizeBytes - size) throw std::length_error("too many names");
  Resize(size + static_cast<uint32_t>(length) + 1, size);
  // With "a.txt" held (size 6), adding "b" gives size 8 and writes at offset 4 + 6 = 10.
  char* end = FBlock.get() + kSizeBytes + size;
  std::memcpy(end, name.c_str(), length);
  end[length] = '\0';
}

void TPackedNames::Assign(const std::vector<std::string>& names) {
  Release();
  size_t size = 0;
  // Measured with strlen as in the copying loop, so both agree on a name holding a zero byte.
  for (const std::string& name : names) size += std::strlen(name.c_str()) + 1;
  if (size == 0) return;
  if (size > UINT32_MAX - kSizeBytes) throw std::length_error("too many names");
  Resize(static_cast<uint32_t>(size), 0);
  char* at = FBlock.get() + kSizeBytes;
  for (const std::string& name : names) {
    const size_t length = std::strlen(name.c_str());
    std::memcpy(at, name.c_str(), length);
    at[length] = '\0';
    at += length + 1;
  }
}

void TPackedNames::Release() { FBlock.reset(); }
