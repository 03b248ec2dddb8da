#include "webgen/notebuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "platform/disk_space.h"
#include "platform/fs.h"
#include "platform/richedit.h"
#include "webgen/testing/webgen_fixture.h"

namespace {

// Writes the whole file as the engine does, sharing it with the buffer's
// handle.
bool WriteShared(const std::string& path, const std::string& bytes) {
  platform::OpenFlags flags;
  flags.write = flags.createAlways = true;
  flags.shareRead = flags.shareWrite = true;
  const platform::FileHandle h = platform::OpenFile(path, flags);
  if (h == platform::kInvalidFile) return false;
  const bool ok = platform::WriteFile(h, bytes.data(), static_cast<int>(bytes.size())) ==
                  static_cast<int>(bytes.size());
  platform::CloseFile(h);
  return ok;
}

// How the engine puts a note into the buffer's file: into the file that is
// there, or as a new file renamed over it.
enum class Writer { InPlace, Replacing };

bool WriteNote(Writer writer, const std::string& path, const std::string& bytes) {
  if (writer == Writer::InPlace) return WriteShared(path, bytes);
  const std::string fresh = path + ".new";
  return WriteShared(fresh, bytes) && platform::MoveFileOver(fresh, path);
}

// Notes one after another through one buffer: each read gives exactly the
// note written since the last emptying (a short note after a long one has
// no tail of it, an empty note gives nothing), a second read of a note (the
// converter's, then the plain-text route's) gives it whole again, only the
// buffer's own path is answered from it, the file is empty between notes
// and is gone with the buffer.
TEST(NoteBuffer, GivesEachNoteWhateverWayItWasWritten) {
  const std::vector<std::string> notes = {"{\\rtf1 a long first note, longer than the next}",
                                          "{\\rtf1 short}", "", std::string(70000, 'n'),
                                          "{\\rtf1 last}"};
  for (Writer writer : {Writer::InPlace, Writer::Replacing}) {
    SCOPED_TRACE(writer == Writer::InPlace ? "in place" : "replacing");
    std::string path;
    {
      TNoteBuffer buffer;
      path = buffer.Path();
      ASSERT_FALSE(path.empty());
      for (const std::string& note : notes) {
        ASSERT_EQ(buffer.Path(), path) << "one file for every note";
        ASSERT_TRUE(WriteNote(writer, buffer.Path(), note));
        std::string held = "untouched";
        EXPECT_FALSE(buffer.ReadIfHeld(path + ".other", &held));
        EXPECT_EQ(held, "untouched");
        ASSERT_TRUE(buffer.ReadIfHeld(path, &held));
        EXPECT_EQ(held, note);
        EXPECT_EQ(buffer.Read(), note) << "read again";
        buffer.Empty();
        EXPECT_EQ(platform::GetFileFacts(path).size, 0) << "emptied for the next note";
      }
    }
    EXPECT_FALSE(PathExists(path)) << path;
  }
}

}  // namespace

namespace {

// The file lives in memory where the system can hold it there; a failed
// write while memory still has room is the note's own and does not move it.
TEST(NoteBuffer, KeepsItsFileInMemoryWhileThereIsRoom) {
  std::string memory, temp;
  ASSERT_TRUE(platform::GetTempFolder(&temp));
  int64_t room = 0, size = 0;
  const bool inMemory = platform::GetMemoryTempFolder(&memory) &&
                        platform::FreeDiskSpace(memory, &room, &size) &&
                        room >= 2 * platform::kMaxRtfFileSize;
  TNoteBuffer buffer;
  const std::string first = buffer.Path();
  EXPECT_EQ(ExtractFilePath(first), inMemory ? memory : temp) << first;
  EXPECT_FALSE(buffer.LeaveMemory());
  EXPECT_EQ(buffer.Path(), first);
  ASSERT_TRUE(WriteNote(Writer::InPlace, first, "{\\rtf1 x}"));
  EXPECT_EQ(buffer.Read(), "{\\rtf1 x}");
}

}  // namespace
