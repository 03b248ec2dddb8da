/*
 * Asks GetDiskFreeSpaceExA for the bytes this caller may still use and the total; both outputs
 * stay untouched on failure.
 */
#include "platform/disk_space.h"

#include "platform/win32.h"

namespace platform {

bool FreeDiskSpace(const std::string& folder, int64_t* freeBytes, int64_t* totalBytes) {
  ULARGE_INTEGER available, total;
  if (!GetDiskFreeSpaceExA(folder.c_str(), &available, &total, nullptr)) return false;
  *freeBytes = static_cast<int64_t>(available.QuadPart);
  *totalBytes = static_cast<int64_t>(total.QuadPart);
  return true;
}

}  // namespace platform
