// Paths as Windows-minded callers give them (8-bit text, backslashes or
// slashes, letter case ignored) resolved to the system's spelling on POSIX.
// The add-on's file layer and the storage engine stand-in both resolve
// every path they hand to the system through Resolve.
#pragma once
#include <sys/stat.h>

#include <string>

#include "nameindex/folder_index_posix.h"

namespace nameindex {

// The folder and last name of a native path ("." for a bare name);
// separators at the end belong to neither ("a/b/" is "b" in "a").
void SplitNative(const std::string& path, std::string* folder, std::string* leaf);

// A path resolved to the system's spelling.
struct Resolved {
  std::string path;  // native
  bool exists = false;
  std::string folder;        // the folder part of path, see SplitNative
  std::string leaf;          // its last name
  bool folderThere = false;  // folder is known to exist
  bool haveStatus = false;   // status holds the lstat of path (taken on the way)
  struct stat status;
  bool haveFolderStatus = false;  // folderStatus: the lstat of folder, likewise
  struct stat folderStatus;
};

// Backslashes become slashes, and every name that does not exist with the
// given letter case is replaced by an existing entry of its folder whose
// name differs only in case (of several, the smallest). Names from the
// first one that does not exist at all are kept as given, so a new file
// gets the case it was named with; empty names (doubled separators) are
// dropped, a separator at the end is kept. A path that is there as written
// is taken as it is. A name in a folder that index watches is answered by
// the index, so a name that is not there costs no search on disk.
// An empty path gives an empty one, with errno ENOENT.
Resolved Resolve(const std::string& corePath, FolderIndex& index = ProcessIndex());

}  // namespace nameindex
