// The rich-text control that turns an RTF file into plain 8-bit text.
// Windows: a hidden system RichEdit control parented to the host window, RTF
// streamed in with EM_STREAMIN/SF_RTF. Linux: our own RTF reader (rtf_text.h).
// Line breaks may come as CR LF, LF or CR.
#pragma once
#include <memory>
#include <string>

#include "platform/types.h"

namespace platform {

class RichEditControl {
 public:
  virtual ~RichEditControl() = default;
  virtual void Clear() = 0;
  // Throws std::runtime_error when the file cannot be read or loaded.
  virtual void LoadRtfFile(const std::string& path) = 0;
  virtual std::string AnsiGetText() = 0;
};

std::unique_ptr<RichEditControl> CreateRichEditControl(WindowRef parent);

}  // namespace platform
