#include "base/staging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/autostrings.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/misuse.h"
#include "base/streams.h"
#include "base/test_support.h"
#include "testing/scratch_folder.h"

namespace {

void Replace(const std::string& path, const std::string& bytes) {
  TMyReplaceFile out(path);
  out.write(bytes);
  out.Commit();
}

TEST(StagingFileNameTest, TellsStagingFilesAndTheirExport) {
  struct Case {
    const char* name;
    bool staging;
    const char* identity;
  };
  // clang-format off
  const Case kCases[] = {
      {"~kx1A2B3C4D0001.tmp", true, "1A2B3C4D"}, {"~KX1a2b3c4d0001.TMP", true, "1A2B3C4D"},
      {"~kxA.tmp", true, ""},                    {"~kx7F3A.tmp", true, ""},
      {"~kx12345.tmp", false, ""},               {"~kx1A2B3C4D001.tmp", false, ""},
      {"~kx.tmp", false, ""},                    {"~kxnote.tmp", false, ""},
      {"~kx7F3A.txt", false, ""},                {"~zq7F3A.tmp", false, ""},
      {"page~kx7F3A.tmp", false, ""},
  };
  // clang-format on
  for (const Case& c : kCases) {
    std::string identity = "stale";
    EXPECT_EQ(IsStagingFileName(c.name, &identity), c.staging) << c.name;
    EXPECT_EQ(identity, c.identity) << c.name;
  }
  const std::string a = NewStagingIdentity(), b = NewStagingIdentity();
  std::string of;
  EXPECT_TRUE(IsStagingFileName("~kx" + a + "0001.tmp", &of)) << a;
  EXPECT_EQ(of, a);
  EXPECT_NE(a, b);
}

// A killed export leaves its staging files; the next area of the folder
// removes every staging file but its own, and nothing else.
TEST(StagingAreaTest, RemovesWhatOtherExportsLeft) {
  kyxtest::ScratchFolder folder;
  for (const char* left : {"~kx7F3A.tmp", "~kx0BADF00D0001.tmp", "~KX0badf00d0002.TMP"})
    folder.Write(left, "half a page");
  const std::vector<std::string> kept = {"~kx12345.tmp", "~kxC0FFEE000001.tmp", "~kxnote.tmp",
                                         "page.html"};
  for (const std::string& name : kept) folder.Write(name, "someone's");
  folder.Write("~kx1234.tmp\\inside.txt", "a folder of that form stays");
  {
    TStagingArea area(folder.Path(), "C0FFEE00");
    EXPECT_EQ(area.LeftoversRemoved(), 3);
    EXPECT_EQ(CurrentStagingArea(), &area);
    std::vector<std::string> expected = kept;
    expected.insert(expected.begin(), "~kx1234.tmp");
    std::sort(expected.begin(), expected.end());
    TAutoStrings list;
    ListFiles(list, folder.Path(), "*.*", false);
    ListSubfolders(list, folder.Path(), "*.*");
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(ExtractFileName(list.Get(i)));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
  }
  EXPECT_EQ(CurrentStagingArea(), nullptr);
}

// In the final step the files keep their old content under their names
// until Finish, which puts them all in place in the order committed; staging
// files of the area carry its identity, also for a file in a sub-folder.
TEST(StagingAreaTest, TheFinalStepPutsEveryFileInPlaceAtOnce) {
  kyxtest::ScratchFolder folder;
  const std::string index = folder.Write("index.html", "old frameset");
  const std::string terms = folder.Write("terms.js", "old terms");
  const std::string picture = folder.Write("page_files\\a.png", "old picture");
  const std::string fresh = folder.File("fresh.js");
  TStagingArea area(folder.Path(), "0000ABCD");
  {
    TFinalStep step(&area);
    Replace(terms, "new terms");
    Replace(fresh, "new file");
    Replace(index, "new frameset");
    EXPECT_EQ(kyxtest::ReadWholeFile(folder.File("index.html")), "old frameset");
    EXPECT_EQ(kyxtest::ReadWholeFile(folder.File("terms.js")), "old terms");
    EXPECT_FALSE(PathExists(fresh));
    std::vector<std::string> names = NamesIn(folder);
    EXPECT_EQ(names, (std::vector<std::string>{"index.html", "terms.js", "~kx0000ABCD0001.tmp",
                                               "~kx0000ABCD0002.tmp", "~kx0000ABCD0003.tmp"}));
  }
  // Outside the final step a replacement takes its name at once; its
  // staging file was in the area's folder.
  Replace(picture, "new picture");
  EXPECT_EQ(kyxtest::ReadWholeFile(folder.File("page_files\\a.png")), "new picture");
  area.Finish();
  EXPECT_EQ(kyxtest::ReadWholeFile(folder.File("index.html")), "new frameset");
  EXPECT_EQ(kyxtest::ReadWholeFile(folder.File("terms.js")), "new terms");
  EXPECT_EQ(kyxtest::ReadWholeFile(folder.File("fresh.js")), "new file");
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"fresh.js", "index.html", "terms.js"}));
}

// An export that fails before Finish (an error passes, a name cannot be
// written) leaves every old file as it was and no staging file; a move
// that the system refuses names its file, and those after it are dropped.
TEST(StagingAreaTest, WithoutFinishTheOldFilesStay) {
  kyxtest::ScratchFolder folder;
  const std::string index = folder.Write("index.html", "old frameset");
  const std::string terms = folder.Write("terms.js", "old terms");
  {
    TStagingArea area(folder.Path(), "0000ABCD");
    TFinalStep step(&area);
    Replace(terms, "new terms");
    EXPECT_THROW(
        {
          TMyReplaceFile out(index);
          out.write("half a frameset");
          throw EMisuse("the export stopped");
        },
        EMisuse);
  }
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"index.html", "terms.js"}));
  EXPECT_EQ(kyxtest::ReadWholeFile(terms), "old terms");

  TStagingArea area(folder.Path(), "0000ABCD");
  {
    TFinalStep step(&area);
    Replace(terms, "new terms");
    // A folder takes the name after it was written: the move is refused.
    TMyReplaceFile out(folder.File("blocked.js"));
    out.write("new");
    out.Commit();
    Replace(index, "new frameset");
  }
  folder.Write("blocked.js\\in-the-way.txt", "a folder now");
  try {
    area.Finish();
    ADD_FAILURE() << "Finish moved a file onto a folder";
  } catch (const EMyLocaleException& error) {
    EXPECT_STREQ(error.MsgID.Text(), "TMyStream.WriteErr");
    EXPECT_NE(error.Parameters.Str().find("blocked.js"), std::string::npos)
        << error.Parameters.Str();
  }
  EXPECT_EQ(kyxtest::ReadWholeFile(terms), "new terms");
  EXPECT_EQ(kyxtest::ReadWholeFile(index), "old frameset") << "the frameset comes after";
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"index.html", "terms.js"}));
}

// A final step cut short among its renames (after the second, where the
// hook stops it as a kill would: the area keeps none of the renames, so
// nothing it unwinds removes them) leaves a site that is part new, part
// old, and the journal; the next area of the folder makes the rest of the
// renames before anything else, and the removal the step held, so the site
// is the cut export's whole, and nothing of the final step is left.
TEST(StagingAreaTest, ACutAmongTheFinalRenamesIsCompletedByTheNextArea) {
  struct Killed {};
  kyxtest::ScratchFolder folder;
  const std::vector<std::string> names = {"kyx2web_search.js", "sub\\kyx2web_st_a-1.js",
                                          "pane.html", "index.html"};
  for (const std::string& name : names) folder.Write(name, "old " + name);
  const std::string gone = folder.Write("kyx2web_st_z-2.js", "not written again");
  {
    TStagingArea area(folder.Path(), "0BADF00D");
    {
      TFinalStep step(&area);
      for (const std::string& name : names) Replace(folder.File(name), "new " + name);
      RemoveWithFinalStep(gone);
    }
    TStagingArea::SetRenameHook([](size_t renamed) {
      if (renamed == 2) throw Killed();
    });
    EXPECT_THROW(area.Finish(), Killed);
    TStagingArea::SetRenameHook(nullptr);
  }
  EXPECT_EQ(kyxtest::ReadWholeFile(folder.File(names[1])), "new " + names[1]);
  EXPECT_EQ(kyxtest::ReadWholeFile(folder.File(names[2])), "old " + names[2]) << "cut after two";
  EXPECT_EQ(
      NamesIn(folder),
      (std::vector<std::string>{"index.html", "kyx2web_search.js", "kyx2web_st_z-2.js", "pane.html",
                                "~kx0BADF00D.jnl", "~kx0BADF00D0003.tmp", "~kx0BADF00D0004.tmp"}));

  TStagingArea next(folder.Path(), "C0FFEE00");
  EXPECT_EQ(next.RenamesCompleted(), 2);
  EXPECT_EQ(next.LeftoversRemoved(), 0) << "every staging file left was named in the journal";
  for (const std::string& name : names)
    EXPECT_EQ(kyxtest::ReadWholeFile(folder.File(name)), "new " + name) << name;
  EXPECT_EQ(NamesIn(folder),
            (std::vector<std::string>{"index.html", "kyx2web_search.js", "pane.html"}));
}

// A journal as a kill leaves it is followed; one that is not whole, names
// a place outside the folder or another export's staging file is not (and
// goes); the area's own journal name is let be.
TEST(StagingAreaTest, OnlyAWholeJournalOfNamesInTheFolderIsFollowed) {
  struct Case {
    const char* what;
    const char* journalName;
    std::string journal;
    bool followed;
  };
  const std::string staged = "~kx0BADF00D0001.tmp";
  const std::vector<Case> kCases = {
      {"whole", "~kx0BADF00D.jnl", staged + "\tsub\\page.html\nend\n", true},
      {"letter case of its name", "~KX0badf00d.JNL", staged + "\tsub\\page.html\nend\n", true},
      {"no end", "~kx0BADF00D.jnl", staged + "\tsub\\page.html\n", false},
      {"cut in its end", "~kx0BADF00D.jnl", staged + "\tsub\\page.html\nen", false},
      {"a folder up", "~kx0BADF00D.jnl", staged + "\t..\\page.html\nend\n", false},
      {"a rooted path", "~kx0BADF00D.jnl", staged + "\t\\page.html\nend\n", false},
      {"an empty name", "~kx0BADF00D.jnl", staged + "\tsub\\\\page.html\nend\n", false},
      {"a drive", "~kx0BADF00D.jnl", staged + "\tC:page.html\nend\n", false},
      {"another export's file", "~kx12345678.jnl", staged + "\tsub\\page.html\nend\n", false},
      {"the area's own", "~kxC0FFEE00.jnl", "~kxC0FFEE000001.tmp\tsub\\page.html\nend\n", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    kyxtest::ScratchFolder folder;
    folder.Write("sub\\page.html", "old page");
    const std::string stagedName = c.journal.substr(0, c.journal.find('\t'));
    folder.Write(stagedName, "new page");
    folder.Write(c.journalName, c.journal);
    TStagingArea area(folder.Path(), "C0FFEE00");
    EXPECT_EQ(area.RenamesCompleted(), c.followed ? 1 : 0);
    EXPECT_EQ(kyxtest::ReadWholeFile(folder.File("sub\\page.html")),
              c.followed ? "new page" : "old page");
    EXPECT_EQ(PathExists(folder.File(c.journalName)),
              std::string(c.journalName) == "~kxC0FFEE00.jnl");
    EXPECT_FALSE(PathExists(folder.File("page.html")));
  }
}

}  // namespace
