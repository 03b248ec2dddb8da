#include "host/library_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "grvdll/sys.h"

namespace kyxhost {
namespace {

namespace fs = std::filesystem;

class LibraryFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / ("kyx-library-folder-" + std::to_string(grv::sys::ProcessId()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Bin() const { return (root_ / "bin").string(); }
  // Makes the file a candidate names; returns its path.
  std::string Make(const std::string& candidate) {
    fs::create_directories(fs::path(candidate).parent_path());
    std::ofstream(candidate) << "library";
    return candidate;
  }

  fs::path root_;
};

TEST_F(LibraryFolderTest, BesideFirstThenTheInstalledFolder) {
  const std::vector<std::string> candidates = LibraryCandidates(Bin(), "kyx2web");
  ASSERT_FALSE(candidates.empty());
  EXPECT_EQ(candidates[0], Bin() + grv::sys::kSeparator + "kyx2web" + grv::sys::kLibrarySuffix);
  // Nothing there: the message names the place beside kyx.
  EXPECT_EQ(FindLibrary(Bin(), "kyx2web"), candidates[0]);
  if (candidates.size() < 2) GTEST_SKIP() << "this target installs everything beside kyx";

  const std::string installed = Make(candidates[1]);
  EXPECT_TRUE(fs::equivalent(fs::path(installed).parent_path(), root_ / "lib" / "webloom"))
      << installed;
  EXPECT_EQ(FindLibrary(Bin(), "kyx2web"), installed);
  // A library beside kyx wins over the installed one (a build's bin folder).
  const std::string beside = Make(candidates[0]);
  EXPECT_EQ(FindLibrary(Bin(), "kyx2web"), beside);
  // Each name on its own.
  EXPECT_EQ(FindLibrary(Bin(), "grvdll"), LibraryCandidates(Bin(), "grvdll")[0]);
}

}  // namespace
}  // namespace kyxhost
