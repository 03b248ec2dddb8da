/*
 * Takes a buffer's memory from VirtualAlloc, lets ranges of its pages be decommitted while their
 * addresses stay reserved, and releases the whole range last.
 */
#include "platform/read_once_buffer.h"
#include "platform/win32.h"

namespace platform {

size_t ReadOnceBuffer::PageSize() {
  static const size_t page = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<size_t>(info.dwPageSize);
  }();
  return page;
}

char* ReadOnceBuffer::Reserve(size_t size) {
  return static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void ReadOnceBuffer::GiveBack(char* pages, size_t bytes) {
  VirtualFree(pages, bytes, MEM_DECOMMIT);
}

// MEM_RELEASE needs size 0 and the address VirtualAlloc returned.
void ReadOnceBuffer::Unreserve(char* data, size_t, size_t) { VirtualFree(data, 0, MEM_RELEASE); }

}  // namespace platform
