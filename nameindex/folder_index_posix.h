// The case-insensitive name index of a process on POSIX: for each folder a
// lookup needed, the names it holds, so that "which entry of this folder is
// NAME, ignoring ASCII letter case" costs no reading of the folder. Both the
// add-on's file layer and the storage engine stand-in link this library;
// each binary keeps its own index (ProcessIndex), they share nothing at run
// time.
//
// A folder's names are read once (one readdir), then kept up to date by an
// inotify watch, which reports every change made in the folder by anyone
// (this process, another library in it, another process). After the waiting
// events are applied, a watched folder's index is exact, so a name that is
// not there costs no search on disk; a parent folder renamed or replaced
// under the same path is the one change a watch does not report (the output
// folders of an export are not).
//
// Where no watch can be had, the index is kept up to date by this process's
// own creates and deletes and read again when the folder's modification time
// moved behind its back: a change this process makes is taken into the index
// only when the folder's time just before it was the one the index knows
// (otherwise someone else changed the folder too, and the index is dropped).
// A folder read in the same clock tick as its last change is read once more
// after that tick, since a change later in that tick leaves the time as it
// is; a change made by someone else in the same tick as one of this
// process's own can still go unseen until the folder changes again.
//
// Folders are known by device and inode, so a folder removed and made again
// under the same path is read anew, and one folder reached under two paths
// has one entry. At most kMaxFolders folders are kept. Thread-safe.
#pragma once
#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "nameindex/name_set.h"

namespace nameindex {

// folder/name with one slash between them; name alone for an empty folder.
std::string JoinNative(const std::string& folder, const std::string& name);

// A file's identity.
struct FileKey {
  dev_t dev;
  ino_t ino;
  bool operator<(const FileKey& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

// errno survives the clean-up calls made after a failure.
class KeepErrno {
 public:
  KeepErrno() : saved_(errno) {}
  ~KeepErrno() { errno = saved_; }
  KeepErrno(const KeepErrno&) = delete;
  KeepErrno& operator=(const KeepErrno&) = delete;

 private:
  int saved_;
};

class FolderIndex {
 public:
  // Bounds the memory an export over many folders can pin.
  static constexpr size_t kMaxFolders = 64;

  // A folder's identity and modification time, taken before a change this
  // process makes in it.
  struct Stamp {
    bool valid = false;
    FileKey key{};
    timespec mtime{};
  };
  static Stamp Take(const std::string& folder);
  // The stamp of a folder status just taken.
  static Stamp Of(const struct stat& st);

  // watch false keeps every folder without an inotify watch, as on a system
  // that gives none.
  explicit FolderIndex(bool watch = true);
  ~FolderIndex();
  FolderIndex(const FolderIndex&) = delete;
  FolderIndex& operator=(const FolderIndex&) = delete;

  // The existing entry of folder whose name equals leaf ignoring case (of
  // several, the smallest) in *actual, and its lstat status in *found when
  // given. folderStat, when given, is the folder's status just taken (saves
  // taking it again). An entry the index holds but the system no longer has
  // makes the folder be read once more.
  bool Find(const std::string& folder, const std::string& leaf, std::string* actual,
            struct stat* found = nullptr, const struct stat* folderStat = nullptr);

  // What a watched folder's index says of leaf, without taking the folder's
  // status. A name the index holds as given is asked of the system at once:
  // when it is there, it is the answer whatever the waiting events say.
  // Otherwise the waiting events are applied first; the spelling as given
  // is preferred when it is there, as the system would find it. *found gets
  // the entry's lstat status.
  enum class Known { kUnwatched, kAbsent, kFound };
  Known FindInWatched(const std::string& folder, const std::string& leaf, std::string* actual,
                      struct stat* found);

  // The stamp Changed needs for a change about to be made in folder: none
  // for a watched folder (its watch and Changed keep it current), else the
  // folder's status now.
  Stamp StampUnlessWatched(const std::string& folder);
  // Records that this process added or removed leaf in folder. A watched
  // folder takes the change at once (its event, read later, notes it
  // again). Otherwise before is the folder's stamp taken just before the
  // change: when the index was current then, it is updated and stays
  // current; otherwise it is dropped.
  void Changed(const std::string& folder, const Stamp& before, const std::string& leaf, bool added);
  // Drops the index of a folder that was removed.
  void Forget(const Stamp& folder);

  // How often a folder was read whole since the index was made.
  uint64_t Listings();

 private:
  struct Folder {
    timespec mtime{};
    bool racy = false;
    int64_t recheckAt = 0;           // nanoseconds
    int watch = -1;                  // inotify watch: the index follows its events
    std::vector<std::string> paths;  // the paths it is known by in watchedPaths_
    NameSet names;
  };
  using FolderMap = std::map<FileKey, Folder>;

  static void Note(Folder& f, const std::string& leaf, bool added);
  void KnowAs(FileKey key, Folder& f, const std::string& folder);
  void Erase(FolderMap::iterator it);
  void EraseAll();
  // Applies the changes the watches reported since the last call.
  void Drain();
  // The current index of folder, read when it is missing or stale.
  Folder* Current(const std::string& folder, bool forceRead, const struct stat* folderStat);

  std::mutex mu_;
  int notify_ = -1;
  FolderMap folders_;
  std::unordered_map<int, FileKey> folderOfWatch_;
  std::unordered_map<std::string, FileKey> watchedPaths_;  // folder path -> watched folder
  uint64_t listings_ = 0;
};

// The index of this binary. It lives as long as the process, so that
// objects destroyed at exit can still look names up.
FolderIndex& ProcessIndex();

}  // namespace nameindex
