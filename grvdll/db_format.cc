/*
 * Converts the header and the entry records of a database between structs and fixed byte layouts,
 * and computes the checksum used on them. Numbers are built byte by byte, so the result does not
 * depend on the machine's byte order, alignment or struct padding. Decoding a header tests
 * signature and checksum before it uses any other field, whereas decoding an entry tests nothing.
 * Entry offsets are written out in both the encoder and the decoder, so the two have to change
 * together.
 */
#include "grvdll/db_format.h"

#include <cstring>

namespace grv {

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  // The last byte is the highest, so the loop runs backwards: bytes 1, 2, 0, 0 give 2 * 256 + 1 =
  // 513.
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Header field offsets.
constexpr size_t kHVersion = 8, kHSize = 12, kHFlags = 16, kHCount = 20, kHLength = 24,
                 kHDirectory = 32, kHPool = 40, kHDirSum = 44, kHReserved = 48, kHSum = 60;

}  // namespace

bool IsValidDate(int year, int month, int day) {
  // February has 29 days here; the leap year test below takes the 29th away in other years. 2000
  // is a leap year, 1900 is not.
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be in range before it is used as an index into the table.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  if (day > kDays[month - 1]) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

// A second of 60 is refused, and the reserved field is not looked at.
bool IsValidTime(const TimeRecord& t) {
  return IsValidDate(t.year, t.month, t.day) && t.hour < 24 && t.minute < 60 && t.second < 60 &&
         t.millisecond < 1000;
}

void EncodeHeader(const Header& h, uint8_t out[kHeaderSize]) {
  // Clearing first leaves the reserved bytes 48 to 59 at zero, which DecodeHeader insists on.
  std::memset(out, 0, kHeaderSize);
  std::memcpy(out, kMagic, sizeof kMagic);
  Put32(out + kHVersion, h.version);
  Put32(out + kHSize, kHeaderSize);
  Put32(out + kHFlags, h.flags);
  Put32(out + kHCount, h.entryCount);
  Put64(out + kHLength, h.totalLength);
  Put64(out + kHDirectory, h.directoryOffset);
  Put32(out + kHPool, h.poolSize);
  Put32(out + kHDirSum, h.directoryChecksum);
  // This has to come last, because the sum covers the 60 bytes in front of its own field.
  Put32(out + kHSum, Adler32(1, out, kHSum));
}

// The fields are filled in as the checks go on, so after false the header may be partly set and is
// not to be used.
bool DecodeHeader(const uint8_t in[kHeaderSize], Header* h, std::string* problem) {
  if (std::memcmp(in, kMagic, sizeof kMagic) != 0) {
    *problem = "no database signature";
    return false;
  }
  // Tested before the version, so an unknown version is only reported for a header whose checksum
  // matches.
  if (Get32(in + kHSum) != Adler32(1, in, kHSum)) {
    *problem = "header checksum mismatch";
    return false;
  }
  h->version = Get32(in + kHVersion);
  if (h->version != kFormatVersion) {
    *problem = "unknown format version " + std::to_string(h->version);
    return false;
  }
  if (Get32(in + kHSize) != kHeaderSize) {
    *problem = "unknown header size";
    return false;
  }
  for (size_t i = kHReserved; i < kHSum; ++i) {
    if (in[i] != 0) {
      *problem = "reserved header bytes are set";
      return false;
    }
  }
  h->flags = Get32(in + kHFlags);
  h->entryCount = Get32(in + kHCount);
  h->totalLength = Get64(in + kHLength);
  h->directoryOffset = Get64(in + kHDirectory);
  h->poolSize = Get32(in + kHPool);
  h->directoryChecksum = Get32(in + kHDirSum);
  if (h->entryCount < 1 || h->entryCount > kMaxEntries) {
    *problem = "entry count out of range";
    return false;
  }
  // All terms are below 2^33 or checked against totalLength first, so the
  // sums cannot wrap.
  uint64_t directorySize = uint64_t(h->entryCount) * kEntrySize + h->poolSize;
  // The offset is compared with the total length first, so the subtraction cannot wrap. One entry
  // with a pool of 10 bytes needs 72 + 10 = 82 bytes; with the directory at 64, the total has to
  // be exactly 146.
  if (h->directoryOffset < kHeaderSize || h->directoryOffset > h->totalLength ||
      h->totalLength - h->directoryOffset != directorySize) {
    *problem = "directory does not end the database";
    return false;
  }
  return true;
}

void EncodeEntry(const EntryRecord& e, uint8_t out[kEntrySize]) {
  // Bytes 5 to 7 and 68 to 71 belong to no field. Clearing them makes equal records give equal
  // bytes, and so equal checksums.
  std::memset(out, 0, kEntrySize);
  Put32(out + 0, e.parent);
  out[4] = e.kind;
  Put32(out + 8, e.nameOffset);
  Put32(out + 12, e.nameLength);
  Put32(out + 16, e.hintOffset);
  Put32(out + 20, e.hintLength);
  Put32(out + 24, static_cast<uint32_t>(e.attributes));
  Put32(out + 28, e.appAttributes);
  const uint16_t fields[8] = {e.time.year,   e.time.month,  e.time.day,         e.time.hour,
                              e.time.minute, e.time.second, e.time.millisecond, e.time.reserved};
  for (int i = 0; i < 8; ++i) Put16(out + 32 + 2 * i, fields[i]);
  Put64(out + 48, e.dataOffset);
  Put64(out + 56, e.dataLength);
  Put32(out + 64, e.dataChecksum);
}

EntryRecord DecodeEntry(const uint8_t in[kEntrySize]) {
  EntryRecord e;
  e.parent = Get32(in + 0);
  e.kind = in[4];
  e.nameOffset = Get32(in + 8);
  e.nameLength = Get32(in + 12);
  e.hintOffset = Get32(in + 16);
  e.hintLength = Get32(in + 20);
  e.attributes = static_cast<int32_t>(Get32(in + 24));
  e.appAttributes = Get32(in + 28);
  // The order has to match the list in EncodeEntry: field i sits at 32 + 2 * i, so the hour, with
  // i = 3, is at byte 38.
  uint16_t* fields[8] = {&e.time.year,   &e.time.month,  &e.time.day,         &e.time.hour,
                         &e.time.minute, &e.time.second, &e.time.millisecond, &e.time.reserved};
  for (int i = 0; i < 8; ++i) *fields[i] = Get16(in + 32 + 2 * i);
  e.dataOffset = Get64(in + 48);
  e.dataLength = Get64(in + 56);
  e.dataChecksum = Get32(in + 64);
  return e;
}

uint32_t Adler32(uint32_t running, const void* data, size_t size) {
  const uint32_t kMod = 65521;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // The running value packs both sums, so a result can be passed back in to continue over the next
  // piece of data. No data after a start of 1 gives 1 again.
  uint32_t a = running & 0xFFFF, b = running >> 16;
  while (size > 0) {
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits.
    size_t n = size < 5552 ? size : 5552;
    size -= n;
    while (n-- > 0) {
      a += *p++;
      b += a;
    }
    // Reducing once per block is enough. From a start of 1, the single byte 97 makes both sums 98,
    // and the result is 0x00620062.
    a %= kMod;
    b %= kMod;
  }
  return (b << 16) | a;
}

}  // namespace grv
