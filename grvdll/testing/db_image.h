// The bytes of a database opened up for tests that damage it on purpose:
// change a header field, an entry record or a byte of the text pool, then
// Reseal() to make the checksums right again, so that the reader's deeper
// checks are reached instead of its checksum test. Test code only.
#pragma once
#include <cstring>
#include <stdexcept>
#include <string>

#include "grvdll/db_format.h"

namespace grvtest {

class DbImage {
 public:
  explicit DbImage(std::string bytes) : bytes_(std::move(bytes)) {
    std::string problem;
    if (!grv::DecodeHeader(Raw(0), &header_, &problem)) throw std::runtime_error(problem);
  }

  grv::Header& header() { return header_; }
  grv::EntryRecord Entry(uint32_t i) const {
    return grv::DecodeEntry(RawConst(header_.directoryOffset + uint64_t(i) * grv::kEntrySize));
  }
  void SetEntry(uint32_t i, const grv::EntryRecord& e) {
    grv::EncodeEntry(e, Raw(header_.directoryOffset + uint64_t(i) * grv::kEntrySize));
  }
  char& PoolByte(uint32_t offset) { return bytes_[PoolStart() + offset]; }
  char& DataByte(uint64_t offset) { return bytes_[offset]; }
  // The pool offset of a text ("" when missing: throws).
  uint32_t FindText(const std::string& text) const {
    std::string needle = text + '\0';
    size_t at = bytes_.find(needle, PoolStart());
    if (at == std::string::npos) throw std::runtime_error("no text " + text);
    return static_cast<uint32_t>(at - PoolStart());
  }

  // Writes the header back with a fresh directory checksum.
  void Reseal() {
    size_t start = static_cast<size_t>(header_.directoryOffset);
    header_.directoryChecksum = grv::Adler32(1, bytes_.data() + start, bytes_.size() - start);
    grv::EncodeHeader(header_, Raw(0));
  }

  std::string& bytes() { return bytes_; }

 private:
  size_t PoolStart() const {
    return static_cast<size_t>(header_.directoryOffset) +
           size_t(header_.entryCount) * grv::kEntrySize;
  }
  uint8_t* Raw(uint64_t at) { return reinterpret_cast<uint8_t*>(&bytes_[static_cast<size_t>(at)]); }
  const uint8_t* RawConst(uint64_t at) const {
    return reinterpret_cast<const uint8_t*>(bytes_.data() + at);
  }

  std::string bytes_;
  grv::Header header_;
};

}  // namespace grvtest
