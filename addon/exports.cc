// The library's four exports. Each is a thin guard: every exception stops
// here, so nothing unwinds into the host.
#include <type_traits>

#include "addon/addon_api.h"
#include "addon/export_command.h"
#include "addon/host_texts.h"

// Linux: the version script exports only these names; the attribute keeps
// them visible should the library be built with hidden visibility. Windows:
// the .def file names the exports.
#if defined(_WIN32)
#define TSQ_ADDON_EXPORT
#else
#define TSQ_ADDON_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

TSQ_ADDON_EXPORT int32_t TSQ_ADDON_CALL _tsq_addon_checkdll(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

TSQ_ADDON_EXPORT int32_t TSQ_ADDON_CALL _tsq_addon_description(char* buffer, int32_t length) {
  try {
    CopyToHostBuffer(AddonDescription(), buffer, length);
  } catch (...) {
  }
  return 0;
}

TSQ_ADDON_EXPORT int32_t TSQ_ADDON_CALL _tsq_addon_queryinterface(char* buffer, int32_t length) {
  if (buffer == nullptr) return -1;
  try {
    CopyToHostBuffer(MenuRegistrationText(), buffer, length);
    return MenuEntryCounter();
  } catch (...) {
    return -1;
  }
}

TSQ_ADDON_EXPORT int32_t TSQ_ADDON_CALL _tsq_addon_kyx2webloom(const char* params, char* result) {
  try {
    return RunExportCommand(params, result);
  } catch (...) {
    return -1;
  }
}

}  // extern "C"

// The types a host calls through must be exactly those of the definitions.
static_assert(std::is_same<decltype(&_tsq_addon_checkdll), TsqAddonCheckDllFn>::value, "");
static_assert(std::is_same<decltype(&_tsq_addon_description), TsqAddonDescriptionFn>::value, "");
static_assert(std::is_same<decltype(&_tsq_addon_queryinterface), TsqAddonQueryInterfaceFn>::value,
              "");
static_assert(std::is_same<decltype(&_tsq_addon_kyx2webloom), TsqAddonCommandFn>::value, "");
