// The host's main window for one export, connected to the target's window
// system: on Linux a window procedure registered in the process (the add-on
// finds it through kyxhost_window_system, whose form runner shows the
// options dialog), on Windows a real hidden window whose procedure answers
// the add-on's messages and whose window hook finds the add-on's message
// boxes and options dialog as they activate and presses their buttons, as a
// user would. Messages, boxes and the dialog are handed to the session.
//
// One host window at a time; it must outlive the add-on's command. On
// Windows it also holds the keys of the session down (the thread's keyboard
// state) while it lives.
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

// Whether standard error is a terminal (a progress bar is drawn there).
bool StandardErrorIsTerminal();
// Whether a user at the terminal answers the add-on's message boxes in
// interactive use: on Linux when standard input is a terminal; on Windows
// never (the boxes are windows there, answered as scripted).
bool TerminalAnswersMessageBoxes();
