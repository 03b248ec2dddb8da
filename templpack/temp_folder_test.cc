#include "templpack/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"

namespace {

TEST(TempFolderTest, TheMessageNamesTheFolderAndTheRoomLeft) {
  struct Case {
    int64_t room;
    const char* shown;
  };
  const Case kCases[] = {{0, "is full: 0 bytes free"},
                         {1, "is full: 1 byte free"},
                         {4096, "is full: 4096 bytes free"},
                         {700 * 1024 + 5, "is full: 700 KB free"}};
  for (const Case& c : kCases) {
    const std::string text = TempFolderFullText("C:\\Temp\\", c.room);
    EXPECT_EQ(text.rfind("The temporary folder 'C:\\Temp\\' is full: ", 0), 0u) << text;
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    EXPECT_NE(text.find("at least 1024 KB"), std::string::npos) << text;
    EXPECT_STREQ(ETempFolderFull("C:\\Temp\\", c.room).what(), text.c_str());
  }
}

// A temporary folder with room is not taken for a full one: the failure
// that led to the check is then the file's own.
TEST(TempFolderTest, AFolderWithRoomRaisesNothing) {
  std::string folder;
  ASSERT_TRUE(GetTempFolder(folder));
  EXPECT_NO_THROW(RaiseIfTempFolderFull()) << folder;
}

}  // namespace
