/*
 * Collects a tree of folders and files in memory and serialises it in one pass. Additions end in
 * Add, which checks the entry, registers it in index_ and appends it to nodes_; an id is the
 * position in nodes_, so a parent precedes its children. WriteTo emits a blank header, the file
 * data, the entry records and the text pool, then fills in the header. It writes through DbOutput,
 * so the same code serves a string and an atomic file. Source files are opened when added but read
 * only by WriteTo, so they must still exist then.
 */
#include "grvdll/db_writer.h"

#include <cstring>

#include "grvdll/engine_error.h"
#include "grvdll/engine_path.h"
#include "grvdll/sys.h"
#include "textops/ascii.h"

namespace grv {

namespace {

constexpr size_t kCopyBlock = 65536;

class StringOutput : public DbOutput {
 public:
  void Append(const void* data, size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
  }
  void Overwrite(uint64_t offset, const void* data, size_t size) override {
    // Replaces as many bytes as it removes, so the length of the string and the offsets behind the
    // range stay as they are.
    bytes.replace(static_cast<size_t>(offset), size, static_cast<const char*>(data), size);
  }
  std::string bytes;
};

class AtomicFileOutput : public DbOutput {
 public:
  AtomicFileOutput(sys::AtomicFile& file, const std::string& path) : file_(file), path_(path) {}
  void Append(const void* data, size_t size) override {
    if (!file_.Write(data, size)) throw DatabaseWriteError(path_, "write", sys::LastErrorCode());
  }
  void Overwrite(uint64_t offset, const void* data, size_t size) override {
    if (!file_.WriteAt(offset, data, size)) {
      throw DatabaseWriteError(path_, "write the header", sys::LastErrorCode());
    }
  }

 private:
  sys::AtomicFile& file_;
  // Held by reference for error texts only, so the caller's string must outlive this object.
  const std::string& path_;
};

// Appends text and a zero byte to the pool and returns where the text starts; the length leaves
// out the zero byte. For the root, written first with an empty name and hint, the name gets offset
// 0 and length 0, and the hint offset 1.
uint32_t AddText(std::string& pool, const std::string& text, uint32_t* length) {
  // Offsets and lengths are 32-bit; the zero byte must fit as well.
  if (pool.size() + text.size() >= 0xFFFFFFFFu) {
    throw InvalidArgumentError("the names and hints exceed 4 GiB");
  }
  // The check above keeps the pool at 0xFFFFFFFF bytes at most, zero byte included, so this cast
  // and that of poolSize in WriteTo lose nothing.
  uint32_t offset = static_cast<uint32_t>(pool.size());
  pool += text;
  pool += '\0';
  *length = static_cast<uint32_t>(text.size());
  return offset;
}

}  // namespace

// The root takes position 0, which is kRoot. It bypasses Add, so it has no name, no index_ entry
// and kNone as its parent.
DbWriter::DbWriter() : startTime_(sys::LocalTimeNow()) {
  Node root;
  root.info.time = startTime_;
  nodes_.push_back(root);
}

// The parent id comes first as raw bytes of fixed width, so two different pairs of parent and
// folded name can't give the same key. "Home" and "HOME" in one folder do give the same one, which
// is how Add finds duplicates.
std::string DbWriter::Key(Id parent, std::string_view name) {
  std::string key(reinterpret_cast<const char*>(&parent), sizeof parent);
  key += textops::AsciiLowered(name);
  return key;
}

// Runs all checks before the entry is stored, so a refused entry leaves the tree unchanged.
DbWriter::Id DbWriter::Add(Id parent, const std::string& name, Node node) {
  if (!IsFolder(parent)) throw InvalidArgumentError("parent is no folder of this database");
  std::string problem = CheckEntryName(name);
  if (!problem.empty()) throw BadNameError(name, problem);
  // Texts in the pool end at a zero byte, so one inside a hint would look like its end.
  if (node.info.hint.find('\0') != std::string::npos) {
    throw BadNameError(name, "the hint contains a zero byte");
  }
  if (node.info.time && !IsValidTime(*node.info.time)) {
    throw InvalidArgumentError("invalid time of \"" + name + "\"");
  }
  // From here on each node has a time; WriteTo dereferences it without asking.
  if (!node.info.time) node.info.time = startTime_;
  if (nodes_.size() >= kMaxEntries) throw InvalidArgumentError("too many entries");
  Id id = static_cast<Id>(nodes_.size());
  // One call both tests for a duplicate and registers the name. Files and folders share the index,
  // so a file can't take the name of a folder beside it.
  if (!index_.emplace(Key(parent, name), id).second) {
    throw BadNameError(name, "the folder already holds an entry of this name");
  }
  node.parent = parent;
  node.name = name;
  nodes_.push_back(std::move(node));
  return id;
}

DbWriter::Id DbWriter::AddFolder(Id parent, const std::string& name, const EntryInfo& info) {
  Node node;
  node.info = info;
  return Add(parent, name, std::move(node));
}

DbWriter::Id DbWriter::AddFile(Id parent, const std::string& name, std::string data,
                               const EntryInfo& info) {
  Node node;
  node.kind = kKindFile;
  node.info = info;
  node.data = std::move(data);
  return Add(parent, name, std::move(node));
}

DbWriter::Id DbWriter::AddFileFromSource(Id parent, const std::string& name,
                                         const std::string& sourcePath, const EntryInfo& info) {
  Node node;
  node.kind = kKindFile;
  node.info = info;
  node.source = sys::ToNativePath(sourcePath);
  sys::ReadOnlyFile probe;
  // Opened only to report an unreadable source at once, under the path the caller gave; no data is
  // kept.
  if (!probe.Open(node.source)) throw SourceReadError(sourcePath, sys::LastErrorCode());
  // A time given by the caller wins. If the modification time can't be had, the time stays unset
  // and Add puts in the start time.
  if (!node.info.time) {
    TimeRecord modified;
    if (sys::ModifiedTime(node.source, &modified)) node.info.time = modified;
  }
  return Add(parent, name, std::move(node));
}

// Walks down from the root, reusing folders and adding missing ones. A folder just added is empty,
// so whatever follows it is added too; a file in the way is therefore met before anything has been
// added.
DbWriter::Id DbWriter::MakeFolders(const std::string& enginePath) {
  Id at = kRoot;
  for (std::string_view name : SplitEnginePath(enginePath)) {
    auto it = index_.find(Key(at, name));
    if (it == index_.end()) {
      at = AddFolder(at, std::string(name));
    } else if (IsFolder(it->second)) {
      at = it->second;
    } else {
      throw BadNameError(std::string(name), "a file of this name is in the way of a folder");
    }
  }
  return at;
}

// The folder test runs once per name, so a path that splits into no names returns from itself,
// unchecked.
DbWriter::Id DbWriter::Find(Id from, std::string_view enginePath) const {
  Id at = from;
  for (std::string_view name : SplitEnginePath(enginePath)) {
    if (!IsFolder(at)) return kNone;
    auto it = index_.find(Key(at, name));
    if (it == index_.end()) return kNone;
    at = it->second;
  }
  return at;
}

bool DbWriter::IsFolder(Id id) const {
  return id < nodes_.size() && nodes_[id].kind == kKindFolder;
}

void DbWriter::WriteTo(DbOutput& out) const {
  std::vector<EntryRecord> records(nodes_.size());
  std::string pool;
  uint8_t header[kHeaderSize] = {};
  // Reserves the space of the header, whose offsets and checksum are known only at the end.
  out.Append(header, sizeof header);
  // Must equal the number of bytes appended so far, as it becomes the dataOffset of the next file.
  uint64_t position = kHeaderSize;
  std::vector<char> block(kCopyBlock);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& node = nodes_[i];
    EntryRecord& r = records[i];
    r.parent = node.parent;
    r.kind = node.kind;
    r.nameOffset = AddText(pool, node.name, &r.nameLength);
    r.hintOffset = AddText(pool, node.info.hint, &r.hintLength);
    r.attributes = node.info.attributes;
    r.appAttributes = node.info.appAttributes;
    r.time = *node.info.time;
    if (node.kind != kKindFile) continue;
    r.dataOffset = position;
    // Adler-32 starts at 1, so an empty file ends up with checksum 1.
    r.dataChecksum = 1;
    if (node.source.empty()) {
      out.Append(node.data.data(), node.data.size());
      r.dataChecksum = Adler32(1, node.data.data(), node.data.size());
      r.dataLength = node.data.size();
    } else {
      sys::ReadOnlyFile in;
      if (!in.Open(node.source)) throw SourceReadError(node.source, sys::LastErrorCode());
      size_t got = 0;
      // Ends with a read of zero bytes, which changes neither checksum nor length. The length is
      // summed from what is read now, so a source may have grown or shrunk since it was added.
      do {
        if (!in.Read(block.data(), block.size(), &got)) {
          throw SourceReadError(node.source, sys::LastErrorCode());
        }
        out.Append(block.data(), got);
        r.dataChecksum = Adler32(r.dataChecksum, block.data(), got);
        r.dataLength += got;
      } while (got > 0);
    }
    position += r.dataLength;
  }
  // The records have a fixed size and stand in id order, so record i starts at i * kEntrySize and
  // parent ids serve as record numbers. The pool follows directly, and name and hint offsets count
  // from its start.
  std::string directory(records.size() * kEntrySize, '\0');
  for (size_t i = 0; i < records.size(); ++i) {
    EncodeEntry(records[i], reinterpret_cast<uint8_t*>(&directory[i * kEntrySize]));
  }
  directory += pool;
  out.Append(directory.data(), directory.size());

  Header h;
  h.flags = locked_ ? kFlagLocked : 0;
  h.entryCount = static_cast<uint32_t>(records.size());
  h.directoryOffset = position;
  h.totalLength = position + directory.size();
  h.poolSize = static_cast<uint32_t>(pool.size());
  // Covers the records and the pool; file data has a checksum of its own in each record.
  h.directoryChecksum = Adler32(1, directory.data(), directory.size());
  EncodeHeader(h, header);
  out.Overwrite(0, header, sizeof header);
}

std::string DbWriter::ToBytes() const {
  StringOutput out;
  WriteTo(out);
  return out.bytes;
}

void DbWriter::Write(const std::string& path) const {
  std::string native = sys::ToNativePath(path);
  // The new file replaces the target only when complete, so a source that is
  // the target would be read whole and then lost.
  for (const Node& node : nodes_) {
    if (!node.source.empty() && sys::SameFile(native, node.source))
      throw TargetIsSourceError(path, node.source);
  }
  sys::AtomicFile file;
  if (!file.Create(native)) throw DatabaseWriteError(path, "create", sys::LastErrorCode());
  AtomicFileOutput out(file, path);
  // If this throws, Commit is not reached and the target is not replaced.
  WriteTo(out);
  if (!file.Commit(true))
    throw DatabaseWriteError(path, "replace the target", sys::LastErrorCode());
}

}  // namespace grv
