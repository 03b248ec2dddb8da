/*
 * Replaces the file the environment names with one decimal line; an unset or empty name writes
 * nothing.
 */
#include "host/peak_memory.h"

#include <cstdlib>
#include <fstream>

namespace kyxhost {

void WritePeakMemoryFileIfAsked() {
  const char* path = std::getenv("KYX_PEAK_MEMORY_FILE");
  if (path == nullptr || *path == '\0') return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << PeakMemoryBytes() << "\n";
}

}  // namespace kyxhost
