// The POSIX settings files: where they live, their format, and readers next
// to a writer in another process.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "gtest/gtest.h"
#include "platform/posix_path.h"
#include "platform/settings_store.h"
#include "platform/testing_scratch.h"
#include "testing/scratch_folder.h"

namespace platform {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// Every test of this executable keeps its settings in a scratch folder.
class ConfigHomeEnvironment : public ::testing::Environment {
 public:
  // kConfigHome is registered while static objects are initialised, so gtest runs this once before
  // the first test. Keys opened in any test then resolve below the scratch folder and not in the
  // user's real settings.
  void SetUp() override {
    dir_.reset(new kyxtest::ScratchFolder);
    ASSERT_TRUE(dir_->ok());
    // Path() is in the backslash form the tests use, and the environment variable has to hold a
    // native path.
    setenv("XDG_CONFIG_HOME", posix::NativePath(dir_->Path()).c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    dir_.reset();
  }
  // Valid only between SetUp and TearDown, because dir_ is null outside them.
  static std::string Path() { return dir_->Path(); }

 private:
  // Static so that tests can reach the folder through Path() without the environment object, which
  // gtest owns.
  static std::unique_ptr<kyxtest::ScratchFolder> dir_;
};
std::unique_ptr<kyxtest::ScratchFolder> ConfigHomeEnvironment::dir_;
::testing::Environment* const kConfigHome =
    ::testing::AddGlobalTestEnvironment(new ConfigHomeEnvironment);

// The expected names show the mapping: a leading "Software" is dropped in any case, the last part
// becomes the file and the parts before it folders, all in lower case. A space turns into %20, and
// ".." into %2E%2E, so that it stays an ordinary folder name and cannot climb out of the config
// home.
TEST(SettingsPosixTest, KeyPathsNameFiles) {
  struct Case {
    const char* key;
    const char* file;  // below the config home
  };
  // clang-format off
  static const Case kCases[] = {
      {"\\SOFTWARE\\ZORBELSOFT\\KYXEDIT_POSIX", "zorbelsoft\\kyxedit_posix.settings"},
      {"Software\\ZorbelSoft\\Other Key", "zorbelsoft\\other%20key.settings"},
      {"\\Vendor\\..\\Up", "vendor\\%2E%2E\\up.settings"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    // No value is written here: opening with create set must leave a file behind by itself.
    ASSERT_NE(OpenCurrentUserKey(c.key, true), nullptr) << c.key;
    std::string file = ConfigHomeEnvironment::Path() + "\\" + c.file;
    EXPECT_NE(GetFileAttributes(file), kInvalidAttributes) << c.key << " -> " << file;
  }
  // Once "SOFTWARE" is dropped nothing is left to name a file, so even create gives null, as for
  // the empty path.
  EXPECT_EQ(OpenCurrentUserKey("\\SOFTWARE", true), nullptr) << "no key name";
  EXPECT_EQ(OpenCurrentUserKey("", true), nullptr);
}

TEST(SettingsPosixTest, HomeConfigWhenXdgIsUnset) {
  kyxtest::ScratchFolder home;
  ASSERT_TRUE(home.ok());
  // ConfigHomeEnvironment has set this variable, so getenv does not return null here. HOME has no
  // such guarantee and is checked.
  std::string savedXdg = getenv("XDG_CONFIG_HOME");
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", posix::NativePath(home.Path()).c_str(), 1);
  // Only the outcome is noted here. It is checked after both variables are put back, so that later
  // tests find the scratch config home again.
  bool made = OpenCurrentUserKey("\\SOFTWARE\\ZORBELSOFT\\KYXEDIT", true) != nullptr;
  setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  setenv("HOME", savedHome.c_str(), 1);
  EXPECT_TRUE(made);
  EXPECT_NE(GetFileAttributes(home.File(".config\\zorbelsoft\\kyxedit.settings")),
            kInvalidAttributes);
}

TEST(SettingsPosixTest, EveryByteRoundTrips) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  auto key = OpenCurrentUserKey("\\SOFTWARE\\ZORBELSOFT\\BYTES", true);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->WriteString("all", all));
  // The name holds a line break, the separator and the escape character, so names need escaping as
  // much as values do. It is read back below in capitals.
  ASSERT_TRUE(key->WriteString("name\r\n=\\", "v"));
  std::string value;
  ASSERT_TRUE(key->ReadString("all", &value));
  EXPECT_EQ(value, all);
  ASSERT_TRUE(key->ReadString("NAME\r\n=\\", &value));
  EXPECT_EQ(value, "v");
  // One value a line, whatever it holds.
  std::string file = ReadWholeFile(ConfigHomeEnvironment::Path() + "\\zorbelsoft\\bytes.settings");
  // Two values were written, and one further line belongs to the file itself. Each value's line
  // would bring in one raw newline if it were not escaped, which would make the count five.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 3) << file;
}

TEST(SettingsPosixTest, ForeignLinesAreKeptAndReportedAsOther) {
  std::string file = ConfigHomeEnvironment::Path() + "\\zorbelsoft\\handmade.settings";
  const std::string kText =
      "# written by hand\n"
      "binary Blob=00ff\n"
      "dword NotANumber=12x\n"
      "dword TooBig=4294967296\n"
      "sz Broken=\\q\n"
      "no equals sign here\n"
      "dword Flag=4294967295\n";
  // Opened only to get the folder made; the file is then replaced by the handmade text.
  ASSERT_NE(OpenCurrentUserKey("\\Software\\ZorbelSoft\\Handmade", true), nullptr);
  ASSERT_TRUE(WriteWholeFile(file, kText));
  auto key = OpenCurrentUserKey("\\Software\\ZorbelSoft\\Handmade", false);
  ASSERT_NE(key, nullptr);
  struct Case {
    const char* name;
    ValueType type;
  };
  // Each Other entry breaks one rule: an unknown type word, trailing characters after the digits,
  // a number one above the 32-bit maximum, and an unknown escape. They are still listed as
  // present, not as None.
  static const Case kCases[] = {
      {"Blob", ValueType::Other},   {"NotANumber", ValueType::Other}, {"TooBig", ValueType::Other},
      {"Broken", ValueType::Other}, {"Flag", ValueType::Integer},
  };
  for (const Case& c : kCases) EXPECT_EQ(key->TypeOf(c.name), c.type) << c.name;
  int32_t flag = 0;
  ASSERT_TRUE(key->ReadInteger("Flag", &flag));
  // The file holds the unsigned form: 4294967295 is 2^32 - 1, whose 32 bits read as signed are -1.
  EXPECT_EQ(flag, -1);

  ASSERT_TRUE(key->WriteInteger("Added", 5));
  // A write must carry over the lines it cannot interpret, comment included, byte for byte and in
  // their order, with the new value after them.
  EXPECT_EQ(ReadWholeFile(file), kText + "dword Added=5\n");
}

TEST(SettingsPosixTest, PathValuesAreStoredAsPosixPaths) {
  const std::string file = ConfigHomeEnvironment::Path() + "\\zorbelsoft\\paths.settings";
  auto key = OpenCurrentUserKey("\\SOFTWARE\\ZORBELSOFT\\PATHS", true);
  ASSERT_NE(key, nullptr);
  // The core writes its form; the file holds the user's, other strings as given.
  ASSERT_TRUE(key->WriteString("PathHistory_Webloom", "\\tmp\\my site\\"));
  ASSERT_TRUE(key->WriteString("LoomwebStyleSheet", "a\\b"));
  const std::string written = ReadWholeFile(file);
  EXPECT_NE(written.find("sz PathHistory_Webloom=/tmp/my site/\n"), std::string::npos) << written;
  // This name is not a path value, so its backslash is escaped by doubling and not turned into a
  // slash.
  EXPECT_NE(written.find("sz LoomwebStyleSheet=a\\\\b\n"), std::string::npos) << written;
  std::string value;
  // The lower-case name checks that path values are recognised without regard to case; otherwise
  // the slashes would come back unconverted.
  ASSERT_TRUE(key->ReadString("pathhistory_webloom", &value));
  EXPECT_EQ(value, "\\tmp\\my site\\");
  ASSERT_TRUE(key->ReadString("LoomwebStyleSheet", &value));
  EXPECT_EQ(value, "a\\b");

  // A file of an older build, with the core's backslashes, reads the same.
  ASSERT_TRUE(WriteWholeFile(file, "sz PathHistory_Webloom=\\\\tmp\\\\site\n"));
  // The same key object is still in use although the file was replaced beneath it, so a read has
  // to go by the file's present content. On disk the backslashes are doubled; unescaping alone
  // gives the expected path.
  ASSERT_TRUE(key->ReadString("PathHistory_Webloom", &value));
  EXPECT_EQ(value, "\\tmp\\site");
}

TEST(SettingsPosixTest, ReadersSeeWholeFilesWhileAnotherProcessWrites) {
  const char kKey[] = "\\SOFTWARE\\ZORBELSOFT\\BUSY";
  const std::string kLong(3000, 's');
  {
    auto key = OpenCurrentUserKey(kKey, true);
    ASSERT_NE(key, nullptr);
    // Written before the fork, so that the value exists from the reader's first pass and a failed
    // read can only come from the concurrent writes.
    ASSERT_TRUE(key->WriteString("Style", kLong));
  }
  pid_t writer = fork();
  if (writer == 0) {
    auto key = OpenCurrentUserKey(kKey, true);
    bool ok = key != nullptr;
    for (int i = 0; ok && i < 300; ++i) {
      ok = key->WriteInteger("Counter", i) && key->WriteString("Style", kLong);
    }
    if (!ok) perror("child write");
    // The child leaves by _exit so that it neither runs the static destructors it inherited, dir_
    // among them, nor flushes copied output buffers. Its exit status carries the result to the
    // parent.
    _exit(ok ? 0 : 1);
  }
  int bad = 0;
  for (int i = 0; i < 300; ++i) {
    auto key = OpenCurrentUserKey(kKey, false);
    std::string style;
    // A failed open, a missing value and a cut or mixed text all count as bad; the total is
    // checked once the child has ended.
    if (!key || !key->ReadString("Style", &style) || style != kLong) ++bad;
  }
  // Meanwhile this process writes a value of its own: nothing may be lost.
  for (int i = 0; i < 50; ++i) {
    auto key = OpenCurrentUserKey(kKey, true);
    ASSERT_TRUE(key && key->WriteInteger("Parent" + std::to_string(i), i));
  }
  int status = 0;
  waitpid(writer, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(bad, 0);
  auto key = OpenCurrentUserKey(kKey, false);
  ASSERT_NE(key, nullptr);
  // Style, Counter and the 50 Parent values make 52. A writer that saved a stale copy over the
  // other's work would lose some of them.
  EXPECT_EQ(key->ValueNames().size(), 52u);
  int32_t counter = 0;
  ASSERT_TRUE(key->ReadInteger("Counter", &counter));
  EXPECT_EQ(counter, 299);
  std::vector<DirEntry> entries;
  // The pattern asks for at least one character after "busy.settings.", so the settings file
  // itself does not match. ListDirectory has to succeed even with no match.
  ASSERT_TRUE(
      ListDirectory(ConfigHomeEnvironment::Path() + "\\zorbelsoft", "busy.settings.?*", &entries));
  EXPECT_TRUE(entries.empty()) << "temporary files left behind";
}

}  // namespace
}  // namespace platform
