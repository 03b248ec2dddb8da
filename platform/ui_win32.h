// Windows only: for the code outside the platform layer that works with
// Win32 windows itself (the options dialog's window, the host stand-in's
// main window, tests that read and press dialogs): <windows.h> with the
// SDK's A/W macros removed that would rename the platform's functions
// (GetFileAttributes, MessageBox, ...), so this header and the platform
// headers go together in any order; and the scoped GDI objects, device
// contexts and disabled owner window that dialog code needs.
#pragma once
#include "platform/win32.h"

#include <memory>
#include <type_traits>

namespace platform {
namespace win32 {

// A GDI object (font, bitmap, pen, brush) deleted at the end of its scope.
struct GdiDeleter {
  void operator()(void* object) const {
    if (object) DeleteObject(static_cast<HGDIOBJ>(object));
  }
};
template <class T>
using GdiHandle = std::unique_ptr<typename std::remove_pointer<T>::type, GdiDeleter>;

// A device context of the screen for the scope.
class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ~ScreenDC() { ReleaseDC(nullptr, dc_); }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// A memory device context like another one, with one object selected into
// it for the scope.
class MemoryDC {
 public:
  MemoryDC(HDC like, HGDIOBJ object) : dc_(CreateCompatibleDC(like)) {
    old_ = SelectObject(dc_, object);
  }
  ~MemoryDC() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// The owner of a modal window stays disabled while it is up; an owner that
// was disabled already is left as it is.
class DisabledOwner {
 public:
  explicit DisabledOwner(HWND owner) : owner_(owner && IsWindowEnabled(owner) ? owner : nullptr) {
    if (owner_) EnableWindow(owner_, FALSE);
  }
  ~DisabledOwner() {
    if (owner_) EnableWindow(owner_, TRUE);
  }
  DisabledOwner(const DisabledOwner&) = delete;
  DisabledOwner& operator=(const DisabledOwner&) = delete;

 private:
  HWND owner_;
};

// The module that holds this code (the add-on's DLL when linked into it),
// as window classes and dialog templates want it.
HINSTANCE ThisModule();

}  // namespace win32
}  // namespace platform
