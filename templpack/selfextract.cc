#include "templpack/selfextract.h"

#include <memory>

#include "base/containers.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/streams.h"
#include "engine/grv_wrapper.h"
#include "platform/fs.h"
#include "templpack/mysettings.h"

namespace {

constexpr int kChecksumBlock = 131072;
constexpr uint32_t kAdlerModulus = 65521;

// The index key suffixes, in the order their lines are written.
const char* const kPosSuffix = ".pos";
const char* const kLenSuffix = ".len";
const char* const kAdlerSuffix = ".adler";

uint32_t LoadLittleEndian(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void StoreLittleEndian(uint32_t value, unsigned char* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Index keys use the packed file's name only; "/" counts as a separator too
// so that a path handed over with forward slashes still gives its name.
std::string PackKeyName(const std::string& path) {
  std::string name = ExtractFileName(path);
  std::string::size_type slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

void StreamChecksum(TMyStream& stream, int count, uint32_t& checksum) {
  if (count <= 0) return;
  uint32_t a = checksum & 0xFFFF;
  uint32_t b = checksum >> 16;
  TAutoBytes buffer(kChecksumBlock, 32);
  const unsigned char* data = reinterpret_cast<const unsigned char*>(buffer.Data());
  while (count > 0) {
    int block = count < kChecksumBlock ? count : kChecksumBlock;
    stream.read(buffer.Data(), block);
    for (int i = 0; i < block; ++i) {
      a = (a + data[i]) % kAdlerModulus;
      b = (b + a) % kAdlerModulus;
    }
    count -= block;
  }
  checksum = b << 16 | a;
}

bool FindPackEntry(const std::string& file, const std::string& packName, __TPackFileEntry& entry) {
  TMyOpenReadFile stream(file);
  int size = stream.GetSize();
  if (size < kPackMinFileSize) return false;

  unsigned char trailer[kPackTrailerSize];
  stream.seek(kPackTrailerSize, 2);
  stream.read(trailer, kPackTrailerSize);
  int32_t indexStart = static_cast<int32_t>(LoadLittleEndian(trailer));
  int32_t indexLength = static_cast<int32_t>(LoadLittleEndian(trailer + 4));
  if (LoadLittleEndian(trailer + 8) != kPackTrailerMagic) return false;
  if (indexLength <= 0 || indexStart <= 0) return false;
  // The index must lie before the trailer: checked before anything is
  // allocated, so a forged length cannot make the reader take gigabytes.
  int64_t indexEnd = static_cast<int64_t>(indexStart) + indexLength;
  if (indexEnd > size - kPackTrailerSize)
    RaiseReadErr(size, indexLength, stream.GetName(), platform::LastError());

  std::string text(static_cast<size_t>(indexLength), '\0');
  stream.seek(indexStart, 0);
  stream.read(&text[0], indexLength);
  TMySettings index;
  index.LoadFromText(text.c_str(), "\r\n");

  std::string name = PackKeyName(packName);
  int32_t position = 0, length = 0;
  if (!index.GetNumber((name + kPosSuffix).c_str(), position) ||
      !index.GetNumber((name + kLenSuffix).c_str(), length))
    return false;
  if (position <= 0 || length <= 0) return false;
  // A member must lie between the library and the index; anything else is
  // a forged or damaged index that the engine would read out of bounds.
  if (static_cast<int64_t>(position) + length > indexStart) return false;

  entry.Position = position;
  entry.Length = length;
  entry.Checksum = 0;
  return true;
}

void AppendPackFiles(const std::string& source, const std::vector<std::string>& files,
                     const std::string& target) {
  // Every input is open before the target is created: a target that names
  // one of them then fails to open (the inputs do not share writing) instead
  // of truncating it.
  TMyOpenReadFile library(source);
  std::vector<std::unique_ptr<TMyOpenReadFile>> inputs;
  for (const std::string& path : files) inputs.emplace_back(new TMyOpenReadFile(path));
  TMyCreateFile out(target);
  out.CopyFrom(library, -1);

  TObjList<__TPackFileEntry*> entries;
  for (size_t i = 0; i < files.size(); ++i) {
    TMyOpenReadFile& in = *inputs[i];
    std::unique_ptr<__TPackFileEntry> entry(new __TPackFileEntry);
    entry->Position = out.GetPosition();
    entry->Name = files[i];
    entry->Length = in.GetSize();
    out.CopyFrom(in, -1);
    in.seek(0, 0);
    StreamChecksum(in, entry->Length, entry->Checksum);
    entries.Add(entry.release());
  }

  int32_t indexStart = out.GetPosition();
  TMySettings index;
  for (int i = 0; i < entries.Count(); ++i) {
    const __TPackFileEntry& entry = *entries[i];
    std::string name = PackKeyName(entry.Name);
    index.SetNumber((name + kPosSuffix).c_str(), entry.Position);
    index.SetNumber((name + kLenSuffix).c_str(), entry.Length);
    index.SetNumber((name + kAdlerSuffix).c_str(), static_cast<int32_t>(entry.Checksum));
  }
  std::string text = index.JoinLines("\r\n");
  out.write(text);

  unsigned char trailer[kPackTrailerSize];
  StoreLittleEndian(static_cast<uint32_t>(indexStart), trailer);
  StoreLittleEndian(static_cast<uint32_t>(text.size()), trailer + 4);
  StoreLittleEndian(kPackTrailerMagic, trailer + 8);
  out.write(trailer, kPackTrailerSize);
}

__TAutoCloseTemplPack::~__TAutoCloseTemplPack() { Close(); }

void __TAutoCloseTemplPack::Take(GrvHandle handle) {
  // The slot is left alone: the caller may already have made handle current.
  if (handle != FHandle) CloseHandle();
  FHandle = handle;
}

void __TAutoCloseTemplPack::CloseHandle() {
  TGRV_DllWrapper* engine = CurrentGrvBinding();
  if (FHandle != 0 && engine != nullptr) engine->grv_close(FHandle);
  FHandle = 0;
}

void __TAutoCloseTemplPack::Close() {
  CloseHandle();
  SetCurrentTemplPackHandle(0);
}
