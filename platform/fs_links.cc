// The output folder that writes stay inside, and the walk over the folders
// between it and a path. The folders a check passes stay held (HoldEntry)
// until the next check, so that the change it was made for meets them as
// they were checked. The platforms' file layers say what an entry is
// (links::KindOfEntry) and refuse their writes when PassesThroughLink holds.
#include <string>

#include "platform/fs.h"
#include "platform/fs_links.h"
#include "textops/ascii.h"

namespace platform {
namespace {

std::string& OutputFolderSlot() {
  static std::string folder;
  return folder;
}

bool SameFolderChar(char a, char b) {
  if (textops::IsPathSeparator(a) && textops::IsPathSeparator(b)) return true;
  return links::FolderNamesIgnoreCase() ? textops::AsciiLower(a) == textops::AsciiLower(b) : a == b;
}

// Where the part of path below folder starts (after its separators), or
// npos when path is not below folder.
size_t BelowFolder(const std::string& path, const std::string& folder) {
  size_t length = folder.size();
  while (length > 0 && textops::IsPathSeparator(folder[length - 1])) --length;
  if (length == 0 || path.size() <= length || !textops::IsPathSeparator(path[length]))
    return std::string::npos;
  for (size_t i = 0; i < length; ++i)
    if (!SameFolderChar(path[i], folder[i])) return std::string::npos;
  size_t at = length;
  while (at < path.size() && textops::IsPathSeparator(path[at])) ++at;
  return at;
}

}  // namespace

void SetOutputFolder(const std::string& folder) {
  links::ReleaseHeld();
  OutputFolderSlot() = folder;
}

const std::string& OutputFolder() { return OutputFolderSlot(); }

bool PassesThroughLink(const std::string& path) {
  // The folders of the check before were held for the change it was for.
  links::ReleaseHeld();
  size_t at = BelowFolder(path, OutputFolder());
  if (at == std::string::npos) return false;
  // Each folder between, from the top: below a missing one nothing is there
  // yet that could lead elsewhere.
  for (size_t end = path.find_first_of("\\/", at); end != std::string::npos;
       end = path.find_first_of("\\/", end + 1)) {
    if (textops::IsPathSeparator(path[end - 1])) continue;  // a doubled separator
    links::EntryKind kind = links::HoldEntry(path.substr(0, end));
    if (kind == links::EntryKind::kNone) return false;
    if (kind == links::EntryKind::kLink) {
      SetLastError(LinkRefusedError());
      return true;
    }
  }
  return false;
}

}  // namespace platform
