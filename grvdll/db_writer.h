// Building a database: a tree of folders and files kept in memory and
// written out in one go. File data is either held as bytes or named by a
// source file that is read (streamed) only when the database is written.
// Entries are written in the order they were added, which is the order in
// which the engine later enumerates each folder.
//
// Writing is atomic: the database goes to a temporary file beside the
// target and replaces it only when complete, so a failed write never spoils
// a good database. Failures (bad names, names repeated in a folder, a
// source that cannot be read, a target that cannot be written) throw
// grv::Error.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grvdll/db_format.h"

namespace grv {

struct EntryInfo {
  std::string hint;
  int32_t attributes = 0;
  uint32_t appAttributes = 0;
  // Unset: a source file's modification time, else the writer's start time.
  std::optional<TimeRecord> time;
};

// Where a database is written: appended to, then the header rewritten.
class DbOutput {
 public:
  virtual ~DbOutput() = default;
  virtual void Append(const void* data, size_t size) = 0;
  virtual void Overwrite(uint64_t offset, const void* data, size_t size) = 0;
};

class DbWriter {
 public:
  using Id = uint32_t;
  static constexpr Id kRoot = 0;
  static constexpr Id kNone = 0xFFFFFFFFu;

  DbWriter();

  Id AddFolder(Id parent, const std::string& name, const EntryInfo& info = {});
  Id AddFile(Id parent, const std::string& name, std::string data, const EntryInfo& info = {});
  // sourcePath: an 8-bit path (backslashes allowed); it must name a readable
  // file now, and is read again when the database is written.
  Id AddFileFromSource(Id parent, const std::string& name, const std::string& sourcePath,
                       const EntryInfo& info = {});
  // The folder an engine path names ("\Organizer\data\Home"), with the
  // folders on the way that do not exist yet added (empty hints).
  Id MakeFolders(const std::string& enginePath);
  // kNone when there is no such entry.
  Id Find(Id from, std::string_view enginePath) const;
  bool IsFolder(Id id) const;

  void SetLocked(bool locked) { locked_ = locked; }
  // The time given to entries without one and no source file.
  const TimeRecord& startTime() const { return startTime_; }

  void Write(const std::string& path) const;
  std::string ToBytes() const;
  void WriteTo(DbOutput& out) const;

 private:
  struct Node {
    Id parent = kNone;
    uint8_t kind = kKindFolder;
    std::string name;
    EntryInfo info;
    std::string data;
    std::string source;  // native path; empty: data holds the bytes
  };

  Id Add(Id parent, const std::string& name, Node node);
  static std::string Key(Id parent, std::string_view name);

  std::vector<Node> nodes_;
  std::unordered_map<std::string, Id> index_;  // parent + folded name
  bool locked_ = false;
  TimeRecord startTime_;
};

}  // namespace grv
