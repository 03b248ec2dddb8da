// Win32 side of the engine's system layer (see sys.h). Paths are ANSI texts
// passed to the *A functions as they are.
#include <windows.h>

#include <atomic>
#include <string>

#include "grvdll/sys.h"

namespace grv {
namespace sys {

namespace {

HANDLE H(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
// Equals the default of handle_ in sys.h, so a new object counts as not open.
constexpr intptr_t kNoHandle = -1;  // INVALID_HANDLE_VALUE

// SYSTEMTIME already has the full year and months from 1, so nothing is shifted here as it is for
// struct tm on POSIX.
TimeRecord FromSystemTime(const SYSTEMTIME& st) {
  TimeRecord t;
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  t.millisecond = st.wMilliseconds;
  return t;
}

// ReadFile and WriteFile move at most a DWORD at a time.
DWORD Chunk(size_t size) { return size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size); }

// Splits a 64-bit position into the two halves that ReadFile and WriteFile expect: 0x140000000
// becomes Offset 0x40000000 and OffsetHigh 1.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED o = {};
  o.Offset = static_cast<DWORD>(offset);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

}  // namespace

const char kLibrarySuffix[] = ".dll";
const char kExecutableSuffix[] = ".exe";
const char kSeparator[] = "\\";

std::string TempFolder() {
  char path[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof path, path);
  // GetTempPathA returns the length, or the size it needs when the buffer is too small, or 0 on
  // failure. The last two give an empty string here, so callers have to expect one.
  std::string folder(path, n > MAX_PATH ? 0 : n);
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

unsigned ProcessId() { return static_cast<unsigned>(GetCurrentProcessId()); }

bool RemoveFile(const std::string& nativePath) {
  // The result is ignored: whether the file could be deleted is what counts, and DeleteFileA
  // reports that.
  SetFileAttributesA(nativePath.c_str(), FILE_ATTRIBUTE_NORMAL);  // read-only ones too
  return DeleteFileA(nativePath.c_str()) != 0;
}

// The code is kept per thread and later calls may replace it, so ask directly after the failure.
int LastErrorCode() { return static_cast<int>(GetLastError()); }

std::string DescribeError(int code) {
  if (code == 0) return "no system error";
  char text[512];
  // IGNORE_INSERTS is needed because some system messages contain placeholders such as %1 and no
  // arguments are passed for them. Trailing line breaks and full stops are then cut, so the text
  // can stand inside a longer message.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.')) --n;
  return n > 0 ? std::string(text, n) : "system error " + std::to_string(code);
}

std::string ToNativePath(const std::string& path, PathFacts* facts) {
  if (facts) {
    facts->kind = KindOf(path);
    // False means only that nothing is known about the folder; a caller that needs it must look
    // for itself.
    facts->folderThere = false;
  }
  return path;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (handle_ != kNoHandle) CloseHandle(H(handle_));
}

bool ReadOnlyFile::Open(const std::string& nativePath) {
  // Full sharing lets others write, rename or delete the file while it is open here, as POSIX
  // would. A folder is refused, since opening one would need FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE h = CreateFileA(nativePath.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

bool ReadOnlyFile::Size(uint64_t* size) const {
  LARGE_INTEGER s;
  if (!GetFileSizeEx(H(handle_), &s)) return false;
  *size = static_cast<uint64_t>(s.QuadPart);
  return true;
}

bool ReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t size) const {
  char* p = static_cast<char*>(buffer);
  while (size > 0) {
    OVERLAPPED o = At(offset);
    DWORD got = 0;
    // A size above 1 GiB takes several rounds: 2.5 GiB is read as 1, 1 and 0.5, with the position,
    // the buffer and the rest moved on by what was really read.
    if (!ReadFile(H(handle_), p, Chunk(size), &got, &o)) return false;
    if (got == 0) {
      // Reading nothing is no error to ReadFile, so a code is set here for LastErrorCode to find.
      SetLastError(ERROR_HANDLE_EOF);
      return false;
    }
    p += got;
    size -= got;
    offset += got;
  }
  return true;
}

bool ReadOnlyFile::Read(void* buffer, size_t size, size_t* got) {
  DWORD n = 0;
  // At most 1 GiB is read in one call, so a large request may come back short before the end of
  // the file.
  if (!ReadFile(H(handle_), buffer, Chunk(size), &n, nullptr)) return false;
  *got = n;
  return true;
}

AtomicFile::~AtomicFile() {
  // Closed first because the temporary file was opened without sharing and could not be deleted
  // while this handle is open.
  if (handle_ != kNoHandle) CloseHandle(H(handle_));
  if (!temp_.empty() && !committed_) DeleteFileA(temp_.c_str());
}

// Makes the temporary file beside the target, so that Commit can rename it within one volume. The
// process number keeps processes apart, and the shared counter keeps the writers of one process
// apart.
bool AtomicFile::Create(const std::string& nativeTarget) {
  static std::atomic<unsigned> counter{0};
  target_ = nativeTarget;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = nativeTarget + ".~" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(counter++) + ".tmp";
    // Share mode 0 keeps others from opening the unfinished file; CREATE_NEW fails if the name is
    // taken, so no existing file is overwritten.
    HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<intptr_t>(h);
      temp_ = temp;
      return true;
    }
    // A taken name gets the next number; other errors, such as a missing folder, end the search at
    // once.
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

bool AtomicFile::CreateInPlaceIfEmpty(const std::string& nativeTarget, bool) {
  return Create(nativeTarget);
}

bool AtomicFile::CreateNew(const std::string& nativeTarget) { return Create(nativeTarget); }

bool AtomicFile::Write(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD done = 0;
    // Success with 0 bytes written counts as failure, or the loop might never end.
    if (!WriteFile(H(handle_), p, Chunk(size), &done, nullptr) || done == 0) return false;
    p += done;
    size -= done;
  }
  return true;
}

bool AtomicFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    OVERLAPPED o = At(offset);
    DWORD done = 0;
    if (!WriteFile(H(handle_), p, Chunk(size), &done, &o) || done == 0) return false;
    p += done;
    size -= done;
    offset += done;
  }
  // A positioned write moves the file pointer; later Writes append.
  LARGE_INTEGER zero = {};
  // Without this, Write("XXXX data"), WriteAt(0, "new ") and Write("!") would put the "!" at
  // offset 4 instead of 9.
  return SetFilePointerEx(H(handle_), zero, nullptr, FILE_END) != 0;
}

bool AtomicFile::Commit(bool durable) {
  if (handle_ == kNoHandle) return false;
  bool ok = !durable || FlushFileBuffers(H(handle_)) != 0;
  // Taken before CloseHandle, which could replace the code of a failed flush.
  DWORD code = GetLastError();
  ok = CloseHandle(H(handle_)) != 0 && ok;
  // Set even on failure, so the destructor does not close the handle a second time; it still
  // deletes the temporary file.
  handle_ = kNoHandle;
  if (!ok) {
    SetLastError(code);
    return false;
  }
  // Without REPLACE_EXISTING the move would fail for a target that is there. WRITE_THROUGH makes
  // the call return only when the move is on disk.
  DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
  // The handle had to be closed before this: a file opened without sharing cannot be renamed. If
  // the move fails, committed_ stays false and the destructor cleans up.
  if (!MoveFileExA(temp_.c_str(), target_.c_str(), flags)) {
    return false;
  }
  committed_ = true;
  return true;
}

bool MakeFolder(const std::string& nativePath) {
  return CreateDirectoryA(nativePath.c_str(), nullptr) != 0;
}

bool IsFolder(const std::string& nativePath) {
  DWORD a = GetFileAttributesA(nativePath.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

EntryKind KindOf(const std::string& nativePath) {
  DWORD a = GetFileAttributesA(nativePath.c_str());
  // Any failure to get the attributes reads as kNone, not only a missing name.
  if (a == INVALID_FILE_ATTRIBUTES) return EntryKind::kNone;
  return (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kFolder : EntryKind::kOther;
}

bool ModifiedTime(const std::string& nativePath, TimeRecord* time) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  FILETIME local;
  SYSTEMTIME st;
  // The file system keeps the time in UTC, so it is made local before it is split into fields.
  // *time is written only if all three steps succeed.
  if (!GetFileAttributesExA(nativePath.c_str(), GetFileExInfoStandard, &data) ||
      !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !FileTimeToSystemTime(&local, &st)) {
    return false;
  }
  *time = FromSystemTime(st);
  return true;
}

TimeRecord LocalTimeNow() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return FromSystemTime(st);
}

bool ListFolder(const std::string& nativePath, std::vector<FolderItem>* items) {
  WIN32_FIND_DATAA found;
  // The first item comes with the handle itself, which is why the loop below tests at its end.
  HANDLE h = FindFirstFileA((nativePath + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  items->clear();
  do {
    std::string name = found.cFileName;
    // In a do loop continue goes to the condition, so FindNextFileA still moves on to the next
    // item.
    if (name == "." || name == "..") continue;
    FolderItem item;
    item.name = name;
    DWORD a = found.dwFileAttributes;
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
      // Links to folders and junctions are reparse points; as kOther they are not taken for
      // folders to walk into.
      item.kind = (a & FILE_ATTRIBUTE_REPARSE_POINT) ? FolderItem::kOther : FolderItem::kFolder;
    } else {
      item.kind = (a & FILE_ATTRIBUTE_DEVICE) ? FolderItem::kOther : FolderItem::kFile;
    }
    items->push_back(item);
  } while (FindNextFileA(h, &found));
  // FindNextFileA returns false both at the end and on an error, and only this code tells them
  // apart. It is read before FindClose can change it. After an error items holds what was found so
  // far.
  DWORD code = GetLastError();
  FindClose(h);
  if (code != ERROR_NO_MORE_FILES) {
    SetLastError(code);
    return false;
  }
  return true;
}

void* OpenLibrary(const std::string& nativePath, std::string* error) {
  HMODULE library = LoadLibraryA(nativePath.c_str());
  if (!library && error) {
    *error = "LoadLibrary failed with error " + std::to_string(GetLastError());
  }
  return reinterpret_cast<void*>(library);
}

void* FindSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
  if (library) ::FreeLibrary(static_cast<HMODULE>(library));
}

std::string ExecutableFolder() {
  char path[MAX_PATH + 1];
  // A null module means the running executable. On failure the length is 0, the string is empty
  // and the result is ".".
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string exe(path, n);
  size_t slash = exe.find_last_of("\\/");
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

namespace {
// The volume and file index of an existing file or folder.
bool FileIdentity(const std::string& nativePath, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE h =
      CreateFileA(nativePath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(h, info) != 0;
  CloseHandle(h);
  return ok;
}
}  // namespace

bool SameFile(const std::string& nativePathA, const std::string& nativePathB) {
  BY_HANDLE_FILE_INFORMATION a, b;
  return FileIdentity(nativePathA, &a) && FileIdentity(nativePathB, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace sys
}  // namespace grv
