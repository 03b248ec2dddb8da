#include "webgen/notebuffer.h"

#include <cstdint>
#include <stdexcept>

#include "base/files.h"
#include "platform/disk_space.h"
#include "platform/richedit.h"

namespace {

// Room for the largest note, and as much again for everything else that
// lives in memory.
bool MemoryHasRoom(const std::string& folder) {
  int64_t room = 0, size = 0;
  return platform::FreeDiskSpace(folder, &room, &size) && room >= 2 * platform::kMaxRtfFileSize;
}

}  // namespace

TNoteBuffer::~TNoteBuffer() { Drop(); }

const std::string& TNoteBuffer::Path() {
  if (!FPath.empty()) return FPath;
  std::string memory;
  if (!FMemoryRefused && platform::GetMemoryTempFolder(&memory) && MemoryHasRoom(memory)) {
    try {
      FPath = TTempFile(memory.c_str(), nullptr, true).MakeName();
    } catch (...) {
      FPath.clear();  // the temporary folder, then
    }
    FInMemory = !FPath.empty();
  }
  if (FPath.empty()) FPath = TTempFile().MakeName();
  if (!FPath.empty() && platform::MayHoldFilesOthersWrite()) {
    platform::OpenFlags flags;
    flags.read = flags.write = true;
    flags.shareRead = flags.shareWrite = true;
    // Without a handle the notes are read by name.
    FHandle = platform::OpenFile(FPath, flags);
  }
  return FPath;
}

std::string TNoteBuffer::Read() {
  // Read from its start whatever the handle's position: a note read again
  // (the plain-text route after a failed conversion) too.
  if (FHandle != platform::kInvalidFile) {
    int64_t size = 0;
    if (platform::GetFileSize(FHandle, &size) && size > 0) {
      if (size > platform::kMaxRtfFileSize)
        throw std::runtime_error("RTF file '" + FPath + "' is too large");
      std::string bytes(static_cast<size_t>(size), '\0');
      size_t got = 0;
      while (got < bytes.size()) {
        const int n = platform::ReadFileAt(FHandle, static_cast<int64_t>(got), &bytes[got],
                                           static_cast<int>(bytes.size() - got));
        if (n < 0) throw std::runtime_error("Cannot read RTF file '" + FPath + "'");
        if (n == 0) break;
        got += static_cast<size_t>(n);
      }
      bytes.resize(got);
      return bytes;
    }
  }
  // An empty handle: an empty note, or a new file in the old one's place,
  // which the handle does not show.
  std::string bytes = platform::ReadRtfFile(Path());
  if (!bytes.empty() && FHandle != platform::kInvalidFile) {
    // The engine replaced the file: from now on by name only.
    platform::CloseFile(FHandle);
    FHandle = platform::kInvalidFile;
  }
  return bytes;
}

bool TNoteBuffer::ReadIfHeld(const std::string& path, std::string* bytes) {
  if (FPath.empty() || path != FPath) return false;
  *bytes = Read();
  return true;
}

void TNoteBuffer::Empty() {
  if (FPath.empty()) return;
  if (FHandle != platform::kInvalidFile) {
    if (platform::SetFileSize(FHandle, 0)) return;
  } else if (platform::EmptyFile(FPath)) {
    return;
  }
  Drop();
}

bool TNoteBuffer::LeaveMemory() {
  std::string memory;
  if (!FInMemory || !platform::GetMemoryTempFolder(&memory) || MemoryHasRoom(memory)) return false;
  Drop();
  FMemoryRefused = true;
  return true;
}

void TNoteBuffer::Drop() {
  if (FHandle != platform::kInvalidFile) platform::CloseFile(FHandle);
  FHandle = platform::kInvalidFile;
  FInMemory = false;
  if (!FPath.empty()) TAutoRemoveFile remove(FPath, true);
  FPath.clear();
}
