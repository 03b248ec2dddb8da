#include "base/staging.h"

#include <chrono>
#include <random>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "platform/fs.h"
#include "textops/ascii.h"
#include "textops/hex.h"

namespace {

const char kPrefix[] = "~kx";
const char kSuffix[] = ".tmp";
const size_t kIdentityDigits = 8, kNumberDigits = 4;
const char kHex[] = "0123456789ABCDEF";

TStagingArea*& CurrentSlot() {
  static TStagingArea* area = nullptr;
  return area;
}

std::string HexOf(unsigned value, size_t digits) {
  std::string text(digits, '0');
  for (size_t i = digits; i-- > 0; value >>= 4) text[i] = kHex[value & 0xF];
  return text;
}

}  // namespace

bool IsStagingFileName(const std::string& name, std::string* identity) {
  identity->clear();
  const size_t affixes = sizeof kPrefix - 1 + sizeof kSuffix - 1;
  if (name.size() <= affixes ||
      !textops::AsciiEqualNoCase(name.substr(0, sizeof kPrefix - 1), kPrefix) ||
      !textops::AsciiEqualNoCase(name.substr(name.size() - (sizeof kSuffix - 1)), kSuffix))
    return false;
  const std::string digits = name.substr(sizeof kPrefix - 1, name.size() - affixes);
  for (char c : digits)
    if (!textops::IsHexDigit(c)) return false;
  if (digits.size() == kIdentityDigits + kNumberDigits) {
    *identity = digits.substr(0, kIdentityDigits);
    for (char& c : *identity)
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return true;
  }
  return digits.size() <= kNumberDigits;
}

std::string NewStagingIdentity() {
  // The time and the place of a local mixed in: a random device that gives
  // the same numbers in every process must not give two exports one name.
  static std::mt19937 numbers([] {
    std::random_device device;
    int here = 0;
    auto now = static_cast<unsigned>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::seed_seq seed{device(), device(), now,
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(&here))};
    return std::mt19937(seed);
  }());
  return HexOf(static_cast<unsigned>(numbers()), kIdentityDigits);
}

TStagingArea::TStagingArea(const std::string& folder, const std::string& identity)
    : FFolder(folder), FIdentity(identity), FPrevious(CurrentSlot()) {
  std::vector<platform::DirEntry> entries;
  if (platform::ListDirectory(folder, "~kx*.tmp", &entries)) {
    for (const platform::DirEntry& entry : entries) {
      std::string owner;
      if (entry.isDirectory || !IsStagingFileName(entry.name, &owner) || owner == FIdentity)
        continue;
      if (platform::DeleteFile(JoinPath(folder, entry.name))) ++FLeftoversRemoved;
    }
  }
  CurrentSlot() = this;
}

TStagingArea::~TStagingArea() {
  for (const auto& kept : FKept) platform::DeleteFile(kept.first);
  CurrentSlot() = FPrevious;
}

bool TStagingArea::Covers(const std::string& path) const {
  size_t length = FFolder.size();
  while (length > 0 && textops::IsPathSeparator(FFolder[length - 1])) --length;
  if (length == 0 || path.size() <= length || !textops::IsPathSeparator(path[length])) return false;
  return textops::AsciiEqualNoCase(path.substr(0, length), FFolder.substr(0, length));
}

std::string TStagingArea::NewStagingFile(const std::string& forName) {
  platform::OpenFlags flags;
  flags.write = flags.createAlways = flags.createNew = true;
  // A number that another file of the folder took is passed over.
  for (unsigned tries = 0; tries <= 0xFFFF; ++tries) {
    const unsigned number = FNextNumber++ & 0xFFFF;
    const std::string name =
        JoinPath(FFolder, kPrefix + FIdentity + HexOf(number, kNumberDigits) + kSuffix);
    platform::FileHandle h = platform::OpenFile(name, flags);
    if (h != platform::kInvalidFile) {
      platform::CloseFile(h);
      return name;
    }
    if (platform::LastError() != platform::FileExistsError()) break;
  }
  int errCode = platform::LastError();
  RaiseOpenFileErr(forName.c_str(), errCode);
}

void TStagingArea::Keep(const std::string& staging, const std::string& target) {
  FKept.emplace_back(staging, target);
}

void TStagingArea::Finish() {
  std::vector<std::pair<std::string, std::string>> kept;
  kept.swap(FKept);
  for (size_t i = 0; i < kept.size(); ++i) {
    if (platform::MoveFileOver(kept[i].first, kept[i].second)) continue;
    int errCode = platform::LastError();
    for (size_t rest = i; rest < kept.size(); ++rest) platform::DeleteFile(kept[rest].first);
    RaiseWriteErr(0, 0, kept[i].second.c_str(), errCode);
  }
}

TStagingArea* CurrentStagingArea() { return CurrentSlot(); }
