// The library that the platform tests load: one plain function and one that
// reports the module file name seen from inside the library.
#include <cstring>

#include "platform/fs.h"

#ifdef _WIN32
#define KYX_TESTLIB_EXPORT extern "C" __declspec(dllexport)
#else
#define KYX_TESTLIB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

KYX_TESTLIB_EXPORT int kyx_testlib_twice(int value) { return 2 * value; }

// Copies ModuleFileName(0) as seen from this library into out (size bytes).
KYX_TESTLIB_EXPORT void kyx_testlib_module_name(char* out, int size) {
  std::string name = platform::ModuleFileName(0);
  std::strncpy(out, name.c_str(), static_cast<size_t>(size));
  out[size - 1] = 0;
}
