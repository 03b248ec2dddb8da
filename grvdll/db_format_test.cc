/*
 * Checks the encoders and decoders of the database layout, the Adler-32 sum and the date rules on
 * byte arrays in memory, without any file. Headers and entries are encoded, decoded and compared
 * field by field. The refusal test starts from one good header, spoils a single value at a time
 * and looks for the matching words in the problem text, so SampleHeader must itself stay valid.
 */
#include "grvdll/db_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace grv {
namespace {

// The lengths have to add up exactly: the directory starts at 100, three records take 3 * 72 = 216
// bytes and the pool 20, which gives a total of 336.
Header SampleHeader() {
  Header h;
  h.flags = kFlagLocked;
  h.entryCount = 3;
  h.directoryOffset = 100;
  h.poolSize = 20;
  h.totalLength = 100 + 3 * kEntrySize + 20;
  h.directoryChecksum = 0x12345678;
  return h;
}

// Rewrites the header checksum after a test changed header bytes, so that
// the check under test is reached.
void Reseal(uint8_t* bytes) {
  // The sum covers bytes 0 to 59 and is stored in bytes 60 to 63, lowest byte first, so it never
  // includes itself.
  uint32_t sum = Adler32(1, bytes, 60);
  for (int i = 0; i < 4; ++i) bytes[60 + i] = static_cast<uint8_t>(sum >> (8 * i));
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(DbFormat, HeaderRoundTrip) {
  uint8_t bytes[kHeaderSize];
  EncodeHeader(SampleHeader(), bytes);
  Header back;
  std::string problem;
  ASSERT_TRUE(DecodeHeader(bytes, &back, &problem)) << problem;
  Header want = SampleHeader();
  EXPECT_EQ(back.flags, want.flags);
  EXPECT_EQ(back.entryCount, want.entryCount);
  EXPECT_EQ(back.directoryOffset, want.directoryOffset);
  EXPECT_EQ(back.poolSize, want.poolSize);
  EXPECT_EQ(back.totalLength, want.totalLength);
  EXPECT_EQ(back.directoryChecksum, want.directoryChecksum);
}

// Each case writes one value into a good header, and (unless the checksum
// is what is tested) makes the header checksum right again.
TEST(DbFormat, BadHeadersAreRefused) {
  // The two wrong lengths are 335 and 337, one to either side of the right 336. Offset 36 is the
  // upper half of the 64-bit directory offset at 32, so 0x100 there moves the directory far past
  // the end. The checksum case changes the entry count from 3 to 2 and leaves the old sum in
  // place.
  struct Case {
    const char* name;
    size_t offset;
    int width;  // bytes written: 1 or 4
    uint32_t value;
    bool reseal;
    // Words that must occur in the text from DecodeHeader; they prove that the intended check
    // refused the header and not another one.
    const char* problem;
  };
  // clang-format off
  const Case cases[] = {
      {"magic", 0, 1, 'X', true, "signature"},
      {"text-mode line ending", 6, 1, '\n', true, "signature"},
      {"header checksum", 20, 4, 2, false, "header checksum"},
      {"version", 8, 4, 2, true, "version 2"},
      {"header size", 12, 4, 128, true, "header size"},
      {"reserved", 50, 1, 1, true, "reserved"},
      {"no entries", 20, 4, 0, true, "entry count"},
      {"too many entries", 20, 4, kMaxEntries + 1, true, "entry count"},
      {"directory inside the header", 32, 4, 10, true, "directory"},
      {"length short", 24, 4, 100 + 3 * kEntrySize + 20 - 1, true, "directory"},
      {"length long", 24, 4, 100 + 3 * kEntrySize + 20 + 1, true, "directory"},
      {"directory beyond the length", 36, 4, 0x100, true, "directory"},
  };
  // clang-format on
  for (const Case& c : cases) {
    uint8_t bytes[kHeaderSize];
    EncodeHeader(SampleHeader(), bytes);
    if (c.width == 1) {
      bytes[c.offset] = static_cast<uint8_t>(c.value);
    } else {
      Put32(bytes + c.offset, c.value);
    }
    if (c.reseal) Reseal(bytes);
    Header h;
    std::string problem;
    EXPECT_FALSE(DecodeHeader(bytes, &h, &problem)) << c.name;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
  }
}

TEST(DbFormat, EntryRoundTrip) {
  // The fields get different values, so that two swapped ones would be noticed. The negative
  // attributes and the top bit in appAttributes test the sign and the full width.
  EntryRecord e;
  e.parent = 7;
  e.kind = kKindFile;
  e.nameOffset = 11;
  e.nameLength = 3;
  e.hintOffset = 15;
  e.hintLength = 4;
  e.attributes = -5;
  e.appAttributes = 0x80000001u;
  e.time = {2024, 5, 1, 13, 14, 15, 999, 0};
  // This offset and the length below need more than 32 bits, so a field cut to 32 bits would not
  // come back whole.
  e.dataOffset = 0x123456789ull;
  e.dataLength = 0x1000000001ull;
  e.dataChecksum = 0xCAFEBABE;
  uint8_t bytes[kEntrySize];
  EncodeEntry(e, bytes);
  EntryRecord back = DecodeEntry(bytes);
  EXPECT_EQ(back.parent, e.parent);
  EXPECT_EQ(back.kind, e.kind);
  EXPECT_EQ(back.nameOffset, e.nameOffset);
  EXPECT_EQ(back.nameLength, e.nameLength);
  EXPECT_EQ(back.hintOffset, e.hintOffset);
  EXPECT_EQ(back.hintLength, e.hintLength);
  EXPECT_EQ(back.attributes, e.attributes);
  EXPECT_EQ(back.appAttributes, e.appAttributes);
  // Comparing bytes is valid here: eight 16-bit fields fill the 16 bytes without padding.
  EXPECT_EQ(std::memcmp(&back.time, &e.time, sizeof e.time), 0);
  EXPECT_EQ(back.dataOffset, e.dataOffset);
  EXPECT_EQ(back.dataLength, e.dataLength);
  EXPECT_EQ(back.dataChecksum, e.dataChecksum);
}

TEST(DbFormat, Adler32MatchesThePublishedValues) {
  struct Case {
    const char* bytes;
    uint32_t sum;
  };
  // No input leaves the starting value 1. For "abc" the low sum runs 98, 196, 295 (0x127) and the
  // high sum adds these up to 98, 294, 589 (0x24D).
  const Case cases[] = {{"", 1}, {"abc", 0x024D0127}, {"Wikipedia", 0x11E60398}};
  for (const Case& c : cases) {
    EXPECT_EQ(Adler32(1, c.bytes, std::strlen(c.bytes)), c.sum) << c.bytes;
  }
}

// Long runs of high bytes cross the blocks after which the sums are reduced;
// the result must still be that of the plain byte-by-byte definition, also
// when the bytes come in two pieces.
TEST(DbFormat, Adler32OfLongInputs) {
  // 5552 is the largest number of bytes that can be summed before a reduction without overflowing
  // 32 bits. The sizes lie just below, at and just above it, and the last one spans many such
  // blocks.
  for (size_t size : {5551u, 5552u, 5553u, 100000u}) {
    std::string bytes(size, '\xff');
    // Breaks up the even run of 0xFF, so that bytes taken in the wrong order would change the high
    // sum.
    for (size_t i = 0; i < size; i += 7) bytes[i] = static_cast<char>(i);
    // The reference reduces after each byte, so its sums stay below 65521 and cannot overflow.
    uint32_t a = 1, b = 0;
    for (unsigned char ch : bytes) {
      a = (a + ch) % 65521;
      b = (b + a) % 65521;
    }
    uint32_t want = (b << 16) | a;
    EXPECT_EQ(Adler32(1, bytes.data(), size), want) << "size " << size;
    // A third of the size is no block boundary (5552 / 3 = 1850), and the second call has to carry
    // on from the first one's sum.
    size_t half = size / 3;
    EXPECT_EQ(Adler32(Adler32(1, bytes.data(), half), bytes.data() + half, size - half), want)
        << "size " << size << " in two pieces";
  }
}

TEST(DbFormat, DatesAndTimes) {
  // The dates cover the leap year rules: 2000 divides by 400 and has a February 29, 1900 divides
  // only by 100 and has none. The other bad values lie just outside their ranges, such as hour 24,
  // second 60 or millisecond 1000; year 0 is refused as well.
  struct Case {
    TimeRecord t;
    bool valid;
  };
  // clang-format off
  const Case cases[] = {
      {{2024, 5, 1, 0, 0, 0, 0, 0}, true},   {{2024, 2, 29, 23, 59, 59, 999, 0}, true},
      {{2000, 2, 29, 0, 0, 0, 0, 0}, true},  {{1900, 2, 29, 0, 0, 0, 0, 0}, false},
      {{2023, 2, 29, 0, 0, 0, 0, 0}, false}, {{2024, 4, 31, 0, 0, 0, 0, 0}, false},
      {{2024, 13, 1, 0, 0, 0, 0, 0}, false}, {{2024, 0, 1, 0, 0, 0, 0, 0}, false},
      {{0, 1, 1, 0, 0, 0, 0, 0}, false},     {{2024, 1, 0, 0, 0, 0, 0, 0}, false},
      {{2024, 1, 1, 24, 0, 0, 0, 0}, false}, {{2024, 1, 1, 0, 60, 0, 0, 0}, false},
      {{2024, 1, 1, 0, 0, 60, 0, 0}, false}, {{2024, 1, 1, 0, 0, 0, 1000, 0}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidTime(c.t), c.valid)
        << c.t.year << "-" << c.t.month << "-" << c.t.day << " " << c.t.hour << ":" << c.t.minute
        << ":" << c.t.second << "." << c.t.millisecond;
  }
}

}  // namespace
}  // namespace grv
