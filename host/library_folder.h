// Where kyx finds the libraries it loads (the add-on and the engine
// stand-in): beside itself, as in a build's bin folder and in the Windows
// folder that ships, or else in the library folder of an installed tree,
// which lies at a fixed place relative to kyx's own folder
// (bin/kyx -> lib/webloom/, set by the build as KYX_LIBRARY_FOLDER).
#pragma once
#include <string>
#include <vector>

namespace kyxhost {

// The places NAME (without its suffix, e.g. "kyx2web") is looked for, in
// order, for a kyx in exeFolder.
std::vector<std::string> LibraryCandidates(const std::string& exeFolder, const std::string& name);

// The first candidate that is a file; the first candidate (beside kyx) when
// none is, so that a message names the usual place.
std::string FindLibrary(const std::string& exeFolder, const std::string& name);

// FindLibrary for the running kyx.
std::string HostLibraryFile(const std::string& name);

}  // namespace kyxhost
