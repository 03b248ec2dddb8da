/*
 * Reads a database's directory into memory, checks it in full and then answers lookups without
 * going back to the source. Load turns the records into nodes linked as a tree and enters each one
 * but the root in a hash table keyed by parent folder and name, which FindChild, Walk and Find
 * use. File data stays in the source until Export copies it block by block. Find also changes the
 * memo of the last path searched from the root, under a mutex.
 */
#include "grvdll/db_reader.h"

#include <algorithm>
#include <cstring>

#include "grvdll/engine_error.h"
#include "grvdll/engine_path.h"
#include "textops/ascii.h"

namespace grv {

namespace {
// The directory is read into memory whole; past this it is surely damage.
constexpr uint64_t kMaxDirectorySize = 0x40000000u;
constexpr size_t kExportBlock = 65536;
}  // namespace

void MemorySource::ReadAt(uint64_t offset, void* buffer, size_t size) const {
  // Subtracting after the first test avoids offset + size, which could wrap around for a huge
  // offset and pass.
  if (offset > bytes_.size() || bytes_.size() - offset < size) {
    throw ReadError(name_, offset, size, 0);
  }
  std::memcpy(buffer, bytes_.data() + offset, size);
}

std::unique_ptr<Database> Database::Open(std::unique_ptr<ByteSource> source, uint64_t offset) {
  std::unique_ptr<Database> db(new Database());
  // Has to come before Load, which reads through the source and takes its name for errors. If Load
  // throws, the half-built database and its source are freed.
  db->source_ = std::move(source);
  db->Load(offset);
  return db;
}

void Database::Corrupt(const std::string& detail) const {
  throw CorruptError(source_->Name(), static_cast<long long>(base_), detail);
}

// FNV-1a over the folder's index and the name with ASCII letters lower-cased.
uint64_t Database::NameHash(Index folder, std::string_view name) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  // The folder goes in first, so that equal names in different folders start at different places.
  // Letter case must be folded just as Slot compares names, or a name in other case would be
  // searched for from the wrong slot.
  for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(folder >> shift));
  for (char c : name) mix(static_cast<unsigned char>(textops::AsciiLower(c)));
  return h;
}

// Finds the slot of the named child or, if there is none, the free slot where it belongs; Load
// uses the latter to insert. The mask needs a table size that is a power of two, and the search
// ends only because Load keeps at least half the slots free.
size_t Database::Slot(Index folder, std::string_view name) const {
  const size_t mask = slots_.size() - 1;
  for (size_t at = static_cast<size_t>(NameHash(folder, name)) & mask;; at = (at + 1) & mask) {
    Index i = slots_[at];
    if (i == kNone) return at;
    const EntryRecord& r = nodes_[i].record;
    // Entries of other folders can lie in the same run of slots, so the name alone does not
    // decide.
    if (r.parent == folder &&
        textops::AsciiEqualNoCase(std::string_view(Name(i), r.nameLength), name))
      return at;
  }
}

// Returns a pointer into pool_, which must not change afterwards. The bounds come first, so that
// the later tests read inside the pool. In a pool of 10 bytes, offset 6 with length 3 passes if
// byte 9 is zero; length 4 is refused because no room is left for the zero.
const char* Database::PoolText(uint32_t offset, uint32_t length, const char* what, Index i) const {
  // Every text is followed by a zero byte inside the pool and holds none.
  if (offset >= pool_.size() || pool_.size() - offset <= length || pool_[offset + length] != 0 ||
      std::memchr(pool_.data() + offset, 0, length) != nullptr) {
    Corrupt(std::string("bad ") + what + " text of entry " + std::to_string(i));
  }
  return pool_.data() + offset;
}

void Database::Load(uint64_t offset) {
  base_ = offset;
  uint64_t fileSize = source_->Size();
  if (offset > fileSize || fileSize - offset < kHeaderSize) {
    Corrupt("the file ends before the database header");
  }
  uint8_t headerBytes[kHeaderSize];
  source_->ReadAt(offset, headerBytes, kHeaderSize);
  Header header;
  std::string problem;
  if (!DecodeHeader(headerBytes, &header, &problem)) Corrupt(problem);
  // Checked before the directory is allocated and read, so a cut-off file is reported as such and
  // not as a read error.
  if (header.totalLength > fileSize - offset) {
    Corrupt("the file ends before the database (" + std::to_string(fileSize - offset) + " of " +
            std::to_string(header.totalLength) + " bytes)");
  }
  // Cannot go below zero: DecodeHeader has refused lengths that do not add up.
  uint64_t directorySize = header.totalLength - header.directoryOffset;
  if (directorySize > kMaxDirectorySize) Corrupt("the directory is too large");
  flags_ = header.flags;
  dataEnd_ = header.directoryOffset;

  std::vector<uint8_t> directory(static_cast<size_t>(directorySize));
  source_->ReadAt(offset + header.directoryOffset, directory.data(), directory.size());
  // Comes before any record is decoded; the checks further down still apply to a directory whose
  // sum is right.
  if (Adler32(1, directory.data(), directory.size()) != header.directoryChecksum) {
    Corrupt("directory checksum mismatch");
  }
  size_t recordsSize = size_t(header.entryCount) * kEntrySize;
  pool_.assign(directory.begin() + recordsSize, directory.end());

  nodes_.resize(header.entryCount);
  // Doubles until there are at least two slots per entry: 8 entries stay at 16 slots, 9 need 18
  // and get 32.
  size_t slotCount = 16;
  while (slotCount < size_t(header.entryCount) * 2) slotCount *= 2;
  slots_.assign(slotCount, kNone);
  // Remembers each folder's last child, so that appending needs no walk along the siblings and
  // children keep the order of their records.
  std::vector<Index> lastChild(header.entryCount, kNone);  // while linking the children
  for (Index i = 0; i < header.entryCount; ++i) {
    Node& node = nodes_[i];
    node.record = DecodeEntry(directory.data() + size_t(i) * kEntrySize);
    const EntryRecord& r = node.record;
    std::string_view name(PoolText(r.nameOffset, r.nameLength, "name", i), r.nameLength);
    PoolText(r.hintOffset, r.hintLength, "hint", i);
    if (r.kind != kKindFolder && r.kind != kKindFile) {
      Corrupt("entry " + std::to_string(i) + " is neither folder nor file");
    }
    // A file's data must lie between the header and the directory, even when it is empty. With a
    // directory at 100, offset 90 and length 10 fit, and length 11 does not. Folders must have
    // zero in both fields.
    if (r.kind == kKindFolder ? (r.dataOffset != 0 || r.dataLength != 0)
                              : (r.dataOffset < kHeaderSize || r.dataOffset > dataEnd_ ||
                                 dataEnd_ - r.dataOffset < r.dataLength)) {
      Corrupt("entry " + std::to_string(i) + " has data outside the data area");
    }
    // The root has no parent or name to be found by, so it skips the linking and the hash table.
    if (i == kRoot) {
      if (r.parent != kNoParent || r.kind != kKindFolder || !name.empty()) {
        Corrupt("the first entry is not the root folder");
      }
      continue;
    }
    // Parents come first: this keeps the tree free of cycles.
    if (r.parent >= i || !IsFolder(r.parent)) {
      Corrupt("entry " + std::to_string(i) + " has no valid parent folder");
    }
    if (!CheckEntryName(name).empty()) Corrupt("entry " + std::to_string(i) + " has a bad name");
    size_t slot = Slot(r.parent, name);
    // Slot ignores ASCII case, so "Logo.gif" and "LOGO.GIF" in one folder count as a repeat.
    if (slots_[slot] != kNone) {
      Corrupt("entry " + std::to_string(i) + " repeats a name in its folder");
    }
    slots_[slot] = i;
    Node& parent = nodes_[r.parent];
    if (lastChild[r.parent] == kNone) {
      parent.firstChild = i;
    } else {
      nodes_[lastChild[r.parent]].nextSibling = i;
    }
    lastChild[r.parent] = i;
    if (r.kind == kKindFolder) ++parent.directFolders;
  }
  // Children follow their parents, so one backward pass sums the subtrees.
  for (Index i = header.entryCount - 1; i > kRoot; --i) {
    // By the time i is reached, its own sum is final. With folder 1 in the root and folder 2
    // inside it, step 2 gives folder 1 a count of 1, and step 1 gives the root 1 + 1 = 2.
    if (IsFolder(i)) nodes_[Parent(i)].allFolders += nodes_[i].allFolders + 1;
  }
}

Database::Index Database::FindChild(Index folder, std::string_view name) const {
  // Slot cannot work on an empty table, as it would have no slot to look at.
  return slots_.empty() ? kNone : slots_[Slot(folder, name)];
}

namespace {

// The number of leading bytes a and b share: blocks through memcmp (paths
// of deep items share tens of kilobytes), then a word at a time.
size_t CommonPrefix(std::string_view a, std::string_view b) {
  constexpr size_t kBlock = 256;
  size_t n = std::min(a.size(), b.size()), i = 0;
  while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0) i += kBlock;
  // Each stage stops at the first unit that differs and leaves it to the finer one. For long texts
  // that share 300 bytes, one block gives 256, five words reach 296 and single bytes add the last
  // 4.
  for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
    uint64_t x, y;
    // Copied because i may put the word at an address that is not aligned for a direct read.
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    if (x != y) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

// Follows the names in path from position at, which must not lie inside a name. Leading, doubled
// and trailing separators are skipped, so an empty path gives from itself. If levels is given,
// each name found adds its end position and entry; those stay when a later name is missing.
Database::Index Database::Walk(Index from, std::string_view path, size_t at,
                               std::vector<std::pair<size_t, Index>>* levels) const {
  Index entry = from;
  while (at < path.size()) {
    if (textops::IsPathSeparator(path[at])) {
      ++at;
      continue;
    }
    size_t start = at;
    while (at < path.size() && !textops::IsPathSeparator(path[at])) ++at;
    // A further name below a file cannot exist; separators alone after a file name are accepted.
    if (!IsFolder(entry)) return kNone;
    entry = FindChild(entry, path.substr(start, at - start));
    if (entry == kNone) return kNone;
    if (levels) levels->emplace_back(at, entry);
  }
  return entry;
}

Database::Index Database::Find(Index from, std::string_view path) const {
  // The memo holds entries reached from the root, so searches from elsewhere must not use or
  // change it.
  if (from != kRoot) return Walk(from, path, 0, nullptr);
  // Held until Walk returns, because Walk appends to the shared levels.
  std::lock_guard<std::mutex> lock(memo_.mutex);
  // Compares exact bytes: a difference in letter case only shortens the shared part, and the rest
  // is looked up again.
  size_t common = CommonPrefix(memo_.path, path);
  auto& levels = memo_.levels;
  // The names that end inside the shared bytes, less the last one when the
  // new path goes on within that name ("d" then "dd").
  size_t keep = std::upper_bound(levels.begin(), levels.end(), common,
                                 [](size_t bytes, const std::pair<size_t, Index>& level) {
                                   return bytes < level.first;
                                 }) -
                levels.begin();
  // After "\a\d" with names ending at 2 and 4, the path "\a\dd" shares 4 bytes and keeps both, but
  // byte 4 goes on with 'd', so the search resumes after "\a". Earlier names need no such test,
  // since the separator behind them is among the shared bytes.
  if (keep > 0) {
    size_t end = levels[keep - 1].first;
    if (end < path.size() && !textops::IsPathSeparator(path[end])) --keep;
  }
  levels.resize(keep);
  memo_.path.resize(common);
  memo_.path.append(path.substr(common));
  size_t at = keep ? levels.back().first : 0;
  Index start = keep ? levels.back().second : kRoot;
  return Walk(start, path, at, &levels);
}

std::string Database::PathOf(Index i) const {
  if (i == kRoot) return "\\";
  std::vector<Index> chain;
  // Climbs from the entry to the root, so the names come out deepest first and are joined in
  // reverse. It ends because Load admits only parents with a smaller index.
  for (Index at = i; at != kRoot; at = Parent(at)) chain.push_back(at);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    path += '\\';
    path += Name(*it);
  }
  return path;
}

void Database::Export(Index file, ByteSink& sink) const {
  const EntryRecord& r = nodes_[file].record;
  // No larger than the file: a block is zeroed when made.
  std::vector<char> block(static_cast<size_t>(std::min<uint64_t>(kExportBlock, r.dataLength)));
  // The starting value of Adler-32. An empty file writes nothing and must have 1 as its stored
  // sum.
  uint32_t sum = 1;
  uint64_t done = 0;
  while (done < r.dataLength) {
    // The last block may be shorter: 70000 bytes go out as 65536 and 4464.
    size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), r.dataLength - done));
    source_->ReadAt(base_ + r.dataOffset + done, block.data(), n);
    sum = Adler32(sum, block.data(), n);
    sink.Write(block.data(), n);
    done += n;
  }
  // The sink has received all the data by now, so a caller must discard it when this throws.
  if (sum != r.dataChecksum) Corrupt("data checksum mismatch of " + PathOf(file));
}

}  // namespace grv
