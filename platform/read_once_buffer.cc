/*
 * Keeps one block, from the heap or from Reserve, and lets its front go page by page; released_
 * carries that progress to Free, so that no page is given back twice.
 */
#include "platform/read_once_buffer.h"

#include <new>
#include <utility>

namespace platform {

bool ReadOnceBuffer::Allocate(size_t size) {
  Free();
  if (size == 0) return true;
  heap_ = size < kMappedFrom;
  data_ = heap_ ? new (std::nothrow) char[size] : Reserve(size);
  if (!data_) return false;
  size_ = size;
  return true;
}

void ReadOnceBuffer::ReleaseBefore(const char* upTo) {
  if (!data_ || heap_ || upTo <= data_) return;
  // Rounds down so that the page holding upTo stays readable: with 4096-byte pages, an upTo 9000
  // bytes in gives 8192.
  const size_t below = static_cast<size_t>(upTo - data_) / PageSize() * PageSize();
  if (below <= released_) return;
  GiveBack(data_ + released_, below - released_);
  released_ = below;
}

void ReadOnceBuffer::Free() {
  if (data_ && heap_)
    delete[] data_;
  else if (data_)
    Unreserve(data_, released_, size_);
  data_ = nullptr;
  size_ = released_ = 0;
  heap_ = false;
}

void ReadOnceBuffer::swap(ReadOnceBuffer& other) {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(released_, other.released_);
  std::swap(heap_, other.heap_);
}

}  // namespace platform
