#include "base/streams.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/autostrings.h"
#include "base/misuse.h"
#include "base/errors.h"
#include "base/staging.h"
#include "platform/fs.h"
#include "platform/window.h"

namespace {

constexpr int kCopyChunk = 32768;

}  // namespace

// ---- TMyStream ----

int TMyStream::GetSize() {
  int position = seek(0, 1);
  int end = seek(0, 2);
  seek(position, 0);
  return end;
}

void TMyStream::read(void* buffer, int count) {
  if (DoRead(buffer, count) == count) return;
  int errCode = platform::LastError();
  RaiseReadErr(GetSize(), count, GetName(), errCode);
}

void TMyStream::write(const void* buffer, int count) {
  if (DoWrite(buffer, count) == count) return;
  int errCode = platform::LastError();
  RaiseWriteErr(GetSize(), count, GetName(), errCode);
}

int TMyStream::CopyFrom(TMyStream& src, int len) {
  int available = src.GetRemaining();
  if (len == 0 || available <= 0) return 0;
  if (len > available) {
    int errCode = platform::LastError();
    RaiseCopyStreamSizeErr(available, len, src.GetName(), GetName(), errCode);
  }
  const int n = len < 0 ? available : len;
  TAutoBytes buffer(kCopyChunk, 32);
  for (int chunk = 0; chunk < n / kCopyChunk; ++chunk) {
    src.read(buffer.Data(), kCopyChunk);
    write(buffer.Data(), kCopyChunk);
  }
  if (int rest = n % kCopyChunk) {
    src.read(buffer.Data(), rest);
    write(buffer.Data(), rest);
  }
  return n;
}

// ---- TMyFileStream ----

TMyFileStream::TMyFileStream(const char* name, unsigned mode) : FName(0, 2) {
  Open(name, mode, false);
}

TMyFileStream::TMyFileStream() : FName(0, 2) {}

bool TMyFileStream::Open(const char* name, unsigned mode, bool mayBeTaken) {
  if (!name) name = "";
  platform::OpenFlags flags;
  if (mode & mfCreate) {
    flags.read = flags.write = flags.createAlways = true;
    flags.createNew = (mode & mfNew) != 0;
  } else {
    flags.read = (mode & mfRead) != 0;
    flags.write = (mode & mfWrite) != 0;
  }
  flags.shareRead = (mode & mfShareRead) != 0;
  flags.shareWrite = (mode & mfShareWrite) != 0;
  FHandle = platform::OpenFile(name, flags);
  if (FHandle == platform::kInvalidFile) {
    int errCode = platform::LastError();
    if (mayBeTaken && flags.createNew && errCode == platform::FileExistsError()) return false;
    RaiseOpenFileErr(name, errCode);
  }
  size_t length = std::strlen(name);
  FName.Reserve(static_cast<int>(length) + 1, true);
  std::memcpy(FName.Data(), name, length);
  return true;
}

TMyFileStream::~TMyFileStream() { CloseHandle(); }

void TMyFileStream::CloseHandle() {
  if (FHandle != platform::kInvalidFile) platform::CloseFile(FHandle);
  FHandle = platform::kInvalidFile;
}

// ---- TMyReplaceFile ----

namespace {

const char kStagingPrefix[] = "~kx";

// Whether name cannot be written over (a folder, a read-only file): its
// open then fails as creating it does.
bool Unwritable(const std::string& name) {
  uint32_t attributes = platform::GetFileAttributes(name);
  return attributes != platform::kInvalidAttributes &&
         (attributes & (platform::kAttrDirectory | platform::kAttrReadOnly)) != 0;
}

// Where a replacement of name is written: "" for a free name, and for one
// that cannot be written either; else a fresh empty file, in the running
// export's folder when name is in it or below it, beside name otherwise.
std::string StagingFor(const std::string& name, TStagingArea* area) {
  if (name.empty() || Unwritable(name)) return std::string();
  if (area) return area->NewStagingFile(name);
  if (platform::GetFileAttributes(name) == platform::kInvalidAttributes) return std::string();
  std::string folder = name.substr(0, name.find_last_of("\\/:") + 1), staging;
  if (folder.empty()) folder = ".";
  if (!platform::MakeTempFileName(folder, kStagingPrefix, &staging)) {
    int errCode = platform::LastError();
    RaiseOpenFileErr(name.c_str(), errCode);
  }
  return staging;
}

}  // namespace

TMyReplaceFile::TMyReplaceFile(const std::string& name) : FTarget(name) {
  TStagingArea* area = CurrentStagingArea();
  if (area && !area->Covers(name)) area = nullptr;
  FArea = area && area->Keeping() ? area : nullptr;
  // A free name is created at once: that one try also tells a taken name,
  // which then gets a staging file (the common case, a new file, looks the
  // name up once). A file for the final step is always staged.
  if (!FArea && !name.empty() && Open(name.c_str(), mfCreate | mfNew, true)) return;
  FStaging = StagingFor(name, area);
  try {
    Open(FStaging.empty() ? name.c_str() : FStaging.c_str(), mfCreate, false);
  } catch (...) {
    if (!FStaging.empty()) platform::DeleteFile(FStaging);
    throw;
  }
}

TMyReplaceFile::~TMyReplaceFile() {
  if (FCommitted) return;
  CloseHandle();
  platform::DeleteFile(FStaging.empty() ? FTarget : FStaging);
}

void TMyReplaceFile::Commit() {
  if (FStaging.empty()) {  // written in its place: nothing left to do but close
    CloseHandle();
    FCommitted = true;
    return;
  }
  int size = GetSize();  // for the error text only
  CloseHandle();
  FCommitted = true;
  if (FArea) {  // moved into place with the others of the final step
    FArea->Keep(FStaging, FTarget);
    return;
  }
  if (platform::MoveFileOver(FStaging, FTarget)) return;
  int errCode = platform::LastError();
  platform::DeleteFile(FStaging);
  RaiseWriteErr(size, 0, GetName(), errCode);
}

bool TMyFileStream::Flush() { return platform::FlushFile(FHandle); }

const char* TMyFileStream::GetName() const { return FName.Data(); }

int TMyFileStream::DoRead(void* buffer, int count) {
  if (!buffer || count < 1) return 0;
  int done = platform::ReadFile(FHandle, buffer, count);
  return done < 0 ? 0 : done;
}

int TMyFileStream::DoWrite(const void* buffer, int count) {
  if (!buffer || count < 1) return 0;
  int done = platform::WriteFile(FHandle, buffer, count);
  return done < 0 ? 0 : done;
}

void TMyFileStream::WriteAt(int offset, const std::string& bytes) {
  if (bytes.empty()) return;
  const int count = static_cast<int>(bytes.size());
  if (platform::WriteFileAt(FHandle, offset, bytes.data(), count) == count) return;
  int errCode = platform::LastError();
  RaiseWriteErr(GetSize(), count, GetName(), errCode);
}

int TMyFileStream::SetSize(int size) {
  // Reports through the result only, so it talks to the system directly
  // instead of through seek, which would raise.
  int64_t position = 0, moved = 0;
  if (!platform::SeekFile(FHandle, 0, 1, &position)) return -1;
  if (!platform::SeekFile(FHandle, size, 0, &moved)) return -1;
  if (!platform::SetEndOfFile(FHandle)) return -1;
  if (size > position && !platform::SeekFile(FHandle, position, 0, &moved)) return -1;
  return static_cast<int>(moved);
}

int TMyFileStream::GetSize() {
  int64_t size = 0;
  if (platform::GetFileSize(FHandle, &size) && size >= 0 && size <= INT32_MAX)
    return static_cast<int>(size);
  return TMyStream::GetSize();
}

int TMyFileStream::seek(int offset, int origin) {
  if (origin < 0 || origin > 2) throw EMisuse("seek origin other than 0, 1 and 2");
  // From the end a positive offset counts backwards; the negation wraps
  // like the 32-bit value the system is given.
  const int32_t systemOffset =
      origin == 2 ? static_cast<int32_t>(0u - static_cast<uint32_t>(offset)) : offset;
  int64_t position = 0;
  if (platform::SeekFile(FHandle, systemOffset, origin, &position))
    return static_cast<int>(position);
  int errCode = platform::LastError();
  // The size for the error text must not go through seek again: a handle
  // that cannot seek would raise from inside the raise, without end.
  int64_t here = 0, end = -1, back = 0;
  if (!platform::SeekFile(FHandle, 0, 1, &here) || !platform::SeekFile(FHandle, 0, 2, &end))
    end = -1;
  else
    platform::SeekFile(FHandle, here, 0, &back);
  RaiseSeekErr(systemOffset, static_cast<int>(end), GetName(), errCode);
}

bool TMyFileStream::Lock(int offset, int length, unsigned flags) {
  if (platform::IsWinNT4OrLater())
    return platform::LockFileRange(FHandle, static_cast<uint32_t>(offset),
                                   static_cast<uint32_t>(length), flags);
  if (platform::IsWin95())
    return platform::LockFileRange(FHandle, static_cast<uint32_t>(offset),
                                   static_cast<uint32_t>(length), 0);
  return true;
}

bool TMyFileStream::Unlock(int offset, int length) {
  if (platform::IsWinNT4OrLater() || platform::IsWin95())
    return platform::UnlockFileRange(FHandle, static_cast<uint32_t>(offset),
                                     static_cast<uint32_t>(length));
  return true;
}

// ---- Whole files ----

std::string ReadWholeFile(const std::string& path) {
  TMyOpenReadFile file(path);
  int size = file.GetSize();
  std::string bytes(size > 0 ? size : 0, '\0');
  file.read(&bytes[0], static_cast<int>(bytes.size()));
  return bytes;
}

namespace {

// Writes bytes over an existing file that is not longer than they are, from
// its first byte on, so that it ends up holding exactly bytes as if it had
// been cut to zero first. False, with nothing or a part written, when that
// cannot be done; the caller then creates the file anew. Files are never
// cut to zero here: ext4 writes a file cut to zero out to disk when it is
// closed, which made rewriting the pages of an export cost many times what
// writing them did.
bool WriteOverInPlace(const std::string& path, const std::string& bytes) {
  if (path.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
  // Opening an existing file for writing refuses what creating it anew
  // refuses (a folder, a read-only file); a missing file is left to the
  // creation.
  platform::OpenFlags flags;
  flags.write = true;  // exclusive, as TMyCreateFile
  platform::FileHandle h = platform::OpenFile(path, flags);
  if (h == platform::kInvalidFile) return false;
  int64_t size = -1, start = -1;
  bool ok = platform::SeekFile(h, 0, 2, &size) && size <= static_cast<int64_t>(bytes.size()) &&
            platform::SeekFile(h, 0, 0, &start) &&
            platform::WriteFile(h, bytes.data(), static_cast<int>(bytes.size())) ==
                static_cast<int>(bytes.size());
  platform::CloseFile(h);
  return ok;
}

}  // namespace

void WriteWholeFile(const std::string& path, const std::string& bytes, TRewrite how) {
  if (how == TRewrite::kReplaceWhole) {
    TMyReplaceFile file(path);
    file.write(bytes);
    file.Commit();
    return;
  }
  if (WriteOverInPlace(path, bytes)) return;
  TMyCreateFile file(path);
  file.write(bytes);
}

namespace {

// The in-place change of a file opened for reading and writing.
void ChangeOpenFile(std::unique_ptr<TMyFileStream> file, const std::string& path,
                    const std::function<std::string(const std::string&)>& change, int largeSize,
                    const std::function<bool(TMyFileStream&, int)>& changeLarge) {
  const TRewrite how = TRewrite::kInPlace;
  int size = file->GetSize();
  // A file just opened is read from its start; one the large change looked
  // at and left is taken back there.
  if (changeLarge && size > largeSize) {
    if (changeLarge(*file, size)) return;
    file->seek(0, 0);
  }
  std::string bytes(size > 0 ? size : 0, '\0');
  file->read(&bytes[0], static_cast<int>(bytes.size()));
  std::string changed = change(bytes);
  if (changed.size() < bytes.size() || changed.size() > static_cast<size_t>(INT32_MAX)) {
    file.reset();
    WriteWholeFile(path, changed, how);
    return;
  }
  file->WriteAt(0, changed);
}

// The file opened for the in-place change (exclusive), or null.
std::unique_ptr<TMyFileStream> OpenForChange(const std::string& path) {
  try {
    return std::unique_ptr<TMyFileStream>(new TMyFileStream(path.c_str(), mfRead | mfWrite));
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void ChangeWholeFile(const std::string& path,
                     const std::function<std::string(const std::string&)>& change, TRewrite how,
                     int largeSize, const std::function<bool(TMyFileStream&, int)>& changeLarge) {
  if (how == TRewrite::kReplaceWhole) {
    WriteWholeFile(path, change(ReadWholeFile(path)));
    return;
  }
  std::unique_ptr<TMyFileStream> file = OpenForChange(path);
  // Not opened: the two steps then, with their own errors.
  if (!file) return WriteWholeFile(path, change(ReadWholeFile(path)), how);
  ChangeOpenFile(std::move(file), path, change, largeSize, changeLarge);
}

bool ChangeWholeFileIfThere(const std::string& path,
                            const std::function<std::string(const std::string&)>& change,
                            int largeSize,
                            const std::function<bool(TMyFileStream&, int)>& changeLarge) {
  std::unique_ptr<TMyFileStream> file = OpenForChange(path);
  if (!file) {
    // Only now is it looked for: a file that is there but would not open
    // goes the two steps of ChangeWholeFile, with their errors.
    const uint32_t attributes = platform::GetFileAttributes(path);
    if (attributes == platform::kInvalidAttributes || (attributes & platform::kAttrDirectory))
      return false;
    WriteWholeFile(path, change(ReadWholeFile(path)), TRewrite::kInPlace);
    return true;
  }
  ChangeOpenFile(std::move(file), path, change, largeSize, changeLarge);
  return true;
}

void SaveLines(const TMyStrList& list, TMyStream& stream) {
  std::string text = JoinList(list, "\r\n", false);
  if (!text.empty()) stream.write(text);
}

void LoadLines(TMyStrList& list, TMyStream& stream) {
  int remaining = stream.GetRemaining();
  if (remaining < 0) remaining = 0;
  TAutoBytes buffer(remaining + 1, 32);
  stream.read(buffer.Data(), remaining);
  list.Split(buffer.Data(), "\r\n");
}

void SaveListToFile(const TAutoStrings& list, const std::string& name) {
  if (list.HasList()) WriteWholeFile(name, list.Text());
}

void LoadListFromFile(TAutoStrings& list, const std::string& name) {
  list.SetText(ReadWholeFile(name));
}

bool TryLoadListFromFile(TAutoStrings& list, const std::string& name) {
  try {
    LoadListFromFile(list, name);
    return true;
  } catch (...) {
    return false;
  }
}
