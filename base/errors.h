// The foundation's error objects, the five errors it raises, and the message
// box through which every user-facing message of the add-on goes.
//
// EMyExceptionBase carries the message text (what()) and three texts of its
// own: Where (the failing operation), Parameters (name = value lines, the
// last one the system error code) and Comments (advice, may be empty).
// EMyLocaleException adds a stable MsgID ("TMyStream.ReadErr"). An error
// object owns copies of its texts; null texts are stored as empty ones.
//
// Misuse that only a programming error produces is not an error object: it
// raises EMisuse (misuse.h), which catch-all handlers treat like any other
// failure.
//
// The application window and title are process-wide: the export command sets
// them from the host before it shows anything; ShowMsgBox uses them as owner
// and caption. Single-threaded use only.
#pragma once
#include <exception>
#include <string>

#include "base/mystring.h"
#include "platform/types.h"

class EMyExceptionBase : public std::exception {
 public:
  EMyExceptionBase(const char* message, const char* where, const char* parameters,
                   const char* comments);
  // The message text.
  const char* what() const noexcept override { return FMessage.Text(); }
  const TMyString& Message() const { return FMessage; }

  TMyString Where;
  TMyString Parameters;
  TMyString Comments;

 private:
  TMyString FMessage;
};

class EMyLocaleException : public EMyExceptionBase {
 public:
  EMyLocaleException(const char* msgId, const char* message, const char* where,
                     const char* parameters, const char* comments);

  TMyString MsgID;
};

// The errors of the streams and files module. Each raise function reads
// nothing itself: the caller reads platform::LastError() at the moment the
// failure is detected (before any other system call) and passes it as
// errCode. The parameters are formatted with snprintf into a zero-filled
// 4096-byte buffer. Null names are written as empty texts.
[[noreturn]] void RaiseCopyStreamSizeErr(int availableSize, int requiredSize,
                                         const char* srcStreamName, const char* destStreamName,
                                         int errCode);
[[noreturn]] void RaiseReadErr(int availableSize, int requiredSize, const char* streamName,
                               int errCode);
[[noreturn]] void RaiseWriteErr(int curStreamSize, int writingSize, const char* streamName,
                                int errCode);
[[noreturn]] void RaiseOpenFileErr(const char* fileName, int errCode);
[[noreturn]] void RaiseSeekErr(int seekOffset, int curStreamSize, const char* fileName,
                               int errCode);

// What a caught failure says, for the lines added under a message's first
// line: the error's text; for a foundation error also the file it names and
// the system's text for its error code ("No space left on device (error
// 28)"). One line each, without a trailing line break.
std::string FailureReason(const std::exception& error);
// The system's text of an error code with the code itself, "" for 0.
std::string SystemErrorLine(int code);
// SystemErrorLine of the "ErrCode=" line of a parameters text, "" without.
std::string SystemErrorLineOf(const std::string& parameters);

// Message box styles that callers pass to ShowMsgBox.
constexpr unsigned kMsgInformation = 0x40;
constexpr unsigned kMsgError = 0x10;
constexpr unsigned kMsgQuestionYesNo = 0x24;
constexpr unsigned kMsgErrorOkCancel = 0x11;
constexpr unsigned kMsgErrorYesNoCancel = 0x13;

// Shows text in a message box owned by the application window and captioned
// with the application title; returns the button pressed (platform::kIdOk
// ...), 0 when the box cannot be shown.
int ShowMsgBox(const std::string& text, unsigned flags);

void SetApplicationWindow(platform::WindowRef window);
platform::WindowRef ApplicationWindow();  // 0 until set
void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();  // "Tessaly" until set
