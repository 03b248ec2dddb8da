// Fixtures shared by the foundation's tests: an in-memory stream that counts
// its raw transfers, bytes whose positions can be told apart, the files of a
// folder. Scratch
// folders come from testing/scratch_folder.h.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/autostrings.h"
#include "base/files.h"
#include "base/misuse.h"
#include "base/streams.h"
#include "testing/scratch_folder.h"

// The names of the files straight in folder, sorted.
inline std::vector<std::string> NamesIn(const kyxtest::ScratchFolder& folder) {
  TAutoStrings list;
  ListFiles(list, folder.Path(), "*.*", false);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(ExtractFileName(list.Get(i)));
  std::sort(names.begin(), names.end());
  return names;
}

// Bytes in memory; DoRead and DoWrite are counted so tests can see chunking.
class TTestMemoryStream : public TMyStream {
 public:
  explicit TTestMemoryStream(std::string bytes = std::string(), const char* name = "memory")
      : Bytes(std::move(bytes)), FName(name) {}

  const char* GetName() const override { return FName.c_str(); }
  int DoRead(void* buffer, int count) override {
    if (!buffer || count < 1) return 0;
    ReadCalls.push_back(count);
    int n = std::min(count, static_cast<int>(Bytes.size()) - Position);
    if (n <= 0) return 0;
    std::memcpy(buffer, Bytes.data() + Position, n);
    Position += n;
    return n;
  }
  int DoWrite(const void* buffer, int count) override {
    if (!buffer || count < 1) return 0;
    WriteCalls.push_back(count);
    if (Position + count > static_cast<int>(Bytes.size())) Bytes.resize(Position + count);
    std::memcpy(&Bytes[Position], buffer, count);
    Position += count;
    return count;
  }
  int SetSize(int size) override {
    Bytes.resize(size);
    Position = std::min(Position, size);
    return Position;
  }
  int seek(int offset, int origin) override {
    if (origin < 0 || origin > 2) throw EMisuse("seek origin other than 0, 1 and 2");
    int base = origin == 0 ? 0 : origin == 1 ? Position : static_cast<int>(Bytes.size());
    Position = origin == 2 ? base - offset : base + offset;
    return Position;
  }

  std::string Bytes;
  int Position = 0;
  std::vector<int> ReadCalls, WriteCalls;

 private:
  std::string FName;
};

// 0, 1, 2, ... 255, 0, 1, ... : n bytes whose positions can be told apart.
inline std::string CountingBytes(int n) {
  std::string bytes(n, '\0');
  for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(i & 0xFF);
  return bytes;
}
