// The room left on the volume of a folder, as the system tells it: what a
// write by this user may still take (quotas and reserved blocks counted).
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// What a write may still take there, and the size of the whole volume (0
// for a file system that holds no data of its own, as /proc). False, with
// the error code set, when the system cannot tell (no such folder).
bool FreeDiskSpace(const std::string& folder, int64_t* freeBytes, int64_t* totalBytes);

}  // namespace platform
