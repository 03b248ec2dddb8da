// Test support for the platform tests: a scratch folder in the system's
// temporary folder, made and removed (with everything in it) through the
// platform layer itself, and small file helpers on top of it.
#pragma once
#include <string>
#include <vector>

#include "platform/fs.h"

namespace platform {
namespace testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string temp, name;
    if (GetTempFolder(&temp) && MakeTempFileName(temp, "kpt", &name)) {
      DeleteFile(name);
      path_ = name + ".d";
      if (!CreateDirectory(path_)) path_.clear();
    }
  }
  ~ScratchDir() {
    if (!path_.empty()) RemoveTree(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string Join(const std::string& name) const { return path_ + "\\" + name; }

  static void RemoveTree(const std::string& folder) {
    std::vector<DirEntry> entries;
    if (ListDirectory(folder, "*", &entries)) {
      for (const DirEntry& e : entries) {
        if (e.name == "." || e.name == "..") continue;
        std::string child = folder + "\\" + e.name;
        if (e.isDirectory) {
          RemoveTree(child);
        } else {
          SetFileAttributes(child, kAttrNormal);
          DeleteFile(child);
        }
      }
    }
    RemoveDirectory(folder);
  }

 private:
  std::string path_;
};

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
