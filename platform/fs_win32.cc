// File services on Windows. Files and folders are created, opened, looked
// at and removed through the wide calls, with the core's ANSI path widened
// once through the system's code page, so that a name is the same Unicode
// name the pages link; listings, temporary names and module names keep the
// ANSI calls (the names they give back are the core's text). Letter case,
// share modes and the read-only attribute are the system's own.
#include "platform/win32.h"

#include <atomic>
#include <memory>

#include "platform/fs.h"
#include "platform/fs_links.h"
#include "platform/window.h"

namespace platform {
namespace {

HANDLE H(FileHandle h) { return reinterpret_cast<HANDLE>(h); }

struct FindCloser {
  void operator()(HANDLE h) const { FindClose(h); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

std::string JoinMask(const std::string& folder, const std::string& mask) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + mask;
  return folder + "\\" + mask;
}

}  // namespace

namespace {

bool IsReparsePoint(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

FileHandle Refused() {
  ::SetLastError(static_cast<DWORD>(LinkRefusedError()));
  return kInvalidFile;
}

// Writes never go through a reparse point (symbolic link, junction): one in
// the way of a created file is removed first (the link, not what it leads
// to) and the file made anew, which fails if a name has turned up since; an
// existing file is opened as itself, and refused if it turns out to be a
// reparse point after all.
FileHandle OpenForWriting(const std::string& path, const OpenFlags& flags, DWORD access,
                          DWORD share) {
  if (PassesThroughLink(path)) return kInvalidFile;
  DWORD attributes = GetFileAttributesW(WideFromAnsi(path).c_str());
  if (flags.createAlways && flags.createNew && attributes != INVALID_FILE_ATTRIBUTES) {
    ::SetLastError(ERROR_FILE_EXISTS);
    return kInvalidFile;
  }
  if (IsReparsePoint(attributes)) {
    if (!flags.createAlways) return Refused();
    bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY)
                       ? RemoveDirectoryW(WideFromAnsi(path).c_str())
                       : DeleteFileW(WideFromAnsi(path).c_str());
    if (!removed) return Refused();  // a link stays that is not written through
    attributes = INVALID_FILE_ATTRIBUTES;
  }
  bool fresh = flags.createAlways && attributes == INVALID_FILE_ATTRIBUTES;
  DWORD disposition = fresh ? CREATE_NEW : flags.createAlways ? CREATE_ALWAYS : OPEN_EXISTING;
  HANDLE h = CreateFileW(WideFromAnsi(path).c_str(), access, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // The name looked free and is not: a link the system does not show
    // (wine shows no dangling one), or one put there since the look.
    // A createNew open reports it as the taken name it is.
    return fresh && !flags.createNew && GetLastError() == ERROR_FILE_EXISTS ? Refused()
                                                                            : kInvalidFile;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info) || IsReparsePoint(info.dwFileAttributes)) {
    CloseHandle(h);
    return Refused();
  }
  return reinterpret_cast<FileHandle>(h);
}

}  // namespace

FileHandle OpenFile(const std::string& path, const OpenFlags& flags) {
  DWORD access = (flags.read ? GENERIC_READ : 0) | (flags.write ? GENERIC_WRITE : 0);
  DWORD share = (flags.shareRead ? FILE_SHARE_READ : 0) | (flags.shareWrite ? FILE_SHARE_WRITE : 0);
  if (flags.write || flags.createAlways) return OpenForWriting(path, flags, access, share);
  HANDLE h = CreateFileW(WideFromAnsi(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? kInvalidFile : reinterpret_cast<FileHandle>(h);
}

void CloseFile(FileHandle h) {
  if (h != kInvalidFile) CloseHandle(H(h));
}

namespace {
// ReadFile and WriteFile share their signature but for the buffer's const.
template <typename Buffer, typename Call>
int Transfer(FileHandle h, Buffer* buffer, int count, Call call) {
  DWORD done = 0;
  if (count < 0) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return call(H(h), buffer, static_cast<DWORD>(count), &done, nullptr) ? static_cast<int>(done)
                                                                       : -1;
}
}  // namespace

int ReadFile(FileHandle h, void* buffer, int count) {
  return Transfer(h, buffer, count, ::ReadFile);
}

int WriteFile(FileHandle h, const void* buffer, int count) {
  return Transfer(h, buffer, count, ::WriteFile);
}

namespace {
// One transfer through call (::ReadFile or ::WriteFile) at offset: the bytes
// moved, or -1 with the system's error.
template <typename Buffer, typename Call>
int TransferAt(FileHandle h, int64_t offset, Buffer buffer, int count, Call call) {
  if (count < 0 || offset < 0) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset & 0xffffffff);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  return call(H(h), buffer, static_cast<DWORD>(count), &done, &at) ? static_cast<int>(done) : -1;
}
}  // namespace

int ReadFileAt(FileHandle h, int64_t offset, void* buffer, int count) {
  const int n = TransferAt(h, offset, buffer, count, ::ReadFile);
  return n < 0 && ::GetLastError() == ERROR_HANDLE_EOF ? 0 : n;
}

int WriteFileAt(FileHandle h, int64_t offset, const void* buffer, int count) {
  return TransferAt(h, offset, buffer, count, ::WriteFile);
}

bool SeekFile(FileHandle h, int64_t offset, int origin, int64_t* newPosition) {
  if (origin < 0 || origin > 2) {  // FILE_BEGIN, FILE_CURRENT, FILE_END
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(H(h), distance, &result, static_cast<DWORD>(origin))) return false;
  if (newPosition) *newPosition = result.QuadPart;
  return true;
}

bool SetEndOfFile(FileHandle h) { return ::SetEndOfFile(H(h)) != 0; }

bool SetFileSize(FileHandle h, int64_t size) {
  if (size < 0) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return SeekFile(h, size, 0, nullptr) && SetEndOfFile(h);
}

bool GetFileSize(FileHandle h, int64_t* size) {
  LARGE_INTEGER value;
  if (!GetFileSizeEx(H(h), &value)) return false;
  *size = value.QuadPart;
  return true;
}

bool FlushFile(FileHandle h) { return FlushFileBuffers(H(h)) != 0; }

// NT takes the extended calls with their flags; the 95 family only knows the
// plain (exclusive, immediate) range locks.
bool LockFileRange(FileHandle h, uint32_t offset, uint32_t length, uint32_t flags) {
  if (IsWinNT4OrLater()) {
    OVERLAPPED ov = {};
    ov.Offset = offset;
    return LockFileEx(H(h), flags, 0, length, 0, &ov) != 0;
  }
  if (IsWin95()) return LockFile(H(h), offset, 0, length, 0) != 0;
  return true;
}

bool UnlockFileRange(FileHandle h, uint32_t offset, uint32_t length) {
  if (IsWinNT4OrLater()) {
    OVERLAPPED ov = {};
    ov.Offset = offset;
    return UnlockFileEx(H(h), 0, length, 0, &ov) != 0;
  }
  if (IsWin95()) return UnlockFile(H(h), offset, 0, length, 0) != 0;
  return true;
}

int LastError() { return static_cast<int>(GetLastError()); }

std::string SystemErrorText(int code) {
  if (code == 0) return std::string();
  char text[512] = {};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  while (n > 0 &&
         (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.'))
    text[--n] = 0;
  return std::string(text, n);
}
void SetLastError(int code) { ::SetLastError(static_cast<DWORD>(code)); }

namespace {
std::atomic<uint64_t> g_attributeQueries{0};
}  // namespace

uint32_t GetFileAttributes(const std::string& path) {
  ++g_attributeQueries;
  return GetFileAttributesW(WideFromAnsi(path).c_str());
}

FileFacts GetFileFacts(const std::string& path) {
  ++g_attributeQueries;
  FileFacts facts;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WideFromAnsi(path).c_str(), GetFileExInfoStandard, &data)) return facts;
  facts.attributes = data.dwFileAttributes;
  facts.size = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? 0
                   : static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                                          data.nFileSizeLow);
  return facts;
}

FileLayerCounts FileLayerWorkCounts() {
  FileLayerCounts counts;
  counts.attributeQueries = g_attributeQueries.load();
  return counts;
}

bool SetFileAttributes(const std::string& path, uint32_t attributes) {
  return SetFileAttributesW(WideFromAnsi(path).c_str(), attributes) != 0;
}

bool MayHoldFilesOthersWrite() { return false; }

bool GetMemoryTempFolder(std::string* /*folder*/) { return false; }

bool EmptyFile(const std::string& path) {
  if (PassesThroughLink(path)) return false;
  DWORD attributes = GetFileAttributesW(WideFromAnsi(path).c_str());
  if (IsReparsePoint(attributes)) {
    Refused();
    return false;
  }
  // A read-only file or a folder is refused here: wine, run as root, would
  // open a read-only file for writing.
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  HANDLE h = CreateFileW(WideFromAnsi(path).c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

bool DeleteFile(const std::string& path) {
  return !PassesThroughLink(path) && DeleteFileW(WideFromAnsi(path).c_str()) != 0;
}

bool CreateDirectory(const std::string& path) {
  return !PassesThroughLink(path) && CreateDirectoryW(WideFromAnsi(path).c_str(), nullptr) != 0;
}

bool RemoveDirectory(const std::string& path) {
  return !PassesThroughLink(path) && RemoveDirectoryW(WideFromAnsi(path).c_str()) != 0;
}

// What the check of links below the output folder needs to know.
namespace links {

EntryKind KindOfEntry(const std::string& path) {
  DWORD attributes = GetFileAttributesW(WideFromAnsi(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::kNone;
  return IsReparsePoint(attributes) ? EntryKind::kLink : EntryKind::kOther;
}

bool FolderNamesIgnoreCase() { return true; }

}  // namespace links

int LinkRefusedError() { return ERROR_CANT_RESOLVE_FILENAME; }

int FileExistsError() { return ERROR_FILE_EXISTS; }

bool GetTempFolder(std::string* folder) {
  char buf[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof buf, buf);
  if (n == 0 || n >= sizeof buf) return false;
  folder->assign(buf, n);
  return true;
}

bool MakeTempFileName(const std::string& folder, const std::string& prefix, std::string* name) {
  char buf[MAX_PATH + 1] = {};
  if (PassesThroughLink(folder + "\\x")) return false;
  if (GetTempFileNameA(folder.c_str(), prefix.c_str(), 0, buf) == 0) return false;
  *name = buf;
  return true;
}

std::string ModuleFileName(ModuleRef module, int maxChars) {
  HMODULE h = reinterpret_cast<HMODULE>(module);
  if (h == nullptr && !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                          reinterpret_cast<LPCSTR>(&ModuleFileName), &h)) {
    return std::string();
  }
  if (maxChars < 1) return std::string();
  std::string buf(static_cast<size_t>(maxChars) + 1, '\0');
  DWORD n = GetModuleFileNameA(h, &buf[0], static_cast<DWORD>(buf.size()));
  buf.resize(n < buf.size() ? n : static_cast<size_t>(maxChars));
  return buf;
}

bool ListDirectory(const std::string& folder, const std::string& mask,
                   std::vector<DirEntry>* entries) {
  WIN32_FIND_DATAA data;
  entries->clear();
  FindHandle find(FindFirstFileA(JoinMask(folder, mask).c_str(), &data));
  if (find.get() == INVALID_HANDLE_VALUE) {
    find.release();
    // No match in an existing folder is an empty list, not a failure.
    DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES;
  }
  do {
    DirEntry entry;
    entry.name = data.cFileName;
    entry.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries->push_back(std::move(entry));
  } while (FindNextFileA(find.get(), &data));
  return GetLastError() == ERROR_NO_MORE_FILES;
}

}  // namespace platform
