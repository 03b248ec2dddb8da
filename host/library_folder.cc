/*
 * Turns a library name into a full path by trying the program's own folder first and then, where
 * the build names one, an installed folder relative to it. FindLibrary takes its order from
 * LibraryCandidates, and HostLibraryFile supplies the running program's folder.
 */
#include "host/library_folder.h"

#include <filesystem>

#include "grvdll/sys.h"

#ifndef KYX_LIBRARY_FOLDER
#define KYX_LIBRARY_FOLDER ""
#endif

namespace kyxhost {

std::vector<std::string> LibraryCandidates(const std::string& exeFolder, const std::string& name) {
  const std::string file = name + grv::sys::kLibrarySuffix;
  const std::string sep = grv::sys::kSeparator;
  std::vector<std::string> candidates = {exeFolder + sep + file};
  const std::string installed = KYX_LIBRARY_FOLDER;
  if (!installed.empty()) candidates.push_back(exeFolder + sep + installed + sep + file);
  return candidates;
}

std::string FindLibrary(const std::string& exeFolder, const std::string& name) {
  const std::vector<std::string> candidates = LibraryCandidates(exeFolder, name);
  for (const std::string& candidate : candidates) {
    // With an error_code the check returns false instead of throwing, so a failed lookup just
    // moves on to the next candidate.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(candidate, ignored)) return candidate;
  }
  return candidates.front();
}

std::string HostLibraryFile(const std::string& name) {
  return FindLibrary(grv::sys::ExecutableFolder(), name);
}

}  // namespace kyxhost
