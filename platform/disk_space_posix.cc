/*
 * Asks statvfs about the folder's volume and turns its block counts into bytes; on failure it
 * returns before either output is written.
 */
#include "platform/disk_space.h"

#include <sys/statvfs.h>

#include "platform/posix_path.h"

namespace platform {

bool FreeDiskSpace(const std::string& folder, int64_t* freeBytes, int64_t* totalBytes) {
  struct statvfs st;
  if (statvfs(posix::NativePath(folder).c_str(), &st) != 0) return false;
  *freeBytes = static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
  *totalBytes = static_cast<int64_t>(st.f_blocks) * static_cast<int64_t>(st.f_frsize);
  return true;
}

}  // namespace platform
