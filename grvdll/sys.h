// The few operating-system services of the engine and its tools: reading a
// file at positions, writing a file atomically (a temporary file beside the
// target, renamed over it only when complete), folders, file times and
// folder listings. sys_posix.cc and sys_win32.cc implement it; nothing else
// of the engine calls the system.
//
// Paths given to ToNativePath are 8-bit texts with backslashes, as the host
// passes them. Windows takes them as they are. On POSIX they go through the
// name index's resolver (nameindex/resolve_posix.h): backslashes become
// slashes and every name that exists is matched without regard to letter
// case, as Windows would. The folders and files this layer makes or removes
// are told to that index.
//
// Every other function takes a native path. Failures return false and leave
// the system's error code for LastErrorCode() (errno / GetLastError()).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "grvdll/db_format.h"

namespace grv {
namespace sys {

int LastErrorCode();
// The system's text for an error code.
std::string DescribeError(int code);

// What is at a path (through links): nothing, a folder, or something else.
enum class EntryKind { kNone, kFolder, kOther };
// What ToNativePath learned of the path it returned.
struct PathFacts {
  EntryKind kind = EntryKind::kNone;
  bool folderThere = false;  // the folder that holds it is known to exist
  bool emptyFile = false;    // it was seen just now as an empty regular file, not a link
};

// facts, when given, is filled in (what a caller would otherwise ask the
// system for once more).
std::string ToNativePath(const std::string& path, PathFacts* facts = nullptr);

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool Open(const std::string& nativePath);
  bool Size(uint64_t* size) const;
  // True only when all size bytes were read.
  bool ReadAt(uint64_t offset, void* buffer, size_t size) const;
  // Sequential read; *got 0 at the end of the file.
  bool Read(void* buffer, size_t size, size_t* got);

 private:
  intptr_t handle_ = -1;
};

class AtomicFile {
 public:
  AtomicFile() = default;
  // Removes the temporary file unless Commit succeeded.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file in the target's folder (which must exist).
  bool Create(const std::string& nativeTarget);
  // As Create, except for a target that exists as an empty regular file
  // (the empty file a temporary name reserves, which is where an export
  // usually goes): that one is written in place, Commit only closes it, and
  // without a Commit it is cut back to empty, so a failure still leaves it as
  // it was. Writing in place, not renaming a new file over the target,
  // because on ext4 such a rename pushes the file's data to disk at once.
  // seenEmpty: the caller saw the target as an empty regular file just now
  // (PathFacts::emptyFile), so it is opened without being looked at again,
  // cut to empty on opening. Windows: Create.
  bool CreateInPlaceIfEmpty(const std::string& nativeTarget, bool seenEmpty = false);
  // As Create, for a target that is not there: it is made under its own name
  // at once (exclusively: an entry that appeared meanwhile is left alone and
  // Create used instead), Commit only closes it, and without a Commit it is
  // removed again. No rename, because on ext4 a rename's cost grows with the
  // size of the folder, and nobody else expects the new name's contents yet.
  // Windows: Create.
  bool CreateNew(const std::string& nativeTarget);
  bool Write(const void* data, size_t size);
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  // Closes and renames over the target; durable also flushes the file (and
  // on POSIX its folder) to disk first, which costs milliseconds.
  bool Commit(bool durable);

 private:
  intptr_t handle_ = -1;
  std::string target_;
  std::string temp_;
  bool committed_ = false;
  bool inPlace_ = false;  // writing the target itself (CreateInPlaceIfEmpty)
  bool madeNew_ = false;  // writing a target made by CreateNew
};

// Creates the missing folders above a file path, from the deepest existing
// one down; removes nothing, also when it fails half-way.
bool CreateParentFolders(const std::string& nativePath);
bool MakeFolder(const std::string& nativePath);
bool IsFolder(const std::string& nativePath);
EntryKind KindOf(const std::string& nativePath);
// True when both paths name one existing file, however each is spelt
// (another letter case on Windows, a link, "..").
bool SameFile(const std::string& nativePathA, const std::string& nativePathB);
bool ModifiedTime(const std::string& nativePath, TimeRecord* time);
TimeRecord LocalTimeNow();

struct FolderItem {
  enum Kind { kFile, kFolder, kOther };
  std::string name;
  Kind kind = kFile;
};
// The items of a folder (without "." and ".."), in no particular order.
// Links to files count as files; links to folders (which could make a walk
// loop), devices and the like are kOther.
bool ListFolder(const std::string& nativePath, std::vector<FolderItem>* items);

// Dynamic libraries (dlopen / LoadLibraryA). OpenLibrary gives nullptr and
// an error text on failure.
void* OpenLibrary(const std::string& nativePath, std::string* error);
void* FindSymbol(void* library, const char* name);
void CloseLibrary(void* library);
// ".so" / ".dll", "" / ".exe", and the separator of native paths.
extern const char kLibrarySuffix[];
extern const char kExecutableSuffix[];
extern const char kSeparator[];
// The system's folder for temporary files, with no trailing separator.
std::string TempFolder();
unsigned ProcessId();
bool RemoveFile(const std::string& nativePath);
// The folder of the running executable, with no trailing separator.
std::string ExecutableFolder();

}  // namespace sys
}  // namespace grv
