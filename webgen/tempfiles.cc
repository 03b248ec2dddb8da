#include "webgen/tempfiles.h"

#include "base/files.h"
#include "platform/fs.h"
#include "templpack/temp_folder.h"

TScopedTempFile::TScopedTempFile(TTempFilePool* pool)
    : FPool(pool), FPath(FPool ? FPool->Take() : TTempFile().MakeName()) {}

TScopedTempFile::~TScopedTempFile() {
  if (FPool)
    FPool->Give(FPath);
  else
    TAutoRemoveFile remove(FPath, true);
}

TTempFilePool::~TTempFilePool() {
  for (const std::string& path : FFree) TAutoRemoveFile remove(path, true);
}

std::string TTempFilePool::Take() {
  if (FFree.empty()) return TTempFile().MakeName();
  std::string path = FFree.back();
  FFree.pop_back();
  return path;
}

void TTempFilePool::Give(const std::string& path) {
  if (path.empty()) return;
  // Not kept: a file that is gone, a folder, a read-only file, one held
  // open: emptying it refuses all of them (one look at the name, not two).
  if (platform::EmptyFile(path)) {
    try {
      FFree.push_back(path);
      return;
    } catch (...) {
      // No room to keep it: deleted below.
    }
  }
  TAutoRemoveFile remove(path, true);
}
