/*
 * Exercises the byte streams, whole-file reads and rewrites, and commit-based replacement, mostly
 * against real files in a scratch folder. Tests follow one pattern: prepare a file of known bytes,
 * act on it through a stream or helper, then compare the content, position or raised error. The
 * copy tests named CopyFromTest use in-memory streams instead, because those record the size of
 * the transfers made. Many tests walk a table of cases, and where the cases share one open file,
 * each starts from the position the previous one left. Streams are often held in an inner block so
 * that the file is closed before its content is read back.
 */
#include "base/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "base/autostrings.h"
#include "base/misuse.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/test_support.h"
#include "platform/fs.h"
#include "testing/scratch_folder.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#endif

namespace {

// The thrown EMyLocaleException of action; fails the test when none.
EMyLocaleException Raised(const std::function<void()>& action) {
  // Only EMyLocaleException is caught; another exception type, such as EMisuse, passes through to
  // the test framework and fails the test there.
  try {
    action();
  } catch (const EMyLocaleException& error) {
    // Returned by value, since the caught object ends with the handler while callers go on to
    // inspect MsgID and Parameters.
    return error;
  }
  // ADD_FAILURE records the failure without leaving the function, so a value must still be
  // returned; the blank exception lets the caller's remaining checks run.
  ADD_FAILURE() << "no EMyLocaleException";
  return EMyLocaleException("", "", "", "", "");
}

// Used on error parameters that end in a system error code: the text up to "ErrCode=" is fixed,
// the number after it may differ between systems. A text shorter than the prefix compares unequal,
// so it gives false.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

class StreamsTest : public ::testing::Test {
 protected:
  // The test framework constructs a new fixture object for each TEST_F, so no test shares this
  // member with another.
  kyxtest::ScratchFolder folder;
};

TEST_F(StreamsTest, ReadAndWriteMoveExactCounts) {
  const std::string path = folder.Write("data.bin", CountingBytes(100));
  TMyOpenReadFile file(path);
  EXPECT_STREQ(file.GetName(), path.c_str());
  EXPECT_EQ(file.GetSize(), 100);
  char buffer[100] = {0};
  file.read(buffer, 0);
  EXPECT_EQ(file.GetPosition(), 0) << "a count of 0 reads nothing";
  file.read(buffer, 30);
  EXPECT_EQ(std::string(buffer, 30), CountingBytes(30));
  EXPECT_EQ(file.GetPosition(), 30);
  EXPECT_EQ(file.GetRemaining(), 70);
  // The raw DoRead reports bad arguments as 0 bytes moved instead of throwing; only read turns a
  // short count into an exception.
  EXPECT_EQ(file.DoRead(nullptr, 5), 0);
  EXPECT_EQ(file.DoRead(buffer, -1), 0);
}

TEST_F(StreamsTest, ShortTransfersRaiseWithTheWholeSize) {
  const std::string path = folder.Write("data.bin", CountingBytes(100));
  char buffer[10] = {0};
  // The transfer is a function so that one table can hold both reads and writes; the expected
  // parameters stop at the stream name because the path is known only at run time.
  struct Case {
    const char* what;
    std::function<void(TMyStream&)> transfer;
    const char* msgId;
    const char* parameters;  // followed by the stream name and the error code
  };
  // clang-format off
  const Case kCases[] = {
      {"read 10 at 95", [&](TMyStream& s) {
         // At 95 of 100 only 5 bytes are left, yet the error must give 100 as AvailableSize: it
         // reports the whole size, not the remainder.
         s.seek(95, 0);
         s.read(buffer, 10);
       }, "TMyStream.ReadErr",
       "AvailableSize = 100\nRequiredSize = 10\nStreamName = "},
      {"read -1", [&](TMyStream& s) { s.read(buffer, -1); }, "TMyStream.ReadErr",
       "AvailableSize = 100\nRequiredSize = -1\nStreamName = "},
      {"write 4 to a reader", [&](TMyStream& s) { s.write(buffer, 4); }, "TMyStream.WriteErr",
       "CurStreamSize = 100\nWritingSize = 4\nStreamName = "},
  };
  // clang-format on
  for (const Case& c : kCases) {
    // Opened anew for each case so that each starts at position 0, whatever the failed transfer
    // before it did to the position.
    TMyOpenReadFile file(path);
    EMyLocaleException error = Raised([&] { c.transfer(file); });
    EXPECT_STREQ(error.MsgID.Text(), c.msgId) << c.what;
    EXPECT_TRUE(StartsWith(error.Parameters.Str(), c.parameters + path + "\nErrCode="))
        << c.what << ": " << error.Parameters.Text();
  }
}

TEST_F(StreamsTest, SeekFromEachOrigin) {
  const std::string path = folder.Write("data.bin", CountingBytes(100));
  TMyOpenReadFile file(path);
  struct Case {
    int offset, origin, expected;
  };
  // The order matters, as all cases move the same file of 100 bytes: 10 back from the end gives
  // 90, 5 on gives 95, 20 back gives 75, then the end at 100, then 37 from the start. The last one
  // also sets the position that is checked after GetSize.
  static const Case kCases[] = {{10, 2, 90}, {5, 1, 95}, {-20, 1, 75}, {0, 2, 100}, {37, 0, 37}};
  for (const Case& c : kCases)
    EXPECT_EQ(file.seek(c.offset, c.origin), c.expected)
        << "seek(" << c.offset << ", " << c.origin << ")";
  EXPECT_EQ(file.GetSize(), 100);
  EXPECT_EQ(file.GetPosition(), 37) << "GetSize keeps the position";
  // The values just outside the valid range 0 to 2. A wrong origin is a caller's mistake and
  // raises EMisuse, not the stream's own error type.
  for (int origin : {-1, 3}) {
    EXPECT_THROW(file.seek(0, origin), EMisuse) << origin;
  }
}

TEST_F(StreamsTest, FailedSeekRaisesWithTheSystemOffset) {
  const std::string path = folder.Write("data.bin", CountingBytes(100));
  TMyOpenReadFile file(path);
  struct Case {
    int offset, origin;
    const char* systemOffset;
  };
  // Each target lies before the start of the file. A positive offset with origin 2 counts back
  // from the end, so 200 reaches the system, and the error text, as -200 (100 - 200 = -100). The
  // third case starts from 0, because the failed seeks before it left the position alone.
  static const Case kCases[] = {{-5, 0, "-5"}, {200, 2, "-200"}, {-150, 1, "-150"}};
  for (const Case& c : kCases) {
    EMyLocaleException error = Raised([&] { file.seek(c.offset, c.origin); });
    EXPECT_STREQ(error.MsgID.Text(), "TMyFileStream.SeekErr");
    EXPECT_TRUE(StartsWith(error.Parameters.Str(), std::string("SeekOffset = ") + c.systemOffset +
                                                       "\nCurStreamSize=100\nFileName = " + path +
                                                       "\nErrCode="))
        << error.Parameters.Text();
    EXPECT_EQ(file.GetPosition(), 0) << "the position is kept";
  }
}

TEST_F(StreamsTest, OpenFailures) {
  const std::string missing = folder.File("missing.txt");
  EMyLocaleException error = Raised([&] { TMyOpenReadFile file(missing); });
  EXPECT_STREQ(error.MsgID.Text(), "TMyFileStream.OpenFileErr");
  // The code can be compared exactly here: 2 means "no such file" both as a Windows error and as a
  // POSIX errno.
  EXPECT_EQ(error.Parameters.Str(), "FileName = " + missing + "\nErrCode=2");

  const std::string held = folder.Write("held.txt", "x");
  // Must stay open while the reader below is tried, since its exclusive hold is what makes that
  // open fail.
  TMyCreateFile writer(held);  // exclusive: no sharing at all
  error = Raised([&] { TMyOpenReadFile reader(held); });
  EXPECT_STREQ(error.MsgID.Text(), "TMyFileStream.OpenFileErr");
  EXPECT_TRUE(StartsWith(error.Parameters.Str(), "FileName = " + held + "\nErrCode="));

  // A null name is taken as empty, so the error shows nothing after "FileName = ".
  error = Raised([&] { TMyFileStream nameless(static_cast<const char*>(nullptr), mfRead); });
  EXPECT_TRUE(StartsWith(error.Parameters.Str(), "FileName = \nErrCode="))
      << error.Parameters.Text();
}

TEST_F(StreamsTest, SharedReadersMayOpenTogether) {
  const std::string path = folder.Write("shared.txt", "abc");
  TMyOpenReadFile first(path);
  // Succeeds while the first is still open because both ask for mfShareRead.
  TMyOpenReadFile second(path);
  EXPECT_EQ(second.GetSize(), 3);
}

TEST_F(StreamsTest, CreateTruncatesAnExistingFile) {
  const std::string path = folder.Write("old.txt", "old content");
  {
    // The block closes the exclusive writer before ReadWholeFile opens the same path; with the
    // writer still open that read would be refused.
    TMyCreateFile file(path);
    EXPECT_EQ(file.GetSize(), 0);
    // Shorter than the old text on purpose: without truncation the file would read "new content".
    file.write("new");
  }
  EXPECT_EQ(ReadWholeFile(path), "new");
}

TEST_F(StreamsTest, SetSizeCutsOrExtends) {
  struct Case {
    int position, size, result, sizeAfter;
  };
  // The result is the smaller of position and new size. At 50, cutting to 20 puts the position at
  // the new end, 20; at 10, both the cut to 80 and the extension to 200 leave it at 10.
  static const Case kCases[] = {
      {50, 20, 20, 20}, {10, 80, 10, 80}, {10, 200, 10, 200}, {0, 0, 0, 0}};
  for (const Case& c : kCases) {
    // Written again in each round, as the round before has changed the file's size.
    const std::string path = folder.Write("sized.bin", CountingBytes(100));
    TMyFileStream file(path, mfRead | mfWrite);
    file.seek(c.position, 0);
    EXPECT_EQ(file.SetSize(c.size), c.result)
        << "at " << c.position << " SetSize(" << c.size << ")";
    EXPECT_EQ(file.GetSize(), c.sizeAfter) << "at " << c.position << " SetSize(" << c.size << ")";
  }
  TMyFileStream file(folder.Write("sized.bin", "abc"), mfRead | mfWrite);
  EXPECT_EQ(file.SetSize(-1), -1) << "a failure is reported, not raised";
}

TEST_F(StreamsTest, FlushLockAndUnlock) {
  TMyCreateFile file(folder.File("locked.bin"));
  file.write(CountingBytes(64));
  EXPECT_TRUE(file.Flush());
  // Covers the first 16 of the 64 bytes written. The unlock below names the same range.
  EXPECT_TRUE(file.Lock(0, 16, 0));
  EXPECT_TRUE(file.Unlock(0, 16));
}

TEST_F(StreamsTest, CopyFromFiles) {
  const std::string source = folder.Write("source.bin", CountingBytes(100));
  TMyOpenReadFile src(source);
  src.seek(10, 0);
  {
    TMyCreateFile dest(folder.File("copy.bin"));
    // A negative length means the rest of the source: 100 bytes less the 10 skipped gives 90.
    EXPECT_EQ(dest.CopyFrom(src, -1), 90);
  }
  EXPECT_EQ(ReadWholeFile(folder.File("copy.bin")), CountingBytes(100).substr(10));
  TMyCreateFile dest(folder.File("empty.bin"));
  // The copy above left src at its end. Asking for 10 bytes there gives 0, whereas a source with
  // some bytes left, but fewer than asked for, raises an error.
  EXPECT_EQ(dest.CopyFrom(src, 10), 0) << "a source at its end copies nothing";
  EXPECT_EQ(dest.GetSize(), 0);
}

TEST(CopyFromTest, ChunksAndLimits) {
  // The reads column lists the expected size of each raw read. Chunks are at most 32768 bytes, so
  // 70000 splits into 32768 + 32768 + 4464, while 65536 takes exactly two reads with no empty
  // third one. An empty list means the source is not read at all.
  struct Case {
    int sourceSize, start, len, copied;
    std::vector<int> reads;
  };
  // clang-format off
  const Case kCases[] = {
      {65536, 0, -1, 65536, {32768, 32768}},
      {70000, 0, 70000, 70000, {32768, 32768, 4464}},
      {100, 10, -1, 90, {90}},
      {100, 0, 40, 40, {40}},
      {100, 0, 0, 0, {}},
      {100, 100, -1, 0, {}},
      {0, 0, 5, 0, {}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE("size " + std::to_string(c.sourceSize) + " from " + std::to_string(c.start) +
                 " len " + std::to_string(c.len));
    TTestMemoryStream src(CountingBytes(c.sourceSize), "src"), dest(std::string(), "dest");
    // Set directly rather than through seek, to give the copy its starting point.
    src.Position = c.start;
    EXPECT_EQ(dest.CopyFrom(src, c.len), c.copied);
    EXPECT_EQ(src.ReadCalls, c.reads);
    // Each chunk read must go out as one write of the same size, so the one list serves both
    // sides.
    EXPECT_EQ(dest.WriteCalls, c.reads);
    EXPECT_EQ(dest.Bytes, CountingBytes(c.sourceSize).substr(c.start, c.copied));
  }
}

TEST(CopyFromTest, TooLittleLeftRaisesBeforeCopying) {
  TTestMemoryStream src(CountingBytes(100), "C:\\src.bin"), dest(std::string(), "C:\\dst.bin");
  src.Position = 80;
  // From 80 of 100 only 20 bytes are left, fewer than the 50 wanted. The size check comes before
  // the first transfer, hence the untouched source and destination below.
  EMyLocaleException error = Raised([&] { dest.CopyFrom(src, 50); });
  EXPECT_STREQ(error.MsgID.Text(), "TMyStream.CopyStreamSizeErr");
  EXPECT_TRUE(StartsWith(error.Parameters.Str(),
                         "AvailableSize = 20\nRequiredSize = 50\nSrcStreamName = C:\\src.bin\n"
                         "DestStreamName = C:\\dst.bin\nErrCode="))
      << error.Parameters.Text();
  EXPECT_TRUE(src.ReadCalls.empty());
  EXPECT_TRUE(dest.Bytes.empty());
  EXPECT_EQ(src.Position, 80);
}

TEST(CopyFromTest, ShortSourceReadRaisesThroughRead) {
  // A source that claims more than it delivers.
  class TLyingStream : public TTestMemoryStream {
   public:
    using TTestMemoryStream::TTestMemoryStream;
    int DoRead(void* buffer, int count) override {
      // Reports half of what was moved: a request for 100 yields 50. GetSize still promises 100,
      // so the copy passes its size check and fails only in read.
      return TTestMemoryStream::DoRead(buffer, count) / 2;
    }
  } src(CountingBytes(100), "liar");
  TTestMemoryStream dest;
  EMyLocaleException error = Raised([&] { dest.CopyFrom(src, 100); });
  EXPECT_STREQ(error.MsgID.Text(), "TMyStream.ReadErr");
  EXPECT_TRUE(dest.Bytes.empty()) << "nothing is written after a short read";
}

TEST_F(StreamsTest, WholeFiles) {
  // The bytes are a std::string so that content with zero bytes fits; the binary case gives its
  // length, 5, because a plain literal would end at the first zero.
  struct Case {
    const char* name;
    std::string bytes;
  };
  // clang-format off
  const Case kCases[] = {
      {"empty.bin", ""},
      {"text.txt", "line 1\r\nline 2\r\n"},
      {"binary.bin", std::string("a\0b\0\xFF", 5)},
      {"big.bin", CountingBytes(100000)},
  };
  // clang-format on
  for (const Case& c : kCases) {
    WriteWholeFile(folder.File(c.name), c.bytes);
    EXPECT_EQ(ReadWholeFile(folder.File(c.name)), c.bytes) << c.name;
  }
  EXPECT_THROW(ReadWholeFile(folder.File("none.bin")), EMyLocaleException);
}

// Lets a test run the same checks for both ways of rewriting, whose final file content must not
// differ.
const TRewrite kBothRewrites[] = {TRewrite::kReplaceWhole, TRewrite::kInPlace};

// Changing a file leaves what the change gave back, growing or shrinking,
// and a missing file raises the open error as reading it would; both ways.
TEST_F(StreamsTest, ChangeWholeFile) {
  for (TRewrite how : kBothRewrites) {
    SCOPED_TRACE(how == TRewrite::kInPlace ? "in place" : "replaced whole");
    // Hides the global function of the same name and fixes the way of rewriting for this round.
    // The leading :: in the body is needed, or the name would refer to the lambda itself.
    auto ChangeWholeFile = [how](const std::string& path,
                                 const std::function<std::string(const std::string&)>& change) {
      ::ChangeWholeFile(path, change, how);
    };
    std::string file = folder.File("page.html");
    WriteWholeFile(file, "<html><body>text</body></html>");
    ChangeWholeFile(file, [](const std::string& page) {
      std::string grown = page;
      // Offset 12 is just past "<html><body>", two tags of 6 characters each. The result is
      // longer, which the in-place way can write through the file it already has open.
      return grown.insert(12, "<h1>headline</h1>");
    });
    EXPECT_EQ(ReadWholeFile(file), "<html><body><h1>headline</h1>text</body></html>");
    // Shrinks the page to its first 6 bytes. In place, leftovers of the longer page would show
    // here if the file were not cut.
    ChangeWholeFile(file, [](const std::string& page) { return page.substr(0, 6); });
    EXPECT_EQ(ReadWholeFile(file), "<html>");
    ChangeWholeFile(file, [](const std::string&) { return std::string(); });
    EXPECT_EQ(ReadWholeFile(file), "");
    std::string seen = "not called";
    // The callback stores its argument in seen, so an unchanged seen proves that the open failed
    // before the change was called.
    EXPECT_THROW(ChangeWholeFile(folder.File("none.html"),
                                 [&](const std::string& page) { return seen = page; }),
                 EMyLocaleException);
    EXPECT_EQ(seen, "not called");
    EXPECT_FALSE(PathExists(folder.File("none.html")));
  }
}

// A file this run made and may have lost: changed when it is there, also
// when it is larger than the large-file step takes; nothing there or a
// folder in its place says false without calling the change or making a
// file.
TEST_F(StreamsTest, ChangeWholeFileIfThere) {
  // A folder bearing a file's name: the path exists, yet must be treated as if no file were there.
  const std::string folderInPlace = folder.File("folder.html");
  ASSERT_TRUE(platform::CreateDirectory(folderInPlace));
  WriteWholeFile(folder.File("page.html"), "<p>a</p>");
  WriteWholeFile(folder.File("large.html"), std::string(100, 'x'));
  struct Case {
    const char* name;
    int largeSize;
    bool there;
    std::string after;
    // clang-format off
  } const cases[] = {
      {"page.html", INT32_MAX, true, "<p>a</p>!"},
      {"large.html", 10, true, std::string(100, 'x') + "!"},
      {"none.html", INT32_MAX, false, ""},
      {"folder.html", INT32_MAX, false, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int changes = 0, largeOffers = 0;
    const bool changed = ChangeWholeFileIfThere(
        folder.File(c.name),
        [&](const std::string& bytes) {
          ++changes;
          // One byte more than before, so the result is never shorter than the file and can be
          // written over it in place.
          return bytes + "!";
        },
        c.largeSize, [&](TMyFileStream&, int) { return ++largeOffers, false; });
    // The large-file callback counts the offer and then declines with false, so the whole file
    // must still go through the ordinary change.
    EXPECT_EQ(changed, c.there);
    EXPECT_EQ(changes, c.there ? 1 : 0);
    // Only large.html has a limit below its size, 100 bytes against 10, so only it is offered to
    // the large-file callback.
    EXPECT_EQ(largeOffers, c.largeSize < INT32_MAX ? 1 : 0);
    if (c.there) {
      EXPECT_EQ(ReadWholeFile(folder.File(c.name)), c.after);
    }
  }
  EXPECT_FALSE(PathExists(folder.File("none.html")));
  EXPECT_TRUE(platform::GetFileAttributes(folderInPlace) & platform::kAttrDirectory);
}

// Writing over an existing file leaves exactly the new bytes, whether they
// are longer (written in place), as long or shorter (created anew).
TEST_F(StreamsTest, WholeFilesOverExistingOnes) {
  struct Case {
    std::string before;
    std::string after;
  };
  // clang-format off
  const Case kCases[] = {
      {"", "grown from nothing"},
      {"short", "longer than before"},
      {"same size", "SAME SIZE"},
      {"a longer text than the next", "shorter"},
      {CountingBytes(70000), CountingBytes(100000)},
      {"something", ""},
  };
  // clang-format on
  for (TRewrite how : kBothRewrites)
    for (const Case& c : kCases) {
      std::string file = folder.File("over.bin");
      // Resets the file to the case's old content, always by whole replacement; only the next
      // write uses the way under test.
      WriteWholeFile(file, c.before);
      WriteWholeFile(file, c.after, how);
      EXPECT_EQ(ReadWholeFile(file), c.after)
          << "before: " << c.before.substr(0, 30) << (how == TRewrite::kInPlace ? " in place" : "");
    }
  // A read-only file is refused exactly when creating it anew is refused
  // (always on Windows and in the POSIX layer; wine run as root lets both
  // through).
  std::string probe = folder.File("probe.bin"), locked = folder.File("locked.bin");
  WriteWholeFile(probe, "old");
  WriteWholeFile(locked, "old");
  ASSERT_TRUE(SetReadOnly(probe, true));
  ASSERT_TRUE(SetReadOnly(locked, true));
  bool createRefused = false;
  try {
    // Finds out whether this system and user are refused a read-only file; the same outcome is
    // then expected of WriteWholeFile on the second file.
    TMyCreateFile created(probe);
  } catch (const EMyLocaleException&) {
    createRefused = true;
  }
  bool writeRefused = false;
  try {
    WriteWholeFile(locked, "new and longer");
  } catch (const EMyLocaleException&) {
    writeRefused = true;
  }
  EXPECT_EQ(writeRefused, createRefused);
  ASSERT_TRUE(SetReadOnly(probe, false));
  ASSERT_TRUE(SetReadOnly(locked, false));
  // A refused write must leave the old content, an accepted one the new. Read-only is lifted from
  // both files first.
  EXPECT_EQ(ReadWholeFile(locked), writeRefused ? "old" : "new and longer");
}

// The names in the scratch folder.

// A replacement is seen under its name only once committed; one that is
// given up (an error passed) leaves the old file, or no file, and no other
// name behind.
TEST_F(StreamsTest, AReplacementTakesItsNameOnlyWhenCommitted) {
  const std::string page = folder.Write("page.html", "old page");
  {
    // The name is taken, so the bytes go to a temporary file in the same folder and the old page
    // stays readable in the meantime.
    TMyReplaceFile out(page);
    out.write("new page, longer");
    EXPECT_STREQ(out.GetName(), page.c_str());
    EXPECT_EQ(ReadWholeFile(page), "old page") << "until it is committed";
    out.Commit();
  }
  EXPECT_EQ(ReadWholeFile(page), "new page, longer");
  // Listing the folder shows that the temporary name is gone as well; reading the page alone would
  // not reveal a leftover.
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"page.html"});
  {
    // The name taken in another letter case is the same file: replaced,
    // not made a second time beside it.
    TMyReplaceFile out(folder.File("PAGE.HTML"));
    EXPECT_EQ(ReadWholeFile(page), "new page, longer") << "until it is committed";
    out.write("new page, longer");
    out.Commit();
  }
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"page.html"});

  const std::string fresh = folder.File("fresh.html");
  struct Case {
    std::string path;
    std::string after;  // "" for no file
  };
  // Two different clean-ups: for the taken name the temporary file must go and the old page stay;
  // for the free name, which is written directly, the new file itself must go.
  const Case kGivenUp[] = {{page, "new page, longer"}, {fresh, ""}};
  for (const Case& c : kGivenUp) {
    // The exception leaves the inner block and destroys the uncommitted replacement on its way, so
    // the checks below see the folder after its clean-up.
    EXPECT_THROW(
        {
          TMyReplaceFile out(c.path);
          out.write("half of");
          throw EMisuse("the export stopped");
        },
        EMisuse);
    EXPECT_EQ(PathExists(c.path), !c.after.empty()) << c.path;
    if (!c.after.empty()) {
      EXPECT_EQ(ReadWholeFile(c.path), c.after);
    }
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"page.html"}) << c.path;
  }
  {
    TMyReplaceFile out(fresh);
    out.write("made");
    out.Commit();
  }
  EXPECT_EQ(ReadWholeFile(fresh), "made");

  // A folder is not replaced: the open error names it.
  ASSERT_TRUE(platform::CreateDirectory(folder.File("pictures")));
  EMyLocaleException error = Raised([&] { TMyReplaceFile out(folder.File("pictures")); });
  EXPECT_STREQ(error.MsgID.Text(), "TMyFileStream.OpenFileErr");
  EXPECT_NE(error.Parameters.Str().find(folder.File("pictures")), std::string::npos);
  // The pictures folder exists but is not expected in the list, which holds the two files alone:
  // the refused replacement left no temporary file.
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"fresh.html", "page.html"}));
}

#if !defined(_WIN32)
// A write that the system refuses halfway (a file size limit, as a full
// disk refuses it) raises, and the old file stays whole.
TEST_F(StreamsTest, AFailedReplacementLeavesTheOldFileWhole) {
  const std::string page = folder.Write("page.html", "old page");
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Exceeding the limit sends SIGXFSZ, which by default ends the process; ignored, it lets the
  // write fail with an error that the stream can raise.
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = before;
  // Only the soft limit is lowered, so the process may raise it again afterwards. 4096 is below
  // the 10000 bytes to be written, so the write cannot complete.
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  EMyLocaleException error = Raised([&] { WriteWholeFile(page, CountingBytes(10000)); });
  // Limit and signal handling apply to the whole process, so both are put back before the checks,
  // ahead of anything else that may write a file.
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  EXPECT_STREQ(error.MsgID.Text(), "TMyStream.WriteErr");
  // The error names the page, not the temporary file being written, because GetName of the
  // replacement gives the target.
  EXPECT_NE(error.Parameters.Str().find(page), std::string::npos) << error.Parameters.Text();
  EXPECT_EQ(ReadWholeFile(page), "old page");
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"page.html"});
}
#endif

}  // namespace
