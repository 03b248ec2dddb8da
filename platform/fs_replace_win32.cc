// Whole-file replacement and folder locks on Windows: MoveFileExW with
// MOVEFILE_REPLACE_EXISTING swaps the file in one step (a reparse point at
// the target is replaced itself), and the lock is a file opened sharing
// nothing and deleted on close, which the system closes when the process
// ends, however it ends. Paths are the core's ANSI text, widened through the
// system's code page.
#include "platform/win32.h"

#include <string>

#include "platform/fs.h"

namespace platform {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(n > 0 ? static_cast<size_t>(n) : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

}  // namespace

bool MoveFileOver(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

FileHandle TakeFolderLock(const std::string& lockPath, bool* heldElsewhere) {
  *heldElsewhere = false;
  HANDLE h = CreateFileW(Wide(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                         OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE |
                             FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *heldElsewhere = GetLastError() == ERROR_SHARING_VIOLATION;
    return kInvalidFile;
  }
  return reinterpret_cast<FileHandle>(h);
}

void ReleaseFolderLock(FileHandle lock, const std::string& lockPath) {
  (void)lockPath;  // deleted as the handle closes
  if (lock != kInvalidFile) CloseHandle(reinterpret_cast<HANDLE>(lock));
}

}  // namespace platform
