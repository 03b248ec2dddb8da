// The version an add-on's library file carries, as kyx about shows it: on
// Windows its version resource (the product version a file-properties
// dialog shows), on Linux the version line the build writes into the
// library. The file is only read, never loaded.
#pragma once
#include <string>

namespace kyxhost {

// "1.5.0"; empty when the file has none or cannot be read.
std::string AddonFileVersion(const std::string& path);

// The version of the line after the first WEBLOOM_VERSION_MARK in bytes that
// is ended by a line feed and made of digits and dots; empty when there is none.
std::string VersionAfterMark(const std::string& bytes);

}  // namespace kyxhost
