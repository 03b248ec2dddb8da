// The template pack appended to the add-on's own library file: the reader
// that finds it (FindPackEntry), the writer that appends it (AppendPackFiles),
// the checksum that marks its members (StreamChecksum), and the closer that
// releases the pack once the engine has opened it (__TAutoCloseTemplPack).
//
// File layout: the library file unchanged; the packed files one after
// another; the index text (TMySettings lines "name.pos", "name.len",
// "name.adler" joined with "\r\n"); then a 12-byte trailer of three
// little-endian 32-bit values: T (offset of the index), N (its length) and
// the magic 0x01317F1A. A reader starts from the end of the file.
//
// The reader trusts nothing it reads: a trailer whose index would reach past
// the end of the file (or into the trailer) raises the stream read error
// before anything is allocated or read, and an entry whose bytes would not
// lie between the start of the file and the index counts as not found.
//
// Reader and writer hold no state beyond their call; the closer owns one
// engine handle.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "grvdll/grv_api.h"

class TMyStream;

constexpr uint32_t kPackTrailerMagic = 0x01317F1A;
constexpr int kPackTrailerSize = 12;
// Files shorter than this hold no pack.
constexpr int kPackMinFileSize = 100;
// The name of the template database inside the add-on's file.
constexpr const char* kTemplPackName = "loomwebtempl.kyx";

// One located or written pack member.
struct __TPackFileEntry {
  int32_t Position = -1;
  int32_t Length = -1;
  uint32_t Checksum = 0;
  // The full path of the packed file for the writer; empty for the reader.
  std::string Name;
};

// The Adler-32 arithmetic with both sums starting at 0: over count bytes of
// stream from its position, in blocks of 131072 bytes; checksum is the
// running value (start it at 0). A stream shorter than count raises the
// stream read error. "abc" gives 0x024A0126, no bytes 0.
void StreamChecksum(TMyStream& stream, int count, uint32_t& checksum);

// True and entry's position, length and checksum 0 when file ends with a
// trailer whose index names packName (its file-name part) with positive
// ".pos" and ".len" values. Files too short, a wrong magic, T or N not above
// 0 and missing or non-positive values give false without a message. A file
// that cannot be opened, or an index that does not fit in the file, raises
// the stream error.
bool FindPackEntry(const std::string& file, const std::string& packName, __TPackFileEntry& entry);

// Writes target: a copy of source, then every file of files in order, the
// index text and the trailer. Files with the same file-name part share their
// three index lines (the later file's values win). Any open, read or write
// failure raises the stream error; target is left as far as it was written.
// The inputs are opened before target is created, so a target that is one
// of the inputs raises the open error and the input stays intact.
void AppendPackFiles(const std::string& source, const std::vector<std::string>& files,
                     const std::string& target);

// Holds the pack handle of one export. When released it closes the handle
// through the current engine binding (when both exist) and empties the
// process-wide pack handle slot.
class __TAutoCloseTemplPack {
 public:
  explicit __TAutoCloseTemplPack(GrvHandle handle = 0) : FHandle(handle) {}
  ~__TAutoCloseTemplPack();
  __TAutoCloseTemplPack(const __TAutoCloseTemplPack&) = delete;
  __TAutoCloseTemplPack& operator=(const __TAutoCloseTemplPack&) = delete;

  // Takes handle; another one already held is closed first (the pack handle
  // slot is not touched).
  void Take(GrvHandle handle);
  GrvHandle Handle() const { return FHandle; }

 private:
  void CloseHandle();
  void Close();

  GrvHandle FHandle;
};
