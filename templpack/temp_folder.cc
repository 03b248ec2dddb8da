#include "templpack/temp_folder.h"

#include "base/files.h"
#include "platform/disk_space.h"

const int64_t kTempFolderRoomNeeded = 1024 * 1024;

namespace {

std::string RoomText(int64_t bytes) {
  if (bytes < 10 * 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  return std::to_string(bytes / 1024) + " KB";
}

}  // namespace

std::string TempFolderFullText(const std::string& folder, int64_t freeBytes) {
  return "The temporary folder '" + folder + "' is full: " + RoomText(freeBytes) +
         " free, and the export needs at least " + RoomText(kTempFolderRoomNeeded) +
         " there to read its templates and notes. Make room there (or name another folder in "
         "TMP) and export again.";
}

ETempFolderFull::ETempFolderFull(const std::string& folder, int64_t freeBytes)
    : EMyExceptionBase(TempFolderFullText(folder, freeBytes).c_str(), "", "", "") {}

void RaiseIfTempFolderFull() {
  std::string folder;
  int64_t room = 0, size = 0;
  if (!GetTempFolder(folder) || !platform::FreeDiskSpace(folder, &room, &size)) return;
  // A volume that holds no data (as /proc) is not full: writing is refused
  // there for other reasons, which the file's message says.
  if (size > 0 && room < kTempFolderRoomNeeded) throw ETempFolderFull(folder, room);
}
