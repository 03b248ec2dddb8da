// The host's main window for one export, connected to the target's window
// system: on Linux a window procedure registered in the process (the add-on
// finds it through kyxhost_window_system), on Windows a real hidden window
// whose procedure answers the add-on's messages and whose hooks answer its
// message boxes and dialog. Messages and boxes are handed to the session.
#pragma once
#include <cstdint>
#include <memory>

#include "host/host_session.h"

class HostWindow {
 public:
  virtual ~HostWindow() = default;
  // The value that goes into "MainWindow.HWND".
  virtual uintptr_t Handle() const = 0;
};

// nullptr (and an error text) when the window cannot be made.
std::unique_ptr<HostWindow> CreateHostWindow(HostSession* session, std::string* error);
