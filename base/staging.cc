/*
 * Lets an export write its files under staging names and swap them in at the end. The TStagingArea
 * built last is the current one; NewStagingFile reserves a name, Keep notes its target, and Finish
 * writes a journal, makes the renames and then the removals. An area that ends without Finish
 * deletes the staging files it keeps, so the old files stay. A journal left by a run that broke
 * off is carried out by the next area opened on the folder. The current area, the rename hook and
 * the number generator are process-wide.
 */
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
const char kJournalSuffix[] = ".jnl";
const char kJournalEnd[] = "end";
const char kJournalRemoval[] = "-";
const int64_t kMaxJournalBytes = 4 << 20;
const size_t kIdentityDigits = 8, kNumberDigits = 4;

void (*gRenameHook)(size_t) = nullptr;

TStagingArea*& CurrentSlot() {
  static TStagingArea* area = nullptr;
  return area;
}

std::string HexOf(unsigned value, size_t digits) {
  std::string text;
  textops::AppendHexNumber(&text, value, digits);
  return text;
}

// The identity of a journal's name ("~kx" + 8 hex digits + ".jnl"), "" when
// it is none.
std::string JournalIdentity(const std::string& name) {
  const size_t prefix = sizeof kPrefix - 1, suffix = sizeof kJournalSuffix - 1;
  if (name.size() != prefix + kIdentityDigits + suffix ||
      !textops::AsciiEqualNoCase(name.substr(0, prefix), kPrefix) ||
      !textops::AsciiEqualNoCase(name.substr(prefix + kIdentityDigits), kJournalSuffix))
    return "";
  std::string identity = name.substr(prefix, kIdentityDigits);
  for (char& c : identity) {
    if (!textops::IsHexDigit(c)) return "";
    // Upper case makes identities comparable with ==, here and in IsStagingFileName:
    // ~kx00ab12cd.jnl and ~kx00AB12CD0001.tmp belong together.
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return identity;
}

// A name of a file below a folder as a journal may give it: names that are
// not empty, "." or "..", with no drive, stream or control characters.
bool IsPathInFolder(const std::string& path) {
  if (path.empty()) return false;
  size_t start = 0;
  // Runs one step past the last character, so the end closes the last name as a separator does.
  // a/../b fails at its second name; a//b, /a and a/ fail on an empty one.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !textops::IsPathSeparator(path[i])) {
      if (static_cast<unsigned char>(path[i]) < 0x20 || path[i] == ':') return false;
      continue;
    }
    const std::string part = path.substr(start, i - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = i + 1;
  }
  return true;
}

bool ReadSmallFile(const std::string& path, std::string* bytes) {
  platform::OpenFlags flags;
  flags.read = flags.shareRead = true;
  platform::FileHandle h = platform::OpenFile(path, flags);
  if (h == platform::kInvalidFile) return false;
  int64_t size = 0;
  bool ok = platform::GetFileSize(h, &size) && size <= kMaxJournalBytes;
  if (ok) {
    bytes->resize(static_cast<size_t>(size));
    size_t done = 0;
    // A read may bring fewer bytes than asked for. On an error or an early end the loop stops with
    // done short of the size, and the function returns false.
    for (int n; done < bytes->size(); done += static_cast<size_t>(n)) {
      n = platform::ReadFile(h, &(*bytes)[done], static_cast<int>(bytes->size() - done));
      if (n <= 0) break;
    }
    ok = done == bytes->size();
  }
  platform::CloseFile(h);
  return ok;
}

// The renames of a journal (staging name, name in the folder), false when
// it is not whole or names what a journal of that export may not.
bool ParseJournal(const std::string& text, const std::string& identity,
                  std::vector<std::pair<std::string, std::string>>* renames) {
  size_t at = 0;
  // A line without its newline is not taken, and true comes from the end line alone, which must be
  // the last, so a journal cut off halfway is refused. On false, renames may already hold some
  // pairs and must not be used.
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    if (line == kJournalEnd) return end + 1 == text.size();
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    std::string owner;
    const std::string staging = line.substr(0, tab), target = line.substr(tab + 1);
    // Besides removals, a journal may name staging files of its own export and no others.
    if ((staging != kJournalRemoval &&
         (!IsStagingFileName(staging, &owner) || owner != identity)) ||
        !IsPathInFolder(target))
      return false;
    renames->emplace_back(staging, target);
  }
  return false;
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
  // Two forms pass: 12 digits, as in ~kx0123abcd0002.tmp with the identity 0123ABCD, and 1 to 4
  // digits, which are accepted below with an empty identity.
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
    auto now =
        static_cast<unsigned>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::seed_seq seed{device(), device(), now,
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(&here))};
    return std::mt19937(seed);
  }());
  return HexOf(static_cast<unsigned>(numbers()), kIdentityDigits);
}

TStagingArea::TStagingArea(const std::string& folder, const std::string& identity)
    : FFolder(folder), FIdentity(identity), FPrevious(CurrentSlot()) {
  // Must come before the sweep below, which deletes staging files of other identities: a journal
  // may still need them for its renames.
  FollowJournals();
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
  // An empty first name marks a removal not yet made, with no staging file to delete. After Finish
  // the list is empty.
  for (const auto& kept : FKept)
    if (!kept.first.empty()) platform::DeleteFile(kept.first);
  // Areas have to end in the reverse order of their making, or the slot would point to the wrong
  // one.
  CurrentSlot() = FPrevious;
}

void TStagingArea::FollowJournals() {
  std::vector<platform::DirEntry> journals;
  if (!platform::ListDirectory(FFolder, std::string(kPrefix) + "*" + kJournalSuffix, &journals))
    return;
  for (const platform::DirEntry& entry : journals) {
    const std::string owner = JournalIdentity(entry.name);
    if (entry.isDirectory || owner.empty() || owner == FIdentity) continue;
    const std::string journal = JoinPath(FFolder, entry.name);
    std::string text;
    std::vector<std::pair<std::string, std::string>> renames;
    if (ReadSmallFile(journal, &text) && ParseJournal(text, owner, &renames)) {
      for (const auto& rename : renames) {
        const std::string staging = JoinPath(FFolder, rename.first);
        // A staging file that is gone may have been renamed before the run broke off, so its pair
        // is passed over and the rest is carried out.
        if (rename.first != kJournalRemoval && PathExists(staging) &&
            platform::MoveFileOver(staging, JoinPath(FFolder, rename.second)))
          ++FRenamesCompleted;
      }
      for (const auto& rename : renames)  // the removals after every rename, as Finish makes them
        if (rename.first == kJournalRemoval) platform::DeleteFile(JoinPath(FFolder, rename.second));
    }
    // Done for a refused journal too; its staging files then fall to the sweep in the constructor.
    platform::DeleteFile(journal);
  }
}

void TStagingArea::SetRenameHook(void (*hook)(size_t renamed)) { gRenameHook = hook; }

std::string TStagingArea::InFolder(const std::string& target) const {
  if (!Covers(target)) return "";
  size_t length = FFolder.size();
  while (length > 0 && textops::IsPathSeparator(FFolder[length - 1])) --length;
  return target.substr(length + 1);
}

void TStagingArea::WriteJournal(const std::string& journal,
                                const std::vector<std::pair<std::string, std::string>>& kept) {
  std::string text;
  for (const auto& file : kept)
    text += (file.first.empty() ? std::string(kJournalRemoval) : ExtractFileName(file.first)) +
            "\t" + InFolder(file.second) + "\n";
  text += std::string(kJournalEnd) + "\n";
  // Made whole under a staging name, then given its own: a journal that
  // is there is whole.
  const std::string staging = NewStagingFile(journal);
  platform::OpenFlags flags;
  flags.write = flags.createAlways = true;
  platform::FileHandle h = platform::OpenFile(staging, flags);
  bool ok = h != platform::kInvalidFile;
  for (size_t done = 0; ok && done < text.size();) {
    const int n = platform::WriteFile(h, text.data() + done, static_cast<int>(text.size() - done));
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // Taken before CloseFile, which could replace the error code.
  int errCode = ok ? 0 : platform::LastError();
  if (h != platform::kInvalidFile) platform::CloseFile(h);
  if (ok && !platform::MoveFileOver(staging, journal)) ok = false, errCode = platform::LastError();
  if (ok) return;
  platform::DeleteFile(staging);
  RaiseWriteErr(0, 0, journal.c_str(), errCode);
}

bool TStagingArea::Covers(const std::string& path) const {
  size_t length = FFolder.size();
  while (length > 0 && textops::IsPathSeparator(FFolder[length - 1])) --length;
  // The separator after the folder's name is required, so C:\Output\x is not taken to lie in
  // C:\Out.
  if (length == 0 || path.size() <= length || !textops::IsPathSeparator(path[length])) return false;
  return textops::AsciiEqualNoCase(path.substr(0, length), FFolder.substr(0, length));
}

std::string TStagingArea::NewStagingFile(const std::string& forName) {
  platform::OpenFlags flags;
  // createNew makes opening fail on an existing name, and the empty file left behind reserves the
  // new name for the caller.
  flags.write = flags.createAlways = flags.createNew = true;
  // A number that another file of the folder took is passed over.
  for (unsigned tries = 0; tries <= 0xFFFF; ++tries) {
    // Four hex digits hold 0 to FFFF, so the number wraps there; the 65536 tries use each number
    // once.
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

// An empty staging name asks for the removal of target. The target must lie in the folder: for
// another path InFolder gives an empty name, and ParseJournal refuses a journal with such a line.
void TStagingArea::Keep(const std::string& staging, const std::string& target) {
  FKept.emplace_back(staging, target);
}

void TStagingArea::Finish() {
  if (FKept.empty()) return;
  const std::string journal = JoinPath(FFolder, kPrefix + FIdentity + kJournalSuffix);
  WriteJournal(journal, FKept);  // when it raises, the area still keeps what it removes
  std::vector<std::pair<std::string, std::string>> kept;
  // From here on Finish itself cleans up; the destructor finds nothing left to delete.
  kept.swap(FKept);
  size_t renamed = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].first.empty()) continue;  // removals come after every rename
    if (platform::MoveFileOver(kept[i].first, kept[i].second)) {
      if (gRenameHook) gRenameHook(++renamed);
      continue;
    }
    int errCode = platform::LastError();
    // Starts at the file that failed. If the second of three fails, the first target stays new,
    // the other two stay old, and no removal has been made.
    for (size_t rest = i; rest < kept.size(); ++rest)
      if (!kept[rest].first.empty()) platform::DeleteFile(kept[rest].first);
    // With the staging files gone, a journal left here would still make a later area carry out its
    // removals.
    platform::DeleteFile(journal);
    RaiseWriteErr(0, 0, kept[i].second.c_str(), errCode);
  }
  for (const auto& file : kept)
    if (file.first.empty()) platform::DeleteFile(file.second);
  // Comes last, so that a run broken off earlier leaves the journal for FollowJournals to carry on
  // from.
  platform::DeleteFile(journal);
}

void RemoveWithFinalStep(const std::string& path) {
  TStagingArea* area = CurrentStagingArea();
  // While the area is keeping files and covers the path, the removal waits for Finish, so the old
  // file stays until the renames are through. Otherwise it happens at once.
  if (area && area->Keeping() && area->Covers(path))
    area->Keep(std::string(), path);
  else
    platform::DeleteFile(path);
}

TStagingArea* CurrentStagingArea() { return CurrentSlot(); }
