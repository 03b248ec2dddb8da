/*
 * Asks getrusage for this process's peak resident size and scales it to bytes; a failure gives 0.
 */
#include <sys/resource.h>

#include "host/peak_memory.h"

namespace kyxhost {

uint64_t PeakMemoryBytes() {
  struct rusage usage = {};
  if (getrusage(RUSAGE_SELF, &usage) != 0 || usage.ru_maxrss <= 0) return 0;
  return static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

}  // namespace kyxhost
