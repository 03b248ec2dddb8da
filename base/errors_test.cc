#include "base/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"
#include "testing/fake_host.h"

namespace {

// Written out again instead of shared with the implementation, so that an accidental change of the
// wording there fails here.
const char kRetry[] =
    "If you're working on a file sharing with others, please retry later on.\n"
    "Otherwise there may be a network connection error, or file I/O error !";
const char kCheck[] =
    "If you're working on a file sharing with others, please retry later on.\n"
    "Otherwise please check the filename / file path / disk / file attributes / network "
    "connections / access limitations / file in use or not ...";

TEST(FoundationErrorsTest, CarryTheirFixedTexts) {
  struct Case {
    // The raise functions differ in their parameters; wrapping each call in a lambda gives the
    // loop one signature and delays the throw until it is inside the try block.
    std::function<void()> raise;
    const char* msgId;
    const char* message;
    const char* where;
    const char* parameters;
    const char* comments;
  };
  // clang-format off
  const Case kCases[] = {
      {[] { RaiseCopyStreamSizeErr(20, 50, "C:\\src.bin", "C:\\dst.bin", 0); },
       "TMyStream.CopyStreamSizeErr", "Failed to copy stream due to wrong stream size!",
       "TMyStream::CopyFrom(TMyStream&src,int len)",
       "AvailableSize = 20\nRequiredSize = 50\nSrcStreamName = C:\\src.bin\nDestStreamName = "
       "C:\\dst.bin\nErrCode=0",
       ""},
      {[] { RaiseReadErr(100, 10, "a.txt", 38); }, "TMyStream.ReadErr",
       "Failed to read data from the stream!", "TMyStream::read()",
       "AvailableSize = 100\nRequiredSize = 10\nStreamName = a.txt\nErrCode=38", kRetry},
      {[] { RaiseWriteErr(7, -3, nullptr, 112); }, "TMyStream.WriteErr",
       "Failed to write data to the stream!", "TMyStream::write()",
       "CurStreamSize = 7\nWritingSize = -3\nStreamName = \nErrCode=112", kRetry},
      {[] { RaiseOpenFileErr("C:\\missing.txt", 2); }, "TMyFileStream.OpenFileErr",
       "Failed to open file!", "TMyFileStream::TMyFileStream()",
       "FileName = C:\\missing.txt\nErrCode=2", kCheck},
      {[] { RaiseOpenFileErr(nullptr, 123); }, "TMyFileStream.OpenFileErr", "Failed to open file!",
       "TMyFileStream::TMyFileStream()", "FileName = \nErrCode=123", kCheck},
      {[] { RaiseSeekErr(-10, 100, "b.bin", 131); }, "TMyFileStream.SeekErr",
       "Failed to seek file!", "TMyFileStream::seek()",
       "SeekOffset = -10\nCurStreamSize=100\nFileName = b.bin\nErrCode=131", ""},
  };
  // clang-format on
  for (const Case& c : kCases) {
    // Labels a failure with the parameters text, which differs in every row, whereas the open
    // error's MsgID occurs twice.
    SCOPED_TRACE(c.parameters);
    try {
      c.raise();
      // Reached only when the call returns normally; without this line such a row would pass
      // unnoticed.
      ADD_FAILURE() << "nothing raised";
    } catch (const EMyLocaleException& error) {
      EXPECT_STREQ(error.MsgID.Text(), c.msgId);
      EXPECT_STREQ(error.what(), c.message);
      EXPECT_STREQ(error.Message().Text(), c.message);
      EXPECT_STREQ(error.Where.Text(), c.where);
      EXPECT_STREQ(error.Parameters.Text(), c.parameters);
      EXPECT_STREQ(error.Comments.Text(), c.comments);
    }
  }
}

TEST(FoundationErrorsTest, LongNamesAreCutAtTheBuffer) {
  // Longer than the whole buffer by itself. "FileName = " takes 11 of the 4095 usable characters,
  // which leaves room for 4084 of the 5000 letters.
  const std::string name(5000, 'n');
  try {
    RaiseOpenFileErr(name.c_str(), 2);
  } catch (const EMyLocaleException& error) {
    EXPECT_EQ(error.Parameters.Length(), 4095) << "the parameters fit the 4096-byte buffer";
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(std::string(error.Parameters.Text()).rfind("FileName = nnn", 0), 0u);
  }
}

TEST(ErrorObjectsTest, CopyEveryFieldAndTakeNullAsEmpty) {
  EMyLocaleException original("Id.Err", "message", "Where::it()", "A = 1\nErrCode=0", "advice");
  EMyLocaleException copy(original);
  EXPECT_STREQ(copy.MsgID.Text(), "Id.Err");
  EXPECT_STREQ(copy.what(), "message");
  EXPECT_STREQ(copy.Where.Text(), "Where::it()");
  EXPECT_STREQ(copy.Parameters.Text(), "A = 1\nErrCode=0");
  EXPECT_STREQ(copy.Comments.Text(), "advice");
  // Compares the two addresses, not the characters: equal text at different places shows that the
  // copy has a buffer of its own.
  EXPECT_NE(copy.what(), original.what()) << "the copy owns its texts";

  EMyLocaleException empty(nullptr, nullptr, nullptr, nullptr, nullptr);
  // The message is missing from this list because its field is private; what() covers it below.
  for (const TMyString* field : {&empty.MsgID, &empty.Where, &empty.Parameters, &empty.Comments})
    EXPECT_STREQ(field->Text(), "");
  EXPECT_STREQ(empty.what(), "");

  // Caught as its bases, as the export command's handlers do.
  try {
    // Throws a copy of the object with its full type. Catching by reference keeps that type, so
    // the cast to EMyExceptionBase can succeed; catching by value would slice it off.
    throw original;
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "message");
    EXPECT_NE(dynamic_cast<const EMyExceptionBase*>(&error), nullptr);
  }
}

TEST(ApplicationTest, WindowAndTitle) {
  // Holds only while no earlier test in the process leaves another title behind.
  EXPECT_EQ(ApplicationTitle(), "Tessaly") << "the default until the host names itself";
  // Saved instead of assumed to be 0, so the test leaves whatever window it found.
  platform::WindowRef savedWindow = ApplicationWindow();
  SetApplicationTitle("Other Host");
  SetApplicationWindow(0x1234);
  EXPECT_EQ(ApplicationTitle(), "Other Host");
  EXPECT_EQ(ApplicationWindow(), 0x1234u);
  SetApplicationTitle("Tessaly");
  SetApplicationWindow(savedWindow);
}

// On Windows the boxes are real ones, read and pressed by the fake host.
TEST(ShowMsgBoxTest, OwnedByTheApplicationWindowAndCaptionedWithItsTitle) {
  struct Case {
    // The host's window exists only at run time, so the static table holds a flag and the loop
    // looks up the handle.
    bool hostOwned;  // the application window is the host's main window, else none
    const char* title;
    const char* text;
    unsigned flags;
    int answer;
  };
  // clang-format off
  static const Case kCases[] = {
      {false, "Tessaly", "Done.", kMsgInformation, platform::kIdOk},
      {true, "My Notes - Tessaly", "Failed!", kMsgError, platform::kIdOk},
      {true, "T", "Open it?", kMsgQuestionYesNo, platform::kIdNo},
      {false, "T", "Go on?", kMsgErrorOkCancel, platform::kIdCancel},
      {true, "T", "Which?", kMsgErrorYesNoCancel, platform::kIdYes},
#if !defined(_WIN32)
      {true, "T", "unshowable", kMsgError, 0},  // a host that cannot show it
#endif
  };
  // clang-format on
  std::vector<int> answers;
  for (const Case& c : kCases) answers.push_back(c.answer);
  kyxtest::FakeHost host(answers);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const platform::WindowRef window = c.hostOwned ? host.Window() : 0;
    SetApplicationWindow(window);
    SetApplicationTitle(c.title);
    EXPECT_EQ(ShowMsgBox(c.text, c.flags), c.answer);
    // An assertion that ends the test, because back() on an empty container is undefined.
    ASSERT_FALSE(host.Boxes().empty());
    const kyxtest::ShownBox shown = host.Boxes().back();
    EXPECT_EQ(shown.owner, window);
    EXPECT_EQ(shown.caption, c.title);
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.flags, c.flags) << "buttons and icon";
  }
  // Five boxes on Windows and six elsewhere; the one that cannot be shown is recorded as well.
  EXPECT_EQ(host.Boxes().size(), std::size(kCases));
  // Cleared while the host still exists, so the slot does not keep the window of a destroyed host.
  SetApplicationWindow(0);
  SetApplicationTitle("Tessaly");
}

}  // namespace
