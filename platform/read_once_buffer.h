// Memory for bytes that are read once, front to back, as a note's RTF is
// while its model is built: the whole pages before a point are given back
// to the system while the rest is still read, so that a large note is not
// held whole beside what is made of it. A page given back is gone: reading
// it is a fault, not a zero. Small buffers come from the heap and are kept
// whole: giving back pages pays only for large notes, and a mapping of its
// own would cost two system calls for every small note.
#pragma once
#include <cstddef>

namespace platform {

class ReadOnceBuffer {
 public:
  ReadOnceBuffer() = default;
  ~ReadOnceBuffer() { Free(); }
  ReadOnceBuffer(const ReadOnceBuffer&) = delete;
  ReadOnceBuffer& operator=(const ReadOnceBuffer&) = delete;

  // Room for size bytes in place of what it held; false when the system has
  // none (the buffer is then empty).
  bool Allocate(size_t size);
  char* data() const { return data_; }
  size_t size() const { return size_; }
  // Gives back the whole pages below upTo, a point in the buffer.
  void ReleaseBefore(const char* upTo);
  void swap(ReadOnceBuffer& other);

  // Below this size the bytes come from the heap.
  static constexpr size_t kMappedFrom = 64 * 1024;

 private:
  void Free();
  // The system's part (*_posix.cc, *_win32.cc): its page size, room for
  // size bytes (nullptr when none), giving back whole pages of it, and
  // giving back the room whose first `released` bytes are given back.
  static size_t PageSize();
  static char* Reserve(size_t size);
  static void GiveBack(char* pages, size_t bytes);
  static void Unreserve(char* data, size_t released, size_t size);

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t released_ = 0;  // bytes from the start given back: whole pages
  bool heap_ = false;    // data_ is from the heap (a small buffer)
};

}  // namespace platform
