// libFuzzer target over the database reader: any bytes, opened as a
// database, must give a database or a grv::Error, never a crash, a hang or
// a read out of bounds (built with AddressSanitizer). What opens is walked
// the way the add-on walks it: every folder enumerated, every entry looked
// up again by its path in another letter case, every file exported.
#include <cstddef>
#include <cstdint>
#include <string>

#include "grvdll/db_format.h"
#include "grvdll/db_reader.h"
#include "grvdll/engine_error.h"
#include "textops/ascii.h"

namespace {

class CountingSink : public grv::ByteSink {
 public:
  void Write(const void* data, size_t size) override {
    if (size > 0 && data == nullptr) __builtin_trap();
    total += size;
  }
  uint64_t total = 0;
};

std::string Shouted(std::string path) {
  for (char& c : path) c = textops::AsciiUpper(c);
  return path;
}

void Walk(const grv::Database& db) {
  uint32_t visited = 0;
  for (grv::Database::Index i = 0; i < db.size(); ++i) {
    if (db.Find(grv::Database::kRoot, Shouted(db.PathOf(i))) != i) __builtin_trap();
    if (db.IsFolder(i)) {
      uint32_t direct = 0;
      for (auto c = db.FirstChild(i); c != grv::Database::kNone; c = db.NextSibling(c)) {
        if (++visited > db.size()) __builtin_trap();  // children lists must not loop
        if (db.IsFolder(c)) ++direct;
      }
      if (direct != db.SubfolderCount(i, false)) __builtin_trap();
      if (db.SubfolderCount(i, true) >= db.size()) __builtin_trap();
    } else {
      CountingSink sink;
      try {
        db.Export(i, sink);
      } catch (const grv::Error&) {
      }
      if (sink.total > db.DataLength(i)) __builtin_trap();
    }
  }
}

uint64_t Get64(const std::string& b, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// The checksums only catch accidents; the reader's checks must hold for
// any directory. So the input is also tried with its checksums made right,
// which lets mutations of the directory reach those checks.
bool Reseal(std::string& b) {
  if (b.size() < grv::kHeaderSize) return false;
  uint64_t total = Get64(b, 24), directory = Get64(b, 32);
  if (total > b.size() || directory > total) return false;
  Put32(b, 44, grv::Adler32(1, b.data() + directory, static_cast<size_t>(total - directory)));
  Put32(b, 60, grv::Adler32(1, b.data(), 60));
  return true;
}

void OpenAndWalk(const std::string& bytes) {
  try {
    auto db = grv::Database::Open(std::make_unique<grv::MemorySource>(bytes), 0);
    Walk(*db);
    // Paths made of the input itself.
    db->Find(grv::Database::kRoot, bytes.substr(bytes.size() / 2));
  } catch (const grv::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  OpenAndWalk(bytes);
  if (Reseal(bytes)) OpenAndWalk(bytes);
  return 0;
}
