// The temporary folder, where packed templates, notes and attachments are
// copied for reading, when it is full: one error that stops the export and
// says so (the folder and the room left), instead of a message per file
// that blames the file or the add-on.
#pragma once
#include <cstdint>
#include <string>

#include "base/errors.h"

// Below this much room on its volume, a copy into the temporary folder that
// failed counts as one that failed for want of room.
extern const int64_t kTempFolderRoomNeeded;

class ETempFolderFull : public EMyExceptionBase {
 public:
  ETempFolderFull(const std::string& folder, int64_t freeBytes);
};

// The error's text: the folder, the room left, what to do.
std::string TempFolderFullText(const std::string& folder, int64_t freeBytes);
// Called after a copy into the temporary folder failed: raises
// ETempFolderFull when the folder's volume has less room left than
// kTempFolderRoomNeeded; returns when it has more, holds no data of its own
// (nothing could be written there in the first place), or cannot tell.
void RaiseIfTempFolderFull();
