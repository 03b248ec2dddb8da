// Whole-file replacement, folder locks and the holding of checked folders on
// Windows: MoveFileExW with
// MOVEFILE_REPLACE_EXISTING swaps the file in one step (a reparse point at
// the target is replaced itself), and the lock is a file opened sharing
// nothing and deleted on close, which the system closes when the process
// ends, however it ends. Paths are the core's ANSI text, widened through the
// system's code page.
#include "platform/win32.h"

#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/fs_links.h"

namespace platform {
namespace {

std::vector<HANDLE>& Held() {
  static std::vector<HANDLE> held;
  return held;
}

}  // namespace

namespace links {

EntryKind HoldEntry(const std::string& path) {
  // No delete sharing: while it is held, the folder cannot be renamed,
  // removed or swapped for a reparse point. Held first, then looked at
  // both by its name and by the handle (wine shows a link as a reparse
  // point by its name only).
  HANDLE h = CreateFileW(WideFromAnsi(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return EntryKind::kNone;
    return KindOfEntry(path);  // held by someone who shares no deleting: look only
  }
  BY_HANDLE_FILE_INFORMATION info;
  EntryKind kind = KindOfEntry(path);
  if (kind == EntryKind::kOther && GetFileInformationByHandle(h, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    kind = EntryKind::kLink;
  if (kind == EntryKind::kOther)
    Held().push_back(h);
  else
    CloseHandle(h);
  return kind;
}

void ReleaseHeld() {
  for (HANDLE h : Held()) CloseHandle(h);
  Held().clear();
}

}  // namespace links

bool MoveFileOver(const std::string& from, const std::string& to) {
  if (PassesThroughLink(from) || PassesThroughLink(to)) return false;
  return MoveFileExW(WideFromAnsi(from).c_str(), WideFromAnsi(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING) != 0;
}

FileHandle TakeFolderLock(const std::string& lockPath, bool* heldElsewhere) {
  *heldElsewhere = false;
  HANDLE h = CreateFileW(
      WideFromAnsi(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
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
