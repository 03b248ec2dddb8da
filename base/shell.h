// Shell and system helpers: open a document, start a program, pick a folder,
// key states and the system family. Thin rules over platform/window.h; the
// platform layer does the talking to the system.
#pragma once
#include <string>

#include "platform/types.h"

// The shell's "open" on file with the given show command
// (platform::kSwShowNormal ...); true when the shell accepted it.
bool ShellOpen(const std::string& file, int showCmd);
// Extended shell execute with verb, show-normal, no owner. With an empty
// program, parameters is the file to open and no parameters are passed.
// Returns the process handle (the caller closes it with
// platform::CloseProcess) or 0.
platform::ProcessRef RunProgram(const std::string& program, const std::string& parameters,
                                const std::string& verb);

// The folder picker owned by owner, starting at initialFolder (one trailing
// backslash dropped, restored for a bare drive "C:"). The chosen folder, or
// empty when cancelled or not a file-system folder.
std::string BrowseForFolder(platform::WindowRef owner, const std::string& title,
                            const std::string& initialFolder);
// The picker's starting folder as BrowseForFolder passes it on.
std::string PickerStartFolder(const std::string& initialFolder);

// Shell item identifiers never reach the core: the platform picker converts
// and releases its own. True for a null item; false for any other, as the
// core has no shell allocator to release it with.
bool FreeShellItem(void* item);
// A no-op: window placement belongs to the platform layer, whose folder
// picker places its own window (window.h offers no call to move a window).
void PlaceDialogWindow(platform::WindowRef window);

// Whether the key is held down now.
bool IsCtrlDown();
bool IsShiftDown();
bool IsAltDown();

// NT-family system, major version 4 or later.
bool IsWinNT4OrLater();
// 95-family system, version 4.0.
bool IsWin95();
