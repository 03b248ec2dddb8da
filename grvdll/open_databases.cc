/*
 * Hands out handles and entry ranges for open databases and translates them back. Two maps are
 * kept in step: handle to database, and first entry value to handle, the latter sorted so that
 * ranges can be searched. Add reserves a range and fills both maps, Remove clears both, and Get
 * and Resolve return copies whose shared pointer outlives a removal.
 */
#include "grvdll/open_databases.h"

namespace grv {

namespace {
constexpr uint64_t kEntrySpaceEnd = 0x100000000ull;  // entry values are below this
}

OpenDatabases& TheOpenDatabases() {
  static OpenDatabases open;
  return open;
}

// Expects the mutex to be held. As ranges never overlap, only the neighbours on either side of
// `first` need checking.
bool OpenDatabases::RangeIsFree(uint64_t first, uint64_t count) const {
  // Excludes 0, which means failure to callers, and keeps the last value, first + count - 1,
  // within 32 bits. The sums are 64-bit so they cannot wrap.
  if (first == 0 || first + count > kEntrySpaceEnd) return false;
  auto next = handleByFirstEntry_.lower_bound(static_cast<uint32_t>(first));
  if (next != handleByFirstEntry_.end() && next->first < first + count) return false;
  if (next == handleByFirstEntry_.begin()) return true;
  auto before = std::prev(next);
  const DbRef& ref = byHandle_.at(before->second);
  return uint64_t(before->first) + ref.db->size() <= first;
}

uint32_t OpenDatabases::Add(std::unique_ptr<const Database> db) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t count = db->size();
  uint64_t first = nextEntry_;
  if (!RangeIsFree(first, count)) {
    // The space wrapped: take the first gap between the open ranges.
    first = 1;
    // Moves past each range in ascending order until the gap before the next one is large enough.
    for (const auto& [start, handle] : handleByFirstEntry_) {
      if (first + count <= start) break;
      first = uint64_t(start) + byHandle_.at(handle).db->size();
    }
    if (!RangeIsFree(first, count)) {
      throw Error({"GrvEngine.TooManyOpen", "Too many databases are open!", "",
                   "Entries = " + std::to_string(count) + "\nErrCode=0",
                   "Close databases that are no longer needed."});
    }
  }
  uint32_t handle = nextHandle_;
  // Skips 0 and handles in use once the counter has wrapped.
  for (uint64_t tries = 0; handle == 0 || byHandle_.count(handle) != 0; ++tries) {
    if (tries > byHandle_.size())
      throw Error({"GrvEngine.TooManyOpen", "Too many databases are open!", "", "ErrCode=0", ""});
    ++handle;
  }
  nextHandle_ = handle + 1;
  nextEntry_ = first + count;
  DbRef ref;
  ref.db = std::shared_ptr<const Database>(std::move(db));
  ref.firstEntry = static_cast<uint32_t>(first);
  byHandle_.emplace(handle, ref);
  handleByFirstEntry_.emplace(ref.firstEntry, handle);
  return handle;
}

bool OpenDatabases::Remove(uint32_t handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = byHandle_.find(handle);
  if (it == byHandle_.end()) return false;
  // Goes first, because it reads the range start from the record erased next.
  handleByFirstEntry_.erase(it->second.firstEntry);
  byHandle_.erase(it);
  return true;
}

DbRef OpenDatabases::Get(uint32_t handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = byHandle_.find(handle);
  if (it == byHandle_.end()) throw InvalidHandleError(handle);
  return it->second;
}

EntryRef OpenDatabases::Resolve(uint32_t entry) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Finds the first range beyond the value; the one before it is the only candidate. With ranges 1
  // to 4 and 5 to 7, value 6 gives the second range and index 1.
  auto it = handleByFirstEntry_.upper_bound(entry);
  if (it != handleByFirstEntry_.begin()) {
    --it;
    const DbRef& ref = byHandle_.at(it->second);
    if (entry - it->first < ref.db->size()) return EntryRef{ref, entry - it->first};
  }
  throw InvalidEntryError(entry);
}

void OpenDatabases::SetError(const ErrorTexts& texts) {
  std::lock_guard<std::mutex> lock(mutex_);
  error_ = texts;
}

}  // namespace grv
