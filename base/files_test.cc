#include "base/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/misuse.h"
#include "base/autostrings.h"
#include "base/streams.h"
#include "base/test_support.h"
#include "platform/fs.h"
#include "testing/scratch_folder.h"

namespace {

// Brings a list into byte order, because the listing functions promise only the system's order.
// The expected side has to be sorted the same way before the two are compared.
std::vector<std::string> SortedLines(const TAutoStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(PathTest, JoinPath) {
  struct Case {
    const char* folder;
    const char* name;
    const char* expected;
  };
  // clang-format off
  static const Case kCases[] = {
      {"C:\\out\\\\", "\\\\page.html", "C:\\out\\page.html"},
      {"C:\\out", "page.html", "C:\\out\\page.html"},
      {"", "page.html", "page.html"},
      {"", "\\page.html", "\\page.html"},
      {"C:\\out", "", "C:\\out\\"},
      {"C:\\out\\\\", "", "C:\\out\\"},
      {"a/b/", "/c", "a/b/\\/c"},  // forward slashes are not touched
  };
  // clang-format on
  for (const Case& c : kCases)
    EXPECT_EQ(JoinPath(c.folder, c.name), c.expected)
        << "\"" << c.folder << "\" + \"" << c.name << "\"";
}

TEST(PathTest, StripBackslashes) {
  struct Case {
    const char* path;
    bool all;
    const char* leading;
    const char* trailing;
  };
  // clang-format off
  static const Case kCases[] = {
      {"\\\\a\\\\", false, "\\a\\\\", "\\\\a\\"}, {"\\\\a\\\\", true, "a\\\\", "\\\\a"},
      {"a", true, "a", "a"},                     {"\\", false, "", ""},
      {"", true, "", ""},                        {"/a/", true, "/a/", "/a/"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    EXPECT_EQ(StripLeadingBackslash(c.path, c.all), c.leading) << c.path << " all " << c.all;
    EXPECT_EQ(StripTrailingBackslash(c.path, c.all), c.trailing) << c.path << " all " << c.all;
  }
}

TEST(PathTest, NameParts) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
    const char* ext;
    const char* changed;  // ChangeFileExt(path, ".htm")
  };
  // clang-format off
  static const Case kCases[] = {
      {"C:\\web\\page.html", "page.html", "C:\\web\\", ".html", "C:\\web\\page.htm"},
      {"C:page.txt", "page.txt", "C:", ".txt", "C:page.htm"},
      {"C:\\web.d\\readme", "readme", "C:\\web.d\\", "", "C:\\web.d\\readme.htm"},
      {"archive.tar.gz", "archive.tar.gz", "", ".gz", "archive.tar.htm"},
      {"C:\\web\\", "", "C:\\web\\", "", "C:\\web\\.htm"},
      {".hidden", ".hidden", "", ".hidden", ".htm"},
      {"", "", "", "", ".htm"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    EXPECT_EQ(ChangeFileExt(c.path, ".htm"), c.changed) << c.path;
  }
  EXPECT_EQ(ChangeFileExt("a\\b.txt", ""), "a\\b");
  EXPECT_TRUE(IsDotEntry("."));
  EXPECT_TRUE(IsDotEntry(".."));
  EXPECT_FALSE(IsDotEntry("..."));
  EXPECT_FALSE(IsDotEntry(".a"));
}

TEST(SystemFoldersTest, TempFolderAndModule) {
  TMyString temp;
  ASSERT_TRUE(GetTempFolder(temp));
  // CharAt gives a zero byte for an index outside the text, so an empty folder name would fail
  // this check instead of reading out of bounds.
  EXPECT_EQ(*temp.CharAt(temp.Length() - 1), '\\');
  EXPECT_TRUE(PathExists(temp.Str()));
  EXPECT_TRUE(GetAttributes(temp.Str()) & platform::kAttrDirectory);

  const std::string module = ModuleFileName();
  ASSERT_FALSE(module.empty());
  EXPECT_TRUE(PathExists(module)) << module;
  const std::string folder = ModuleFolder();
  EXPECT_EQ(folder.back(), '\\') << folder;
  // The module's path must begin with the whole text of its folder, final backslash included.
  EXPECT_EQ(module.compare(0, folder.size(), folder), 0) << module;
}

TEST(AttributesTest, ExistenceAndReadOnly) {
  kyxtest::ScratchFolder folder;
  const std::string file = folder.Write("a.txt", "x");
  EXPECT_TRUE(PathExists(file));
  EXPECT_TRUE(PathExists(folder.Path()));
  EXPECT_FALSE(PathExists(folder.File("none.txt")));
  EXPECT_FALSE(PathExists(""));
  EXPECT_EQ(GetAttributes(folder.File("none.txt")), 0u);
  EXPECT_FALSE(GetAttributes(file) & platform::kAttrReadOnly);
  EXPECT_TRUE(SetReadOnly(file, true));
  EXPECT_TRUE(GetAttributes(file) & platform::kAttrReadOnly);
  EXPECT_TRUE(SetReadOnly(file, false));
  EXPECT_FALSE(GetAttributes(file) & platform::kAttrReadOnly);
  // Changing a missing file must report failure, in contrast to GetAttributes above, which answers
  // 0 for it.
  EXPECT_FALSE(SetReadOnly(folder.File("none.txt"), true));
  EXPECT_TRUE(SetAttributes(file, platform::kAttrReadOnly));
  EXPECT_TRUE(GetAttributes(file) & platform::kAttrReadOnly);
}

TEST(TTempFileTest, MakesFreshEmptyFiles) {
  TMyString temp;
  ASSERT_TRUE(GetTempFolder(temp));
  TTempFile maker(nullptr, "~zq", false);
  EXPECT_STREQ(maker.Folder().Text(), temp.Text());
  const std::string first = maker.MakeName();
  // The remover is set up right after its name is made, so the file goes when the test ends,
  // whatever the checks below find. The first file still exists while the second name is made, so
  // the two names have to differ.
  TAutoRemoveFile removeFirst(first, false);
  const std::string second = maker.MakeName();
  TAutoRemoveFile removeSecond(second, false);
  EXPECT_NE(first, second);
  EXPECT_EQ(maker.LastName().Str(), second);
  for (const std::string& name : {first, second}) {
    EXPECT_EQ(ExtractFilePath(name), temp.Str()) << name;
    EXPECT_EQ(ExtractFileName(name).rfind("~zq", 0), 0u) << name;
    // Compared without regard to case, since the spelling of the extension is not part of what is
    // tested.
    EXPECT_TRUE(SameText(ExtractFileExt(name), ".tmp")) << name;
    EXPECT_TRUE(PathExists(name)) << name;
    EXPECT_EQ(ReadWholeFile(name), "") << name;
  }
}

TEST(TTempFileTest, ChoosesItsFolder) {
  TMyString temp;
  ASSERT_TRUE(GetTempFolder(temp));
  struct Case {
    const char* folder;
    const char* prefix;
    bool absolute;
    std::string expectedFolder;
  };
  // clang-format off
  const Case kCases[] = {
      {nullptr, nullptr, false, temp.Str()},
      {"", "", true, temp.Str()},
      {"sub\\", "~ab", false, temp.Str() + "sub\\"},
      {"D:\\elsewhere", "~zq", true, "D:\\elsewhere"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    TTempFile maker(c.folder, c.prefix, c.absolute);
    // A null folder is replaced in the message, since a null character pointer must not be
    // streamed.
    EXPECT_EQ(maker.Folder().Str(), c.expectedFolder) << (c.folder ? c.folder : "null");
    EXPECT_STREQ(maker.Prefix().Text(), IsNullOrEmpty(c.prefix) ? "~zq" : c.prefix);
  }
}

TEST(TTempFileTest, CreatesAMissingFolderOnce) {
  kyxtest::ScratchFolder scratch;
  const std::string sub = scratch.File("made");
  TTempFile maker(sub.c_str(), "~zq", true);
  const std::string name = maker.MakeName();
  EXPECT_EQ(ExtractFilePath(name), sub + "\\");
  EXPECT_TRUE(PathExists(name));

  // Neither "a" nor "a\b" exists, so creating the one level "c" cannot succeed and MakeName has to
  // throw. The constructor itself must not, as it only stores texts.
  TTempFile tooDeep(scratch.File("a\\b\\c").c_str(), "~zq", true);
  EXPECT_THROW(tooDeep.MakeName(), EMisuse) << "only one level is created";
}

TEST(TAutoRemoveFileTest, DeletesOnScopeEnd) {
  kyxtest::ScratchFolder folder;
  struct Case {
    bool readOnly, clearReadOnly, removed;
  };
  // clang-format off
  static const Case kCases[] = {
      {false, false, true}, {false, true, true}, {true, true, true}, {true, false, false}};
  for (const Case& c : kCases) {
    const std::string file = folder.Write("victim.txt", "x");
    if (c.readOnly) SetReadOnly(file, true);
    { TAutoRemoveFile remove(file, c.clearReadOnly); }
    EXPECT_EQ(PathExists(file), !c.removed) << "readOnly " << c.readOnly << " clear " << c.clearReadOnly;
    // Deletes a survivor, after making it writable, so that it does not stay behind in the scratch
    // folder under the name the cases share.
    if (PathExists(file)) {
      SetReadOnly(file, false);
      platform::DeleteFile(file);
    }
  }
  const std::string sub = folder.File("sub");
  // Clearing the attribute is asked for here too, to show that it does not open the way to
  // removing a folder. The null path and the missing file further down have no expectation: their
  // scopes just have to end without trouble.
  platform::CreateDirectory(sub);
  { TAutoRemoveFile remove(sub, true); }
  EXPECT_TRUE(PathExists(sub)) << "folders are never removed";
  { TAutoRemoveFile nothing(static_cast<const char*>(nullptr), true); }
  { TAutoRemoveFile missing(folder.File("missing.txt"), false); }
}

TEST(ListFilesTest, FilesAndFolders) {
  kyxtest::ScratchFolder folder;
  const std::string root = folder.Path();
  // Parents are created before their children, and all folders before the files that go into them.
  platform::CreateDirectory(JoinPath(root, "sub"));
  platform::CreateDirectory(JoinPath(root, "sub\\deep"));
  platform::CreateDirectory(JoinPath(root, "other.d"));
  for (const char* name : {"a.gif", "b.txt", "sub\\c.gif", "sub\\deep\\d.GIF", "other.d\\e.txt"})
    folder.Write(name, "x");

  struct Case {
    const char* mask;
    bool recursive;
    std::vector<std::string> files;
  };
  // clang-format on
  // clang-format off
  const Case kCases[] = {
      {"*.gif", false, {JoinPath(root, "a.gif")}},
      {"*.gif", true,
       {JoinPath(root, "a.gif"), JoinPath(root, "sub\\c.gif"), JoinPath(root, "sub\\deep\\d.GIF")}},
      {"*.*", false, {JoinPath(root, "a.gif"), JoinPath(root, "b.txt")}},
      {"*.txt", true, {JoinPath(root, "b.txt"), JoinPath(root, "other.d\\e.txt")}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    TAutoStrings list;
    ListFiles(list, root, c.mask, c.recursive);
    std::vector<std::string> expected = c.files;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedLines(list), expected) << c.mask << " recursive " << c.recursive;
  }

  TAutoStrings subfolders;
  ListSubfolders(subfolders, root, "*.*");
  // "sub\deep" is absent because subfolders are listed one level deep.
  EXPECT_EQ(SortedLines(subfolders),
            (std::vector<std::string>{JoinPath(root, "other.d"), JoinPath(root, "sub")}));
  TAutoStrings none;
  // A missing folder adds nothing and raises nothing, even with recursion.
  ListFiles(none, folder.File("missing"), "*.*", true);
  EXPECT_EQ(none.Count(), 0);
}

}  // namespace
