#include "base/containers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/misuse.h"
#include "base/test_support.h"

namespace {

// Copies the counted elements only, so slots past the count need a separate look through Data().
std::vector<int> Elements(const TDynaDataArrayBase<int>& array) {
  return std::vector<int>(array.Data(), array.Data() + array.Count());
}

// Get turns a null slot into an empty text, so the two look alike in this result.
std::vector<std::string> Strings(const TMyStrList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

// An array of 0, 1, ..., n-1.
void FillCounting(TDynaDataArrayBase<int>& array, int n) {
  // Add appends, so in an array that starts empty each value equals its index.
  for (int i = 0; i < n; ++i) array.Add(i);
}

TEST(TDynaDataArrayBaseTest, GrowsInWholeBlocks) {
  TDynaDataArrayBase<int> array(0, 32);
  // Reserve adds slots to the capacity instead of setting a total: 10 rounds up to one block of
  // 32, then 33 rounds up to two blocks, and 32 + 64 is 96.
  EXPECT_EQ(array.Reserve(10), 32);
  EXPECT_EQ(array.Reserve(33), 96);
  EXPECT_EQ(array.Reserve(0), 0);
  EXPECT_EQ(array.Capacity(), 96);

  TDynaDataArrayBase<int> single(0, 0);
  EXPECT_EQ(single.Step(), 1);
  for (int i = 1; i <= 3; ++i) {
    single.Add(i);
    EXPECT_EQ(single.Capacity(), i) << "step 0 grows one element at a time";
  }
  single.Clear();
  EXPECT_EQ(single.Count(), 0);
  EXPECT_EQ(single.Capacity(), 0);
  EXPECT_EQ(single.Data(), nullptr);
  single.Add(1);
  EXPECT_EQ(single.Capacity(), 32) << "Clear resets the step to 32";
}

TEST(TDynaDataArrayBaseTest, GrowKeepsOrDropsTheOldBuffer) {
  TDynaDataArrayBase<int> array(0, 4);
  FillCounting(array, 3);
  // Three elements at step 4 take one block, so two more blocks make 4 + 8 = 12. The later Grow(0)
  // still adds one block and gives 16.
  EXPECT_EQ(array.Grow(2, true), 12);
  EXPECT_EQ(Elements(array), (std::vector<int>{0, 1, 2}));
  for (int i = 3; i < 12; ++i) EXPECT_EQ(array.Data()[i], 0) << "slot " << i;
  EXPECT_EQ(array.Grow(0, false), 16) << "at least one block";
  EXPECT_EQ(array.Count(), 3);
  EXPECT_EQ(Elements(array), (std::vector<int>{0, 0, 0})) << "without keep the new buffer is blank";
}

TEST(TDynaDataArrayBaseTest, InsertClampsItsIndex) {
  struct Case {
    int index, used;
    std::vector<int> after;
  };
  const Case kCases[] = {
      {50, 3, {0, 1, 2, 9}},
      {-5, 0, {9, 0, 1, 2}},
      {1, 1, {0, 9, 1, 2}},
      {3, 3, {0, 1, 2, 9}},
  };
  for (const Case& c : kCases) {
    TDynaDataArrayBase<int> array(0, 32);
    FillCounting(array, 3);
    EXPECT_EQ(array.Insert(c.index, 9), c.used) << "Insert at " << c.index;
    EXPECT_EQ(Elements(array), c.after) << "Insert at " << c.index;
  }
}

TEST(TDynaDataArrayBaseTest, MoveClampsItsTarget) {
  struct Case {
    int from, to, result;
    std::vector<int> after;
  };
  // The target is clamped to the last index, not to the count as in Insert, so 99 becomes 3. It
  // names the final position of the element: moving 1 to 2 shifts the neighbour down to slot 1. A
  // source outside the array gives -1 and changes nothing.
  const Case kCases[] = {
      {0, 99, 3, {1, 2, 3, 0}}, {3, -4, 0, {3, 0, 1, 2}}, {1, 2, 2, {0, 2, 1, 3}},
      {2, 2, 2, {0, 1, 2, 3}},  {4, 0, -1, {0, 1, 2, 3}}, {-1, 0, -1, {0, 1, 2, 3}},
  };
  for (const Case& c : kCases) {
    TDynaDataArrayBase<int> array(0, 32);
    FillCounting(array, 4);
    EXPECT_EQ(array.Move(c.from, c.to), c.result) << "Move(" << c.from << ", " << c.to << ")";
    EXPECT_EQ(Elements(array), c.after) << "Move(" << c.from << ", " << c.to << ")";
  }
}

TEST(TDynaDataArrayBaseTest, FillWritesTheWholeCapacity) {
  TDynaDataArrayBase<int> array(0, 32);
  FillCounting(array, 3);
  array.Fill(7);
  EXPECT_EQ(array.Count(), 3);
  for (int i = 0; i < array.Capacity(); ++i) EXPECT_EQ(array.Data()[i], 7) << "slot " << i;
  EXPECT_EQ(array.Capacity(), 32);
}

TEST(TDynaDataArrayBaseTest, OutOfRangeIndexesGiveDefaults) {
  // The default of -1 differs from the zero of a blank slot, so the two cannot be confused below.
  TDynaDataArrayBase<int> array(-1, 32);
  FillCounting(array, 2);
  for (int index : {-1, 2, 100}) {
    int* scratch = array.At(index);
    EXPECT_EQ(*scratch, -1) << index;
    *scratch = 42;  // the scratch element is refreshed on every such call
    EXPECT_EQ(*array.At(index), -1) << index;
    EXPECT_FALSE(array.Set(index, 5)) << index;
    EXPECT_FALSE(array.Delete(index)) << index;
  }
  EXPECT_EQ(Elements(array), (std::vector<int>{0, 1}));
  EXPECT_EQ(array[1], 1);
}

TEST(TDynaDataArrayBaseTest, SetDeleteIndexOfSwap) {
  TDynaDataArrayBase<int> array(0, 32);
  FillCounting(array, 4);
  EXPECT_TRUE(array.Set(0, 10));
  EXPECT_EQ(array.IndexOf(10), 0);
  EXPECT_EQ(array.IndexOf(77), -1);
  array.Swap(0, 3);
  EXPECT_EQ(Elements(array), (std::vector<int>{3, 1, 2, 10}));
  // Index 4 equals the count and is thus the first one outside.
  array.Swap(0, 4);
  array.Swap(-1, 2);
  EXPECT_EQ(Elements(array), (std::vector<int>{3, 1, 2, 10})) << "no swap with an index outside";
  EXPECT_TRUE(array.Delete(1));
  EXPECT_EQ(Elements(array), (std::vector<int>{3, 2, 10}));
  EXPECT_EQ(array.Data()[3], 0) << "the vacated slot is zeroed";
}

TEST(TDynaDataArrayBaseTest, ResetAndCompact) {
  TDynaDataArrayBase<int> array(0, 32);
  FillCounting(array, 5);
  // One block of 32 slots less the 5 elements leaves 27 to give back.
  EXPECT_EQ(array.Compact(), 27);
  EXPECT_EQ(array.Capacity(), 5);
  EXPECT_EQ(Elements(array), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(array.Compact(), 0);
  // Reset returns the capacity, so 5 shows that the buffer was kept, and the 0 further down that
  // it was released.
  EXPECT_EQ(array.Reset(false), 5);
  EXPECT_EQ(array.Count(), 0);
  EXPECT_NE(array.Data(), nullptr);
  EXPECT_EQ(array.Data()[0], 0) << "slots past the count stay zero";
  EXPECT_EQ(array.Reset(true), 0);
  EXPECT_EQ(array.Data(), nullptr);
}

// Reaches the protected buffer installation, as a descendant would.
class TInstallingArray : public TDynaDataArrayBase<int> {
 public:
  // A capacity of 1 is too small once the array holds three elements. InstallBuffer has taken over
  // the new array by then and frees it before throwing, so nothing is left to delete here.
  void InstallTooSmall() { InstallBuffer(new int[1](), 1); }
};

TEST(TDynaDataArrayBaseTest, MisuseThrowsTheMisuseError) {
  TDynaDataArrayBase<int> array(0, 32);
  FillCounting(array, 3);
  EXPECT_THROW(array.Compare(1, 2), EMisuse);
  TInstallingArray installing;
  FillCounting(installing, 3);
  EXPECT_THROW(installing.InstallTooSmall(), EMisuse);
  EXPECT_EQ(Elements(installing), (std::vector<int>{0, 1, 2})) << "the array is unharmed";
}

// Counts live instances so the lists' freeing can be seen.
struct TCounted {
  static int Alive;
  TCounted() { ++Alive; }
  ~TCounted() { --Alive; }
};
int TCounted::Alive = 0;

TEST(TObjListTest, OwningListFreesWhatItDrops) {
  // The counter is static and outlives each test, so it is set to a known start.
  TCounted::Alive = 0;
  {
    TObjList<TCounted*> list;
    for (int i = 0; i < 5; ++i) list.Add(new TCounted);
    EXPECT_EQ(TCounted::Alive, 5);
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(TCounted::Alive, 4);
    // The new object raises the count to 5, and freeing the replaced one brings it back to 4.
    EXPECT_TRUE(list.Set(0, new TCounted));
    EXPECT_EQ(TCounted::Alive, 4) << "Set frees the replaced element";
    TCounted* same = *list.At(0);
    EXPECT_TRUE(list.Set(0, same));
    EXPECT_EQ(TCounted::Alive, 4) << "setting the element it holds frees nothing";

    // The pointer is saved first because the list forgets it: DeleteEx without ownership removes
    // the slot but leaves the object alive, so the test has to delete it.
    TCounted* kept = *list.At(1);
    EXPECT_TRUE(list.DeleteEx(1, false));
    EXPECT_TRUE(list.Owns) << "DeleteEx restores Owns";
    EXPECT_EQ(TCounted::Alive, 4);
    delete kept;
    EXPECT_FALSE(list.DeleteEx(99, false));

    // Three elements are left at this point. They are freed, but the single block of 32 slots
    // stays.
    EXPECT_EQ(list.Reset(false), 32);
    EXPECT_EQ(TCounted::Alive, 0);
    list.Add(new TCounted);
    list.Clear();
    EXPECT_EQ(TCounted::Alive, 0);
    // These two are left in the list on purpose, for the destructor to free.
    list.Add(new TCounted);
    list.Add(new TCounted);
  }
  EXPECT_EQ(TCounted::Alive, 0) << "the destructor frees the rest";
}

TEST(TObjListTest, ListThatDoesNotOwnFreesNothing) {
  TCounted a, b;
  // Set after both constructors have run, so the baseline is exactly these two objects. They live
  // on the stack, and a list that deleted them would do damage beyond a wrong count.
  TCounted::Alive = 2;
  {
    TObjList<TCounted*> list(nullptr, false, 32);
    list.Add(&a);
    list.Add(&b);
    // Both slots now hold the same pointer, which is harmless only because the list does not own
    // it.
    EXPECT_TRUE(list.Set(0, &b));
    EXPECT_TRUE(list.Delete(0));
    list.Clear();
    list.Add(&a);
  }
  EXPECT_EQ(TCounted::Alive, 2);
}

TEST(TArrayListTest, FreesElementsAsArrays) {
  TCounted::Alive = 0;
  {
    TArrayList<TCounted*> list;
    // Arrays of 3 and 2 objects show that whole arrays are destroyed: deleting the first takes the
    // count from 5 to 2.
    list.Add(new TCounted[3]);
    list.Add(new TCounted[2]);
    EXPECT_EQ(TCounted::Alive, 5);
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(TCounted::Alive, 2);
  }
  EXPECT_EQ(TCounted::Alive, 0);
}

TEST(TMyStrListTest, StoresCopies) {
  TMyStrList list;
  // A writable array, so that changing it after Add shows whether the list still refers to it.
  char text[] = "first";
  EXPECT_EQ(list.Add(text), 0);
  text[0] = 'F';
  EXPECT_STREQ(list.Get(0), "first");
  EXPECT_EQ(list.Insert(0, "zero"), 0);
  // The cast selects an overload, since a bare nullptr would fit both the const char* and the
  // char* version.
  EXPECT_EQ(list.Insert(1, static_cast<const char*>(nullptr)), -1);
  EXPECT_FALSE(list.Set(0, static_cast<const char*>(nullptr)));
  EXPECT_FALSE(list.Set(5, "x"));
  EXPECT_TRUE(list.Set(1, "one"));
  EXPECT_EQ(Strings(list), (std::vector<std::string>{"zero", "one"}));
  EXPECT_STREQ(list.Get(9), "");
  // At gives the list's default, a null pointer, where Get gives an empty text.
  EXPECT_EQ(*list.At(9), nullptr);
}

TEST(TMyStrListTest, SearchHonoursCaseSensitive) {
  TMyStrList sensitive(true), insensitive(false);
  for (TMyStrList* list : {&sensitive, &insensitive}) {
    list->Add("Alpha");
    list->Add("beta");
  }
  EXPECT_EQ(sensitive.IndexOf("alpha"), -1);
  EXPECT_EQ(sensitive.IndexOf("Alpha"), 0);
  EXPECT_EQ(insensitive.IndexOf("ALPHA"), 0);
  EXPECT_EQ(insensitive.IndexOf("BETA"), 1);
  EXPECT_EQ(insensitive.IndexOf("gamma"), -1);
  char* a = sensitive.Data()[0];
  char* b = sensitive.Data()[1];
  EXPECT_EQ(sensitive.Compare(a, b), -1) << "'A' sorts before 'b' byte-wise";
  EXPECT_GT(insensitive.Compare(insensitive.Data()[1], insensitive.Data()[0]), 0);
}

TEST(TMyStrListTest, Split) {
  struct Case {
    const char* text;
    const char* separator;
    bool caseSensitive;
    std::vector<std::string> expected;
  };
  // clang-format off
  const Case kCases[] = {
      {"a;;b;", ";", true, {"a", "", "b"}},
      {";a", ";", true, {"", "a"}},
      {";", ";", true, {""}},
      {"whole", ";", true, {"whole"}},
      {"", ";", true, {}},
      {nullptr, ";", true, {}},
      {"a\r\nb\r\n\r\nc", "\r\n", true, {"a", "b", "", "c"}},
      {"aXbxc", "x", true, {"aXb", "c"}},
      {"aXbxc", "x", false, {"a", "b", "c"}},
      {"a;b", "", true, {"a;b"}},
      {"a;b", nullptr, true, {"a;b"}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    TMyStrList list(c.caseSensitive);
    // Split clears the list before it looks at the text, so this element must vanish even for a
    // null or empty text.
    list.Add("stale");
    EXPECT_EQ(list.Split(c.text, c.separator), static_cast<int>(c.expected.size()))
        << (c.text ? c.text : "null");
    EXPECT_EQ(Strings(list), c.expected) << (c.text ? c.text : "null");
  }
  TMyStrList built("x|y", "|");
  EXPECT_EQ(Strings(built), (std::vector<std::string>{"x", "y"}));
}

TEST(TMyStrListTest, JoinList) {
  struct Case {
    std::vector<const char*> elements;  // null: a slot emptied with FreeItem
    const char* separator;
    bool trailing;
    const char* expected;
  };
  // clang-format off
  const Case kCases[] = {
      {{"a", nullptr, "c"}, ";", false, "a;c"},
      {{"a", "b", "c"}, ";", true, "a;b;c;"},
      {{"a", "b"}, nullptr, true, "ab"},
      {{"a", ""}, ",", false, "a,"},
      {{}, ";", true, ""},
      {{"only"}, "\r\n", false, "only"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    TMyStrList list;
    for (const char* element : c.elements) {
      // Add refuses a null text, so a null slot is made by adding an empty text and freeing it in
      // place, which keeps the count.
      int index = list.Add(element ? element : "");
      if (!element) list.FreeItem(list.Data() + index);
    }
    TMyString out("old");
    JoinList(list, out, c.separator, c.trailing);
    EXPECT_STREQ(out.Text(), c.expected) << "separator " << (c.separator ? c.separator : "null");
    EXPECT_EQ(JoinList(list, c.separator, c.trailing), c.expected);
  }
}

TEST(TMyStrListTest, SaveAndLoadLines) {
  // The leading separator gives an empty first element, hence the line break at the very start of
  // the written bytes.
  TMyStrList list(";a;b", ";");
  TTestMemoryStream stream;
  SaveLines(list, stream);
  EXPECT_EQ(stream.Bytes, "\r\na\r\nb");

  TTestMemoryStream empty;
  SaveLines(TMyStrList(), empty);
  EXPECT_TRUE(empty.WriteCalls.empty()) << "nothing is written for an empty list";

  TTestMemoryStream source("skip|one\r\ntwo\r\n");
  // The five bytes of "skip|" lie before the position. The remaining 10 bytes are read, which
  // leaves the position at 15.
  source.Position = 5;
  TMyStrList loaded;
  loaded.Add("stale");
  LoadLines(loaded, source);
  EXPECT_EQ(Strings(loaded), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(source.Position, 15);
}

TEST(ScopedHelpersTest, TempStateRestores) {
  bool flag = false;
  {
    TAutoTempState<bool> state(flag, true);
    EXPECT_TRUE(flag);
  }
  EXPECT_FALSE(flag);
  // Unwinding destroys the state object before the handler is entered, so the flag is already
  // restored when it is checked.
  try {
    TAutoTempState<bool> state(flag, true);
    throw EMisuse("an error passing");
  } catch (const EMisuse&) {
  }
  EXPECT_FALSE(flag) << "restored when an error passes";
}

TEST(ScopedHelpersTest, ByteBuffers) {
  struct Case {
    int size, step, capacity;
  };
  static const Case kCases[] = {
      {261, 32, 288}, {4096, 2, 4096}, {32768, 32, 32768}, {1, 32, 32}, {0, 32, 0}};
  for (const Case& c : kCases) {
    TAutoBytes bytes(c.size, c.step);
    EXPECT_EQ(bytes.Size(), c.capacity) << c.size << "/" << c.step;
    EXPECT_EQ(bytes.Data() == nullptr, c.capacity == 0) << c.size << "/" << c.step;
    for (int i = 0; i < bytes.Size(); ++i) ASSERT_EQ(bytes.Data()[i], 0) << c.size << " at " << i;
  }
  for (int size : {-3, 0}) {
    __TAutoBytes block(size);
    EXPECT_EQ(block.Size(), 0) << size;
    EXPECT_EQ(block.Data(), nullptr) << size;
  }
  __TAutoBytes block(32768);
  EXPECT_EQ(block.Size(), 32768);
  EXPECT_EQ(std::string(block.Data(), 32768), std::string(32768, '\0'));
}

}  // namespace
