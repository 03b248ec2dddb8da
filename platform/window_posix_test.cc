// The POSIX window layer: the host's table when there is one, batch
// behaviour when there is none, and starting programs.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "gtest/gtest.h"
#include "platform/posix_host_api.h"
#include "platform/posix_path.h"
#include "platform/testing_scratch.h"
#include "testing/scratch_folder.h"
#include "platform/window.h"

namespace platform {
namespace {

// A host's window system that records what reaches it.
struct FakeHost {
  // The table's entries are plain function pointers, so the lambdas below cannot capture anything;
  // what they record goes into static members and stays there from one test to the next.
  static unsigned lastMessage;
  static std::string lastCaption, lastText, lastOpened;
  static KyxWindowSystem Table() {
    KyxWindowSystem t = {};
    t.send_message = [](uintptr_t w, unsigned m, uintptr_t wp, intptr_t lp) -> intptr_t {
      lastMessage = m;
      // Adds up the three arguments, so that one result shows each of them arrived: 77 + 3 + 4
      // gives the 84 the test expects.
      return static_cast<intptr_t>(w + wp + static_cast<uintptr_t>(lp));
    };
    t.is_window = [](uintptr_t w) { return w == 77 ? 1 : 0; };
    t.message_box = [](uintptr_t, const char* caption, const char* text, unsigned) {
      lastCaption = caption;
      lastText = text;
      // A yes/no box gets kIdYes when there is no host, so kIdNo shows that the host was asked.
      return kIdNo;
    };
    t.is_key_down = [](int vk) { return vk == kVkShift ? 1 : 0; };
    t.browse_for_folder = [](uintptr_t, const char*, const char* initial, char* out, int size) {
      std::snprintf(out, static_cast<size_t>(size), "%s\\Chosen", initial);
      return 1;
    };
    t.shell_open = [](const char* file) {
      lastOpened = file;
      return 1;
    };
    return t;
  }
};
unsigned FakeHost::lastMessage = 0;
std::string FakeHost::lastCaption, FakeHost::lastText, FakeHost::lastOpened;

class WindowPosixTest : public ::testing::Test {
 protected:
  // A table set by one test would otherwise stay in force for the next, and the later tests rely
  // on there being none.
  void TearDown() override { SetPosixWindowSystem(nullptr); }
};

TEST_F(WindowPosixTest, HostTableReceivesEverything) {
  // Static, so that the pointer handed over is still valid when TearDown runs, after the locals of
  // the test body are gone.
  static const KyxWindowSystem table = FakeHost::Table();
  SetPosixWindowSystem(&table);
  EXPECT_EQ(SendWindowMessage(77, 0x400, 3, 4), 84);
  EXPECT_EQ(FakeHost::lastMessage, 0x400u);
  EXPECT_TRUE(IsWindow(77));
  EXPECT_FALSE(IsWindow(78));
  EXPECT_EQ(MessageBox(77, "Tessaly", "Overwrite?", kMbYesNo | kMbIconQuestion), kIdNo);
  EXPECT_EQ(FakeHost::lastCaption, "Tessaly");
  EXPECT_EQ(FakeHost::lastText, "Overwrite?");
  EXPECT_TRUE(IsKeyDown(kVkShift));
  EXPECT_FALSE(IsKeyDown(kVkControl));
  EXPECT_EQ(BrowseForFolder(77, "Target", "\\web"), "\\web\\Chosen");
  EXPECT_TRUE(ShellOpen("\\web\\index.html", kSwShow));
  EXPECT_EQ(FakeHost::lastOpened, "\\web\\index.html");
}

TEST_F(WindowPosixTest, WithoutAHostMessageBoxesTakeTheirFirstButton) {
  struct Case {
    unsigned flags;
    int answer;
  };
  // clang-format off
  static const Case kCases[] = {
      {kMbOk | kMbIconInformation, kIdOk}, {kMbOkCancel | kMbIconError, kIdOk},
      {kMbYesNo | kMbIconQuestion, kIdYes}, {kMbYesNoCancel | kMbIconError, kIdYes},
      {0x2, 3},  // abort, retry, ignore
      {0x5, 4},  // retry, cancel
  };
  // clang-format on
  for (const Case& c : kCases) {
    ::testing::internal::CaptureStderr();
    // Stderr is captured anew for each case, so the log of an earlier box cannot satisfy the
    // checks of this one.
    int answer = MessageBox(0, "Caption", "Text of the box", c.flags);
    std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer) << "flags " << c.flags;
    EXPECT_NE(logged.find("Caption"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Text of the box"), std::string::npos) << logged;
  }
  EXPECT_EQ(SendWindowMessage(1, 0x400, 0, 0), 0);
  EXPECT_FALSE(IsWindow(1));
  EXPECT_FALSE(IsKeyDown(kVkShift));
  EXPECT_EQ(BrowseForFolder(0, "Target", "\\tmp"), "");
  EXPECT_TRUE(IsWinNT4OrLater());
  EXPECT_FALSE(IsWin95());
}

TEST_F(WindowPosixTest, NoDesktopMeansNothingIsOpened) {
  const char* display = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  // Copied, because the pointers getenv returned may no longer hold once the variables are
  // changed.
  std::string savedDisplay = display ? display : "", savedWayland = wayland ? wayland : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  bool opened = ShellOpen("\\tmp\\index.html", kSwShow);
  // With no program the parameters name the document to open, so this needs a desktop just as
  // ShellOpen does.
  ProcessRef document = RunProgram("", "\\tmp\\index.html", "open");
  // Put back before the checks, and only where the variable was set: an unset one must not return
  // as an empty one.
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
  EXPECT_FALSE(opened);
  EXPECT_EQ(document, 0u);
}

TEST_F(WindowPosixTest, RunProgramStartsExecutables) {
  kyxtest::ScratchFolder dir;
  ASSERT_TRUE(dir.ok());
  std::string marker = dir.File("ran.txt");
  std::string script = dir.File("Touch.sh");
  ASSERT_TRUE(testing::WriteWholeFile(script, "#!/bin/sh\necho \"$1\" > \"$2\"\n"));
  ASSERT_EQ(chmod(posix::NativePath(script).c_str(), 0755), 0);
  ProcessRef p =
      RunProgram(dir.File("touch.SH"), "\"two words\" " + posix::NativePath(marker), "open");
  ASSERT_NE(p, 0u);
  CloseProcess(p);
  for (int i = 0; i < 200 && testing::ReadWholeFile(marker) != "two words\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(testing::ReadWholeFile(marker), "two words\n");

  std::string broken = dir.File("broken");
  ASSERT_TRUE(testing::WriteWholeFile(broken, std::string("\x7F"
                                                          "ELF not really",
                                                          15)));
  ASSERT_EQ(chmod(posix::NativePath(broken).c_str(), 0755), 0);
  EXPECT_EQ(RunProgram(broken, "", "open"), 0u) << "exec fails";
  EXPECT_EQ(RunProgram(dir.File("missing"), "", "runas"), 0u);
}

}  // namespace
}  // namespace platform
