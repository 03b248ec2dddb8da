// The rich-text control that turns an RTF file into plain 8-bit text, as
// the note conversion uses it: Clear, load a note (its bytes, or a file),
// take the text. The driver
// owns the control for one export; it holds nothing but the loaded text.
// Windows: a hidden system RichEdit control parented to the host window (a
// message-only window when there is none), RTF streamed in with
// EM_STREAMIN/SF_RTF, text in the ANSI code page. Linux: our own RTF reader
// (rtf/plain_text.h), text in UTF-8. A file that is not RTF is shown as plain text
// on both. Line breaks may come as CR LF, LF or CR.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"

namespace platform {

class RichEditControl {
 public:
  virtual ~RichEditControl() = default;
  virtual void Clear() = 0;
  // Replaces the content with the note's bytes; malformed RTF is no
  // failure, its readable text is kept.
  virtual void LoadRtf(const std::string& bytes) = 0;
  // The same from a file; throws std::runtime_error when the file cannot be
  // read (ReadRtfFile).
  void LoadRtfFile(const std::string& path);
  virtual std::string AnsiGetText() = 0;
  // The text, leaving the control empty: a control may hand over its own
  // text without copying it.
  virtual std::string TakeAnsiText() {
    std::string text = AnsiGetText();
    Clear();
    return text;
  }
};

// Documents larger than this are not notes; refusing them keeps a 32-bit
// process from running out of address space on a damaged file.
constexpr int64_t kMaxRtfFileSize = 256 * 1024 * 1024;

// Throws std::runtime_error when no control can be made.
std::unique_ptr<RichEditControl> CreateRichEditControl(WindowRef parent);

// The whole file at path (the core's 8-bit path with backslashes). Throws
// std::runtime_error naming the path when it cannot be opened or read, or
// when it is too large to be a note.
std::string ReadRtfFile(const std::string& path);

}  // namespace platform
