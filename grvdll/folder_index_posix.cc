/*
 * Answers case-insensitive name lookups from listings of folders held in memory and kept current
 * by inotify events. Lookup first drains the waiting events into the indexes, then answers from a
 * watched index or lets Fresh compare the folder's status and list it if need be. Note applies
 * this process's own changes at once. One mutex guards the indexes, the watch map and the event
 * queue; Fresh, Drain, Forget and ForgetAll expect it to be held already.
 */
#include "grvdll/folder_index_posix.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "grvdll/engine_path.h"

namespace grv {
namespace sys {

namespace {
// IN_ONLYDIR is not an event: it makes adding the watch fail on anything but a folder. The two
// SELF events tell that the folder itself went away or moved, which drops its index.
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                    IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
}  // namespace

namespace {
// These marks share the slots with offsets into bytes_, so they take the two highest values.
constexpr uint32_t kEmptySlot = 0xFFFFFFFFu, kRemovedSlot = 0xFFFFFFFEu;
constexpr size_t kNoSlot = static_cast<size_t>(-1);
}  // namespace

FolderNames::FolderNames() : slots_(16, kEmptySlot) {}

// Folding the case gives all spellings of a name the same first slot, so that Smallest meets them
// in one probe run. The mask works as a remainder only because the table size is a power of two.
size_t FolderNames::Home(const std::string& name) const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a of the folded name
  for (char c : name) {
    char folded = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    h = (h ^ static_cast<unsigned char>(folded)) * 1099511628211ull;
  }
  return static_cast<size_t>(h) & (slots_.size() - 1);
}

std::string FolderNames::NameAt(uint32_t offset) const {
  return bytes_.substr(offset + 1, static_cast<unsigned char>(bytes_[offset]));
}

// The loop ends only at an empty slot; Add guarantees one by keeping names and marks to half the
// table at most. Removed marks are stepped over, since the name may lie behind one.
size_t FolderNames::Locate(const std::string& name) const {
  for (size_t at = Home(name);; at = (at + 1) & (slots_.size() - 1)) {
    uint32_t slot = slots_[at];
    if (slot == kEmptySlot) return kNoSlot;
    if (slot != kRemovedSlot && static_cast<unsigned char>(bytes_[slot]) == name.size() &&
        bytes_.compare(slot + 1, name.size(), name) == 0)
      return at;
  }
}

size_t FolderNames::FreeSlot(const std::string& name) const {
  size_t at = Home(name);
  while (slots_[at] != kEmptySlot && slots_[at] != kRemovedSlot) {
    at = (at + 1) & (slots_.size() - 1);
  }
  return at;
}

// The name must be absent and 1 to 255 bytes long, and the table must have room; Add checks all
// this. A removed mark may be reused and then no longer counts as one.
void FolderNames::Put(const std::string& name) {
  size_t at = FreeSlot(name);
  if (slots_[at] == kRemovedSlot) --removed_;
  slots_[at] = static_cast<uint32_t>(bytes_.size());
  bytes_ += static_cast<char>(name.size());
  bytes_ += name;
  ++used_;
}

// The names are copied out first because Put writes bytes_ anew, which also sheds the text of
// removed names. For count 9 the size must reach 20, so it doubles from 16 to 32; for count 4 it
// stays 16 and only the marks go.
void FolderNames::Rebuild(size_t count) {
  std::vector<std::string> names;
  names.reserve(used_);
  for (uint32_t slot : slots_)
    if (slot != kEmptySlot && slot != kRemovedSlot) names.push_back(NameAt(slot));
  size_t size = 16;
  while (size < count * 2 + 2) size *= 2;
  slots_.assign(size, kEmptySlot);
  bytes_.clear();
  used_ = removed_ = 0;
  for (const std::string& name : names) Put(name);
}

void FolderNames::Add(const std::string& name) {
  if (name.empty() || name.size() > 255 || Locate(name) != kNoSlot) return;
  // With 16 slots, eight names and marks together fit; the ninth gives 18 > 16 and rebuilds.
  if ((used_ + removed_ + 1) * 2 > slots_.size()) Rebuild(used_ + 1);
  Put(name);
}

void FolderNames::Remove(const std::string& name) {
  size_t at = Locate(name);
  if (at == kNoSlot) return;
  // An empty slot here would cut the probe run and hide names stored further along.
  slots_[at] = kRemovedSlot;
  --used_;
  ++removed_;
}

bool FolderNames::Has(const std::string& name) const { return Locate(name) != kNoSlot; }

// The run is walked to its end, as other spellings may follow the first match. Order is by bytes,
// so "B" comes before "b".
std::string FolderNames::Smallest(const std::string& name) const {
  std::string best;
  for (size_t at = Home(name);; at = (at + 1) & (slots_.size() - 1)) {
    uint32_t slot = slots_[at];
    if (slot == kEmptySlot) return best;
    if (slot == kRemovedSlot) continue;
    std::string spelling = NameAt(slot);
    if (EqualsIgnoreCase(spelling, name) && (best.empty() || spelling < best)) best = spelling;
  }
}

// Non-blocking, so that Drain can read until nothing waits. If this fails, notify_ is negative and
// the indexes are trusted by change time alone.
FolderIndex::FolderIndex() : notify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderIndex::~FolderIndex() {
  if (notify_ >= 0) close(notify_);
}

FolderIndex& TheFolderIndex() {
  static FolderIndex index;
  return index;
}

bool FolderIndex::LookupWatched(const std::string& folder, const std::string& name,
                                std::string* real, bool exactFirst) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = indexes_.find(folder);
  if (it == indexes_.end() || it->second.watch < 0) return false;
  if (exactFirst && it->second.names.Has(name)) {
    *real = name;
    return true;
  }
  Drain();
  // Drain may have dropped this index, leaving the iterator invalid, so it is looked up again.
  it = indexes_.find(folder);
  if (it == indexes_.end() || it->second.watch < 0) return false;
  // The spelling as given when it is there, as the system would find it.
  *real = it->second.names.Has(name) ? name : it->second.names.Smallest(name);
  return true;
}

std::string FolderIndex::Lookup(const std::string& folder, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Drain();
  auto watched = indexes_.find(folder);
  if (watched != indexes_.end() && watched->second.watch >= 0)
    return watched->second.names.Smallest(name);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  Index& index = Fresh(folder, st);
  return index.names.Smallest(name);
}

void FolderIndex::NoteCreated(const std::string& folder, const std::string& name) {
  Note(folder, name, true);
}

void FolderIndex::NoteRemoved(const std::string& folder, const std::string& name) {
  Note(folder, name, false);
}

void FolderIndex::Note(const std::string& folder, const std::string& name, bool added) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = indexes_.find(folder);
  if (it != indexes_.end() && it->second.watch >= 0) {
    // Its event, read later, notes it again.
    if (added)
      it->second.names.Add(name);
    else
      it->second.names.Remove(name);
    return;
  }
  Drain();
  it = indexes_.find(folder);
  // Nothing to update: the next Lookup will list the folder, change included.
  if (it == indexes_.end()) return;
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) {
    Forget(it);
    return;
  }
  if (added)
    it->second.names.Add(name);
  else
    it->second.names.Remove(name);
  // Without the new time, Fresh would take this process's own change for a foreign one and list
  // the folder again.
  it->second.changed = st.st_mtim;
}

// Device and inode show whether the path still leads to the same folder; without a watch the
// change time must match as well. The reference holds only until the index is forgotten.
FolderIndex::Index& FolderIndex::Fresh(const std::string& folder, const struct stat& st) {
  auto it = indexes_.find(folder);
  if (it != indexes_.end()) {
    const Index& known = it->second;
    bool same = known.device == st.st_dev && known.inode == st.st_ino;
    if (same && (known.watch >= 0 || SameTime(known.changed, st.st_mtim))) return it->second;
    Forget(it);
  }
  // The 65th folder drops all 64 held, watches included.
  if (indexes_.size() >= kMaxFolders) ForgetAll();
  Index& index = indexes_[folder];
  index.device = st.st_dev;
  index.inode = st.st_ino;
  // This time was read before the listing, so a change during it that moves the time is noticed at
  // the next lookup.
  index.changed = st.st_mtim;
  // Watch first, then list: a change in between shows in both, and applying
  // it twice does no harm.
  if (notify_ >= 0) {
    int watch = inotify_add_watch(notify_, folder.c_str(), kWatchedEvents);
    // The same folder under another spelling shares its watch: keep the
    // watch with the first one, let this one go by its change time.
    if (watch >= 0 && folderOfWatch_.emplace(watch, folder).second) index.watch = watch;
  }
  ++listings_;
  if (DIR* dir = opendir(folder.c_str())) {
    while (struct dirent* e = readdir(dir)) {
      std::string real = e->d_name;
      if (real != "." && real != "..") index.names.Add(real);
    }
    closedir(dir);
  }
  return index;
}

void FolderIndex::Drain() {
  if (notify_ < 0) return;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = read(notify_, buffer, sizeof buffer);
    if (n <= 0) return;  // EAGAIN: nothing more
    // A read leaving room for the largest event took every pending one.
    bool all = static_cast<size_t>(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buffer;
    for (char* p = buffer; p < buffer + n;) {
      const struct inotify_event* e = reinterpret_cast<const struct inotify_event*>(p);
      p += sizeof(struct inotify_event) + e->len;
      // Events were lost, and nothing tells for which folders, so no index can be trusted.
      if (e->mask & IN_Q_OVERFLOW) {
        ForgetAll();
        continue;
      }
      auto owner = folderOfWatch_.find(e->wd);
      // Events queued before their watch was removed still arrive; they no longer belong to an
      // index.
      if (owner == folderOfWatch_.end()) continue;
      auto it = indexes_.find(owner->second);
      if (it == indexes_.end()) continue;
      if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
        Forget(it);
        continue;
      }
      // The name is padded with zero bytes, so it is read up to the first zero and not by len.
      // Events about the folder itself carry none.
      std::string name = e->len > 0 ? e->name : "";
      FolderNames& names = it->second.names;
      // A rename within the folder comes as two events, a removal of the old name and an addition
      // of the new.
      if (e->mask & (IN_CREATE | IN_MOVED_TO)) names.Add(name);
      if (e->mask & (IN_DELETE | IN_MOVED_FROM)) names.Remove(name);
    }
    if (all) return;
  }
}

// Invalidates it. Where the kernel has already ended the watch, the removal call merely fails.
void FolderIndex::Forget(Map::iterator it) {
  if (it->second.watch >= 0) {
    inotify_rm_watch(notify_, it->second.watch);
    folderOfWatch_.erase(it->second.watch);
  }
  indexes_.erase(it);
}

void FolderIndex::ForgetAll() {
  while (!indexes_.empty()) Forget(indexes_.begin());
}

}  // namespace sys
}  // namespace grv
