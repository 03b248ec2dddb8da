// What the POSIX file layer adds to the system: Windows' letter-case rules,
// share modes across processes and read-only refusals.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "gtest/gtest.h"
#include "platform/fs.h"
#include "platform/posix_path.h"
#include "platform/testing_scratch.h"
#include "testing/scratch_folder.h"

namespace platform {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

OpenFlags Flags(const char* letters) {  // r read, w write, c create always, n only a free name
  OpenFlags f;
  f.read = strchr(letters, 'r') != nullptr;
  f.write = strchr(letters, 'w') != nullptr;
  f.createAlways = strchr(letters, 'c') != nullptr;
  f.createNew = strchr(letters, 'n') != nullptr;
  return f;
}

class FsPosixTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  std::string Native(const std::string& name) const { return posix::NativePath(dir_.File(name)); }
  kyxtest::ScratchFolder dir_;
};

TEST_F(FsPosixTest, PathsTranslateAtTheBoundary) {
  struct Case {
    const char* core;
    const char* native;
  };
  // clang-format off
  static const Case kCases[] = {
      {"\\no\\such\\dir\\File.txt", "/no/such/dir/File.txt"},
      {"relative\\Name", "relative/Name"},
      {"mixed/and\\back", "mixed/and/back"},
  };
  // clang-format on
  for (const Case& c : kCases) EXPECT_EQ(posix::NativePath(c.core), c.native) << c.core;
  EXPECT_EQ(posix::CorePath("/tmp/a/b"), "\\tmp\\a\\b");

  std::string temp;
  ASSERT_TRUE(GetTempFolder(&temp));
  EXPECT_EQ(temp.find('/'), std::string::npos) << temp;
  std::string self = ModuleFileName(0);
  EXPECT_EQ(self.find('/'), std::string::npos) << self;
  EXPECT_EQ(self[0], '\\') << self;
}

// As root the system itself would let these through; Windows would not.
TEST_F(FsPosixTest, ReadOnlyFilesRefuseWriting) {
  std::string file = dir_.File("ro.txt");
  ASSERT_TRUE(WriteWholeFile(file, "x"));
  ASSERT_TRUE(SetFileAttributes(file, kAttrReadOnly));
  struct stat st;
  ASSERT_EQ(stat(Native("ro.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u) << "no write permission left";

  static const char* const kModes[] = {"w", "rw", "rwc"};
  for (const char* mode : kModes) {
    OpenFlags f;
    f.read = mode[0] == 'r';
    f.write = true;
    f.createAlways = std::string(mode) == "rwc";
    FileHandle h = OpenFile(file, f);
    EXPECT_EQ(h, kInvalidFile) << mode;
    EXPECT_EQ(LastError(), EACCES) << mode;
    CloseFile(h);
  }
  EXPECT_EQ(ReadWholeFile(file), "x");
}

// A link is a taken name, also where it leads nowhere, and nothing is
// written through it: writing to it is refused, creating a file replaces the
// link itself. Neither the file it leads to nor the place a dangling one
// names is written; reading through a link still works.
TEST_F(FsPosixTest, NothingIsWrittenThroughASymbolicLink) {
  kyxtest::ScratchFolder elsewhere;
  ASSERT_TRUE(elsewhere.ok());
  std::string target = elsewhere.File("target.txt");
  ASSERT_TRUE(WriteWholeFile(target, "keep"));
  std::string nowhere = posix::NativePath(elsewhere.File("created.html"));
  auto links = [&] {
    for (const char* name : {"live.html", "dangling.html"}) unlink(Native(name).c_str());
    ASSERT_EQ(symlink(posix::NativePath(target).c_str(), Native("live.html").c_str()), 0);
    ASSERT_EQ(symlink(nowhere.c_str(), Native("dangling.html").c_str()), 0);
  };
  links();
  EXPECT_EQ(GetFileAttributes(dir_.File("live.html")), kAttrNormal);
  EXPECT_EQ(GetFileAttributes(dir_.File("DANGLING.html")), kAttrNormal) << "a taken name";
  EXPECT_EQ(ReadWholeFile(dir_.File("live.html")), "keep");
  EXPECT_FALSE(EmptyFile(dir_.File("live.html"))) << "cut through the link";
  EXPECT_EQ(ReadWholeFile(target), "keep");
  for (const char* link : {"live.html", "Dangling.html"}) {
    for (const char* mode : {"w", "rw"}) {
      FileHandle h = OpenFile(dir_.File(link), Flags(mode));
      EXPECT_EQ(h, kInvalidFile) << link << " " << mode;
      EXPECT_EQ(LastError(), ELOOP) << link << " " << mode;
      CloseFile(h);
    }
    // A link is a taken name: kept, and nothing made where it leads.
    links();
    EXPECT_EQ(OpenFile(dir_.File(link), Flags("rwcn")), kInvalidFile) << link;
    EXPECT_EQ(LastError(), EEXIST) << link;
    struct stat kept;
    EXPECT_TRUE(lstat(Native(link).c_str(), &kept) == 0 && S_ISLNK(kept.st_mode)) << link;
    for (const char* mode : {"wc", "rwc"}) {
      links();
      FileHandle h = OpenFile(dir_.File(link), Flags(mode));
      ASSERT_NE(h, kInvalidFile) << link << " " << mode;
      EXPECT_EQ(WriteFile(h, "new", 3), 3);
      CloseFile(h);
      struct stat st;
      ASSERT_EQ(lstat(Native(link).c_str(), &st), 0) << link;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << link << " " << mode << ": the link is replaced";
      EXPECT_EQ(ReadWholeFile(dir_.File(link)), "new") << link << " " << mode;
    }
  }
  EXPECT_EQ(ReadWholeFile(target), "keep");
  EXPECT_NE(access(nowhere.c_str(), F_OK), 0) << "created through the dangling link";
}

TEST_F(FsPosixTest, ChangesBehindOurBackAreSeen) {
  // The lookup of an absent name reads the folder into the index.
  EXPECT_EQ(GetFileAttributes(dir_.File("other.txt")), kInvalidAttributes);
  int fd = open(Native("Other.TXT").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  // Pin the folder's time stamp to another second, as any later change would.
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, posix::NativePath(dir_.Path()).c_str(), times, 0), 0);
  EXPECT_NE(GetFileAttributes(dir_.File("other.txt")), kInvalidAttributes);

  ASSERT_EQ(unlink(Native("Other.TXT").c_str()), 0);
  EXPECT_EQ(GetFileAttributes(dir_.File("other.txt")), kInvalidAttributes) << "stale entry";

  // A spelling the index holds, gone, and another one made in its place.
  ASSERT_TRUE(WriteWholeFile(dir_.File("Gone.txt"), "g"));
  std::string folder = posix::NativePath(dir_.Path());
  EXPECT_EQ(posix::NativePath(dir_.File("Gone.txt")), folder + "/Gone.txt");
  ASSERT_EQ(unlink((folder + "/Gone.txt").c_str()), 0);
  fd = open((folder + "/GONE.TXT").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(posix::NativePath(dir_.File("Gone.txt")), folder + "/GONE.TXT");
}

// Whether another process could take the flock of the given kind on the file.
bool OtherProcessCanFlock(const std::string& native, int kind) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(native.c_str(), O_RDONLY);
    _exit(fd >= 0 && flock(fd, kind | LOCK_NB) == 0 ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(FsPosixTest, ExclusiveHandlesHoldOtherProcessesOff) {
  std::string file = dir_.File("locked.txt");
  ASSERT_TRUE(WriteWholeFile(file, "x"));
  std::string native = Native("locked.txt");
  auto otherProcessCan = [&](int kind) { return OtherProcessCanFlock(native, kind); };
  struct Case {
    bool read, write, shareRead, shareWrite;
    bool sharedLockFree, exclusiveLockFree;
  };
  // clang-format off
  static const Case kCases[] = {
      {true, true, false, false, false, false},  // created or written exclusively
      {true, false, true, false, true, false},   // shared reader
      {true, false, true, true, true, false},
  };
  // clang-format on
  for (const Case& c : kCases) {
    OpenFlags f;
    f.read = c.read;
    f.write = c.write;
    f.shareRead = c.shareRead;
    f.shareWrite = c.shareWrite;
    FileHandle h = OpenFile(file, f);
    ASSERT_NE(h, kInvalidFile);
    std::string what =
        std::string(c.write ? "writer" : "reader") + (c.shareRead ? " sharing reads" : "");
    EXPECT_EQ(otherProcessCan(LOCK_SH), c.sharedLockFree) << what;
    EXPECT_EQ(otherProcessCan(LOCK_EX), c.exclusiveLockFree) << what;
    CloseFile(h);
  }
  EXPECT_TRUE(otherProcessCan(LOCK_EX)) << "all handles closed";
}

// Spellings that differ only in case may stand side by side on POSIX: the
// smallest is taken, and the index follows them as they come and go, also
// through thousands of files made and removed (its table is made anew then).
TEST_F(FsPosixTest, SpellingsComeAndGo) {
  std::string folder = posix::NativePath(dir_.Path());
  ASSERT_TRUE(WriteWholeFile(dir_.File("aBC.txt"), "1"));
  EXPECT_EQ(posix::NativePath(dir_.File("ABC.TXT")), folder + "/aBC.txt");
  // This layer would write over aBC.txt: the second spelling is made past it.
  int fd = open((folder + "/Abc.txt").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(posix::NativePath(dir_.File("ABC.TXT")), folder + "/Abc.txt");
  EXPECT_EQ(posix::NativePath(dir_.File("aBC.txt")), folder + "/aBC.txt")
      << "a spelling that is there as given is that one";
  ASSERT_TRUE(DeleteFile(dir_.File("Abc.txt")));
  EXPECT_EQ(posix::NativePath(dir_.File("abc.TXT")), folder + "/aBC.txt");
  char name[32];
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 2000; ++i) {
      snprintf(name, sizeof name, "Churn%04d.tmp", i);
      ASSERT_TRUE(WriteWholeFile(dir_.File(name), "")) << name;
    }
    for (int i = 0; i < 2000; i += 2) {
      snprintf(name, sizeof name, "CHURN%04d.TMP", i);
      ASSERT_TRUE(DeleteFile(dir_.File(name))) << name;
    }
    for (int i = 0; i < 2000; ++i) {
      snprintf(name, sizeof name, "churn%04d.tmp", i);
      EXPECT_EQ(GetFileAttributes(dir_.File(name)) != kInvalidAttributes, i % 2 == 1) << name;
    }
    for (int i = 1; i < 2000; i += 2) {
      snprintf(name, sizeof name, "Churn%04d.tmp", i);
      ASSERT_TRUE(DeleteFile(dir_.File(name))) << name;
    }
  }
  EXPECT_EQ(posix::NativePath(dir_.File("ABC.txt")), folder + "/aBC.txt");
  EXPECT_EQ(GetFileAttributes(dir_.File("churn0001.tmp")), kInvalidAttributes);
}

// A folder removed and made again under the same path is a new folder: the
// index of the old one does not answer for it.
TEST_F(FsPosixTest, AFolderMadeAgainIsReadAgain) {
  ASSERT_TRUE(CreateDirectory(dir_.File("site")));
  std::string site = Native("site");
  EXPECT_EQ(GetFileAttributes(dir_.File("site\\page.html")), kInvalidAttributes);
  ASSERT_TRUE(WriteWholeFile(dir_.File("site\\Old.html"), "o"));
  ASSERT_EQ(unlink((site + "/Old.html").c_str()), 0);
  ASSERT_EQ(rmdir(site.c_str()), 0);
  ASSERT_EQ(mkdir(site.c_str(), 0777), 0);
  int fd = open((site + "/Page.HTML").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(posix::NativePath(dir_.File("site\\page.html")), site + "/Page.HTML");
  EXPECT_EQ(GetFileAttributes(dir_.File("site\\old.html")), kInvalidAttributes);
}

// Case-insensitive lookups must not scan the folder each time: 100,000 files,
// then thousands of lookups in other letter cases, misses and own creates.
TEST_F(FsPosixTest, LookupsStayCheapInLargeFolders) {
  const int kFiles = 100000;
  std::string folder = posix::NativePath(dir_.Path());
  char name[64];
  for (int i = 0; i < kFiles; ++i) {
    snprintf(name, sizeof name, "/page%06d.html", i);
    int fd = open((folder + name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }
  auto start = std::chrono::steady_clock::now();
  const int kLookups = 3000;
  for (int i = 0; i < kLookups; ++i) {
    snprintf(name, sizeof name, "PAGE%06d.HTML", (i * 37) % kFiles);
    ASSERT_NE(GetFileAttributes(dir_.File(name)), kInvalidAttributes) << name;
    snprintf(name, sizeof name, "Missing%06d.html", i);
    ASSERT_EQ(GetFileAttributes(dir_.File(name)), kInvalidAttributes) << name;
    snprintf(name, sizeof name, "New%06d.html", i);
    ASSERT_TRUE(WriteWholeFile(dir_.File(name), "")) << name;
    snprintf(name, sizeof name, "new%06d.HTML", i);
    ASSERT_NE(GetFileAttributes(dir_.File(name)), kInvalidAttributes) << name;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A scan per lookup reads 10^9 entries here: minutes, not seconds.
  EXPECT_LT(seconds, 10.0) << kLookups << " rounds took " << seconds << " s";
  RecordProperty("lookup_seconds", std::to_string(seconds));
}

// In a folder this process holds the folder lock of, share modes are kept
// within the process only (every other user waits for the folder lock), so
// its files take no flock; the lock let go, they do again.
TEST_F(FsPosixTest, FilesOfALockedFolderShareWithinTheProcess) {
  std::string lockFile = dir_.File(".lock"), page = dir_.File("page.html");
  bool elsewhere = false;
  FileHandle lock = TakeFolderLock(lockFile, &elsewhere);
  ASSERT_NE(lock, kInvalidFile);
  FileHandle writer = OpenFile(page, Flags("rwc"));
  ASSERT_NE(writer, kInvalidFile);
  EXPECT_TRUE(OtherProcessCanFlock(Native("page.html"), LOCK_EX)) << "no flock on the new page";
  OpenFlags reader = Flags("r");
  reader.shareRead = true;
  EXPECT_EQ(OpenFile(page, reader), kInvalidFile) << "the writer shares nothing";
  EXPECT_EQ(LastError(), EBUSY);
  EXPECT_FALSE(DeleteFile(page)) << "open here";
  CloseFile(writer);
  FileHandle shared = OpenFile(page, reader);
  EXPECT_NE(shared, kInvalidFile);
  CloseFile(shared);
  ReleaseFolderLock(lock, lockFile);

  writer = OpenFile(page, Flags("rw"));
  ASSERT_NE(writer, kInvalidFile);
  EXPECT_FALSE(OtherProcessCanFlock(Native("page.html"), LOCK_SH))
      << "the lock let go: flocked again";
  CloseFile(writer);
}

// The folder lock between processes: a live holder in another process keeps
// it, one that was killed leaves its file behind but no lock; a link in its
// place is not followed.
TEST_F(FsPosixTest, FolderLockOfAKilledProcessIsGone) {
  std::string lockFile = dir_.File(".lock");
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t holder = fork();
  if (holder == 0) {
    bool elsewhere = false;
    char c = TakeFolderLock(lockFile, &elsewhere) != kInvalidFile ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);  // killed while it waits here
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  bool elsewhere = false;
  EXPECT_EQ(TakeFolderLock(lockFile, &elsewhere), kInvalidFile);
  EXPECT_TRUE(elsewhere);
  kill(holder, SIGKILL);
  int status = 0;
  waitpid(holder, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  EXPECT_EQ(access(Native(".lock").c_str(), F_OK), 0) << "the killed holder's file stays";
  FileHandle next = TakeFolderLock(lockFile, &elsewhere);
  ASSERT_NE(next, kInvalidFile) << "the killed holder's lock is gone";
  ReleaseFolderLock(next, lockFile);
  EXPECT_NE(access(Native(".lock").c_str(), F_OK), 0);

  kyxtest::ScratchFolder elsewhereFolder;
  ASSERT_TRUE(elsewhereFolder.ok());
  std::string outside = posix::NativePath(elsewhereFolder.File("made.txt"));
  ASSERT_EQ(symlink(outside.c_str(), Native(".lock").c_str()), 0);
  EXPECT_EQ(TakeFolderLock(lockFile, &elsewhere), kInvalidFile);
  EXPECT_FALSE(elsewhere);
  EXPECT_NE(access(outside.c_str(), F_OK), 0) << "created through the link";
}

// A file moved over another takes the old file's permissions (a temporary
// file is its owner's alone); moved over a symbolic link, it replaces the
// link and leaves what the link leads to alone.
TEST_F(FsPosixTest, MovingOverKeepsPermissionsAndReplacesALinkItself) {
  ASSERT_TRUE(WriteWholeFile(dir_.File("page.html"), "old"));
  ASSERT_EQ(chmod(Native("page.html").c_str(), 0644), 0);
  std::string temp;
  ASSERT_TRUE(MakeTempFileName(dir_.Path(), "~kx", &temp));
  ASSERT_TRUE(WriteWholeFile(temp, "new"));
  EXPECT_TRUE(MoveFileOver(temp, dir_.File("PAGE.html")));
  struct stat st;
  ASSERT_EQ(lstat(Native("page.html").c_str(), &st), 0) << "the old spelling stays";
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(ReadWholeFile(dir_.File("page.html")), "new");

  kyxtest::ScratchFolder elsewhere;
  ASSERT_TRUE(elsewhere.ok());
  std::string target = elsewhere.File("target.txt");
  ASSERT_TRUE(WriteWholeFile(target, "keep"));
  ASSERT_EQ(symlink(posix::NativePath(target).c_str(), Native("link.html").c_str()), 0);
  ASSERT_TRUE(WriteWholeFile(dir_.File("fresh.tmp"), "page"));
  EXPECT_TRUE(MoveFileOver(dir_.File("fresh.tmp"), dir_.File("link.html")));
  ASSERT_EQ(lstat(Native("link.html").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link is replaced";
  EXPECT_EQ(ReadWholeFile(dir_.File("link.html")), "page");
  EXPECT_EQ(ReadWholeFile(target), "keep");
}

}  // namespace
}  // namespace platform
