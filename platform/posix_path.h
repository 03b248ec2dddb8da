// POSIX only, private to the platform layer: the bridge between the core's
// paths (8-bit text, backslashes, letter case ignored) and the system's.
// NativePath resolves through the process's name index (nameindex/); the
// *_posix.cc files call these before they hand a path to the system.
#pragma once
#include <string>

namespace platform {
namespace posix {

// The system path for a core path: backslashes become slashes and every
// component that does not exist with the given letter case is replaced by an
// existing entry whose name differs only in case. Components that do not
// exist at all are kept as given, so a new file gets the case it was named
// with.
std::string NativePath(const std::string& corePath);

// A system path in the core's form (slashes become backslashes).
std::string CorePath(const std::string& nativePath);

}  // namespace posix
}  // namespace platform
