// The rich-text control on Windows: a hidden system RichEdit control. The RTF
// is streamed in with EM_STREAMIN and the text taken with EM_GETTEXTEX in the
// ANSI code page, so the control does the code page work (\ansicpg, \uN,
// fonts' charsets) exactly as the host's own note editor does.
//
// Two kinds of input do not go to the control as RTF:
// - a file that is not RTF (no "{\rtf" or "{\urtf" at its start) is streamed
//   in as text in the ANSI code page, which is how the control shows it;
// - a document nested deeper than kMaxControlGroupDepth: wine's control
//   crashes past 32 levels, and a crash inside the host is never acceptable.
//   Our own reader gives its text, which the control then takes as Unicode
//   text, so the conversion to the ANSI code page is still the control's;
// - an RTF note larger than kMaxControlNoteBytes: wine's control takes
//   minutes over a note of a few megabytes and needs about 140 bytes a byte
//   of it, so that a note of 13 MB runs a 32-bit process out of address
//   space, and the control then writes through a null pointer. Our own
//   reader gives its text, and the system puts it into the ANSI code page
//   as the control does (a character the code page lacks becomes its
//   default character); the control is not asked.
//
// The control's complaints about malformed RTF (unbalanced braces, a bad
// \'hh) are not failures: it keeps the text it read, as our reader does.
// Failures are a missing control library or window, or an unreadable file.
#include "platform/win32.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/richedit.h"
#include "platform/codepage.h"
#include "rtf/plain_text.h"

namespace platform {
namespace {

// Preferred first. Both libraries exist since Windows XP SP1; under wine the
// first is a thin wrapper around the second.
struct RichEditClass {
  const char* library;
  const char* windowClass;
};
static const RichEditClass kRichEditClasses[] = {
    {"msftedit.dll", "RICHEDIT50W"},
    {"riched20.dll", "RichEdit20A"},
};

constexpr int kMaxControlGroupDepth = 32;
constexpr size_t kMaxControlNoteBytes = size_t{2} << 20;

// Owns one system handle and releases it once.
template <typename Handle, BOOL(WINAPI* Release)(Handle)>
class Owned {
 public:
  explicit Owned(Handle handle) : handle_(handle) {}
  ~Owned() {
    if (handle_ != nullptr) Release(handle_);
  }
  Owned(Owned&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Owned& operator=(Owned&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  Handle get() const { return handle_; }

 private:
  Handle handle_;
};
using Library = Owned<HMODULE, FreeLibrary>;
using Window = Owned<HWND, DestroyWindow>;

struct StreamSource {
  const char* data;
  size_t size;
  size_t position;
};

DWORD CALLBACK ReadStreamChunk(DWORD_PTR cookie, LPBYTE buffer, LONG capacity, LONG* done) {
  StreamSource* source = reinterpret_cast<StreamSource*>(cookie);
  size_t n = source->size - source->position;
  if (n > static_cast<size_t>(capacity)) n = static_cast<size_t>(capacity);
  memcpy(buffer, source->data + source->position, n);
  source->position += n;
  *done = static_cast<LONG>(n);
  return 0;
}

bool IsRtf(const std::string& bytes) {
  return bytes.compare(0, 5, "{\\rtf") == 0 || bytes.compare(0, 6, "{\\urtf") == 0;
}

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

// UTF-16 in the ANSI code page, a character it lacks as its default one.
std::string WideToAnsi(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr,
                        nullptr);
  return text;
}

// UTF-8 text in the ANSI code page, in its own place, a block at a time:
// the text of a large note is megabytes, and its UTF-16 form twice that. No
// character takes more bytes in an ANSI code page than in UTF-8 (should one,
// the rest is converted whole).
void Utf8ToAnsiInPlace(std::string* text) {
  constexpr size_t kBlock = size_t{1} << 16;
  size_t written = 0;
  for (size_t at = 0; at < text->size();) {
    size_t end = std::min(text->size(), at + kBlock);
    // A block ends before a character, not inside one.
    while (end < text->size() && (static_cast<unsigned char>((*text)[end]) & 0xC0) == 0x80) ++end;
    const std::string ansi = WideToAnsi(Utf8ToWide(text->substr(at, end - at)));
    if (written + ansi.size() > end) {
      std::string whole =
          text->substr(0, written) + ansi + WideToAnsi(Utf8ToWide(text->substr(end)));
      text->swap(whole);
      return;
    }
    std::memcpy(&(*text)[written], ansi.data(), ansi.size());
    written += ansi.size();
    at = end;
  }
  text->resize(written);
}

// The library is loaded before, and released after, the window it makes.
class Win32RichEditControl : public RichEditControl {
 public:
  Win32RichEditControl(Library library, Window window)
      : library_(std::move(library)), window_(std::move(window)) {
    // The default limit is 64K characters; a note may be longer.
    SendMessageA(window_.get(), EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  }

  void Clear() override {
    SendMessageA(window_.get(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    std::string().swap(ownText_);
    own_ = false;
  }

  void LoadRtf(const std::string& bytes) override {
    Clear();
    if (IsRtf(bytes) && bytes.size() > kMaxControlNoteBytes) {
      ownText_ = rtf::RtfToPlainText(bytes, &SystemCodePageDecoder());
      Utf8ToAnsiInPlace(&ownText_);
      own_ = true;
    } else if (!IsRtf(bytes)) {
      StreamIn(bytes.data(), bytes.size(), SF_TEXT);
    } else if (rtf::RtfMaxGroupDepth(bytes) > kMaxControlGroupDepth) {
      const std::wstring text = Utf8ToWide(rtf::RtfToPlainText(bytes, &SystemCodePageDecoder()));
      StreamIn(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t),
               SF_TEXT | SF_UNICODE);
    } else {
      StreamIn(bytes.data(), bytes.size(), SF_RTF);
    }
  }

  std::string AnsiGetText() override {
    if (own_) return ownText_;
    GETTEXTLENGTHEX length = {};
    length.flags = GTL_USECRLF | GTL_PRECISE | GTL_NUMBYTES;
    length.codepage = CP_ACP;
    const LRESULT bytes =
        SendMessageA(window_.get(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
    if (bytes <= 0) return std::string();
    std::string text(static_cast<size_t>(bytes) + 1, '\0');
    GETTEXTEX get = {};
    get.cb = static_cast<DWORD>(text.size());
    get.flags = GT_USECRLF;
    get.codepage = CP_ACP;
    const LRESULT copied = SendMessageA(window_.get(), EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                        reinterpret_cast<LPARAM>(&text[0]));
    text.resize(
        copied > 0 && static_cast<size_t>(copied) < text.size() ? static_cast<size_t>(copied) : 0);
    return text;
  }

  std::string TakeAnsiText() override {
    if (!own_) return RichEditControl::TakeAnsiText();
    std::string text;
    text.swap(ownText_);
    own_ = false;
    return text;
  }

 private:
  // Without SFF_SELECTION the stream replaces the whole content.
  void StreamIn(const char* data, size_t size, UINT format) {
    StreamSource source = {data, size, 0};
    EDITSTREAM stream = {};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = ReadStreamChunk;
    SendMessageA(window_.get(), EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
  }

  Library library_;
  Window window_;
  // The text of a note the control was not asked to read, while own_.
  std::string ownText_;
  bool own_ = false;
};

}  // namespace

std::unique_ptr<RichEditControl> CreateRichEditControl(WindowRef parent) {
  HWND parentWindow = reinterpret_cast<HWND>(parent);
  // Without a usable parent the control lives in a message-only window.
  const bool child = parentWindow != nullptr && ::IsWindow(parentWindow);
  const DWORD style = ES_MULTILINE | (child ? WS_CHILD : 0);
  if (!child) parentWindow = HWND_MESSAGE;

  for (const RichEditClass& c : kRichEditClasses) {
    Library library(LoadLibraryA(c.library));
    if (library.get() == nullptr) continue;
    Window window(CreateWindowExA(0, c.windowClass, "", style, 0, 0, 200, 200, parentWindow,
                                  nullptr, GetModuleHandleA(nullptr), nullptr));
    if (window.get() == nullptr) continue;
    return std::make_unique<Win32RichEditControl>(std::move(library), std::move(window));
  }
  throw std::runtime_error("Cannot create a RichEdit control (msftedit.dll, riched20.dll)");
}

}  // namespace platform
