// Late binding against an automation server that every Windows (and wine)
// registers: the scripting runtime's dictionary.
#include "platform/win32.h"

#include "gtest/gtest.h"
#include "platform/automation.h"

namespace platform {
namespace {

class AutomationWin32Test : public ::testing::Test {
 protected:
  // Accepts 1 as well as 0, since OLE may already be initialised on the test's thread.
  void SetUp() override { ASSERT_GE(OleInit(), 0); }
  // Runs after the test body's locals are gone, so the dictionary is released before OLE is shut
  // down.
  void TearDown() override { OleUninit(); }
};

TEST_F(AutomationWin32Test, CallsMethodsAndProperties) {
  const std::string kProgId = "Scripting.Dictionary";
  if (!ProgIdRegistered(kProgId)) GTEST_SKIP() << kProgId << " is not registered here";
  std::string error;
  std::shared_ptr<AutoObject> dict = CreateAutoObject(kProgId, &error);
  ASSERT_NE(dict, nullptr) << error;

  // Add returns nothing, but passing a result makes CallMethod ask for a method or a property get,
  // so this covers that combination too.
  AutoValue ignored;
  ASSERT_TRUE(
      dict->CallMethod("Add", {AutoValue::FromString("name"), AutoValue::FromInt(42)}, &ignored));
  ASSERT_TRUE(dict->CallMethod("Add", {AutoValue::FromString("flag"), AutoValue::FromBool(true)},
                               &ignored));
  // The server reports the error through its HRESULT, which Invoke turns into false; the first
  // value must stay in place.
  EXPECT_FALSE(
      dict->CallMethod("Add", {AutoValue::FromString("name"), AutoValue::FromInt(1)}, &ignored))
      << "a duplicate key is the server's error";

  // "Item" is a property with an argument, reached only because a result is wanted. The expected
  // kinds show that a bool stays Bool and is not turned into a number.
  struct Case {
    const char* method;
    std::vector<AutoValue> args;
    AutoValue::Kind kind;
  };
  // clang-format off
  const Case kCases[] = {
      {"Exists", {AutoValue::FromString("name")}, AutoValue::Bool},
      {"Item", {AutoValue::FromString("name")}, AutoValue::Int},
      {"Item", {AutoValue::FromString("flag")}, AutoValue::Bool},
  };
  // clang-format on
  for (const Case& c : kCases) {
    AutoValue v;
    ASSERT_TRUE(dict->CallMethod(c.method, c.args, &v)) << c.method;
    EXPECT_EQ(v.kind, c.kind) << c.method;
  }
  AutoValue item;
  ASSERT_TRUE(dict->CallMethod("Item", {AutoValue::FromString("name")}, &item));
  // Still 42, so the refused Add did not replace it with 1. It also shows the argument order:
  // swapped, the entry would be keyed by 42.
  EXPECT_EQ(item.i, 42);

  AutoValue count;
  ASSERT_TRUE(dict->GetProperty("Count", &count));
  EXPECT_EQ(count.kind, AutoValue::Int);
  // "name" and "flag"; the refused duplicate added nothing.
  EXPECT_EQ(count.i, 2);
  // Fails at the name lookup, before anything is invoked.
  EXPECT_FALSE(dict->GetProperty("NoSuchProperty", &count));

  // CompareMode can only be set while the dictionary is empty.
  ASSERT_TRUE(dict->CallMethod("RemoveAll", {}, &ignored));
  // The only property put here; reading the value back shows that it reached the server.
  ASSERT_TRUE(dict->PutProperty("CompareMode", AutoValue::FromInt(1)));
  AutoValue mode;
  ASSERT_TRUE(dict->GetProperty("CompareMode", &mode));
  EXPECT_EQ(mode.i, 1);
}

}  // namespace
}  // namespace platform
