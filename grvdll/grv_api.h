// The storage engine's C interface: the functions the add-on binds by name
// (argument orders and results as the host's engine has them) and the
// calling convention. Handles and entries are 32-bit values, 0 meaning none;
// texts are 8-bit; paths are engine paths with backslashes
// ("\Organizer\data\Home\News").
#pragma once
#include <cstdint>

#if defined(_WIN32)
#define GRV_CALL __stdcall
#else
#define GRV_CALL
#endif

extern "C" {

typedef uint32_t GrvHandle;  // database handle
typedef uint32_t GrvEntry;   // folder or file entry

// The enumeration callback: is-folder byte, entry name, second text (the
// entry's hint), attribute bits, the caller's context. Returns true to go on.
typedef uint8_t(GRV_CALL* GrvEnumCallback)(uint8_t isFolder, const char* name, const char* second,
                                           int32_t attributes, void* context);

typedef GrvHandle(GRV_CALL* grv_open_ex_fn)(const char* path, uint8_t readOnly, int32_t reserved,
                                            int32_t offset);
typedef void(GRV_CALL* grv_close_fn)(GrvHandle db);
typedef uint8_t(GRV_CALL* grv_islocked_fn)(GrvHandle db);
typedef GrvEntry(GRV_CALL* grv_get_folder_fn)(GrvHandle db, const char* path, int32_t reserved);
typedef GrvEntry(GRV_CALL* grv_get_file_fn)(GrvHandle db, const char* path, int32_t reserved);
typedef GrvEntry(GRV_CALL* grv_folder_getfile_fn)(GrvEntry folder, const char* name,
                                                  int32_t reserved);
typedef int32_t(GRV_CALL* grv_folder_subfoldercount_fn)(GrvEntry folder, int32_t flag);
typedef uint8_t(GRV_CALL* grv_enum_entries_fn)(GrvHandle db, const char* path,
                                               GrvEnumCallback callback, uint8_t flag,
                                               void* context);
typedef const char*(GRV_CALL* grv_entry_gethint_fn)(GrvEntry entry);
typedef uint32_t(GRV_CALL* grv_entry_getappattr_fn)(GrvEntry entry);
// Fills a 16-byte record beginning with 16-bit year, month, day (then hour,
// minute, second, milliseconds, 0); nonzero on success.
typedef int32_t(GRV_CALL* grv_entry_gettime_fn)(void* record16, GrvEntry entry, int32_t flag);
// Negative: failure; 1: success.
typedef int32_t(GRV_CALL* grv_export_file_fn)(GrvHandle db, const char* path, const char* target);
typedef int32_t(GRV_CALL* grv_file_exportto_fn)(GrvEntry file, const char* target);
typedef const char*(GRV_CALL* grv_error_text_fn)(void);

}  // extern "C"
