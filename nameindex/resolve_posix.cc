#include "nameindex/resolve_posix.h"

#include <errno.h>

#include <vector>

#include "textops/ascii.h"

namespace nameindex {
namespace {

bool IsDotStep(const std::string& p, size_t start, size_t length) {
  return (length == 1 && p[start] == '.') || (length == 2 && p.compare(start, 2, "..") == 0);
}

// A path whose folder part is a folder path as the index knows folders by,
// with a last name to look up: a separator before the last name but not at
// the start or the end, and no empty, "." or ".." names.
bool IsPlain(const std::string& p, size_t lastSlash) {
  if (lastSlash == std::string::npos || lastSlash == 0 || lastSlash + 1 == p.size()) return false;
  for (size_t start = p[0] == '/' ? 1 : 0; start <= p.size();) {
    size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    if (end == start || IsDotStep(p, start, end - start)) return false;
    start = end + 1;
  }
  return true;
}

// Name by name: a name that is not there as written is looked up in its
// folder's index; nothing below a missing name can exist.
void Walk(const std::string& native, FolderIndex& index, Resolved* r) {
  std::string cur = native[0] == '/' ? "/" : "";
  r->exists = true;
  struct stat st;
  for (size_t pos = 0; pos < native.size();) {
    size_t slash = native.find('/', pos);
    if (slash == std::string::npos) slash = native.size();
    std::string part = native.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;
    std::string candidate = JoinNative(cur, part);
    std::string actual;
    if (!r->exists || part == "." || part == ".." || lstat(candidate.c_str(), &st) == 0) {
      cur = candidate;
    } else if (index.Find(cur.empty() ? "." : cur, part, &actual)) {
      cur = JoinNative(cur, actual);
    } else {
      r->exists = false;  // this and the remaining names are kept as given
      cur = candidate;
    }
  }
  if (cur.empty()) cur = native;
  if (native.back() == '/' && cur.back() != '/') cur += '/';
  r->path = cur;
  r->folderThere = r->exists;
}

}  // namespace

void SplitNative(const std::string& path, std::string* folder, std::string* leaf) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) {  // "" or only separators
    *folder = path.empty() ? "." : "/";
    leaf->clear();
    return;
  }
  size_t slash = path.find_last_of('/', end);
  if (slash == std::string::npos) {
    *folder = ".";
    *leaf = path.substr(0, end + 1);
  } else {
    *folder = slash == 0 ? "/" : path.substr(0, slash);
    *leaf = path.substr(slash + 1, end - slash);
  }
}

Resolved Resolve(const std::string& corePath, FolderIndex& index) {
  Resolved r;
  std::string native = textops::WithSlashes(corePath);
  if (native.empty()) {
    errno = ENOENT;
    return r;
  }
  size_t lastSlash = native.find_last_of('/');
  bool plain = IsPlain(native, lastSlash);
  FolderIndex::Known known = FolderIndex::Known::kUnwatched;
  std::string actual;
  struct stat st;
  if (plain &&
      (known = index.FindInWatched(native.substr(0, lastSlash), native.substr(lastSlash + 1),
                                   &actual, &r.status)) != FolderIndex::Known::kUnwatched) {
    // A name in a folder whose index a watch keeps exact (the output
    // folder of an export).
    r.exists = r.haveStatus = known == FolderIndex::Known::kFound;
    r.path = r.exists ? native.substr(0, lastSlash + 1) + actual : native;
    r.folderThere = true;
  } else if (lstat(native.c_str(), &st) == 0) {
    r.path = native;
    r.exists = r.folderThere = r.haveStatus = true;
    r.status = st;
  } else if (plain && lstat(native.substr(0, lastSlash).c_str(), &st) == 0) {
    // The folder is there as written (the common case: a name looked up in
    // an output folder): only the last name needs the index, and the walk
    // would reach the same entry.
    std::string folder = native.substr(0, lastSlash), leaf = native.substr(lastSlash + 1);
    r.haveFolderStatus = true;
    r.folderStatus = st;
    r.folderThere = S_ISDIR(st.st_mode);
    r.exists = index.Find(folder, leaf, &actual, &r.status, &r.folderStatus);
    r.haveStatus = r.exists;
    r.path = r.exists ? folder + "/" + actual : native;
  } else {
    Walk(native, index, &r);
  }
  SplitNative(r.path, &r.folder, &r.leaf);
  return r;
}

}  // namespace nameindex
