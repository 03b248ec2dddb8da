#include "base/files.h"

#include <vector>

#include "base/misuse.h"
#include "base/autostrings.h"
#include "platform/fs.h"

namespace {

// Path buffers of the system services the add-on was written against.
constexpr size_t kMaxTempFolder = 260;

// Gives 7 for "C:\dir\a.txt", 2 for "C:a.txt" and 0 without a separator. A path that ends in a
// separator gives its own length, which means an empty name. A forward slash does not separate.
size_t NamePartStart(const std::string& path) {
  size_t separator = path.find_last_of("\\:");
  return separator == std::string::npos ? 0 : separator + 1;
}

// Position of the extension's dot, or npos.
size_t ExtensionStart(const std::string& path) {
  size_t dot = path.rfind('.');
  // A dot in a folder name does not count: in "C:\v1.2\readme" the dot is at 5 but the name starts
  // at 8. A leading dot does, so ".profile" is all extension.
  return dot != std::string::npos && dot >= NamePartStart(path) ? dot : std::string::npos;
}

}  // namespace

// ---- TTempFile ----

TTempFile::TTempFile(const char* folder, const char* prefix, bool absolute)
    : FPrefix(IsNullOrEmpty(prefix) ? "~zq" : prefix) {
  // The absolute flag matters only when a folder is given; a relative folder is placed below the
  // temporary folder.
  if (IsNullOrEmpty(folder)) {
    GetTempFolder(FFolder);
  } else if (!absolute) {
    GetTempFolder(FFolder);
    FFolder.AppendPath(folder);
  } else {
    FFolder = folder;
  }
}

std::string TTempFile::MakeName() {
  std::string name;
  const std::string folder = FFolder.Str(), prefix = FPrefix.Str();
  if (!platform::MakeTempFileName(folder, prefix, &name)) {
    const int code = platform::LastError();
    name.clear();
    if (!PathExists(folder)) {
      if (!platform::CreateDirectory(folder)) throw EMisuse("temporary folder cannot be made");
      if (!platform::MakeTempFileName(folder, prefix, &name))
        throw EMisuse("no temporary name in a new folder");
    } else {
      platform::SetLastError(code);  // for the caller to say why there is no name
    }
  }
  FLastName = name.c_str();
  return FLastName.Str();
}

// ---- TAutoRemoveFile ----

TAutoRemoveFile::TAutoRemoveFile(const char* path, bool clearReadOnly)
    : FPath(path), FClearReadOnly(clearReadOnly) {}

// Acts on whatever is at the path when the scope ends, even a file created after this object. An
// empty path, a missing file or a folder is left alone.
TAutoRemoveFile::~TAutoRemoveFile() {
  const std::string path = FPath.Str();
  // One look at the file tells all: whether it is there, is a folder, is
  // read-only (a flag that is off needs no clearing).
  uint32_t attributes =
      path.empty() ? platform::kInvalidAttributes : platform::GetFileAttributes(path);
  if (attributes == platform::kInvalidAttributes || (attributes & platform::kAttrDirectory)) return;
  // Has to come before the delete, because Windows refuses to delete a read-only file.
  if (FClearReadOnly && (attributes & platform::kAttrReadOnly)) SetReadOnly(path, false);
  platform::DeleteFile(path);
}

// ---- Paths ----

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Without a folder the name is returned as it is, leading backslashes included.
  if (folder.empty()) return name;
  // Built in one string: folders of deep items are long.
  size_t keep = folder.size(), skip = 0;
  while (keep > 0 && folder[keep - 1] == '\\') --keep;
  while (skip < name.size() && name[skip] == '\\') ++skip;
  std::string path;
  path.reserve(keep + 1 + name.size() - skip);
  // Exactly one backslash ends up between the parts, however many either side had: "C:\a\" and
  // "\b.txt" give "C:\a\b.txt".
  path.append(folder, 0, keep).append(1, '\\').append(name, skip, std::string::npos);
  return path;
}

std::string StripLeadingBackslash(const std::string& path, bool all) {
  size_t cut = 0;
  while (cut < path.size() && path[cut] == '\\' && (all || cut == 0)) ++cut;
  return path.substr(cut);
}

std::string StripTrailingBackslash(const std::string& path, bool all) {
  // Without all, the loop stops after one step, because keep then no longer equals the full size.
  size_t keep = path.size();
  while (keep > 0 && path[keep - 1] == '\\' && (all || keep == path.size())) --keep;
  return path.substr(0, keep);
}

std::string ModuleFileName(platform::ModuleRef module) {
  return platform::ModuleFileName(module, 2047);
}

std::string ModuleFolder() { return ExtractFilePath(ModuleFileName(0)); }

bool PathExists(const std::string& path) {
  return !path.empty() && platform::GetFileAttributes(path) != platform::kInvalidAttributes;
}

uint32_t GetAttributes(const std::string& path) {
  uint32_t attributes = platform::GetFileAttributes(path);
  // Testing a flag on a missing path thus comes out false. A 0 does not show whether the path
  // exists; PathExists does.
  return attributes == platform::kInvalidAttributes ? 0 : attributes;
}

bool SetAttributes(const std::string& path, uint32_t attributes) {
  return platform::SetFileAttributes(path, attributes);
}

bool SetReadOnly(const std::string& path, bool on) {
  uint32_t attributes = platform::GetFileAttributes(path);
  if (attributes == platform::kInvalidAttributes) return false;
  attributes =
      on ? (attributes | platform::kAttrReadOnly) : (attributes & ~platform::kAttrReadOnly);
  // The "normal" bit is valid only alone; an empty set means exactly that.
  if (on)
    attributes &= ~platform::kAttrNormal;
  else if (attributes == 0)
    attributes = platform::kAttrNormal;
  return platform::SetFileAttributes(path, attributes);
}

bool GetTempFolder(std::string& out) {
  std::string folder;
  // An overlong folder counts as a failure, and out is assigned only on success.
  if (!platform::GetTempFolder(&folder) || folder.size() > kMaxTempFolder) return false;
  out = folder;
  return true;
}

bool GetTempFolder(TMyString& out) {
  std::string folder;
  if (!GetTempFolder(folder)) return false;
  out = folder.c_str();
  return true;
}

// Following these entries would lead the recursive listing back to the same folder or its parent
// without end.
bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

void ListFiles(TAutoStrings& list, const std::string& folder, const std::string& mask,
               bool recursive) {
  std::vector<platform::DirEntry> entries;
  platform::ListDirectory(folder, mask, &entries);
  for (const platform::DirEntry& entry : entries)
    if (!entry.isDirectory) list.Add(JoinPath(folder, entry.name));
  if (!recursive) return;
  TAutoStrings subfolders;
  ListSubfolders(subfolders, folder, "*.*");
  for (int i = 0; i < subfolders.Count(); ++i) ListFiles(list, subfolders.Get(i), mask, true);
}

void ListSubfolders(TAutoStrings& list, const std::string& folder, const std::string& mask) {
  std::vector<platform::DirEntry> entries;
  platform::ListDirectory(folder, mask, &entries);
  for (const platform::DirEntry& entry : entries)
    if (entry.isDirectory && !IsDotEntry(entry.name)) list.Add(JoinPath(folder, entry.name));
}

std::string ExtractFileName(const std::string& path) { return path.substr(NamePartStart(path)); }

// Keeps the trailing separator, so this result followed by ExtractFileName gives the whole path
// again.
std::string ExtractFilePath(const std::string& path) { return path.substr(0, NamePartStart(path)); }

std::string ExtractFileExt(const std::string& path) {
  size_t dot = ExtensionStart(path);
  return dot == std::string::npos ? std::string() : path.substr(dot);
}

// The new extension must bring its own dot: "a.txt" with ".bak" becomes "a.bak". A path without an
// extension just gets it appended, and an empty one removes the old.
std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  size_t dot = ExtensionStart(path);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}
