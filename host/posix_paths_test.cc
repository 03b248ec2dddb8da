// kyx on Linux shows and stores POSIX paths: the target folder in the
// settings file, in kyx settings, in the dialog summary and in --log, while
// a settings file an older build wrote with the core's backslashes still
// names the same folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "host/testing/run_kyx.h"
#include "testing/scratch_folder.h"
#include "textops/ascii.h"

namespace {

using kyxtest::RunKyx;

const char kManifest[] = R"({"items": [
  {"name": "Home", "hint": "Home", "files": [{"name": "_~_~_notes.rtf", "text": "{\\rtf1 Hello}"}]}
]})";

class KyxPosixPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
    db_ = dir_.File("notes.kyx");
    auto built = RunKyx({"build", dir_.Write("notes.json", kManifest), db_}, dir_);
    ASSERT_EQ(built.status, 0) << built.err;
  }
  void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

  std::string SettingsFile() const { return dir_.File("config/zorbelsoft/kyxedit.settings"); }
  std::string StoredFolder() {
    auto got = RunKyx({"settings", "get", "PathHistory_Webloom"}, dir_);
    EXPECT_EQ(got.status, 0) << got.err;
    return got.out;
  }

  kyxtest::ScratchFolder dir_{kyxtest::PathForm::System};
  std::string db_;
};

TEST_F(KyxPosixPaths, TheTargetFolderIsShownAndStoredWithSlashes) {
  const std::string site = dir_.File("my site");
  auto r =
      RunKyx({"export", db_, "--out", site, "--save", "-v", "--log", dir_.File("log.json")}, dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "The website is at " + site + "/index.html\n");
  EXPECT_NE(r.err.find("TargetFolder: " + site + "\n"), std::string::npos) << r.err;
  EXPECT_NE(kyxtest::ReadWholeFile(dir_.File("log.json")).find("\"TargetFolder\":\"" + site + "\""),
            std::string::npos);
  EXPECT_NE(kyxtest::ReadWholeFile(SettingsFile()).find("sz PathHistory_Webloom=" + site + "\n"),
            std::string::npos)
      << kyxtest::ReadWholeFile(SettingsFile());
  EXPECT_EQ(StoredFolder(), site + "\n");
}

TEST_F(KyxPosixPaths, AnOlderSettingsFileWithBackslashesNamesTheSameFolder) {
  const std::string site = dir_.File("old site");
  std::filesystem::create_directories(site);
  std::string escaped;  // the file's escape of a backslash is a doubled one
  for (char c : textops::WithBackslashes(site))
    escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  dir_.Write(
      "config/zorbelsoft/kyxedit.settings",
      "# settings of \\SOFTWARE\\ZORBELSOFT\\KYXEDIT\nsz PathHistory_Webloom=" + escaped + "\n");
  EXPECT_EQ(StoredFolder(), site + "\n");
  auto r = RunKyx({"export", db_}, dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "The website is at " + site + "/index.html\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(site + "/index.html"));
}

}  // namespace
