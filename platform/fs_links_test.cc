// Links in the output folder on both targets: nothing is created or written
// below a sub-folder that is a link, and nothing is written through a link
// that stands where a file goes. On Windows the links are made as
// testing/links.h says (under wine: Unix links, which wine shows as reparse
// points where they lead to folders).
#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/fs.h"
#include "platform/testing_scratch.h"
#include "testing/links.h"
#include "testing/scratch_folder.h"

namespace platform {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// A link made for one test and removed before the scratch folders go (their
// removal is not to follow it).
class TestLink {
 public:
  TestLink(const std::string& target, const std::string& link, bool toFolder)
      : path_(link), made_(kyxtest::MakeSymbolicLink(target, link, toFolder)) {}
  ~TestLink() {
    if (made_) kyxtest::RemoveSymbolicLink(path_);
  }
  bool made() const { return made_; }

 private:
  std::string path_;
  bool made_;
};

std::vector<std::string> Names(const std::string& folder) {
  std::vector<DirEntry> entries;
  std::vector<std::string> names;
  if (!ListDirectory(folder, "*", &entries)) return {"<unlisted>"};
  for (const DirEntry& e : entries)
    if (e.name != "." && e.name != "..") names.push_back(e.name);
  return names;
}

OpenFlags Flags(bool create) {
  OpenFlags f;
  f.read = f.write = true;
  f.createAlways = create;
  return f;
}

class FsLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(out_.ok());
    ASSERT_TRUE(elsewhere_.ok());
    kept_ = elsewhere_.File("kept.txt");
    ASSERT_TRUE(WriteWholeFile(kept_, "keep"));
    ASSERT_TRUE(CreateDirectory(out_.File("real")));
  }
  kyxtest::ScratchFolder out_, elsewhere_;
  std::string kept_;
};

TEST_F(FsLinksTest, NothingIsCreatedOrWrittenBelowASubFolderThatIsALink) {
  TestLink pics(elsewhere_.Path(), out_.File("pics"), true);
  ASSERT_TRUE(pics.made());
  ASSERT_NE(GetFileAttributes(out_.File("pics")) & kAttrDirectory, 0u);
  ScopedOutputFolder scope(out_.Path());
  EXPECT_EQ(OutputFolder(), out_.Path());

  struct Case {
    const char* path;  // below the output folder
    char what;         // c create, w write the file there, d make a folder
    bool refused;
  };
  // clang-format off
  static const Case kCases[] = {
      {"pics\\new.txt", 'c', true},   {"pics\\kept.txt", 'w', true},
      {"pics\\kept.txt", 'c', true},  {"PICS\\other.txt", 'c', true},
      {"pics/slash.txt", 'c', true},  {"pics\\sub", 'd', true},
      {"real\\\\pics.txt", 'c', false}, {"top.txt", 'c', false},
      {"real\\inner", 'd', false},    {"real\\inner\\deep.txt", 'c', false},
  };
  // clang-format on
  for (const Case& c : kCases) {
    std::string path = out_.Path() + "\\" + c.path;  // separators as given
    SetLastError(0);
    bool done;
    if (c.what == 'd') {
      done = CreateDirectory(path);
    } else {
      FileHandle h = OpenFile(path, Flags(c.what == 'c'));
      done = h != kInvalidFile && WriteFile(h, "new", 3) == 3;
      CloseFile(h);
    }
    EXPECT_EQ(done, !c.refused) << c.path << " " << c.what;
    if (c.refused) {
      EXPECT_EQ(LastError(), LinkRefusedError()) << c.path << " " << c.what;
    }
    EXPECT_EQ(PassesThroughLink(path), c.refused) << c.path;
  }
  EXPECT_EQ(Names(elsewhere_.Path()), std::vector<std::string>{"kept.txt"});
  EXPECT_EQ(ReadWholeFile(kept_), "keep");
  EXPECT_EQ(ReadWholeFile(out_.File("pics\\kept.txt")), "keep") << "reading goes through";
  EXPECT_EQ(ReadWholeFile(out_.File("real\\inner\\deep.txt")), "new");
  // Files outside the output folder are not its business.
  EXPECT_FALSE(PassesThroughLink(elsewhere_.File("kept.txt")));
}

// Every other change below a sub-folder that is a link is refused as well:
// removing, emptying, moving over, making a temporary file, removing a
// folder; what the link leads to stays as it was.
TEST_F(FsLinksTest, NothingIsRemovedOrMovedBelowASubFolderThatIsALink) {
  ASSERT_TRUE(CreateDirectory(elsewhere_.File("folder")));
  TestLink pics(elsewhere_.Path(), out_.File("real\\pics"), true);
  ASSERT_TRUE(pics.made());
  ASSERT_TRUE(WriteWholeFile(out_.File("top.txt"), "mine"));
  ScopedOutputFolder scope(out_.Path());
  struct Case {
    const char* what;
    bool (*change)(const std::string& out);
  };
  // clang-format off
  static const Case kCases[] = {
      {"delete", [](const std::string& out) { return DeleteFile(out + "\\real\\pics\\kept.txt"); }},
      {"empty", [](const std::string& out) { return EmptyFile(out + "\\real\\pics\\kept.txt"); }},
      {"move over",
       [](const std::string& out) {
         return MoveFileOver(out + "\\top.txt", out + "\\real\\pics\\kept.txt");
       }},
      {"move out of",
       [](const std::string& out) {
         return MoveFileOver(out + "\\real\\pics\\kept.txt", out + "\\taken.txt");
       }},
      {"temporary name",
       [](const std::string& out) {
         std::string name;
         return MakeTempFileName(out + "\\real\\pics", "~kx", &name);
       }},
      {"remove folder",
       [](const std::string& out) { return RemoveDirectory(out + "\\real\\pics\\folder"); }},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SetLastError(0);
    EXPECT_FALSE(c.change(out_.Path())) << c.what;
    EXPECT_EQ(LastError(), LinkRefusedError()) << c.what;
  }
  std::vector<std::string> names = Names(elsewhere_.Path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "kept.txt"}));
  EXPECT_EQ(ReadWholeFile(kept_), "keep");
  EXPECT_EQ(ReadWholeFile(out_.File("top.txt")), "mine");
}

// Only the folders below the named one count: an output folder reached
// through a link is the folder the user named, and without a named folder
// nothing is checked.
TEST_F(FsLinksTest, TheOutputFolderItselfMayBeALink) {
  std::string site = elsewhere_.File("site");
  TestLink link(out_.Path(), site, true);
  ASSERT_TRUE(link.made());
  {
    ScopedOutputFolder scope(site);
    ASSERT_TRUE(WriteWholeFile(site + "\\page.html", "page"));
    ASSERT_TRUE(CreateDirectory(site + "\\page_files"));
    EXPECT_TRUE(WriteWholeFile(site + "\\page_files\\a.png", "png"));
    {
      ScopedOutputFolder inner(out_.Path());
      EXPECT_EQ(OutputFolder(), out_.Path());
    }
    EXPECT_EQ(OutputFolder(), site) << "the folder before comes back";
  }
  EXPECT_EQ(OutputFolder(), "");
  EXPECT_EQ(ReadWholeFile(out_.File("page_files\\a.png")), "png");
}

// A link where a file goes is a taken name and is not written through:
// writing to it is refused, creating the file replaces the link where the
// system can remove it (wine cannot remove a Unix link to a folder; it shows
// none that leads nowhere, and creating a file there is refused). What it
// leads to keeps its bytes, and nothing appears where a dangling one points.
TEST_F(FsLinksTest, ALinkWhereAFileGoesIsNotWrittenThrough) {
  struct Case {
    const char* name;
    const char* target;  // in the other folder; "" for that folder itself
  };
  static const Case kCases[] = {{"folder.html", ""}, {"dangling.html", "made.html"}};
  ScopedOutputFolder scope(out_.Path());
  for (const Case& c : kCases) {
    std::string target = *c.target ? elsewhere_.File(c.target) : elsewhere_.Path();
    for (bool create : {false, true}) {
      std::string link = out_.File(std::string(create ? "c-" : "w-") + c.name);
      TestLink made(target, link, !*c.target);
      ASSERT_TRUE(made.made()) << c.name;
      if (!*c.target) {
        EXPECT_NE(GetFileAttributes(link), kInvalidAttributes) << "a taken name";
      }
      FileHandle h = OpenFile(link, Flags(create));
      bool opened = h != kInvalidFile;
      bool wrote = opened && WriteFile(h, "new", 3) == 3;
      CloseFile(h);
      if (!create) {
        EXPECT_FALSE(opened) << c.name;
      } else if (opened) {
        EXPECT_TRUE(wrote) << c.name;
        EXPECT_EQ(GetFileAttributes(link) & kAttrDirectory, 0u) << c.name << ": a file now";
        EXPECT_EQ(ReadWholeFile(link), "new") << c.name;
      } else {
        EXPECT_EQ(LastError(), LinkRefusedError()) << c.name;
      }
      EXPECT_EQ(Names(elsewhere_.Path()), std::vector<std::string>{"kept.txt"}) << c.name;
    }
  }
  EXPECT_EQ(ReadWholeFile(kept_), "keep");
}

}  // namespace
}  // namespace platform
