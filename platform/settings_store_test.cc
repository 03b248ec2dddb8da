/*
 * Exercises a settings key through the interface that callers use: strings and integers read back
 * exactly, names match without regard to case, and a key is made only on request. The tests work
 * on or below one key, which the fixture empties before and after each of them, so none depends on
 * what another left. The round trip writes through one key object and reads through a second,
 * which shows that the values outlive the object that wrote them.
 */
#include "platform/settings_store.h"

#include <algorithm>
#include <climits>

#include "gtest/gtest.h"

namespace platform {
namespace {

// A key of its own, so the tests never touch real settings. (On POSIX the
// settings live in a scratch folder for the whole test run.)
const char kTestKey[] = "\\SOFTWARE\\ZORBELSOFT\\KYXEDIT_TEST";

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  // Removes the values but leaves the key itself, so a test that needs a missing key has to use a
  // path below it.
  static void Clear() {
    // Opened without create, so clearing a key that does not exist makes nothing.
    if (auto key = OpenCurrentUserKey(kTestKey, false)) {
      // ValueNames returns a list of its own, so deleting values does not disturb the loop.
      for (const std::string& name : key->ValueNames()) key->DeleteValue(name);
    }
  }
};

// Holds text that a line-based format could take for its own: a comment, a line like a stored
// integer, a leading equals sign, backslash sequences, and CR and LF both alone and paired.
const char kStyleSheet[] =
    "body {\r\n"
    "\tfont-family: Verdana; /* a = b \\ c */\r\n"
    "  color: #336699;\r\n"
    "}\r\n"
    "\r\n"
    "# not a comment\n"
    "dword X=1\r"
    "=\\n\\\\\r\n";

TEST_F(SettingsStoreTest, ValuesRoundTrip) {
  struct StringCase {
    const char* name;
    std::string value;
  };
  // clang-format off
  const StringCase kStrings[] = {
      {"PathHistory_Webloom", "C:\\Users\\Ann\\Web site\\"},
      {"LoomwebStyleSheet", kStyleSheet},
      {"Empty", ""},
      {"Name with = and spaces", " leading and trailing "},
      {"", "the default value"},
  };
  // clang-format on
  struct IntegerCase {
    const char* name;
    int32_t value;
  };
  // Both ends of the range and a small negative number show that the sign survives unsigned
  // storage: on Windows, -2 is kept as 4294967294.
  static const IntegerCase kIntegers[] = {
      {"LoomwebAboveBelow", 1}, {"Zero", 0},        {"Negative", -2},
      {"Max", INT32_MAX},       {"Min", INT32_MIN},
  };
  {
    auto key = OpenCurrentUserKey(kTestKey, true);
    ASSERT_NE(key, nullptr);
    for (const auto& c : kStrings) ASSERT_TRUE(key->WriteString(c.name, c.value)) << c.name;
    for (const auto& c : kIntegers) ASSERT_TRUE(key->WriteInteger(c.name, c.value)) << c.name;
  }
  // The writing key is closed by now, and without create this open succeeds only if the key was
  // really stored.
  auto key = OpenCurrentUserKey(kTestKey, false);
  ASSERT_NE(key, nullptr);
  for (const auto& c : kStrings) {
    std::string value;
    EXPECT_EQ(key->TypeOf(c.name), ValueType::String) << c.name;
    ASSERT_TRUE(key->ReadString(c.name, &value)) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  for (const auto& c : kIntegers) {
    // A start value that no case uses, so a read that reports success without storing a number is
    // noticed, even for Zero.
    int32_t value = 12345;
    EXPECT_EQ(key->TypeOf(c.name), ValueType::Integer) << c.name;
    ASSERT_TRUE(key->ReadInteger(c.name, &value)) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  std::vector<std::string> names = key->ValueNames();
  // Five strings and five integers make ten names; the value with the empty name is listed too.
  EXPECT_EQ(names.size(),
            sizeof kStrings / sizeof kStrings[0] + sizeof kIntegers / sizeof kIntegers[0]);
  EXPECT_NE(std::find(names.begin(), names.end(), "LoomwebStyleSheet"), names.end());
}

TEST_F(SettingsStoreTest, OtherTypeOrMissingValueIsNotRead) {
  auto key = OpenCurrentUserKey(kTestKey, true);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->WriteString("LoomwebKeepRTFFormatting", "0"));
  ASSERT_TRUE(key->WriteInteger("PathHistory_Webloom", 7));

  int32_t number = 99;
  std::string text = "untouched";
  EXPECT_EQ(key->TypeOf("LoomwebKeepRTFFormatting"), ValueType::String);
  EXPECT_FALSE(key->ReadInteger("LoomwebKeepRTFFormatting", &number)) << "integer stored as string";
  EXPECT_EQ(key->TypeOf("PathHistory_Webloom"), ValueType::Integer);
  EXPECT_FALSE(key->ReadString("PathHistory_Webloom", &text)) << "string stored as integer";
  EXPECT_EQ(key->TypeOf("Missing"), ValueType::None);
  EXPECT_FALSE(key->ReadInteger("Missing", &number));
  EXPECT_FALSE(key->ReadString("Missing", &text));
  // Four reads were refused above, two for the type and two for a missing value. Callers can
  // preset a default, because a refused read leaves it alone.
  EXPECT_EQ(number, 99);
  EXPECT_EQ(text, "untouched");

  // Writing the other type replaces the value.
  ASSERT_TRUE(key->WriteInteger("LoomwebKeepRTFFormatting", 0));
  EXPECT_EQ(key->TypeOf("LoomwebKeepRTFFormatting"), ValueType::Integer);
}

TEST_F(SettingsStoreTest, NamesIgnoreCaseAndDeleteRemoves) {
  auto key = OpenCurrentUserKey(kTestKey, true);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->WriteInteger("LoomwebAboveBelow", 1));
  // This changes the existing value and adds no second one; only the number is replaced, not the
  // spelling of the name.
  ASSERT_TRUE(key->WriteInteger("LOOMWEBABOVEBELOW", 0));
  int32_t value = -1;
  ASSERT_TRUE(key->ReadInteger("loomwebabovebelow", &value));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(key->ValueNames(), std::vector<std::string>{"LoomwebAboveBelow"})
      << "first spelling kept";

  EXPECT_TRUE(key->DeleteValue("loomWebAboveBelow"));
  EXPECT_EQ(key->TypeOf("LoomwebAboveBelow"), ValueType::None);
  EXPECT_FALSE(key->DeleteValue("LoomwebAboveBelow")) << "already gone";
}

TEST_F(SettingsStoreTest, MissingKeyIsOnlyMadeWhenAsked) {
  const std::string missing = std::string(kTestKey) + "\\Never\\Made";
  EXPECT_EQ(OpenCurrentUserKey(missing, false), nullptr);
  // Had the first attempt made the key, this one would find it.
  EXPECT_EQ(OpenCurrentUserKey(missing, false), nullptr) << "a failed open creates nothing";
  EXPECT_NE(OpenCurrentUserKey(kTestKey, true), nullptr);
  // Without create, this succeeds only if the path leads to the same key that the line before
  // opened with its backslash.
  EXPECT_NE(OpenCurrentUserKey(std::string(kTestKey).substr(1), false), nullptr)
      << "without the leading backslash";
}

}  // namespace
}  // namespace platform
