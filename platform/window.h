// The window system as the add-on sees it: messages to the host's main
// window, message boxes, key states, the wait cursor, the folder picker and
// the shell.
//
// Windows: Win32 directly. Linux: the host stand-in supplies a window system
// (a table of C functions that the add-on finds in the host process, see
// posix_host_api.h); without one, message boxes are written to standard error
// and answered with their first button, messages go nowhere and keys are up.
#pragma once
#include <string>

#include "platform/types.h"

namespace platform {

// Message box styles and answers as Windows numbers them.
constexpr unsigned kMbOk = 0x0, kMbOkCancel = 0x1, kMbYesNoCancel = 0x3, kMbYesNo = 0x4;
constexpr unsigned kMbIconError = 0x10, kMbIconQuestion = 0x20, kMbIconInformation = 0x40;
constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;

// Virtual key codes used by the add-on.
constexpr int kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12;

intptr_t SendWindowMessage(WindowRef window, unsigned message, uintptr_t wParam, intptr_t lParam);
bool IsWindow(WindowRef window);
// Returns the answer (kIdOk ...), 0 when the box cannot be shown.
int MessageBox(WindowRef owner, const std::string& caption, const std::string& text,
               unsigned flags);
bool IsKeyDown(int virtualKey);

// Wait cursor: Show returns the previous cursor, Restore puts it back.
uintptr_t ShowWaitCursor();
void RestoreCursor(uintptr_t previous);

// The shell's "open" on a file; true when the shell's result is above 32.
bool ShellOpen(const std::string& file, int showCommand);
constexpr int kSwShow = 5, kSwShowNormal = 1;
// Extended shell execute; returns the process handle (caller owns) or 0.
ProcessRef RunProgram(const std::string& file, const std::string& parameters,
                      const std::string& verb);
void CloseProcess(ProcessRef process);

// The folder picker; empty when cancelled. On Linux the window system's
// answer, empty in batch use.
std::string BrowseForFolder(WindowRef owner, const std::string& title,
                            const std::string& initialFolder);

bool IsWinNT4OrLater();
bool IsWin95();

}  // namespace platform
