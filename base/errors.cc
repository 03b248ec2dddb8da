#include "base/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/containers.h"
#include "platform/fs.h"
#include "platform/window.h"

namespace {

const char kRetryComment[] =
    "If you're working on a file sharing with others, please retry later on.\n"
    "Otherwise there may be a network connection error, or file I/O error !";
const char kOpenComment[] =
    "If you're working on a file sharing with others, please retry later on.\n"
    "Otherwise please check the filename / file path / disk / file attributes / network "
    "connections / access limitations / file in use or not ...";

struct TFoundationError {
  const char* MsgID;
  const char* Message;
  const char* Where;
  // One name and value per line. The conversions must agree in order and type with what the raise
  // function of the same kind passes, because nothing checks variadic arguments against a format
  // held in a table.
  const char* ParametersFormat;  // the system error code is always the last value
  const char* Comments;
};

// The values are plain row numbers, so a new kind and its row must go in at the same position.
enum ErrorKind { kCopyStreamSize, kRead, kWrite, kOpenFile, kSeek };

// Indexed by ErrorKind. These texts are what users and support see; they
// stay exactly as they are.
// clang-format off
const TFoundationError kFoundationErrors[] = {
    {"TMyStream.CopyStreamSizeErr", "Failed to copy stream due to wrong stream size!",
     "TMyStream::CopyFrom(TMyStream&src,int len)",
     "AvailableSize = %d\nRequiredSize = %d\nSrcStreamName = %s\nDestStreamName = %s\nErrCode=%d",
     ""},
    {"TMyStream.ReadErr", "Failed to read data from the stream!", "TMyStream::read()",
     "AvailableSize = %d\nRequiredSize = %d\nStreamName = %s\nErrCode=%d", kRetryComment},
    {"TMyStream.WriteErr", "Failed to write data to the stream!", "TMyStream::write()",
     "CurStreamSize = %d\nWritingSize = %d\nStreamName = %s\nErrCode=%d", kRetryComment},
    {"TMyFileStream.OpenFileErr", "Failed to open file!", "TMyFileStream::TMyFileStream()",
     "FileName = %s\nErrCode=%d", kOpenComment},
    {"TMyFileStream.SeekErr", "Failed to seek file!", "TMyFileStream::seek()",
     "SeekOffset = %d\nCurStreamSize=%d\nFileName = %s\nErrCode=%d", ""},
};
// clang-format on

const char* OrEmpty(const char* text) { return text ? text : ""; }

// Formats the parameters of error kind into a zero-filled 4096-byte buffer
// and throws it.
[[noreturn]] void RaiseFoundationError(int kind, ...) {
  const TFoundationError& error = kFoundationErrors[kind];
  TAutoBytes parameters(4096, 2);
  va_list values;
  // An int is unchanged by default argument promotion, which va_start requires of the last named
  // parameter.
  va_start(values, kind);
  // Text that does not fit is cut at the end and still terminated. The ErrCode line comes last and
  // is therefore lost first: after a 5000-character file name SystemErrorLineOf finds no code and
  // returns "".
  std::vsnprintf(parameters.Data(), parameters.Size(), error.ParametersFormat, values);
  va_end(values);
  // The buffer is destroyed while the throw unwinds, so the exception has to hold its own copy of
  // the text.
  throw EMyLocaleException(error.MsgID, error.Message, error.Where, parameters.Data(),
                           error.Comments);
}

// A static inside a function is built on the first call, so the slot also works when used from
// another file's static initialiser.
platform::WindowRef& ApplicationWindowSlot() {
  static platform::WindowRef window = 0;
  return window;
}

std::string& ApplicationTitleSlot() {
  static std::string title = "Tessaly";
  return title;
}

}  // namespace

EMyExceptionBase::EMyExceptionBase(const char* message, const char* where, const char* parameters,
                                   const char* comments)
    : Where(where), Parameters(parameters), Comments(comments), FMessage(message) {}

EMyLocaleException::EMyLocaleException(const char* msgId, const char* message, const char* where,
                                       const char* parameters, const char* comments)
    : EMyExceptionBase(message, where, parameters, comments), MsgID(msgId) {}

void RaiseCopyStreamSizeErr(int availableSize, int requiredSize, const char* srcStreamName,
                            const char* destStreamName, int errCode) {
  // The order follows the row's format: two numbers, two names, then the code.
  RaiseFoundationError(kCopyStreamSize, availableSize, requiredSize, OrEmpty(srcStreamName),
                       OrEmpty(destStreamName), errCode);
}

void RaiseReadErr(int availableSize, int requiredSize, const char* streamName, int errCode) {
  RaiseFoundationError(kRead, availableSize, requiredSize, OrEmpty(streamName), errCode);
}

void RaiseWriteErr(int curStreamSize, int writingSize, const char* streamName, int errCode) {
  RaiseFoundationError(kWrite, curStreamSize, writingSize, OrEmpty(streamName), errCode);
}

void RaiseOpenFileErr(const char* fileName, int errCode) {
  RaiseFoundationError(kOpenFile, OrEmpty(fileName), errCode);
}

void RaiseSeekErr(int seekOffset, int curStreamSize, const char* fileName, int errCode) {
  RaiseFoundationError(kSeek, seekOffset, curStreamSize, OrEmpty(fileName), errCode);
}

namespace {

// The value of the parameters line that starts with name, "" when none does.
std::string ParameterValue(const std::string& parameters, const std::string& name) {
  // Compares only at line starts, so "StreamName = " does not match inside "SrcStreamName = ". For
  // "FileName = a.txt\nErrCode=2" and "ErrCode=", the first line ends at 16, the search resumes at
  // 17 and the result is "2".
  for (size_t at = 0; at < parameters.size();) {
    size_t end = parameters.find('\n', at);
    // The last line has no break; ending it at the text's size makes the next position pass the
    // loop's limit.
    if (end == std::string::npos) end = parameters.size();
    // The names looked up contain no line break, so a match lies within its line and the length
    // below cannot go negative.
    if (parameters.compare(at, name.size(), name) == 0)
      return parameters.substr(at + name.size(), end - at - name.size());
    at = end + 1;
  }
  return std::string();
}

}  // namespace

std::string SystemErrorLine(int code) {
  if (code == 0) return std::string();
  std::string text = platform::SystemErrorText(code);
  return (text.empty() ? std::string("system error") : text) + " (error " + std::to_string(code) +
         ")";
}

std::string SystemErrorLineOf(const std::string& parameters) {
  std::string code = ParameterValue(parameters, "ErrCode=");
  // A value without digits becomes 0 in atoi and so gives an empty line, just like "ErrCode=0".
  return code.empty() ? std::string() : SystemErrorLine(std::atoi(code.c_str()));
}

std::string FailureReason(const std::exception& error) {
  std::string reason = error.what();
  // Exceptions from outside this family have no parameters to search, so their reason is the
  // what() text alone.
  const EMyExceptionBase* foundation = dynamic_cast<const EMyExceptionBase*>(&error);
  if (!foundation) return reason;
  const std::string parameters = foundation->Parameters.Str();
  // The first name with a value wins, and empty values are passed over. A failed copy from src.bin
  // to dst.bin therefore reports dst.bin; the source name is not looked up.
  for (const char* name : {"FileName = ", "DestStreamName = ", "StreamName = "}) {
    std::string file = ParameterValue(parameters, name);
    if (!file.empty()) {
      reason += "\nFile: " + file;
      break;
    }
  }
  std::string system = SystemErrorLineOf(parameters);
  if (!system.empty()) reason += "\n" + system;
  return reason;
}

int ShowMsgBox(const std::string& text, unsigned flags) {
  return platform::MessageBox(ApplicationWindow(), ApplicationTitle(), text, flags);
}

void SetApplicationWindow(platform::WindowRef window) { ApplicationWindowSlot() = window; }

platform::WindowRef ApplicationWindow() { return ApplicationWindowSlot(); }

void SetApplicationTitle(const std::string& title) { ApplicationTitleSlot() = title; }

// The reference stays bound to the slot, so a caller who keeps it sees later title changes.
const std::string& ApplicationTitle() { return ApplicationTitleSlot(); }
