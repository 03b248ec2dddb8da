// The four functions the add-on library exports, as a host loads them by
// name. Windows: the standard calling convention (__stdcall, the callee
// removes the arguments) under exactly these undecorated names. Linux: plain
// C functions under the same names; nothing else is exported.
//
// Buffers belong to the host. Nothing thrown inside the add-on leaves these
// functions.
#pragma once
#include <cstdint>

#if defined(_WIN32)
#define TSQ_ADDON_CALL __stdcall
#else
#define TSQ_ADDON_CALL
#endif

extern "C" {

// a + b, wrapping at 32 bits: the host's check that the calling convention
// matches.
typedef int32_t(TSQ_ADDON_CALL* TsqAddonCheckDllFn)(int32_t a, int32_t b);
// Writes the description (cut to length - 1 characters, terminated); 0.
// Writes nothing when buffer is null or length is below 1.
typedef int32_t(TSQ_ADDON_CALL* TsqAddonDescriptionFn)(char* buffer, int32_t length);
// Writes the menu registration text (cut, terminated) and returns the menu
// entry counter afterwards; -1 and nothing done for a null buffer. A length
// below 1 writes nothing, but the entries are still counted.
typedef int32_t(TSQ_ADDON_CALL* TsqAddonQueryInterfaceFn)(char* buffer, int32_t length);
// The registered command: parameter block (may be null) and result buffer
// (may be null, otherwise at least 14 bytes); 0 after a completed export,
// -1 otherwise.
typedef int32_t(TSQ_ADDON_CALL* TsqAddonCommandFn)(const char* params, char* result);

}  // extern "C"

constexpr const char kTsqCheckDllName[] = "_tsq_addon_checkdll";
constexpr const char kTsqDescriptionName[] = "_tsq_addon_description";
constexpr const char kTsqQueryInterfaceName[] = "_tsq_addon_queryinterface";
constexpr const char kTsqExportCommandName[] = "_tsq_addon_kyx2webloom";
