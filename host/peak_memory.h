// The most memory this process has had resident at once so far (the high
// mark of its working set), for the memory tests of kyx export: with
// KYX_PEAK_MEMORY_FILE set, kyx export writes the figure there, in bytes,
// when the add-on's command has returned. Linux: getrusage; Windows (also
// under wine): the process's memory counters.
#pragma once
#include <cstdint>
#include <string>

namespace kyxhost {

// In bytes; 0 when the system does not say.
uint64_t PeakMemoryBytes();

// Writes PeakMemoryBytes() as a decimal number into the file that the
// environment variable KYX_PEAK_MEMORY_FILE names, when it names one.
void WritePeakMemoryFileIfAsked();

}  // namespace kyxhost
