/*
 * Forwards shell, process and key-state requests to the platform layer and adjusts arguments where
 * needed: RunProgram moves its parameters into the program's place when no program is named, and
 * BrowseForFolder passes its start folder through PickerStartFolder.
 */
#include "base/shell.h"

#include "platform/window.h"

bool ShellOpen(const std::string& file, int showCmd) { return platform::ShellOpen(file, showCmd); }

platform::ProcessRef RunProgram(const std::string& program, const std::string& parameters,
                                const std::string& verb) {
  if (program.empty()) return platform::RunProgram(parameters, std::string(), verb);
  return platform::RunProgram(program, parameters, verb);
}

std::string PickerStartFolder(const std::string& initialFolder) {
  std::string folder = initialFolder;
  // Only one backslash goes: "C:\Web\" becomes "C:\Web", while "C:\" shrinks to "C:" and gets its
  // backslash back. A lone "\" leaves an empty text, hence the second check before back().
  if (!folder.empty() && folder.back() == '\\') {
    folder.pop_back();
    // A bare drive ("C:") names the drive's current folder, not its root.
    if (!folder.empty() && folder.back() == ':') folder += '\\';
  }
  return folder;
}

std::string BrowseForFolder(platform::WindowRef owner, const std::string& title,
                            const std::string& initialFolder) {
  return platform::BrowseForFolder(owner, title, PickerStartFolder(initialFolder));
}

bool FreeShellItem(void* item) { return item == nullptr; }

void PlaceDialogWindow(platform::WindowRef) {}

bool IsCtrlDown() { return platform::IsKeyDown(platform::kVkControl); }
bool IsShiftDown() { return platform::IsKeyDown(platform::kVkShift); }
bool IsAltDown() { return platform::IsKeyDown(platform::kVkMenu); }

bool IsWinNT4OrLater() { return platform::IsWinNT4OrLater(); }
bool IsWin95() { return platform::IsWin95(); }
