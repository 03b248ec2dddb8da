// The one temporary file every note of an export passes through: the engine
// writes a note into it by name, the export takes the note's bytes and
// empties the file for the next one. The file is made in memory where the
// system has a file system for that (platform::GetMemoryTempFolder) with
// room for the largest note, else in the temporary folder. Where the platform lets a file stay
// open while others write it by name (platform::MayHoldFilesOthersWrite),
// the file is opened once for the whole export: a note then costs a size
// query, one read at its start and one truncation on that handle. Elsewhere, and
// whenever the handle no longer shows what the engine wrote (an engine that
// puts a new file in the old one's place), the bytes are read by name and
// the file emptied by name. The file is deleted when the buffer goes.
#pragma once
#include <string>

#include "platform/fs.h"

class TNoteBuffer {
 public:
  TNoteBuffer() = default;
  ~TNoteBuffer();
  TNoteBuffer(const TNoteBuffer&) = delete;
  TNoteBuffer& operator=(const TNoteBuffer&) = delete;

  // The file's path, an empty file made on first use (as TTempFile::MakeName,
  // "" when the system gives no name).
  const std::string& Path();
  // What was written into the file since it was last emptied. Throws
  // std::runtime_error when it cannot be read or is too large to be a note.
  std::string Read();
  // Read, when path is this buffer's file (a converter that was given the
  // path takes the bytes from here, without opening the file again); false,
  // with *bytes untouched, for any other path.
  bool ReadIfHeld(const std::string& path, std::string* bytes);
  // Empties the file for the next note; a file that cannot be emptied is
  // deleted, and the next Path makes a new one.
  void Empty();
  // After a failed write: when the file is in memory and memory has no
  // longer room for the largest note, lets the file go, and the next Path
  // makes one in the temporary folder; true then. False for any other
  // failure, which is the note's own.
  bool LeaveMemory();

 private:
  void Drop();
  std::string FPath;
  platform::FileHandle FHandle = platform::kInvalidFile;
  bool FInMemory = false, FMemoryRefused = false;
};

// Empties the buffer when the note step ends, however it ends.
class TNoteBufferUse {
 public:
  explicit TNoteBufferUse(TNoteBuffer& buffer) : FBuffer(buffer) {}
  ~TNoteBufferUse() { FBuffer.Empty(); }
  TNoteBufferUse(const TNoteBufferUse&) = delete;
  TNoteBufferUse& operator=(const TNoteBufferUse&) = delete;

 private:
  TNoteBuffer& FBuffer;
};
