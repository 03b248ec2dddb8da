// libFuzzer target over the JSON reader of kyx build: any bytes parse to a
// value or give a positioned error; a value written out again parses to the
// same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  using kyxhost::json::Dump;
  using kyxhost::json::Parse;
  std::string dumped;
  try {
    dumped = Dump(Parse(text));
  } catch (const kyxhost::PositionedError& e) {
    if (e.line() < 1 || e.column() < 1) __builtin_trap();
    return 0;
  }
  try {
    if (Dump(Parse(dumped)) != dumped) __builtin_trap();
  } catch (const kyxhost::PositionedError&) {
    __builtin_trap();  // what the reader wrote it must read
  }
  return 0;
}
