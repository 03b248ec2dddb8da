/*
 * Checks how handles and entry values are given out and taken back, using small databases built in
 * memory. DbWriter bytes are opened as a Database and added to an OpenDatabases; the handle then
 * leads through Get and EntryOf to entry values, which Resolve must turn back into the same
 * database and index. Each test has its own OpenDatabases rather than the process-wide one, so no
 * state carries over.
 */
#include "grvdll/open_databases.h"

#include <gtest/gtest.h>

#include <functional>

#include "grvdll/db_writer.h"

namespace grv {
namespace {

// The root counts as an entry too, so SmallDatabase(3) has size 4.
std::unique_ptr<const Database> SmallDatabase(int folders) {
  DbWriter w;
  for (int i = 0; i < folders; ++i) w.AddFolder(DbWriter::kRoot, "f" + std::to_string(i));
  return Database::Open(std::make_unique<MemorySource>(w.ToBytes()), 0);
}

uint32_t EntryOf(const OpenDatabases& open, uint32_t handle, Database::Index i) {
  return open.Get(handle).EntryOf(i);
}

TEST(OpenDatabases, HandlesAndEntriesNameTheirDatabase) {
  OpenDatabases open;
  uint32_t a = open.Add(SmallDatabase(3));
  uint32_t b = open.Add(SmallDatabase(2));
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  for (uint32_t handle : {a, b}) {
    DbRef ref = open.Get(handle);
    for (Database::Index i = 0; i < ref.db->size(); ++i) {
      uint32_t entry = EntryOf(open, handle, i);
      EXPECT_NE(entry, 0u);
      EntryRef e = open.Resolve(entry);
      // Compares the shared pointers, so it must be the very same object, not an equal copy.
      EXPECT_EQ(e.ref.db, ref.db) << "entry " << entry;
      EXPECT_EQ(e.index, i) << "entry " << entry;
    }
  }
}

TEST(OpenDatabases, ClosedAndUnknownValuesAreRefused) {
  OpenDatabases open;
  uint32_t a = open.Add(SmallDatabase(3));
  // Taken while the database is open, so it is a real value that goes stale with Remove.
  uint32_t entry = EntryOf(open, a, 2);
  DbRef held = open.Get(a);
  EXPECT_TRUE(open.Remove(a));
  EXPECT_FALSE(open.Remove(a));
  uint32_t b = open.Add(SmallDatabase(3));
  EXPECT_NE(b, a) << "a handle is not given again at once";
  // Database b has indices 0 to 3, so index 4 below is the first value past its range.
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* id;
  };
  // clang-format off
  const Case cases[] = {
      {"closed handle", [&] { open.Get(a); }, "GrvDatabase.InvalidHandle"},
      {"handle 0", [&] { open.Get(0); }, "GrvDatabase.InvalidHandle"},
      {"entry of a closed database", [&] { open.Resolve(entry); }, "GrvEntry.InvalidEntry"},
      {"entry 0", [&] { open.Resolve(0); }, "GrvEntry.InvalidEntry"},
      {"entry past the last database", [&] { open.Resolve(EntryOf(open, b, 4)); },
       "GrvEntry.InvalidEntry"},
      {"entry at the top", [&] { open.Resolve(0xFFFFFFFFu); }, "GrvEntry.InvalidEntry"},
  };
  // clang-format on
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.texts().id, c.id) << c.what;
    }
  }
  EXPECT_EQ(held.db->size(), 4u) << "a reference keeps a closed database alive";
}

TEST(OpenDatabases, ErrorIsReplacedByTheNext) {
  OpenDatabases open;
  open.SetError({"A.One", "one", "w1", "p1", "c1"});
  open.SetError({"B.Two", "two", "", "", ""});
  EXPECT_EQ(open.LastError().id, "B.Two");
  EXPECT_EQ(open.LastError().message, "two");
  // The empty text must displace "w1": the record is replaced whole, not merged.
  EXPECT_EQ(open.LastError().where, "");
}

}  // namespace
}  // namespace grv
