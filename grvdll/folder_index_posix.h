// Case-insensitive name lookups in folders, for sys::ToNativePath on POSIX.
//
// The names of each folder that a lookup needed are kept, lower-cased, for
// the rest of the process, so that writing many files into one large folder
// does not list it again for every file. An index learns of changes made
// behind its back from inotify, without listing the folder again; where no
// watch can be had, it is trusted only while the folder's change time is
// the one it was built or last updated at by this process. A folder that
// was replaced, or an event queue that overflowed, makes the index be
// built again. At most kMaxFolders folders are kept. (The add-on's file
// layer keeps an index of the same kind; the engine is a library of its own
// and shares no code with the add-on.)
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace grv {
namespace sys {

// The names of one folder, compact enough for a folder of 300,000 files: the
// bytes of the names one after another in one text (each after a length
// byte: names are at most 255 bytes), and an open addressing table of their
// offsets hashed on the folded name. A removed name leaves a mark until the
// table is made anew (when names and marks fill half of it).
class FolderNames {
 public:
  FolderNames();
  // name unless this very spelling is there.
  void Add(const std::string& name);
  void Remove(const std::string& name);
  // This very spelling is there.
  bool Has(const std::string& name) const;
  // Of the names equal to name without regard to case, the smallest; "" when
  // there is none.
  std::string Smallest(const std::string& name) const;

 private:
  size_t Home(const std::string& name) const;
  std::string NameAt(uint32_t offset) const;
  size_t Locate(const std::string& name) const;
  size_t FreeSlot(const std::string& name) const;
  void Rebuild(size_t count);
  void Put(const std::string& name);

  std::string bytes_;
  std::vector<uint32_t> slots_;
  size_t used_ = 0, removed_ = 0;
};

class FolderIndex {
 public:
  static constexpr size_t kMaxFolders = 64;

  FolderIndex();
  ~FolderIndex();
  FolderIndex(const FolderIndex&) = delete;
  FolderIndex& operator=(const FolderIndex&) = delete;

  // The real name in folder that equals name without regard to letter case
  // (of several, the smallest), or "" when there is none.
  std::string Lookup(const std::string& folder, const std::string& name);
  // As Lookup, for a folder that a watch keeps exact: the index answers
  // without the folder's status (the watch reports the folder's own removal
  // or renaming; a parent renamed under the same path is not reported, and
  // is not what happens to an export's output folder). False, and nothing
  // looked up, for a folder that has no such index. exactFirst: a name the
  // index holds as given is the answer without taking the waiting events
  // (for a caller that then asks the system about it, and asks again with
  // exactFirst false when it is not there).
  bool LookupWatched(const std::string& folder, const std::string& name, std::string* real,
                     bool exactFirst = false);
  // This process made name in folder.
  void NoteCreated(const std::string& folder, const std::string& name);
  // This process removed name from folder.
  void NoteRemoved(const std::string& folder, const std::string& name);

  // How often a folder was listed whole; for tests.
  size_t listings() const { return listings_; }

 private:
  struct Index {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec changed = {0, 0};
    int watch = -1;
    FolderNames names;
  };
  using Map = std::unordered_map<std::string, Index>;

  Index& Fresh(const std::string& folder, const struct stat& st);
  void Note(const std::string& folder, const std::string& name, bool added);
  void Drain();
  void Forget(Map::iterator it);
  void ForgetAll();

  std::mutex mutex_;
  int notify_ = -1;
  Map indexes_;
  std::unordered_map<int, std::string> folderOfWatch_;
  size_t listings_ = 0;
};

// The index of this process.
FolderIndex& TheFolderIndex();

}  // namespace sys
}  // namespace grv
