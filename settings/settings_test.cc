/*
 * Checks the settings accessors against a real key of the platform store. The expected defaults
 * are written out again in a table of getters, apart from the ones in the code under test, so a
 * change on one side alone shows up. Most tests store a value through the platform key or a setter
 * and read it back through the getter, which opens the key anew. Results are compared as text, so
 * one loop can cover strings, numbers and flags. The last tests use TRegEx directly, for a missing
 * key and for a root that does not open.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/containers.h"
#include "base/files.h"
#include "platform/settings_store.h"

namespace {

using platform::ValueType;

// Creates the key if needed, so raw writes also work in a fresh store. The caller owns the key,
// and dropping the pointer closes it.
std::unique_ptr<platform::SettingsKey> OpenStore() {
  return platform::OpenCurrentUserKey(kSettingsKeyPath, true);
}

// Every test starts with none of the add-on's values stored. The store is
// the test run's own: ctest points XDG_CONFIG_HOME (Linux) and WINEPREFIX
// (wine) into the build folder and sets KYX_SETTINGS_TEST_STORE; without it
// the tests would clear the user's real settings, so they refuse to run.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, std::getenv("KYX_SETTINGS_TEST_STORE"))
        << "run through ctest, which gives the test a store of its own";
    ClearValues();
  }
  void TearDown() override { ClearValues(); }

  // Takes the names from KnownSettings, so a setting added there is cleared without a change here.
  // Values under other names stay.
  static void ClearValues() {
    std::unique_ptr<platform::SettingsKey> key = OpenStore();
    ASSERT_NE(nullptr, key);
    int count = 0;
    const TSettingInfo* settings = KnownSettings(&count);
    for (int i = 0; i < count; ++i) key->DeleteValue(settings[i].name);
  }
};

// Each getter's result as text, so that one table covers every type.
struct Getter {
  const char* name;
  // The lambda turns the typed result into text, which lets getters of different return types
  // share one array.
  std::function<std::string()> get;
  // Written just as get() would give it: "true" or "false" for a flag, decimal digits for a
  // number.
  const char* def;
};

std::string Flag(bool b) { return b ? "true" : "false"; }

// clang-format off
const Getter kGetters[] = {
    {"PathHistory_Webloom", [] { return GetTargetFolder(); }, ""},
    {"LoomwebExprotRange", [] { return std::to_string(GetExportRange()); }, "0"},
    {"LoomwebAboveBelow", [] { return Flag(GetFramesAboveBelow()); }, "false"},
    {"LoomwebKeepRTFFormatting", [] { return Flag(GetKeepRtfFormatting()); }, "true"},
    {"LoomwebBuiltinConverter", [] { return Flag(GetBuiltinConverter()); }, "false"},
    {"LoomwebStyleSheet", [] { return GetCustomStyleSheet(); }, ""},
    {"LoomwebSimple", [] { return Flag(GetSimpleOutline()); }, "false"},
    {"URLDetect", [] { return Flag(GetURLDetect()); }, "true"},
    {"PhotoFrameEnabled", [] { return Flag(GetPhotoFrameEnabled()); }, "true"},
    {"BrowseWebFileExts", [] { return GetBrowseWebFileExts(); },
     ".html;.htm;.shtml;.mht;.eml;.gif;.jpg;.png;.txt;.xml"},
    {"LoomwebSearch", [] { return Flag(GetSearch()); }, "true"},
};
// clang-format on

const Getter& GetterOf(const std::string& name) {
  // Compares the characters, not the pointers, so names from KnownSettings match the literals
  // above. The reference returned points into the static table.
  for (const Getter& g : kGetters)
    if (name == g.name) return g;
  // An unknown name ends the test with an exception instead of comparing against some other
  // getter.
  throw std::invalid_argument("no getter for " + name);
}

TEST_F(SettingsTest, MissingValuesReadTheirDefaults) {
  for (const Getter& g : kGetters) EXPECT_EQ(g.def, g.get()) << g.name;
}

TEST_F(SettingsTest, KnownSettingsMatchTheGetters) {
  int count = 0;
  const TSettingInfo* settings = KnownSettings(&count);
  // Equal counts, together with a getter found for each known name below, show that neither list
  // has a name the other lacks, as long as names are unique. ASSERT stops here, because comparing
  // lists of different length would say little.
  ASSERT_EQ(static_cast<int>(sizeof(kGetters) / sizeof(kGetters[0])), count);
  for (int i = 0; i < count; ++i) {
    const Getter& g = GetterOf(settings[i].name);
    // The kind has to be tested first: defaultString is null for numbers and flags, and a
    // std::string must not be built from null. As examples, URLDetect with 1 becomes "true" and
    // LoomwebExprotRange with 0 becomes "0".
    std::string def = settings[i].kind == TSettingKind::String ? settings[i].defaultString
                      : settings[i].kind == TSettingKind::Flag
                          ? Flag(settings[i].defaultNumber != 0)
                          : std::to_string(settings[i].defaultNumber);
    EXPECT_EQ(g.def, def) << settings[i].name;
  }
}

// A value of the other type is not converted: it reads as the default.
TEST_F(SettingsTest, ValuesOfAnotherTypeReadTheirDefaults) {
  int count = 0;
  const TSettingInfo* settings = KnownSettings(&count);
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<platform::SettingsKey> key = OpenStore();
    // Stores the opposite type: the integer 0 for a text, the text "0" for a number or flag. For
    // URLDetect, whose default is true, a reader that converted "0" would give false and fail the
    // check.
    if (settings[i].kind == TSettingKind::String)
      ASSERT_TRUE(key->WriteInteger(settings[i].name, 0)) << settings[i].name;
    else
      ASSERT_TRUE(key->WriteString(settings[i].name, "0")) << settings[i].name;
    // Closes the writing key before the getter opens its own, so the value is read through the
    // store.
    key.reset();
    const Getter& g = GetterOf(settings[i].name);
    EXPECT_EQ(g.def, g.get()) << settings[i].name << " stored as the other type";
  }
}

// Values as the host or a user may have stored them, read afresh each time.
TEST_F(SettingsTest, StoredValuesAreReadAsStored) {
  // isString picks which of text and number is stored; the other one is ignored.
  const struct {
    const char* name;
    bool isString;
    const char* text;
    int32_t number;
    const char* expected;
    // clang-format off
  } cases[] = {
      {"PathHistory_Webloom", true, "C:\\Sites\\Notes", 0, "C:\\Sites\\Notes"},
      {"LoomwebExprotRange", false, nullptr, 2, "2"},
      {"LoomwebExprotRange", false, nullptr, -1, "-1"},
      {"LoomwebAboveBelow", false, nullptr, 1, "true"},
      {"LoomwebKeepRTFFormatting", false, nullptr, 0, "false"},
      {"LoomwebBuiltinConverter", false, nullptr, 1, "true"},
      {"LoomwebStyleSheet", true, "   ", 0, "   "},
      {"LoomwebSimple", false, nullptr, 5, "true"},
      {"URLDetect", false, nullptr, 0, "false"},
      {"PhotoFrameEnabled", false, nullptr, 0, "false"},
      {"BrowseWebFileExts", true, "", 0, ""},
      {"BrowseWebFileExts", true, ".txt", 0, ".txt"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // A name listed twice is simply overwritten by its later row. The row with 5 for LoomwebSimple
    // shows that any number but 0 is true, and the row with -1 that a range is passed on
    // unchecked.
    std::unique_ptr<platform::SettingsKey> key = OpenStore();
    ASSERT_TRUE(c.isString ? key->WriteString(c.name, c.text) : key->WriteInteger(c.name, c.number))
        << c.name;
    key.reset();
    // The text is null in the number rows, so the message may use it only where isString is set.
    EXPECT_EQ(c.expected, GetterOf(c.name).get())
        << c.name << " = " << (c.isString ? c.text : std::to_string(c.number));
  }
}

// An empty text is a stored value, so the getter returns it instead of the default list, and
// splitting it yields no entries.
TEST_F(SettingsTest, EmptyWebFileExtensionsGiveAnEmptyList) {
  OpenStore()->WriteString("BrowseWebFileExts", "");
  TMyStrList extensions(GetBrowseWebFileExts().c_str(), ";", true);
  EXPECT_EQ(0, extensions.Count());
}

// Each value set here differs from its default, so a write that was lost could not pass as a
// success.
TEST_F(SettingsTest, SettersStoreTheTableTypes) {
  const struct {
    const char* name;
    std::function<bool()> set;
    ValueType type;
    const char* expected;
    // clang-format off
  } cases[] = {
      {"PathHistory_Webloom", [] { return SetTargetFolder("D:\\out\\"); }, ValueType::String,
       "D:\\out\\"},
      {"LoomwebExprotRange", [] { return SetExportRange(1); }, ValueType::Integer, "1"},
      {"LoomwebAboveBelow", [] { return SetFramesAboveBelow(true); }, ValueType::Integer, "true"},
      {"LoomwebKeepRTFFormatting", [] { return SetKeepRtfFormatting(false); },
       ValueType::Integer, "false"},
      {"LoomwebStyleSheet", [] { return SetCustomStyleSheet("body {}\r\np {}"); }, ValueType::String,
       "body {}\r\np {}"},
      {"LoomwebSearch", [] { return SetSearch(false); }, ValueType::Integer, "false"},
  };
  // clang-format on
  for (const auto& c : cases) {
    ASSERT_TRUE(c.set()) << c.name;
    // Asks the platform key for the type, since the getter alone would not show how the value is
    // stored.
    EXPECT_EQ(c.type, OpenStore()->TypeOf(c.name)) << c.name;
    EXPECT_EQ(c.expected, GetterOf(c.name).get()) << c.name;
  }
  // Starts at -1 so that a read which left it untouched could not be taken for a stored flag. The
  // 1 comes from SetFramesAboveBelow(true) in the loop.
  int32_t stored = -1;
  EXPECT_TRUE(OpenStore()->ReadInteger("LoomwebAboveBelow", &stored));
  EXPECT_EQ(1, stored) << "flags are stored as the integers 0 and 1";
}

// A key of its own that no earlier run made: readers must not create it,
// writers must.
TEST_F(SettingsTest, ReadersLeaveAMissingKeyMissingWritersCreateIt) {
  std::string tempName = TTempFile().MakeName();
  TAutoRemoveFile remove(tempName, true);
  std::string path = std::string(kSettingsKeyPath) + "\\Test" + ExtractFileName(tempName);
  // Without this check a key left from before would make the reader's part below meaningless.
  ASSERT_EQ(nullptr, platform::OpenCurrentUserKey(path, false)) << path;
  {
    // The fallbacks 7 and true differ from 0 and false, so the checks show that the caller's
    // default comes back and not a zero.
    TRegEx_HKCU reader(path, false);
    EXPECT_TRUE(reader.OpenFailed());
    EXPECT_FALSE(reader.ValueExists("v"));
    EXPECT_EQ("def", reader.ReadString("v", "def"));
    EXPECT_EQ(7, reader.ReadInteger("v", 7));
    EXPECT_TRUE(reader.ReadBool("v", true));
    EXPECT_FALSE(reader.WriteString("v", "x"));
    EXPECT_FALSE(reader.WriteInteger("v", 1));
    EXPECT_FALSE(reader.WriteBool("v", true));
  }
  // Looks again after the failed writes as well: neither opening nor writing through the reader
  // made the key.
  EXPECT_EQ(nullptr, platform::OpenCurrentUserKey(path, false)) << "a reader created " << path;
  {
    // The block closes the writer before the next object opens the key.
    TRegEx_HKCU writer(path, true);
    EXPECT_FALSE(writer.OpenFailed());
    EXPECT_FALSE(writer.ValueExists("s"));
    EXPECT_TRUE(writer.WriteString("s", "text"));
    EXPECT_TRUE(writer.WriteInteger("i", -3));
    EXPECT_TRUE(writer.WriteBool("b", true));
    EXPECT_TRUE(writer.ValueExists("s"));
  }
  // Opened without permission to create, so success proves that the writer made the key.
  TRegEx_HKCU again(path, false);
  EXPECT_FALSE(again.OpenFailed());
  EXPECT_EQ("text", again.ReadString("s", "def"));
  EXPECT_EQ(-3, again.ReadInteger("i", 0));
  EXPECT_TRUE(again.ReadBool("b", false));
  EXPECT_EQ("def", again.ReadString("i", "def")) << "an integer is no string";
  EXPECT_EQ(9, again.ReadInteger("s", 9)) << "a string is no integer";
  EXPECT_FALSE(again.ReadBool("s", false)) << "a string is no flag";
}

TEST_F(SettingsTest, OtherRootsDoNotOpen) {
  // The constructor compares the root before it calls the platform, so canCreate makes no
  // difference here.
  TRegEx machine(0x80000002u, kSettingsKeyPath, true);
  EXPECT_TRUE(machine.OpenFailed());
  EXPECT_FALSE(machine.WriteString("PathHistory_Webloom", "x"));
  // Shows that the refused write did not end up under the current user's key instead.
  EXPECT_EQ("", GetTargetFolder());
}

}  // namespace
