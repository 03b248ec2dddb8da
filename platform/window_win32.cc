// The window system on Windows: user32 and the shell, ANSI calls.
#include "platform/win32.h"

#include <shlobj.h>
#include <shellapi.h>

#include "platform/window.h"

namespace platform {
namespace {

HWND W(WindowRef w) { return reinterpret_cast<HWND>(w); }

// x centred, y at a third of the free height; size, order and focus kept.
void PlaceDialogWindow(HWND window) {
  // On a 1920 by 1080 screen a dialog of 400 by 480 goes to x = (1920 - 400) / 2 = 760 and y =
  // (1080 - 480) / 3 = 200.
  RECT r;
  if (!GetWindowRect(window, &r)) return;
  int x = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 3;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM lParam, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    // data is the lParam BrowseForFolder put into BROWSEINFO, the text of the initial folder; TRUE
    // tells the dialog that it is a path and not an item list.
    SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    PlaceDialogWindow(window);
  } else if (message == BFFM_SELCHANGED) {
    char path[MAX_PATH + 1] = {};
    // Items without a file system path leave the status line as it was. The line exists because
    // the dialog is opened with BIF_STATUSTEXT.
    if (SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path)) {
      SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    }
  }
  return 0;
}

// Releases a shell item through the shell's allocator.
bool FreeShellItem(LPITEMIDLIST item) {
  // No item counts as released. When the allocator cannot be had, the item stays allocated and the
  // result is false.
  if (item == nullptr) return true;
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || allocator == nullptr) return false;
  allocator->Free(item);
  allocator->Release();
  return true;
}

bool VersionInfo(OSVERSIONINFOA* info) {
  // GetVersionEx reads this size to learn which structure it was given, so it must be set before
  // the call.
  info->dwOSVersionInfoSize = sizeof *info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return GetVersionExA(info) != 0;
#pragma GCC diagnostic pop
}

}  // namespace

intptr_t SendWindowMessage(WindowRef window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  return SendMessageA(W(window), message, wParam, lParam);
}

// The leading :: picks the user32 function; without it the name would mean this wrapper.
bool IsWindow(WindowRef window) { return window != 0 && ::IsWindow(W(window)) != 0; }

int MessageBox(WindowRef owner, const std::string& caption, const std::string& text,
               unsigned flags) {
  return MessageBoxA(W(owner), text.c_str(), caption.c_str(), flags);
}

// The high bit of the state means held down. The low bit is the toggle, as for Caps Lock, and must
// not count: a state of 1 gives false.
bool IsKeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

uintptr_t ShowWaitCursor() {
  return reinterpret_cast<uintptr_t>(
      SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT))));
}

void RestoreCursor(uintptr_t previous) { SetCursor(reinterpret_cast<HCURSOR>(previous)); }

bool ShellOpen(const std::string& file, int showCommand) {
  HINSTANCE result = ShellExecuteA(GetDesktopWindow(), "open", file.c_str(), "", "", showCommand);
  // ShellExecute returns no real instance handle: values up to 32 are error codes.
  return reinterpret_cast<intptr_t>(result) > 32;
}

ProcessRef RunProgram(const std::string& file, const std::string& parameters,
                      const std::string& verb) {
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof info;
  // Asks the shell to leave the process handle in hProcess; it then belongs to the caller, who
  // ends it with CloseProcess.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = verb.c_str();
  // No program: the parameters name the document to open.
  info.lpFile = file.empty() ? parameters.c_str() : file.c_str();
  info.lpParameters = file.empty() ? nullptr : parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) return 0;
  // May be 0 after a success as well, when the shell handed the document to a program already
  // running.
  return reinterpret_cast<ProcessRef>(info.hProcess);
}

void CloseProcess(ProcessRef process) {
  if (process != 0) CloseHandle(reinterpret_cast<HANDLE>(process));
}

std::string BrowseForFolder(WindowRef owner, const std::string& title,
                            const std::string& initialFolder) {
  // "C:\Notes\" is selected as "C:\Notes"; a bare drive keeps its backslash.
  std::string initial = initialFolder;
  // "C:\" loses its backslash, ends in a colon and gets it back; a lone "\" becomes empty and
  // stays so.
  if (!initial.empty() && initial.back() == '\\') {
    initial.pop_back();
    if (!initial.empty() && initial.back() == ':') initial += '\\';
  }
  char display[MAX_PATH + 1] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = W(owner);
  info.pszDisplayName = display;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;  // 0x5
  info.lpfn = BrowseCallback;
  // Points into initial, which must stay unchanged until the dialog has returned, as
  // BrowseCallback reads it there.
  info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  if (item == nullptr) return "";
  char path[MAX_PATH + 1] = {};
  bool ok = SHGetPathFromIDListA(item, path) != 0;
  FreeShellItem(item);
  return ok ? path : "";
}

bool IsWinNT4OrLater() {
  OSVERSIONINFOA info;
  return VersionInfo(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT &&
         info.dwMajorVersion >= 4;
}

bool IsWin95() {
  OSVERSIONINFOA info;
  // Minor version 0 tells Windows 95 from 98 and Me, which share its platform and the major
  // version 4.
  return VersionInfo(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
         info.dwMajorVersion >= 4 && info.dwMinorVersion == 0;
}

}  // namespace platform
