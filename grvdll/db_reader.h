// A database opened for reading, in place. Open reads the header and the
// directory (entry records and their texts) of a database that begins at a
// byte offset of a byte source, checks every record against the file, and
// builds the lookup index; file data stays in the source and is streamed
// out, checked against its checksum, only when a file is exported.
//
// Ownership: a Database owns its source. Entries are indexes into its table
// (0 is the root folder), valid while the Database lives; the texts it hands
// out live as long as it does. Failures throw grv::Error. Damaged input never
// leads to a read outside the source or the directory: every offset, length
// and link between records is checked before it is used, and the tree links
// only point backwards (a parent comes before its children), so walks end.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "grvdll/db_format.h"

namespace grv {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly size bytes or throws grv::Error.
  virtual void ReadAt(uint64_t offset, void* buffer, size_t size) const = 0;
  // For messages: the file name.
  virtual const std::string& Name() const = 0;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string bytes, std::string name = "(memory)")
      : bytes_(std::move(bytes)), name_(std::move(name)) {}
  uint64_t Size() const override { return bytes_.size(); }
  void ReadAt(uint64_t offset, void* buffer, size_t size) const override;
  const std::string& Name() const override { return name_; }

 private:
  std::string bytes_;
  std::string name_;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Throws grv::Error when the bytes cannot be taken.
  virtual void Write(const void* data, size_t size) = 0;
};

class StringSink : public ByteSink {
 public:
  void Write(const void* data, size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
  }
  std::string bytes;
};

class Database {
 public:
  using Index = uint32_t;
  static constexpr Index kRoot = 0;
  static constexpr Index kNone = 0xFFFFFFFFu;

  // offset: where the database's header begins inside the source.
  static std::unique_ptr<Database> Open(std::unique_ptr<ByteSource> source, uint64_t offset);

  uint32_t size() const { return static_cast<uint32_t>(nodes_.size()); }
  bool locked() const { return (flags_ & kFlagLocked) != 0; }
  const std::string& sourceName() const { return source_->Name(); }

  // The entry a path names, starting at folder `from`; kNone when there is
  // none. An empty path names `from` itself. From the root, the cost is a
  // byte comparison with the path asked for before plus a lookup per level
  // that differs from it (see PathMemo), so that asking for every item of a
  // deep tree in turn stays linear in the bytes of the paths.
  Index Find(Index from, std::string_view path) const;
  Index FindChild(Index folder, std::string_view name) const;

  // The accessors below take an index below size().
  bool IsFolder(Index i) const { return nodes_[i].record.kind == kKindFolder; }
  Index Parent(Index i) const { return nodes_[i].record.parent; }
  const char* Name(Index i) const { return pool_.data() + nodes_[i].record.nameOffset; }
  const char* Hint(Index i) const { return pool_.data() + nodes_[i].record.hintOffset; }
  int32_t Attributes(Index i) const { return nodes_[i].record.attributes; }
  uint32_t AppAttributes(Index i) const { return nodes_[i].record.appAttributes; }
  const TimeRecord& Time(Index i) const { return nodes_[i].record.time; }
  uint64_t DataLength(Index i) const { return nodes_[i].record.dataLength; }
  // Children in the order they were added; kNone ends the list.
  Index FirstChild(Index folder) const { return nodes_[folder].firstChild; }
  Index NextSibling(Index i) const { return nodes_[i].nextSibling; }
  // Sub-folders directly below, or (recursive) at any depth below.
  uint32_t SubfolderCount(Index folder, bool recursive) const {
    return recursive ? nodes_[folder].allFolders : nodes_[folder].directFolders;
  }
  // "\Organizer\data\Home" for messages; "\" for the root. Linear in the
  // length of the path.
  std::string PathOf(Index i) const;

  // Streams a file's data into sink; throws when it cannot be read or does
  // not match its checksum (the sink may then hold part of it).
  void Export(Index file, ByteSink& sink) const;

 private:
  // One entry: its record (the texts are in the pool, checked on loading)
  // and the links of the tree.
  struct Node {
    EntryRecord record;
    Index firstChild = kNone;
    Index nextSibling = kNone;
    uint32_t directFolders = 0;
    uint32_t allFolders = 0;
  };

  // The last path looked up from the root, as it was given, and the entry
  // each of its names led to with the offset where that name ends. A new
  // path that begins with the same bytes up to the end of a name (and goes
  // on with a separator or ends there) shares the entries up to that name.
  // Callers ask for an item and then for its sub-items and files, so most
  // of a long path is shared with the one before.
  struct PathMemo {
    std::mutex mutex;
    std::string path;
    std::vector<std::pair<size_t, Index>> levels;
  };

  Database() = default;
  // Resolves the names of path from byte `at` on, starting at entry `from`,
  // and when levels is given records each entry there.
  Index Walk(Index from, std::string_view path, size_t at,
             std::vector<std::pair<size_t, Index>>* levels) const;
  void Load(uint64_t offset);
  const char* PoolText(uint32_t offset, uint32_t length, const char* what, Index i) const;
  [[noreturn]] void Corrupt(const std::string& detail) const;
  static uint64_t NameHash(Index folder, std::string_view name);
  // The slot of the index where (folder, name) is, or the empty slot where
  // it would go.
  size_t Slot(Index folder, std::string_view name) const;

  std::unique_ptr<ByteSource> source_;
  uint64_t base_ = 0;
  uint32_t flags_ = 0;
  uint64_t dataEnd_ = 0;  // relative to base_: where the directory begins
  std::vector<char> pool_;
  std::vector<Node> nodes_;
  // The entries by parent and name (ASCII letters in any case): an open
  // addressing table of entry indexes (kNone: empty), at least twice as many
  // slots as entries, so that a lookup probes a few slots; 4 bytes a slot
  // rather than a node with a copy of the name per entry.
  std::vector<Index> slots_;
  mutable PathMemo memo_;
};

}  // namespace grv
