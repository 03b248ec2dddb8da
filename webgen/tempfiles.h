// The temporary files of an export: one file held for one step, and the
// run's pool that hands emptied files on instead of making new ones.
#pragma once
#include <string>
#include <vector>

// A fresh, empty "~zq" file in the system's temporary folder, deleted
// (read-only or not) when the holder goes; or, given a pool, one of the
// pool's, given back to it when the holder goes.
class TScopedTempFile {
 public:
  explicit TScopedTempFile(class TTempFilePool* pool = nullptr);
  ~TScopedTempFile();
  TScopedTempFile(const TScopedTempFile&) = delete;
  TScopedTempFile& operator=(const TScopedTempFile&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  class TTempFilePool* FPool;
  std::string FPath;
};

// The temporary files of one export (TExportRun holds the pool). An export
// needs a few temporary files per item; a file given back is emptied and
// handed to the next TScopedTempFile instead of being deleted and a new one
// made, because on some file systems (ext4 without a journal) making a file
// costs more the more files were deleted just before. A file that cannot be
// emptied (gone, read-only, held open) is deleted at once; every pooled file
// is deleted when the pool goes.
class TTempFilePool {
 public:
  TTempFilePool() = default;
  ~TTempFilePool();
  TTempFilePool(const TTempFilePool&) = delete;
  TTempFilePool& operator=(const TTempFilePool&) = delete;

  // An empty temporary file: a pooled one, else a fresh one (TTempFile).
  std::string Take();
  // path back to the pool, emptied; deleted when that cannot be done.
  void Give(const std::string& path);

 private:
  std::vector<std::string> FFree;
};
