// The benchmark notebook: its tree, titles and files, and the two forms of
// it (a database written straight, a manifest for kyx build) giving the same
// tree as kyx tree prints it.
#include "bench/bench_db.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "grvdll/db_writer.h"
#include "testing/scratch_folder.h"
#include "host/testing/run_kyx.h"

namespace bench {
namespace {

TEST(BenchDb, ATreeOfFanoutTen) {
  struct Case {
    int item;
    int parent;
    const char* path;
  };
  // clang-format off
  const Case kCases[] = {
      {0, -1, "i0"},         {9, -1, "i9"},          {10, 0, "i0\\i10"},
      {19, 0, "i0\\i19"},    {20, 1, "i1\\i20"},     {109, 9, "i9\\i109"},
      {110, 10, "i0\\i10\\i110"}, {1234, 122, "i0\\i11\\i122\\i1234"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    EXPECT_EQ(ParentOf(c.item), c.parent) << c.item;
    EXPECT_EQ(ItemPath(c.item), c.path) << c.item;
  }
  // Every item but the top-level ones has exactly one parent with at most
  // ten children.
  int children[1000] = {};
  for (int k = 10; k < 10000; ++k) {
    int p = ParentOf(k);
    ASSERT_GE(p, 0);
    ASSERT_LT(p, k) << "parents come first";
    if (p < 1000) ++children[p];
  }
  for (int p = 0; p < 999; ++p) EXPECT_EQ(children[p], 10) << p;  // 999 would have 10000 on
}

TEST(BenchDb, TitlesNotesAndFiles) {
  EXPECT_NE(ItemHint(0).find("& <special>"), std::string::npos);
  bool nonAscii = false;
  for (unsigned char c : ItemHint(0)) nonAscii = nonAscii || c >= 0x80;
  EXPECT_TRUE(nonAscii) << ItemHint(0);
  EXPECT_EQ(ItemHint(7), "");  // shown as "Untitled"
  EXPECT_EQ(ItemHint(17), "");
  EXPECT_EQ(ItemHint(18), "Item 18");

  std::string note = NoteRtf(42);
  EXPECT_EQ(note.rfind("{\\rtf1", 0), 0u) << note;
  EXPECT_NE(note.find("{\\b "), std::string::npos) << note;
  EXPECT_NE(note.find("http://www.example.com/items/42.html"), std::string::npos) << note;

  // A PNG: the signature, the header chunk first, the end chunk last (its
  // checksum is the well-known AE 42 60 82, so the CRC is right).
  std::string png = PictureBytes(5);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(png.substr(png.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
  // Every item's picture and text differ from the others'.
  std::set<std::string> pictures, texts;
  for (int k = 0; k < 200; ++k) {
    pictures.insert(PictureBytes(k));
    texts.insert(TextBytes(k));
  }
  EXPECT_EQ(pictures.size(), 200u);
  EXPECT_EQ(texts.size(), 200u);
}

// kyx tree of a database, without its first line (which names the file).
std::string TreeOf(const std::string& db, const kyxtest::ScratchFolder& dir) {
  kyxtest::KyxResult r = kyxtest::RunKyx({"tree", db}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out.substr(r.out.find('\n') + 1);
}

TEST(BenchDb, TheManifestGivesTheSameTree) {
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  const int n = 135;  // three levels, the last one partly filled
  std::string direct = dir.File("direct.kyx"), built = dir.File("built.kyx");
  grv::DbWriter writer;
  AddBenchItems(n, writer);
  writer.Write(direct);
  ASSERT_TRUE(WriteBenchManifest(n, dir.File("bench.json")));
  kyxtest::KyxResult r = kyxtest::RunKyx({"build", dir.File("bench.json"), built}, dir);
  ASSERT_EQ(r.status, 0) << r.err;

  std::string tree = TreeOf(direct, dir);
  EXPECT_EQ(tree, TreeOf(built, dir));
  // What the tree shows: every item, its three files, the links.
  EXPECT_NE(tree.find("+ i134 \"Item 134\""), std::string::npos) << tree.substr(0, 2000);
  EXPECT_NE(tree.find("- picture.png"), std::string::npos);
  EXPECT_NE(tree.find("- notes_134.txt"), std::string::npos);
  EXPECT_NE(tree.find("\\Organizer\\data\\i0<::>\\Organizer\\data\\i1\n"), std::string::npos);
  EXPECT_NE(tree.find("\\Organizer\\data\\i9\\i109<::>\\Organizer\\data\\i0\\i10\\i110"),
            std::string::npos);
  EXPECT_NE(tree.find("\\Organizer\\data\\i0\\i12\\i133<::>\\Organizer\\data\\i0\\i12\\i134"),
            std::string::npos);
}

}  // namespace
}  // namespace bench
