#include "addon/export_command.h"

#include <gtest/gtest.h>

#include <cstring>

#include "addon/param_block.h"

namespace {

TEST(ExportCommand, RecordsTheBlockAndWritesTheResultFirst) {
  struct Case {
    const char* params;
    bool withResult;
  };
  // Passes the first checks and stops at the missing main window, where the
  // command shows no message.
  static const char kBlock[] =
      "Database.HANDLE=5\nApplication.VersionNum=0x04080000\n"
      "TreeView.CurNode_GrvPath=\\Organizer\nMainWindow.HWND=0\n";
  static const Case kCases[] = {{kBlock, true}, {nullptr, true}, {kBlock, false}, {nullptr, false}};
  for (const Case& c : kCases) {
    char result[32];
    std::memset(result, 'Z', sizeof result);
    RecordParamBlock("stale");
    EXPECT_EQ(RunExportCommand(c.params, c.withResult ? result : nullptr), -1)
        << (c.params ? "block" : "null block") << (c.withResult ? "" : ", no result buffer");
    EXPECT_EQ(RecordedParamBlock(), c.params);
    if (c.withResult) {
      EXPECT_STREQ(result, "refresh.how=0");
      EXPECT_EQ(result[14], 'Z');
    }
  }
  RecordParamBlock(nullptr);
}

}  // namespace
