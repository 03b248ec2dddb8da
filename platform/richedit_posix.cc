// The rich-text control on Linux: there is no system control, our own RTF
// reader gives the text. The text is UTF-8, the code page of Linux pages.
#include "platform/richedit.h"

#include <utility>
#include "platform/codepage.h"
#include "rtf/plain_text.h"

namespace platform {
namespace {

class PosixRichEditControl : public RichEditControl {
 public:
  void Clear() override { text_.clear(); }
  // Loading replaces the content, as streaming into the control does.
  void LoadRtf(const std::string& bytes) override {
    text_ = rtf::RtfToPlainText(bytes, &SystemCodePageDecoder());
  }
  std::string AnsiGetText() override { return text_; }
  std::string TakeAnsiText() override {
    std::string text = std::move(text_);
    text_.clear();
    return text;
  }

 private:
  std::string text_;
};

}  // namespace

// The parent only matters to a real window; there is none here.
std::unique_ptr<RichEditControl> CreateRichEditControl(WindowRef /*parent*/) {
  return std::make_unique<PosixRichEditControl>();
}

}  // namespace platform
