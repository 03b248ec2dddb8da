// The fake host against the platform layer's own calls: on Windows the
// boxes are real message boxes that the FakeHost reads and presses, and the
// messages go to a real window.
#include "testing/fake_host.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/window.h"

namespace {

using platform::kIdCancel;
using platform::kIdNo;
using platform::kIdOk;
using platform::kIdYes;

// The order of the cases matters: the two scripted answers go to the first two boxes, and the
// other three show the fallback for each kind of first button.
TEST(FakeHostTest, BoxesAreAnsweredFromTheScriptThenWithTheirFirstButton) {
  struct Case {
    const char* text;
    unsigned flags;
    int answer;  // what the FakeHost pressed
  };
  // clang-format off
  const Case kCases[] = {
      // scripted
      {"Go on?", platform::kMbOkCancel | platform::kMbIconError, kIdCancel},
      {"Open it?", platform::kMbYesNo | platform::kMbIconQuestion, kIdNo},
      // first button
      {"Which?", platform::kMbYesNoCancel | platform::kMbIconError, kIdYes},
      {"Done.", platform::kMbOk | platform::kMbIconInformation, kIdOk},
      {"Sure?", platform::kMbYesNo, kIdYes},
  };
  // clang-format on
  kyxtest::FakeHost host({kIdCancel, kIdNo});
  for (const Case& c : kCases)
    EXPECT_EQ(platform::MessageBox(host.Window(), "Fake host test", c.text, c.flags), c.answer)
        << c.text;
  std::vector<kyxtest::ShownBox> boxes = host.Boxes();
  // Must stop the test on a mismatch, because the loop below uses one index for both boxes and
  // kCases.
  ASSERT_EQ(boxes.size(), std::size(kCases)) << host.BoxTexts();
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(kCases[i].text);
    EXPECT_EQ(boxes[i].owner, host.Window());
    EXPECT_EQ(boxes[i].caption, "Fake host test");
    EXPECT_EQ(boxes[i].text, kCases[i].text);
    // Buttons and icon are compared together, so the record has to keep the icon bits that
    // choosing the button ignores.
    EXPECT_EQ(boxes[i].flags, kCases[i].flags);
    EXPECT_EQ(boxes[i].answer, kCases[i].answer);
  }
}

TEST(FakeHostTest, TheMainWindowRecordsProgressAndAnswersThroughTheHandler) {
  // All three lie above WM_USER (0x0400), below which the Windows window procedure records
  // nothing.
  const unsigned kRange = 0x8140, kStep = 0x8141, kAsk = 0x8007;
  kyxtest::FakeHost host;
  host.WatchProgress(kRange, kStep);
  // kAsk needs no capture: it is a const integer with a constant initializer and only its value is
  // read.
  host.SetMessageHandler([](unsigned message, uintptr_t wParam, intptr_t) -> intptr_t {
    return message == kAsk ? static_cast<intptr_t>(wParam * 2) : 0;
  });
  ASSERT_TRUE(platform::IsWindow(host.Window()));
  auto send = [&](unsigned message, uintptr_t wParam, intptr_t lParam) {
    return platform::SendWindowMessage(host.Window(), message, wParam, lParam);
  };
  // No phase exists yet, so this step becomes a marker phase instead of being counted.
  send(kStep, 0, 1);  // before any range
  send(kRange, 3, reinterpret_cast<intptr_t>("Copying files"));
  send(kStep, 0, 1);
  send(kStep, 0, 1);
  // A null text is recorded as "<null>", and the new phase takes over the counting from "Copying
  // files", which stays at 2 steps.
  send(kRange, 1, 0);
  send(kStep, 0, 1);
  // wParam 2 makes this a marker with range 2, leaving the phase before it at 1 step.
  send(kStep, 2, 1);  // other parameters
  // The handler doubles wParam: 21 gives 42, which shows that its result travels back through
  // SendWindowMessage.
  EXPECT_EQ(send(kAsk, 21, 0), 42);
  EXPECT_EQ(send(kAsk, 5, 0), 10);

  std::vector<kyxtest::ProgressPhase> expected = {
      {"<step before any range or with other parameters>", 0, 0},
      {"Copying files", 3, 2},
      {"<null>", 1, 1},
      {"<step before any range or with other parameters>", 2, 0},
  };
  EXPECT_EQ(host.Progress(), expected);
  EXPECT_EQ(host.MessagesSent(kRange), 2);
  // All five sends count here, though only three were added to a phase as steps.
  EXPECT_EQ(host.MessagesSent(kStep), 5);
  EXPECT_EQ(host.MessagesSent(kAsk), 2);
}

TEST(FakeHostTest, KeysHeldDownAreDownUntilReleased) {
  kyxtest::FakeHost host;
  host.HoldKeys({platform::kVkControl, platform::kVkShift});
  EXPECT_TRUE(platform::IsKeyDown(platform::kVkControl));
  EXPECT_TRUE(platform::IsKeyDown(platform::kVkShift));
  EXPECT_FALSE(platform::IsKeyDown(platform::kVkMenu));
  // Each call sets the whole state anew rather than adding to it, so an empty set releases both
  // keys.
  host.HoldKeys({});
  EXPECT_FALSE(platform::IsKeyDown(platform::kVkControl));
}

#if !defined(_WIN32)
TEST(FakeHostTest, PickerAndShellOnLinux) {
  kyxtest::FakeHost host;
  EXPECT_EQ(platform::BrowseForFolder(host.Window(), "Target", "C:\\Web"), "C:\\Web")
      << "OK gives the start folder";
  host.SetPickerChoice("C:\\Other");
  // The chosen folder wins over the start folder, which is still recorded. The owner 0x99 is no
  // window of the test; it only has to come back from PickerOwner.
  EXPECT_EQ(platform::BrowseForFolder(0x99, "Again", "C:\\Web"), "C:\\Other");
  EXPECT_EQ(host.PickerOwner(), 0x99u);
  EXPECT_EQ(host.PickerTitle(), "Again");
  EXPECT_EQ(host.PickerStart(), "C:\\Web");
  host.SetPickerAccepts(false);
  // SetPickerChoice still holds "C:\\Other" here, so the empty result comes from the cancelling
  // alone.
  EXPECT_EQ(platform::BrowseForFolder(0, "Cancelled", "C:\\Web"), "");
  // Two accepted pickers and the cancelled one.
  EXPECT_EQ(host.PickerShown(), 3);

  EXPECT_TRUE(platform::ShellOpen("C:\\Web\\index.html", platform::kSwShowNormal));
  EXPECT_EQ(host.Opened(), std::vector<std::string>{"C:\\Web\\index.html"});
}
#endif

}  // namespace
