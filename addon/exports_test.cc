// The add-on library as a host sees it: loaded from its file, its exports
// found by name and called through the host's function types (on Windows
// with the standard calling convention).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "addon/addon_api.h"
#include "platform/dynlib.h"
#include "testing/fake_host.h"

namespace {

// The library stays loaded for the whole test program: its menu entry
// counter lives as long as it does.
class AddonExports : public ::testing::Test {
 protected:
  // Runs once for the suite. A failed load only returns here, leaving the function pointers null;
  // SetUp then reports the path and error_ in front of each test.
  static void SetUpTestSuite() {
    module_ = platform::LoadLibrary(KYX_ADDON_FILE, &error_);
    if (module_ == 0) return;
    checkdll_ = Find<TsqAddonCheckDllFn>(kTsqCheckDllName);
    description_ = Find<TsqAddonDescriptionFn>(kTsqDescriptionName);
    queryinterface_ = Find<TsqAddonQueryInterfaceFn>(kTsqQueryInterfaceName);
    command_ = Find<TsqAddonCommandFn>(kTsqExportCommandName);
  }
  static void TearDownTestSuite() {
    if (module_ != 0) platform::FreeLibrary(module_);
    module_ = 0;
  }
  // ASSERT_* leaves SetUp with a fatal failure, and GoogleTest then skips the test body, so no
  // test calls through a null pointer.
  void SetUp() override {
    ASSERT_NE(module_, 0u) << KYX_ADDON_FILE << ": " << error_;
    ASSERT_NE(checkdll_, nullptr);
    ASSERT_NE(description_, nullptr);
    ASSERT_NE(queryinterface_, nullptr);
    ASSERT_NE(command_, nullptr);
  }

  // Fn carries the calling convention as well as the signature. The cast is unchecked, so a name
  // paired with the wrong type would still compile and go wrong only at the call.
  template <class Fn>
  static Fn Find(const char* name) {
    return reinterpret_cast<Fn>(platform::GetProcAddress(module_, name));
  }

  static platform::ModuleRef module_;
  static std::string error_;
  static TsqAddonCheckDllFn checkdll_;
  static TsqAddonDescriptionFn description_;
  static TsqAddonQueryInterfaceFn queryinterface_;
  static TsqAddonCommandFn command_;
};

platform::ModuleRef AddonExports::module_ = 0;
std::string AddonExports::error_;
TsqAddonCheckDllFn AddonExports::checkdll_ = nullptr;
TsqAddonDescriptionFn AddonExports::description_ = nullptr;
TsqAddonQueryInterfaceFn AddonExports::queryinterface_ = nullptr;
TsqAddonCommandFn AddonExports::command_ = nullptr;

// Spelt out here rather than taken from the library, so a changed text there shows as a failure.
const char kDescriptionHead[] = "Webloom Ver 1.5 for Tessaly 4.70+\r\n";
const char kDescriptionTail[] = "Convert Tessaly .kyx databases into Webloom and webpages.\r\n";

// The registration text expected from one call, its two entries numbered first and first + 1:
// Entries(2) begins with "\nmenu[2].popmenu=6" and ends with "\nmenu[3].menupos=-1".
std::string Entries(int first) {
  std::string text;
  struct Row {
    const char *caption, *hint, *procname, *localeid;
  };
  // clang-format off
  static const Row kRows[] = {
      {"-", "", "", ""},
      {"Webloom ...", "Convert .kyx database into Webloom and webpages", "_tsq_addon_kyx2webloom",
       "Menu_ExportToWebloom"},
  };
  // clang-format on
  int n = first;
  for (const Row& row : kRows) {
    // n grows once per row, so the seven fields of an entry share one number.
    const std::string m = "\nmenu[" + std::to_string(n++) + "].";
    text += m + "popmenu=6" + m + "caption=" + row.caption + m + "hint=" + row.hint + m +
            "procname=" + row.procname + m + "localeid=" + row.localeid + m + "shortcut=" + m +
            "menupos=-1";
  }
  return text;
}

// The sums are constants because adding INT32_MAX and 1 in the test itself would be signed
// overflow, which C++ leaves undefined.
TEST_F(AddonExports, CheckDllAddsWrappingAt32Bits) {
  struct Case {
    int32_t a, b, sum;
  };
  // clang-format off
  static const Case kCases[] = {
      {2, 3, 5}, {0, 0, 0}, {-7, 7, 0}, {INT32_MAX, 1, INT32_MIN}, {INT32_MIN, -1, INT32_MAX}};
  for (const Case& c : kCases)
    EXPECT_EQ(checkdll_(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST_F(AddonExports, DescriptionFillsTheBuffer) {
  std::vector<char> buffer(4096, 'Z');
  EXPECT_EQ(description_(buffer.data(), static_cast<int32_t>(buffer.size())), 0);
  const std::string text(buffer.data());
  // Keeps the subtraction below from wrapping. Each sizeof counts a terminator too, so at least
  // three characters must stand between head and tail.
  ASSERT_GT(text.size(), sizeof kDescriptionHead + sizeof kDescriptionTail);
  EXPECT_EQ(text.substr(0, std::strlen(kDescriptionHead)), kDescriptionHead);
  EXPECT_EQ(text.substr(text.size() - std::strlen(kDescriptionTail)), kDescriptionTail);

  std::vector<char> small(16, 'Z');
  // Length 10 leaves room for nine characters, "Webloom V", and the terminator at index 9; index
  // 10 must stay untouched.
  EXPECT_EQ(description_(small.data(), 10), 0);
  EXPECT_EQ(std::string(small.data()), std::string(kDescriptionHead, 9));
  EXPECT_EQ(small[10], 'Z');
}

// The return value is 0 here just as after a full copy, so only the untouched buffer shows that
// nothing was written.
TEST_F(AddonExports, DescriptionWithoutRoomWritesNothing) {
  struct Case {
    bool withBuffer;
    int32_t length;
  };
  // clang-format on
  static const Case kCases[] = {{false, 100}, {true, 0}, {true, -1}};
  for (const Case& c : kCases) {
    char buffer[4] = {'Z', 'Z', 'Z', 'Z'};
    EXPECT_EQ(description_(c.withBuffer ? buffer : nullptr, c.length), 0) << "length " << c.length;
    EXPECT_EQ(std::string(buffer, 4), "ZZZZ") << "length " << c.length;
  }
}

// One test: the calls depend on the counter the earlier ones left.
TEST_F(AddonExports, QueryInterfaceRegistersTwoEntriesPerCall) {
  // The result is the counter after the call, not the number of entries in the text: 2, 4, 6. A
  // null buffer gives -1 and leaves the counter alone, which is why the second text still starts
  // at 2.
  std::vector<char> buffer(2048, 'Z');
  EXPECT_EQ(queryinterface_(nullptr, 2048), -1);
  EXPECT_EQ(queryinterface_(buffer.data(), 2048), 2);
  EXPECT_EQ(std::string(buffer.data()), Entries(0));
  EXPECT_EQ(queryinterface_(nullptr, 2048), -1);
  EXPECT_EQ(queryinterface_(buffer.data(), 2048), 4);
  EXPECT_EQ(std::string(buffer.data()), Entries(2));

  std::vector<char> small(16, 'Z');
  // Size 8 holds "\nmenu[4" and a terminator. Both entries are counted although the text is cut.
  EXPECT_EQ(queryinterface_(small.data(), 8), 6);
  EXPECT_EQ(std::string(small.data()), Entries(4).substr(0, 7));
  EXPECT_EQ(small[8], 'Z');
}

TEST_F(AddonExports, ExportCommandWritesTheResultAndStops) {
  struct Case {
    const char* params;
    bool withResult;
  };
  // A block that passes the command's first checks and stops at the missing
  // main window, which the command names in a box (answered by the fake
  // host where boxes are windows).
  static const char kBlock[] =
      "Database.HANDLE=5\nApplication.VersionNum=0x04080000\n"
      "TreeView.CurNode_GrvPath=\\Organizer\nMainWindow.HWND=0\n";
  // The null block must end like the stopped one, and a null result pointer must be accepted.
  static const Case kCases[] = {{kBlock, true}, {nullptr, true}, {kBlock, false}};
  kyxtest::FakeHost host;
  for (const Case& c : kCases) {
    // The result text needs 14 bytes with its terminator; the 'Z' filling proves that the command
    // wrote that terminator.
    char result[32];
    std::memset(result, 'Z', sizeof result);
    EXPECT_EQ(command_(c.params, c.withResult ? result : nullptr), -1)
        << (c.params ? c.params : "null block");
    // The result text is expected even though the command returned -1.
    if (c.withResult) {
      EXPECT_STREQ(result, "refresh.how=0");
    }
  }
}

}  // namespace
