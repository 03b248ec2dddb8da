// Path helpers, temporary file names and scoped files.
//
// Paths are the core's: 8-bit text with backslashes (a colon ends a drive
// part). Existence checks go through the platform layer, which ignores
// letter case on both targets. TTempFile holds only texts; the files it
// names stay in place until a TAutoRemoveFile (or the caller) deletes them.
#pragma once
#include <cstdint>
#include <string>

#include "base/mystring.h"
#include "platform/types.h"

class TAutoStrings;

// Makes names of fresh empty temporary files ("~zq" + up to four hex digits
// + ".tmp").
class TTempFile {
 public:
  // A null or empty prefix becomes "~zq". The folder is the system's
  // temporary folder when empty; otherwise that folder joined with folder,
  // or folder itself when absolute. Touches no file.
  explicit TTempFile(const char* folder = nullptr, const char* prefix = "~zq",
                     bool absolute = false);
  // Creates an empty file of a new name in the folder and returns the name.
  // A missing folder is created (one level) first; when that or the second
  // try fails, throws EMisuse. When the system refuses although the
  // folder exists, gives an empty name, with platform::LastError() saying why.
  std::string MakeName();

  const TMyString& Folder() const { return FFolder; }
  const TMyString& Prefix() const { return FPrefix; }
  const TMyString& LastName() const { return FLastName; }

 private:
  TMyString FFolder;
  TMyString FPrefix;
  TMyString FLastName;
};

// Deletes a file (never a folder) when the scope ends, clearing its
// read-only attribute first when asked. Failures are ignored.
class TAutoRemoveFile {
 public:
  TAutoRemoveFile(const char* path, bool clearReadOnly);
  TAutoRemoveFile(const std::string& path, bool clearReadOnly)
      : TAutoRemoveFile(path.c_str(), clearReadOnly) {}
  ~TAutoRemoveFile();
  TAutoRemoveFile(const TAutoRemoveFile&) = delete;
  TAutoRemoveFile& operator=(const TAutoRemoveFile&) = delete;
  const TMyString& Path() const { return FPath; }

 private:
  TMyString FPath;
  bool FClearReadOnly;
};

// folder, exactly one backslash, name: trailing backslashes of folder and
// leading ones of name are dropped; an empty folder gives name, an empty name
// the folder with one trailing backslash. Forward slashes are kept.
std::string JoinPath(const std::string& folder, const std::string& name);
// Without the first (last) character when it is a backslash; with all, as
// long as there is one.
std::string StripLeadingBackslash(const std::string& path, bool all = false);
std::string StripTrailingBackslash(const std::string& path, bool all = false);

// Full file name of module; 0 names the module that holds this code (the
// add-on's own file). At most 2047 characters.
std::string ModuleFileName(platform::ModuleRef module = 0);
// The folder of the add-on's own file, ending with a backslash.
std::string ModuleFolder();

// Files and folders alike; false for an empty path.
bool PathExists(const std::string& path);
// The attribute bits (platform::kAttrReadOnly ...), 0 when there are none.
uint32_t GetAttributes(const std::string& path);
bool SetAttributes(const std::string& path, uint32_t attributes);
// Sets or clears the read-only bit, keeping the others.
bool SetReadOnly(const std::string& path, bool on);
// The system's temporary folder, with its trailing backslash.
bool GetTempFolder(TMyString& out);
bool GetTempFolder(std::string& out);
// "." and "..".
bool IsDotEntry(const std::string& name);

// Adds JoinPath(folder, name) for every file matching mask in folder, in the
// system's order; with recursive, then the same for every subfolder (all of
// them, whatever the mask).
void ListFiles(TAutoStrings& list, const std::string& folder, const std::string& mask,
               bool recursive);
// Adds JoinPath(folder, name) for every subfolder matching mask, without
// "." and "..".
void ListSubfolders(TAutoStrings& list, const std::string& folder, const std::string& mask);

// The part after the last backslash or colon.
std::string ExtractFileName(const std::string& path);
// The part up to and including the last backslash or colon.
std::string ExtractFilePath(const std::string& path);
// From the last dot of the file name on, dot included; empty when none.
std::string ExtractFileExt(const std::string& path);
// path with its extension replaced by ext (which brings its own dot; an
// empty ext removes the extension).
std::string ChangeFileExt(const std::string& path, const std::string& ext);
