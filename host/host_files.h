// File helpers of the kyx commands, on top of the engine's system layer
// (grvdll/sys.h): whole-file reads with messages a user can act on, the
// folder part of a path, and temporary files that remove themselves.
#pragma once
#include <string>

#include "grvdll/engine_error.h"

namespace kyxhost {

// The whole file; throws CommandError "cannot read the WHAT PATH: reason".
std::string ReadWholeFile(const std::string& path, const std::string& what);

// "a/b" of "a/b/c.json" (either separator); "" when there is no folder.
std::string FolderOf(const std::string& path);

// The system's words for the ErrCode of an engine error ("No such file or
// directory").
std::string SystemErrorText(const grv::Error& error);

// A fresh name in the system's temporary folder; the file, if one was made
// under it, is removed when the TempFile goes.
class TempFile {
 public:
  explicit TempFile(const std::string& suffix);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kyxhost
