/*
 * Checks the template pack from both ends: packs written by AppendPackFiles are compared byte by
 * byte and found again by FindPackEntry, and hand-built files give the reader input the writer
 * would not produce. The helpers build such files from a patterned library, an index text and a
 * trailer, with their own byte-order code, so an error in the code under test is not mirrored
 * here. Results are reduced to short strings, a "position/length" or a message id, that fit into
 * tables. StreamChecksum is tested first because the writer tests use it for their expected index
 * lines. The last test covers the closer through process-wide state.
 */
#include "templpack/selfextract.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/streams.h"
#include "base/test_support.h"
#include "engine/grv_wrapper.h"

namespace {

// Bytes (i * 7 + seed) & 0xFF: files of different seeds differ everywhere.
std::string Pattern(int size, int seed) {
  // The step of 7 is odd, so the bytes run through all 256 values before they repeat, and a read
  // that starts a few bytes off gives different data. Seed 3 begins 3, 10, 17.
  std::string bytes(static_cast<size_t>(size), '\0');
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return bytes;
}

// Shifting keeps the result independent of the machine's byte order: 0x01317F1A gives 1A 7F 31 01.
std::string LittleEndian(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

// Goes from the highest byte down. The cast to unsigned char is needed because a plain char of
// 0x80 or more may be negative and would set the upper bits of value.
uint32_t ReadLittleEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Builds the 12 trailer bytes. The values are unsigned so that a case can pass patterns the reader
// takes as negative; magic can be replaced to spoil the trailer.
std::string Trailer(uint32_t indexStart, uint32_t indexLength, uint32_t magic = kPackTrailerMagic) {
  return LittleEndian(indexStart) + LittleEndian(indexLength) + LittleEndian(magic);
}

// library + index + a trailer that points at the index.
std::string WithIndex(const std::string& library, const std::string& index) {
  // The index begins where the library ends, so a 400-byte library gives an index start of 400,
  // which is also the limit that members must not cross.
  return library + index +
         Trailer(static_cast<uint32_t>(library.size()), static_cast<uint32_t>(index.size()));
}

// The message id of the foundation error that action raises; "(nothing)"
// when it raises none.
std::string RaisedMsgId(const std::function<void()>& action) {
  // Only the foundation error is caught; another exception type passes on and fails the test. The
  // id is copied into the returned string while the exception still exists.
  try {
    action();
  } catch (const EMyLocaleException& e) {
    return e.MsgID.Text();
  }
  return "(nothing)";
}

// Where FindPackEntry locates name in file: "position/length", or "none".
std::string Located(const std::string& file, const std::string& name) {
  // Stream errors are not caught here, so a test that expects a position fails if the reader
  // raises one.
  __TPackFileEntry entry;
  if (!FindPackEntry(file, name, entry)) return "none";
  return std::to_string(entry.Position) + "/" + std::to_string(entry.Length);
}

uint32_t ChecksumOfFile(const std::string& path, int count) {
  TMyOpenReadFile stream(path);
  uint32_t checksum = 0;
  StreamChecksum(stream, count, checksum);
  return checksum;
}

// The index text of a file that ends with a well-formed trailer.
std::string IndexTextOf(const std::string& bytes) {
  // Needs at least 12 bytes and a correct trailer, since neither the magic nor the range is
  // checked. The index start is read at end, its length four bytes later.
  size_t end = bytes.size() - kPackTrailerSize;
  return bytes.substr(ReadLittleEndian(bytes, end), ReadLittleEndian(bytes, end + 4));
}

TEST(StreamChecksumTest, KnownValues) {
  kyxtest::ScratchFolder scratch;
  // For "abc" the first sum runs 97, 195, 294 (0x0126) and the second 97, 292, 586 (0x024A); the
  // second goes into the upper half. The long row has 262161 bytes, so the reading loop runs three
  // times, the last time for 17 bytes.
  const struct {
    const char* label;
    std::string bytes;
    uint32_t expected;
    // clang-format off
  } cases[] = {
      {"empty", "", 0},
      {"abc", "abc", 0x024A0126},  // the published Adler-32 would be 0x024D0127
      {"a", "a", 0x00610061},
      {"two blocks and a rest", Pattern(131072 * 2 + 17, 3), 0xFE2121CD},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::string path = scratch.Write("data", c.bytes);
    EXPECT_EQ(c.expected, ChecksumOfFile(path, static_cast<int>(c.bytes.size()))) << c.label;
  }
}

TEST(StreamChecksumTest, RunsFromThePositionAndCarriesTheRunningValue) {
  kyxtest::ScratchFolder scratch;
  std::string bytes = Pattern(131072 * 2 + 17, 3);
  std::string path = scratch.Write("data", "xyz" + bytes);
  TMyOpenReadFile stream(path);
  // Skips "xyz", so the sum must match that of the pattern alone in the test above.
  stream.seek(3, 0);
  uint32_t checksum = 0;
  // The cut falls away from a block edge: 131077 bytes here and 131084 in the next call, so each
  // call reads one full block and a short rest. Both sums travel in checksum, which makes the two
  // calls equal to one.
  StreamChecksum(stream, 131072 + 5, checksum);
  StreamChecksum(stream, static_cast<int>(bytes.size()) - 131072 - 5, checksum);
  EXPECT_EQ(0xFE2121CDu, checksum);
  StreamChecksum(stream, 0, checksum);
  StreamChecksum(stream, -4, checksum);
  EXPECT_EQ(0xFE2121CDu, checksum) << "no bytes leave the value alone";
}

TEST(StreamChecksumTest, ShortStreamRaisesReadError) {
  kyxtest::ScratchFolder scratch;
  std::string path = scratch.Write("data", "abc");
  TMyOpenReadFile stream(path);
  uint32_t checksum = 0;
  // The request is for one block of 4 bytes, and the stream's own read raises the error when it
  // finds only 3.
  EXPECT_EQ("TMyStream.ReadErr", RaisedMsgId([&] { StreamChecksum(stream, 4, checksum); }))
      << "4 bytes of a 3-byte file";
}

TEST(AppendPackFilesTest, WrittenPackReadsBack) {
  kyxtest::ScratchFolder scratch;
  std::string library = Pattern(300, 1);
  std::string first = "hello";
  std::string second = Pattern(1000, 2);
  std::string libraryPath = scratch.Write("kyx2web.dll", library);
  std::string firstPath = scratch.Write("a.html", first);
  std::string secondPath = scratch.Write("loomwebtempl.kyx", second);
  std::string target = scratch.File("kyx2web1.dll");

  // The order of the list fixes the layout: library 0 to 299, "hello" 300 to 304, the second file
  // 305 to 1304, the index from 1305.
  AppendPackFiles(libraryPath, {firstPath, secondPath}, target);

  std::string bytes = ReadWholeFile(target);
  // Checksums go through SetNumber and so appear as signed decimals; one above 0x7FFFFFFF would be
  // negative, hence the casts. For "hello" the sums are 532 and 1575, which gives 103219732.
  std::string index = "a.html.pos\t\t=300\r\na.html.len\t\t=5\r\na.html.adler\t\t=" +
                      std::to_string(static_cast<int32_t>(ChecksumOfFile(firstPath, 5))) +
                      "\r\nloomwebtempl.kyx.pos\t\t=305\r\nloomwebtempl.kyx.len\t\t=1000\r\n"
                      "loomwebtempl.kyx.adler\t\t=" +
                      std::to_string(static_cast<int32_t>(ChecksumOfFile(secondPath, 1000)));
  EXPECT_EQ(library + first + second + index + Trailer(1305, static_cast<uint32_t>(index.size())),
            bytes);
  EXPECT_EQ("\x1A\x7F\x31\x01", bytes.substr(bytes.size() - 4)) << "magic bytes end the file";

  // The second row has a folder and capitals: the reader cuts the path down to the file name, and
  // index keys compare ignoring case.
  const struct {
    const char* packName;
    int32_t position, length;
    // clang-format off
  } lookups[] = {
      {"loomwebtempl.kyx", 305, 1000},
      {"some\\folder\\LOOMWEBTEMPL.KYX", 305, 1000},
      {"a.html", 300, 5},
  };
  // clang-format on
  for (const auto& l : lookups) {
    __TPackFileEntry entry;
    // A value other than the default shows that the reader sets the checksum to 0 itself.
    entry.Checksum = 77;
    ASSERT_TRUE(FindPackEntry(target, l.packName, entry)) << l.packName;
    EXPECT_EQ(l.position, entry.Position) << l.packName;
    EXPECT_EQ(l.length, entry.Length) << l.packName;
    EXPECT_EQ(0u, entry.Checksum) << l.packName << ": the checksum is never read";
    EXPECT_EQ("", entry.Name) << l.packName;
  }
}

TEST(AppendPackFilesTest, SameFileNameSharesItsThreeLines) {
  kyxtest::ScratchFolder scratch;
  // Two folders allow two inputs with the same file name.
  platform::CreateDirectory(scratch.File("one"));
  platform::CreateDirectory(scratch.File("two"));
  std::string libraryPath = scratch.Write("lib", Pattern(200, 5));
  std::string earlier = scratch.Write("one\\same.kyx", "earlier");
  std::string later = scratch.Write("two\\same.kyx", "the later one");
  std::string target = scratch.File("out");

  AppendPackFiles(libraryPath, {earlier, later}, target);

  // The later file starts after 200 library bytes and the 7 bytes of "earlier", hence 207. The
  // earlier bytes remain in the pack, but their index lines have been replaced, so no name leads
  // to them.
  std::string expected = "same.kyx.pos\t\t=207\r\nsame.kyx.len\t\t=13\r\nsame.kyx.adler\t\t=" +
                         std::to_string(static_cast<int32_t>(ChecksumOfFile(later, 13)));
  EXPECT_EQ(expected, IndexTextOf(ReadWholeFile(target)));
  EXPECT_EQ("207/13", Located(target, "same.kyx"));
}

// Inputs that cannot be read, or a target that would overwrite an input:
// the open error, and every input keeps its bytes.
TEST(AppendPackFilesTest, RaisesOpenErrorAndKeepsInputs) {
  kyxtest::ScratchFolder scratch;
  const std::string libraryBytes = Pattern(200, 5);
  const std::string memberBytes = "member";
  std::string libraryPath = scratch.Write("lib", libraryBytes);
  std::string memberPath = scratch.Write("member.kyx", memberBytes);
  // The first two rows fail while the inputs are being opened, before a target is created. In the
  // last two the inputs open, and creating the target fails because it is already held open as an
  // input.
  const struct {
    const char* label;
    std::string source;
    std::vector<std::string> files;
    std::string target;
    // clang-format off
  } cases[] = {
      {"missing source", scratch.File("nothing"), {}, scratch.File("out")},
      {"missing packed file", libraryPath, {scratch.File("nothing")}, scratch.File("out")},
      {"target is the source", libraryPath, {memberPath}, libraryPath},
      {"target is a packed file", libraryPath, {memberPath}, memberPath},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ("TMyFileStream.OpenFileErr",
              RaisedMsgId([&] { AppendPackFiles(c.source, c.files, c.target); }))
        << c.label;
    // Both inputs are read again after each row, including rows that do not name them as target,
    // because the rows share the same two files.
    EXPECT_EQ(libraryBytes, ReadWholeFile(libraryPath)) << c.label;
    EXPECT_EQ(memberBytes, ReadWholeFile(memberPath)) << c.label;
  }
}

// An index line in capital letters with a blank before and after "=".
TEST(FindPackEntryTest, IndexKeysIgnoreCaseAndBlanks) {
  kyxtest::ScratchFolder scratch;
  // The member ends exactly where the index starts (917504 + 17895 = 935399), the furthest end the
  // reader accepts.
  std::string library(917504 + 17895, '\0');
  std::string path = scratch.Write(
      "lib",
      WithIndex(library, "LOOMWEBTEMPL.KYX.POS = 917504\r\nloomwebtempl.kyx.len\t\t=  17895"));
  // The stored values keep their leading blanks; they vanish only when the text is parsed as a
  // number.
  EXPECT_EQ("917504/17895", Located(path, "loomwebtempl.kyx"));
}

TEST(FindPackEntryTest, CommentLinesAreIgnored) {
  kyxtest::ScratchFolder scratch;
  // The commented lines come first and carry other numbers. Since the first matching line counts,
  // a reader that took them for pairs would return 10/20.
  std::string library = Pattern(400, 9);
  std::string path = scratch.Write("lib", WithIndex(library,
                                                    "#p.kyx.pos\t\t=10\r\n;p.kyx.len\t\t=20\r\n"
                                                    "p.kyx.pos\t\t=100\r\np.kyx.len\t\t=50\r\n"
                                                    "#p.kyx.len\t\t=60"));
  EXPECT_EQ("100/50", Located(path, "p.kyx"));
}

// Files that hold no usable pack: false, no message, entry untouched.
TEST(FindPackEntryTest, ReportsNoPack) {
  std::string library = Pattern(400, 4);
  const std::string good = "p.kyx.pos\t\t=100\r\np.kyx.len\t\t=50";
  // Rows go in the order of the reader's checks: size, magic, trailer values, index lines, member
  // range. The short file has 40 + 24 + 12 = 76 bytes. In "member past the index", 390 + 11 = 401
  // passes the index start of 400 by one. The huge length needs a 64-bit sum, since 100 +
  // 2147483647 does not fit in 32 bits. "many" parses as 0 and is turned down like ".len 0".
  const struct {
    const char* label;
    std::string bytes;
    // clang-format off
  } cases[] = {
      {"library without a pack", library},
      {"file below 100 bytes", WithIndex(Pattern(40, 4), "p.kyx.pos=1\r\np.kyx.len=1")},
      {"empty file", ""},
      {"wrong magic", library + good + Trailer(400, static_cast<uint32_t>(good.size()), 0x01317F1B)},
      {"index length 0", library + good + Trailer(400, 0)},
      {"index start 0", library + good + Trailer(0, static_cast<uint32_t>(good.size()))},
      {"index start negative", library + good + Trailer(0x80000000u, 10)},
      {"index length negative", library + good + Trailer(400, 0xFFFFFFF0u)},
      {"only comments", WithIndex(library, "#p.kyx.pos=100\r\n;p.kyx.len=50")},
      {"other name", WithIndex(library, "q.kyx.pos=100\r\nq.kyx.len=50")},
      {"no .len", WithIndex(library, "p.kyx.pos=100")},
      {"no .pos", WithIndex(library, "p.kyx.len=50")},
      {".pos 0", WithIndex(library, "p.kyx.pos=0\r\np.kyx.len=50")},
      {".len 0", WithIndex(library, "p.kyx.pos=100\r\np.kyx.len=0")},
      {".pos negative", WithIndex(library, "p.kyx.pos=-100\r\np.kyx.len=50")},
      {".len not a number", WithIndex(library, "p.kyx.pos=100\r\np.kyx.len=many")},
      {"member past the index", WithIndex(library, "p.kyx.pos=390\r\np.kyx.len=11")},
      {"member length huge", WithIndex(library, "p.kyx.pos=100\r\np.kyx.len=2147483647")},
  };
  // clang-format on
  kyxtest::ScratchFolder scratch;
  for (const auto& c : cases) {
    std::string path = scratch.Write("lib", c.bytes);
    __TPackFileEntry entry;
    EXPECT_FALSE(FindPackEntry(path, "p.kyx", entry)) << c.label;
    // The defaults must survive even in rows where both numbers were read, because the reader
    // fills entry only after its last check.
    EXPECT_EQ(-1, entry.Position) << c.label;
    EXPECT_EQ(-1, entry.Length) << c.label;
  }
}

// Files the reader cannot read: the stream errors pass to the caller.
TEST(FindPackEntryTest, RaisesStreamErrors) {
  std::string library = Pattern(400, 4);
  const std::string good = "p.kyx.pos\t\t=100\r\np.kyx.len\t\t=50";
  // The 400 library bytes, 31 index bytes and 12 trailer bytes make 443, so an index may end at
  // 431 at most. The rows reach 451, 100004, 2147484047 and, one byte too far, 432. Their magic is
  // correct; with a wrong one the reader would return false before it looked at the range.
  const struct {
    const char* label;
    std::string bytes;  // empty: the file does not exist
    const char* msgId;
    // clang-format off
  } cases[] = {
      {"missing file", "", "TMyFileStream.OpenFileErr"},
      {"index past the end", library + good + Trailer(420, static_cast<uint32_t>(good.size())),
       "TMyStream.ReadErr"},
      {"index start past the end", library + good + Trailer(100000, 4), "TMyStream.ReadErr"},
      {"index length huge", library + good + Trailer(400, 0x7FFFFFFF), "TMyStream.ReadErr"},
      {"index into the trailer", library + good + Trailer(400, static_cast<uint32_t>(good.size()) + 1),
       "TMyStream.ReadErr"},
  };
  // clang-format on
  kyxtest::ScratchFolder scratch;
  for (const auto& c : cases) {
    // An empty bytes field means that nothing is written, so the path names a file that does not
    // exist.
    std::string path = c.bytes.empty() ? scratch.File("missing") : scratch.Write("lib", c.bytes);
    __TPackFileEntry entry;
    EXPECT_EQ(c.msgId, RaisedMsgId([&] { FindPackEntry(path, "p.kyx", entry); })) << c.label;
  }
}

TEST(TAutoCloseTemplPackTest, EmptiesThePackSlotWithoutBinding) {
  // Without a binding the closer skips grv_close, so the invented handle 0x1234 is never passed to
  // an engine. The binding is process-wide and stays empty after this test.
  SetCurrentGrvBinding(nullptr);
  SetCurrentTemplPackHandle(0x1234);
  {
    __TAutoCloseTemplPack closer;
    // The closer holds 0 at this point, so there is no earlier handle to close and Take only
    // stores the new one.
    closer.Take(0x1234);
    EXPECT_EQ(0x1234u, CurrentTemplPackHandle()) << "taking a handle leaves the slot alone";
  }
  // The inner block has ended, so the destructor has run and emptied the slot, even though there
  // was no engine to close the handle.
  EXPECT_EQ(0u, CurrentTemplPackHandle());
}

}  // namespace
