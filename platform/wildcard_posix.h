// POSIX only, private to the platform layer: the wildcard masks of folder
// listings, matched as FindFirstFile matches them.
#pragma once
#include <string>

namespace platform {
namespace posix {

// "*" any run, "?" one character, letters without regard to ASCII case; a
// mask ending in ".*" also matches names without that extension ("a.*"
// matches "a") and one ending in "." matches names without a dot. An empty
// mask matches nothing.
bool MaskMatches(const std::string& mask, const std::string& name);

}  // namespace posix
}  // namespace platform
