// The rich-text control that turns an RTF file into plain 8-bit text, as
// the note conversion uses it: Clear, load a file, take the text. The driver
// owns the control for one export; it holds nothing but the loaded text.
// Windows: a hidden system RichEdit control parented to the host window (a
// message-only window when there is none), RTF streamed in with
// EM_STREAMIN/SF_RTF, text in the ANSI code page. Linux: our own RTF reader
// (rtf/plain_text.h), text in UTF-8. A file that is not RTF is shown as plain text
// on both. Line breaks may come as CR LF, LF or CR.
#pragma once
#include <memory>
#include <string>

#include "platform/types.h"

namespace platform {

class RichEditControl {
 public:
  virtual ~RichEditControl() = default;
  virtual void Clear() = 0;
  // Replaces the content. Throws std::runtime_error when the file cannot be
  // read or loaded; malformed RTF is no failure, its readable text is kept.
  virtual void LoadRtfFile(const std::string& path) = 0;
  virtual std::string AnsiGetText() = 0;
  // The text, leaving the control empty: a control may hand over its own
  // text without copying it.
  virtual std::string TakeAnsiText() {
    std::string text = AnsiGetText();
    Clear();
    return text;
  }
};

// Throws std::runtime_error when no control can be made.
std::unique_ptr<RichEditControl> CreateRichEditControl(WindowRef parent);

// The whole file at path (the core's 8-bit path with backslashes). Throws
// std::runtime_error naming the path when it cannot be opened or read, or
// when it is too large to be a note.
std::string ReadRtfFile(const std::string& path);

}  // namespace platform
