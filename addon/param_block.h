// The host's parameter block: one NUL-terminated text of key=value lines that
// the host passes to the export command, and the lookups the add-on makes in
// it. The host owns the block; the add-on only reads it while the host's call
// runs.
//
// Grammar as the add-on reads it: lines end at "\n" only (a "\r" before it
// stays in the value); only the first 32767 characters of a line count; empty
// lines and lines without "=" are skipped; the key is what stands before the
// first "=", trimmed of blanks and control characters; the value is the rest,
// untrimmed. Keys compare ignoring ASCII case; the first matching line wins.
// A line whose trimmed key is longer than 4095 characters matches no key.
//
// Process-wide state: the block of the export command that is running,
// recorded by that command for as long as the host's call lasts (the host
// owns it and may free it once the call returns), which the translated-text
// request reads. The host main window that the request is sent to is the
// application window of base/errors.h, which the export command sets from
// the block.
#pragma once
#include <cstdint>
#include <string>

// Only the first kParamLineLimit characters of a line take part.
constexpr int kParamLineLimit = 32767;
// Keys longer than this never match.
constexpr int kParamKeyLimit = 4095;

// True and the raw value, cut to size - 1 characters, when key is present;
// the buffer is zero-filled first. False and nothing written when block, key
// or buffer is null or size is below 1.
bool FindParamValue(const char* block, const char* key, char* buffer, int size);

// The value of key as a signed 32-bit number, or defaultValue when the key
// is absent. Leading blanks and control characters are skipped (only those
// gives the default); "0x"/"0X" followed by at least one more character reads
// hexadecimal digits (none gives the default); anything else reads an
// optionally signed decimal number up to the first other character (no
// digits give 0). Numbers out of range saturate as the C library's
// conversions do: hexadecimal at 0xFFFFFFFF (read as -1), decimal at the
// limits of int32.
int32_t GetParamInt(const char* block, const char* key, int32_t defaultValue);

// The same grammar at the width of a pointer, for the window and module
// handles of the block: hexadecimal saturates at UINTPTR_MAX, decimal at the
// limits of intptr_t, and the number's bits are the result. On 32-bit
// Windows this is GetParamInt's number reinterpreted as unsigned; on 64-bit
// Linux a library handle does not fit in 32 bits.
uintptr_t GetParamPtr(const char* block, const char* key, uintptr_t defaultValue);

// The raw value of key, untrimmed, or defaultValue when the key is absent.
std::string GetParamText(const char* block, const char* key, const std::string& defaultValue);

// The recorded parameter block; null while no export command runs.
void RecordParamBlock(const char* block);
const char* RecordedParamBlock();

// Records block for its lifetime, the length of one host call, and clears
// the record when it ends, however it ends.
class TRecordedParamBlock {
 public:
  explicit TRecordedParamBlock(const char* block) { RecordParamBlock(block); }
  ~TRecordedParamBlock() { RecordParamBlock(nullptr); }
  TRecordedParamBlock(const TRecordedParamBlock&) = delete;
  TRecordedParamBlock& operator=(const TRecordedParamBlock&) = delete;
};

// The host's translation of the message msgId, asked for with the message
// numbered "MainWindow.WM_LOCALE_MSG" in the recorded block, sent to the
// application window when it is a window (wParam the id text, lParam a
// zero-filled 2049-byte buffer). defaultText when nothing was sent or the
// host answered 0 or less. A null msgId gives defaultText.
std::string GetLocaleText(const char* msgId, const std::string& defaultText);
