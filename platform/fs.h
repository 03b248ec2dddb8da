// File-system services for the core: open, read, write, seek, lock,
// attributes, delete, folders, temporary names, module names, enumeration.
//
// Paths are the core's: 8-bit text with backslashes. The POSIX implementation
// turns backslashes into slashes at the system call; paths it reports back
// (temporary folder, module file name) use backslashes as separators, so the
// core's name rules (file name part after the last backslash) hold.
//
// Existence and lookups ignore letter case on both targets, as Windows does.
// On POSIX every path goes through the name index's resolver (nameindex/:
// an index of the names per folder, kept up to date by an inotify watch or,
// without one, by this process's own writes), so lookups in folders of
// 100,000 files read no folder again and a name that is not there costs no
// search on disk.
//
// Failures set the error code that LastError() returns (GetLastError() on
// Windows, errno on POSIX; file-not-found is 2 on both).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

using FileHandle = intptr_t;
constexpr FileHandle kInvalidFile = -1;

// Attribute bits as Windows reports them.
constexpr uint32_t kAttrReadOnly = 0x1;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrNormal = 0x80;
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;

struct OpenFlags {
  bool read = false;
  bool write = false;
  bool createAlways = false;  // create or truncate; otherwise the file must exist
  // With createAlways: only a free name is created; a taken one (a link
  // too) fails with FileExistsError() and is left as it is.
  bool createNew = false;
  bool shareRead = false;
  bool shareWrite = false;
};

// Writing never goes through a link (on Windows a reparse point): opening
// one for writing without createAlways fails with LinkRefusedError(), and
// createAlways puts a new file in the link's place; what the link leads to
// is not touched. A link is a taken name, also where it leads nowhere.
// Reading follows links.
FileHandle OpenFile(const std::string& path, const OpenFlags& flags);
void CloseFile(FileHandle h);
// Bytes transferred, or -1 when the system call fails.
int ReadFile(FileHandle h, void* buffer, int count);
int WriteFile(FileHandle h, const void* buffer, int count);
// ReadFile from offset in one call, whatever the handle's position (which
// it may move on Windows); up to count bytes, fewer at the end.
int ReadFileAt(FileHandle h, int64_t offset, void* buffer, int count);
// WriteFile at offset, whatever the handle's position (which it may move on
// Windows): bytes written, or -1 when the system call fails.
int WriteFileAt(FileHandle h, int64_t offset, const void* buffer, int count);
// origin 0 begin, 1 current, 2 end (offset passed as given, not negated).
bool SeekFile(FileHandle h, int64_t offset, int origin, int64_t* newPosition);
bool SetEndOfFile(FileHandle h);
// Cuts or extends the file to size bytes in one call where the system has
// one (the position is not touched on POSIX; on Windows it is left at size).
bool SetFileSize(FileHandle h, int64_t size);
// The size of an open file in one call (the position is not touched).
bool GetFileSize(FileHandle h, int64_t* size);
bool FlushFile(FileHandle h);
bool LockFileRange(FileHandle h, uint32_t offset, uint32_t length, uint32_t flags);
bool UnlockFileRange(FileHandle h, uint32_t offset, uint32_t length);

int LastError();
void SetLastError(int code);
// The system's own text for an error code of LastError() ("No space left
// on device"), without a trailing line break; "" when it has none.
std::string SystemErrorText(int code);

uint32_t GetFileAttributes(const std::string& path);  // kInvalidAttributes if none
// GetFileAttributes and the size in bytes (0 for a folder, -1 for a link
// that leads nowhere) in one look.
struct FileFacts {
  uint32_t attributes = kInvalidAttributes;
  int64_t size = -1;
};
FileFacts GetFileFacts(const std::string& path);
bool SetFileAttributes(const std::string& path, uint32_t attributes);
// Cuts an existing file to no bytes, as opening it for writing with
// TRUNCATE_EXISTING (sharing nothing) and closing it again does; refused for
// a missing file, a folder, a read-only file, a file this process holds
// open and a link (LinkRefusedError()). On POSIX other processes' handles do not hold it back.
bool EmptyFile(const std::string& path);
// True where a file this process keeps open can still be written, and
// replaced, by name by other code (the storage engine): on POSIX. On
// Windows an open handle refuses the rename that replaces a file, so
// files the engine writes are opened for each use there.
bool MayHoldFilesOthersWrite();
bool DeleteFile(const std::string& path);
bool CreateDirectory(const std::string& path);  // one level
bool RemoveDirectory(const std::string& path);

// The system's temporary folder, ending with a separator.
bool GetTempFolder(std::string* folder);
// A folder for temporary files that live in memory, with a trailing
// separator: the shared-memory file system where the system has one
// (POSIX); false when there is none (Windows).
bool GetMemoryTempFolder(std::string* folder);
// GetTempFileNameA semantics with unique number 0: creates an empty file
// folder\PPPXXXX.tmp (first three prefix characters, up to four hex digits)
// and gives its name. False when the folder does not exist or no name is free.
bool MakeTempFileName(const std::string& folder, const std::string& prefix, std::string* name);

// Full file name of a module; module 0 names the module that holds this
// code (the add-on library when linked into it). At most maxChars characters.
std::string ModuleFileName(ModuleRef module, int maxChars = 2047);

struct DirEntry {
  std::string name;
  bool isDirectory = false;
};
// The entries of folder matching a wildcard mask ("*.gif", "*.*"), in the
// system's order; "." and ".." are reported as the system reports them.
// Mask letters match without regard to case.
bool ListDirectory(const std::string& folder, const std::string& mask,
                   std::vector<DirEntry>* entries);

// Puts the file from in the place of to in one step (both in one folder):
// a file at to is replaced whole, so that a reader finds the old file or the
// new one and never a part of either; a symbolic link (a reparse point) at
// to is itself replaced, what it leads to is not touched. On POSIX the new
// file takes the old one's permission bits. False, with the error code set
// and both names as they were, when the system refuses.
bool MoveFileOver(const std::string& from, const std::string& to);

// One holder at a time for a folder: the file lockPath, created when it is
// missing and held by this process alone until ReleaseFolderLock. The system
// lets the lock go when the process ends, however it ends, so a holder that
// died blocks nobody (its file may stay behind and is taken over). Gives
// kInvalidFile when the lock cannot be had, with *heldElsewhere telling
// whether that is because someone else holds it (else the error code says
// why). A symbolic link at lockPath is not followed.
FileHandle TakeFolderLock(const std::string& lockPath, bool* heldElsewhere);
// Removes the lock file and lets the lock go.
void ReleaseFolderLock(FileHandle lock, const std::string& lockPath);

// Links inside the output folder. The export names the folder it writes
// into; while one is named, nothing below it is created or opened for
// writing through a sub-folder that is a link (a symbolic link; on Windows
// any reparse point, junctions included): OpenFile for writing and
// CreateDirectory fail with LinkRefusedError() then. The named folder
// itself and the folders above it are taken as they are. One folder per
// process (the export runs on the host's thread); "" names none.
void SetOutputFolder(const std::string& folder);
const std::string& OutputFolder();
// Whether path lies below the output folder with a link among the folders
// between the two; sets LastError() to LinkRefusedError() when it does.
// Costs one look per folder between them (none for a file straight in it).
bool PassesThroughLink(const std::string& path);
// The error code of a write refused for a link: ELOOP on POSIX,
// ERROR_CANT_RESOLVE_FILENAME on Windows.
int LinkRefusedError();
// The error code of a createNew open of a taken name: EEXIST on POSIX,
// ERROR_FILE_EXISTS on Windows.
int FileExistsError();

// Names the output folder for the life of the object, then the one before.
class ScopedOutputFolder {
 public:
  explicit ScopedOutputFolder(const std::string& folder) : previous_(OutputFolder()) {
    SetOutputFolder(folder);
  }
  ~ScopedOutputFolder() { SetOutputFolder(previous_); }
  ScopedOutputFolder(const ScopedOutputFolder&) = delete;
  ScopedOutputFolder& operator=(const ScopedOutputFolder&) = delete;

 private:
  std::string previous_;
};

// Test hook: the work this layer did since the process started, so that a
// test can see how the checks of an export grow with its size. Existence
// checks are GetFileAttributes calls; folder reads are the whole-folder
// listings that the POSIX name index made (0 on Windows, where the system
// answers lookups itself).
struct FileLayerCounts {
  uint64_t attributeQueries = 0;
  uint64_t folderReads = 0;
};
FileLayerCounts FileLayerWorkCounts();

}  // namespace platform
