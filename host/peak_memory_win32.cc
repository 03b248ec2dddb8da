// Reads the peak working set, already in bytes, from the process's memory counters; cb must hold
// the structure's size first.
#define PSAPI_VERSION 2  // K32GetProcessMemoryInfo, in kernel32
#include <windows.h>
#include <psapi.h>

#include "host/peak_memory.h"

namespace kyxhost {

uint64_t PeakMemoryBytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

}  // namespace kyxhost
