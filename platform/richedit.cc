// Reading a note's RTF file, for the rich-text control of either target and
// for the built-in word processor.
#include "platform/richedit.h"

#include <cstdint>
#include <stdexcept>

#include "platform/fs.h"

namespace platform {
namespace {

// Closes the handle on every way out of the reading loop, throws included; a copy would close it
// twice, so copying is deleted.
class FileCloser {
 public:
  explicit FileCloser(FileHandle h) : h_(h) {}
  ~FileCloser() { CloseFile(h_); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  FileHandle h_;
};

}  // namespace

// The file is read whole first, so a failed read throws before LoadRtf touches the old content.
void RichEditControl::LoadRtfFile(const std::string& path) { LoadRtf(ReadRtfFile(path)); }

std::string ReadRtfFile(const std::string& path) {
  OpenFlags flags;
  flags.read = true;
  flags.shareRead = true;
  flags.shareWrite = true;
  const FileHandle h = OpenFile(path, flags);
  if (h == kInvalidFile) throw std::runtime_error("Cannot open RTF file '" + path + "'");
  // Made after the check, so kInvalidFile is never passed to CloseFile.
  FileCloser closer(h);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const int n = ReadFile(h, buffer, sizeof buffer);
    if (n < 0) throw std::runtime_error("Cannot read RTF file '" + path + "'");
    if (n == 0) break;
    // Tested before appending: a file of exactly 268435456 bytes passes, one byte more throws.
    if (static_cast<int64_t>(bytes.size()) + n > kMaxRtfFileSize)
      throw std::runtime_error("RTF file '" + path + "' is too large");
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace platform
