// The on-disk layout of a database (grvdll/FORMAT.md describes it for
// people): a 64-byte header, the file data, then the directory (entry
// records followed by a pool of zero-terminated texts). The reader and the
// writer both go through these encoders, so that offsets live in one place.
// All numbers are little-endian; every offset is relative to the first byte
// of the header, so a database can sit at any offset inside another file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace grv {

constexpr char kMagic[8] = {'G', 'R', 'V', 'D', 'B', '\x1a', '\r', '\n'};
constexpr uint32_t kFormatVersion = 1;
constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kEntrySize = 72;
constexpr uint32_t kFlagLocked = 0x1;
constexpr uint32_t kNoParent = 0xFFFFFFFFu;
// Keeps entry values (database base + index) well inside 32 bits.
constexpr uint32_t kMaxEntries = 0x01000000u;

constexpr uint8_t kKindFolder = 1;
constexpr uint8_t kKindFile = 2;

// The 16-byte time record of grv_entry_gettime: wall-clock time as the user
// saw it when the entry was made.
struct TimeRecord {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t millisecond = 0;
  uint16_t reserved = 0;
};
static_assert(sizeof(TimeRecord) == 16, "the time record is 16 bytes");

bool IsValidDate(int year, int month, int day);
// Valid date, hour, minute, second and millisecond fields.
bool IsValidTime(const TimeRecord& t);

struct Header {
  uint32_t version = kFormatVersion;
  uint32_t flags = 0;
  uint32_t entryCount = 0;
  uint64_t totalLength = 0;      // header, data and directory
  uint64_t directoryOffset = 0;  // entry records, then the text pool
  uint32_t poolSize = 0;
  uint32_t directoryChecksum = 0;  // Adler32 over entry records and pool
};

struct EntryRecord {
  uint32_t parent = kNoParent;
  uint8_t kind = kKindFolder;
  uint32_t nameOffset = 0;
  uint32_t nameLength = 0;
  uint32_t hintOffset = 0;
  uint32_t hintLength = 0;
  int32_t attributes = 0;
  uint32_t appAttributes = 0;
  TimeRecord time;
  uint64_t dataOffset = 0;
  uint64_t dataLength = 0;
  uint32_t dataChecksum = 1;  // Adler32 of the data; 1 for none
};

void EncodeHeader(const Header& header, uint8_t out[kHeaderSize]);
// False with a description of the first problem when the bytes are no valid
// header (magic, version, header checksum, reserved bytes, lengths that do
// not add up). Checks nothing that needs the rest of the file.
bool DecodeHeader(const uint8_t in[kHeaderSize], Header* header, std::string* problem);

void EncodeEntry(const EntryRecord& entry, uint8_t out[kEntrySize]);
// Takes the fields as they stand; the reader checks them against the file.
EntryRecord DecodeEntry(const uint8_t in[kEntrySize]);

// The published Adler-32 (start with 1), used for the header, the directory
// and each file's data.
uint32_t Adler32(uint32_t running, const void* data, size_t size);

}  // namespace grv
