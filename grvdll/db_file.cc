/*
 * Joins the database reader to the disk through two adapters: Database reads through one, and
 * Database::Export writes through the other into a sys::AtomicFile. OpenDatabaseFile hands a
 * FileSource over to the Database it opens. ExportToFile looks at the target, makes missing
 * folders, creates the output, lets Export stream into it and commits last, so an exception at an
 * earlier step leaves without a commit. Failed system calls become exceptions that carry the path
 * and the system's error code.
 */
#include "grvdll/db_file.h"

#include "grvdll/engine_error.h"
#include "grvdll/sys.h"

namespace grv {

namespace {

class FileSource : public ByteSource {
 public:
  // The offset serves only the text of an open error: ReadAt takes positions from the start of the
  // file, and Database adds its own base.
  FileSource(const std::string& path, long long offset) : name_(path) {
    if (!file_.Open(sys::ToNativePath(path))) {
      throw OpenError(path, offset, sys::LastErrorCode());
    }
    if (!file_.Size(&size_)) throw ReadError(path, 0, 0, sys::LastErrorCode());
  }
  uint64_t Size() const override { return size_; }
  void ReadAt(uint64_t offset, void* buffer, size_t size) const override {
    if (!file_.ReadAt(offset, buffer, size)) {
      throw ReadError(name_, offset, size, sys::LastErrorCode());
    }
  }
  const std::string& Name() const override { return name_; }

 private:
  sys::ReadOnlyFile file_;
  std::string name_;
  uint64_t size_ = 0;
};

class AtomicFileSink : public ByteSink {
 public:
  AtomicFileSink(sys::AtomicFile& file, const std::string& target) : file_(file), target_(target) {}
  void Write(const void* data, size_t size) override {
    if (!file_.Write(data, size)) throw TargetWriteError(target_, "write", sys::LastErrorCode());
  }

 private:
  // Both references point at what ExportToFile holds, so a sink must not outlive that call.
  sys::AtomicFile& file_;
  const std::string& target_;
};

}  // namespace

std::unique_ptr<Database> OpenDatabaseFile(const std::string& path, uint64_t offset) {
  return Database::Open(std::make_unique<FileSource>(path, static_cast<long long>(offset)), offset);
}

void ExportToFile(const Database& db, Database::Index file, const std::string& target) {
  if (target.empty()) throw InvalidArgumentError("empty target file name");
  sys::PathFacts facts;
  std::string native = sys::ToNativePath(target, &facts);
  // Refused before anything is created; the code is 0 because no system call failed.
  if (facts.kind == sys::EntryKind::kFolder)
    throw TargetWriteError(target, "the target is a folder", 0);
  // A target that is there has its folders (an export into a temporary file).
  if (facts.kind == sys::EntryKind::kNone && !facts.folderThere &&
      !sys::CreateParentFolders(native)) {
    throw TargetWriteError(target, "create folders", sys::LastErrorCode());
  }
  sys::AtomicFile out;
  // Only a file that is there can be written in place.
  bool created = facts.kind == sys::EntryKind::kOther
                     ? out.CreateInPlaceIfEmpty(native, facts.emptyFile)
                     : out.CreateNew(native);
  if (!created) {
    throw TargetWriteError(target, "create", sys::LastErrorCode());
  }
  AtomicFileSink sink(out, target);
  // A checksum mismatch shows only after the last block has reached the sink; the exception then
  // skips the Commit below.
  db.Export(file, sink);
  // An exported file is a copy, not the only one: no flush to disk needed.
  if (!out.Commit(false))
    throw TargetWriteError(target, "replace the target", sys::LastErrorCode());
}

}  // namespace grv
