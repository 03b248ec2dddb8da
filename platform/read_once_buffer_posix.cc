/*
 * Backs the larger buffers with private anonymous mappings, unmapped piecemeal from the front,
 * with Unreserve taking what is left.
 */
#include "platform/read_once_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

size_t ReadOnceBuffer::PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

char* ReadOnceBuffer::Reserve(size_t size) {
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

void ReadOnceBuffer::GiveBack(char* pages, size_t bytes) { munmap(pages, bytes); }

void ReadOnceBuffer::Unreserve(char* data, size_t released, size_t size) {
  // Rounds up to the mapping's real end: 70000 bytes in 4096-byte pages reach to 73728.
  const size_t pages = (size + PageSize() - 1) / PageSize() * PageSize();
  if (pages > released) munmap(data + released, pages - released);
}

}  // namespace platform
