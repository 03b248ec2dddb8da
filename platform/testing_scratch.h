// Test support for the platform tests: whole-file helpers that go through
// the platform layer itself (its share modes and, on POSIX, its name index
// see every write), beside the one scratch folder of testing/.
#pragma once
#include <string>

#include "platform/fs.h"
#include "testing/scratch_folder.h"

namespace platform {
namespace testing {

// Creates or replaces path with content; false on any failure.
inline bool WriteWholeFile(const std::string& path, const std::string& content) {
  OpenFlags f;
  f.read = f.write = f.createAlways = true;
  FileHandle h = OpenFile(path, f);
  if (h == kInvalidFile) return false;
  bool ok = WriteFile(h, content.data(), static_cast<int>(content.size())) ==
            static_cast<int>(content.size());
  CloseFile(h);
  return ok;
}

// The whole file, or "<missing>" when it cannot be opened.
inline std::string ReadWholeFile(const std::string& path) {
  OpenFlags f;
  f.read = f.shareRead = true;
  FileHandle h = OpenFile(path, f);
  if (h == kInvalidFile) return "<missing>";
  std::string out;
  char buf[4096];
  for (int n; (n = ReadFile(h, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  CloseFile(h);
  return out;
}

}  // namespace testing
}  // namespace platform
