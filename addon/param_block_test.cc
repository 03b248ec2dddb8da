/*
 * Runs tables of blocks through the lookups and checks that they agree: the buffer and text
 * lookups on the same values, the two number readers on the same grammar. The translated-text
 * tests add a fake host window whose handler answers from globals and notes what it was sent. They
 * depend on two pieces of process-wide state, the recorded block and the application window, which
 * the fixture sets before each test and clears afterwards.
 */
#include "addon/param_block.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "testing/fake_host.h"

namespace {

// Blocks are shown with their control characters spelt out.
std::string Show(const std::string& text) {
  std::string shown;
  // Taken as unsigned, since a byte such as 0xE9 would be negative in a signed char and pass for a
  // control character.
  for (unsigned char c : text) {
    if (c == '\n')
      shown += "\\n";
    else if (c == '\r')
      shown += "\\r";
    else if (c == '\t')
      shown += "\\t";
    else if (c < 32)
      shown += "\\x" + std::to_string(c);
    else
      shown += static_cast<char>(c);
  }
  // Some blocks run to 40000 characters, so a failure message shows the first 120 and the full
  // size.
  return shown.size() > 120 ? shown.substr(0, 120) + "...(" + std::to_string(text.size()) + ")"
                            : shown;
}

struct FoundCase {
  std::string block;
  std::string key;
  std::string value;
};

// The longest key that can match. The absent cases use the same key with one more character.
const std::string kLongKey(kParamKeyLimit, 'k');

// clang-format off
static const FoundCase kFound[] = {
    {"Database.HANDLE=12\nDATABASE.handle=13", "database.handle", "12"},
    {"  MainWindow.HWND\t= 0x1A2B\r\nOther=1", "MainWindow.HWND", " 0x1A2B\r"},
    {"a=b=c", "a", "b=c"},
    {"x=1\r\nb=2\r\n", "b", "2\r"},
    {"\n\n\nk=v", "k", "v"},
    {"no equals here\nk=v", "k", "v"},
    {"=k=v\nk=w", "k", "w"},
    {"k=", "k", ""},
    {"K=upper\nk=lower", "k", "upper"},
    {"\x01k \x1f=v\n", "k", "v"},
    {"\xE9k=accent", "\xE9k", "accent"},
    {kLongKey + "=long", kLongKey, "long"},
    // An overlong line counts up to its 32767th character; the next line is
    // still read.
    {"k=" + std::string(40000, 'x') + "\nnext=1", "k", std::string(kParamLineLimit - 2, 'x')},
    {"k=" + std::string(40000, 'x') + "\nnext=1", "next", "1"},
};
// clang-format on

struct AbsentCase {
  std::string block;
  std::string key;
};

// clang-format off
static const AbsentCase kAbsent[] = {
    {"", "k"},
    {"\n\n", "k"},
    {"=v", ""},
    {"=k=v", "k"},
    {"k v", "k v"},
    {"kk=v", "k"},
    {"k=v", "kk"},
    {"\xE9k=v", "k"},
    {" k = v ", " k "},
    {kLongKey + "k=v", kLongKey + "k"},
    // The "=" stands behind the part of the line that counts.
    {"k" + std::string(kParamLineLimit, ' ') + "=v", "k"},
};
// clang-format on

TEST(FindParamValue, FindsTheFirstMatchingKey) {
  for (const FoundCase& c : kFound) {
    // Larger than any value in the table, so nothing is cut here. The longest is 32765 characters:
    // the 32767 that count, less "k=".
    std::vector<char> buffer(40000, 'Z');
    EXPECT_TRUE(FindParamValue(c.block.c_str(), c.key.c_str(), buffer.data(),
                               static_cast<int>(buffer.size())))
        << Show(c.block) << " key " << Show(c.key);
    EXPECT_EQ(std::string(buffer.data()), c.value) << Show(c.block) << " key " << Show(c.key);
    EXPECT_EQ(GetParamText(c.block.c_str(), c.key.c_str(), "default"), c.value)
        << Show(c.block) << " key " << Show(c.key);
  }
}

TEST(FindParamValue, AbsentKeysGiveFalseAndTheDefault) {
  for (const AbsentCase& c : kAbsent) {
    char buffer[8];
    // A filling other than zero makes the zero-fill visible. It must happen even when the key is
    // absent, unlike with refused arguments.
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_FALSE(FindParamValue(c.block.c_str(), c.key.c_str(), buffer, sizeof buffer))
        << Show(c.block) << " key " << Show(c.key);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '\0'))
        << "buffer not zero-filled for " << Show(c.block);
    EXPECT_EQ(GetParamText(c.block.c_str(), c.key.c_str(), "default"), "default")
        << Show(c.block) << " key " << Show(c.key);
    EXPECT_EQ(GetParamInt(c.block.c_str(), c.key.c_str(), 77), 77) << Show(c.block);
  }
}

TEST(FindParamValue, CutsTheValueToTheBuffer) {
  struct Cut {
    int size;
    std::string expected;
  };
  // Size 4 holds "abc", 7 is the exact fit for six characters and the terminator, and 12 leaves
  // bytes to be zeroed.
  static const Cut kCuts[] = {{1, ""}, {2, "a"}, {4, "abc"}, {7, "abcdef"}, {12, "abcdef"}};
  for (const Cut& c : kCuts) {
    std::vector<char> buffer(16, 'Z');
    EXPECT_TRUE(FindParamValue("k=abcdef\n", "k", buffer.data(), c.size)) << "size " << c.size;
    EXPECT_EQ(std::string(buffer.data()), c.expected) << "size " << c.size;
    // The buffer is zeroed up to its size, not just terminated: at size 12, bytes 6 to 11 are all
    // zero.
    for (int i = static_cast<int>(c.expected.size()); i < c.size; ++i)
      EXPECT_EQ(buffer[i], '\0') << "size " << c.size << " byte " << i;
    // The first byte beyond the size passed in; the 16-byte buffer keeps this index valid for the
    // largest case.
    EXPECT_EQ(buffer[c.size], 'Z') << "wrote past size " << c.size;
  }
}

TEST(FindParamValue, RefusesMissingArgumentsWithoutWriting) {
  // Shared by the cases, so a write by any of them would also show in the later ones.
  char buffer[4] = {'Z', 'Z', 'Z', 'Z'};
  struct Refused {
    const char* what;
    const char* block;
    const char* key;
    char* buffer;
    int size;
  };
  // clang-format off
  const Refused kRefused[] = {
      {"null block", nullptr, "k", buffer, 4}, {"null key", "k=v", nullptr, buffer, 4},
      {"null buffer", "k=v", "k", nullptr, 4}, {"size 0", "k=v", "k", buffer, 0},
      {"size -1", "k=v", "k", buffer, -1},
  };
  // clang-format on
  for (const Refused& c : kRefused) {
    EXPECT_FALSE(FindParamValue(c.block, c.key, c.buffer, c.size)) << c.what;
    EXPECT_EQ(std::string(buffer, 4), "ZZZZ") << c.what;
  }
  EXPECT_EQ(GetParamInt(nullptr, "k", 5), 5);
  EXPECT_EQ(GetParamText(nullptr, "k", "d"), "d");
}

struct NumberCase {
  const char* value;
  int32_t expected;
};

// Read with the default 77.
// clang-format off
static const NumberCase kNumbers[] = {
    {"12", 12},
    {"-12", -12},
    {"+7", 7},
    {"007", 7},
    {"  42\r", 42},
    {"12abc", 12},
    {"abc", 0},
    {"-", 0},
    {" 0x1A2B\r", 6699},
    {"0XfF", 255},
    {"0x", 0},
    {"0X", 0},
    {" 0x", 0},
    {"0xZZ", 77},
    {"0x ", 77},
    {"0x-1", 77},
    {"", 77},
    {" \t\r", 77},
    {"0xFFFFFFFF", -1},
    {"0x80000000", INT32_MIN},
    {"0x123456789", -1},
    {"2147483647", INT32_MAX},
    {"2147483648", INT32_MAX},
    {"-2147483648", INT32_MIN},
    {"-99999999999", INT32_MIN},
};
// clang-format on

TEST(GetParamInt, ParsesDecimalAndHexadecimalValues) {
  // A bare "0x" is too short for the hexadecimal branch: it reads as decimal 0 and stops at the
  // "x". "0xZZ" enters that branch, finds no digit and gives the default 77. "0x123456789"
  // saturates at its ninth digit to 0xFFFFFFFF, which reads as -1.
  for (const NumberCase& c : kNumbers) {
    // The second N line must never be reached, not even when the first value is empty. Looking up
    // "n" also covers the case-insensitive match.
    const std::string block = std::string("Other=1\nN=") + c.value + "\nN=999";
    EXPECT_EQ(GetParamInt(block.c_str(), "n", 77), c.expected)
        << "value \"" << Show(c.value) << '"';
  }
  // 0x1A2B is 4096 + 2560 + 32 + 11 = 6699; the "\r" ends the digits.
  EXPECT_EQ(GetParamInt("  MainWindow.HWND\t= 0x1A2B\r\n", "MainWindow.HWND", 0), 6699);
  EXPECT_EQ(GetParamInt("Other=1", "N", -3), -3);
}

// Handles are read at the width of a pointer. On 32-bit Windows every value
// reads as GetParamInt's bits; wider values only differ where a 32-bit
// number would saturate.
TEST(GetParamPtr, ReadsHandlesWithTheSameGrammarAtPointerWidth) {
  for (const NumberCase& c : kNumbers) {
    const std::string block = std::string("N=") + c.value;
    // Widened with its sign, so -12 expects the bits of a pointer-sized -12.
    const uintptr_t asInt = static_cast<uintptr_t>(static_cast<intptr_t>(c.expected));
    const uintptr_t read = GetParamPtr(block.c_str(), "n", 77);
    // At 64 bits the rows expecting a 32-bit limit or -1 are left out, because the wider type may
    // read them differently: "0xFFFFFFFF" is -1 as int32 but 4294967295 here.
    if (sizeof(uintptr_t) == 4) {
      EXPECT_EQ(read, static_cast<uint32_t>(c.expected)) << "value \"" << Show(c.value) << '"';
    } else if (c.expected != INT32_MAX && c.expected != INT32_MIN && c.expected != -1) {
      EXPECT_EQ(read, asInt) << "value \"" << Show(c.value) << '"';
    }
  }
  struct Wide {
    const char* value;
    // Hexadecimal saturates at all bits set, as with the 17 digits of "0x1FFFFFFFFFFFFFFFF", but
    // decimal at INT64_MAX. "-1" gives all bits set through its sign.
    uint64_t expected;  // on 64-bit targets
  };
  // clang-format off
  static const Wide kWide[] = {
      {"0x7F1234ABCD00", 0x7F1234ABCD00ull},
      {"0xFFFFFFFF", 0xFFFFFFFFull},
      {"0x123456789", 0x123456789ull},
      {"0x1FFFFFFFFFFFFFFFF", UINT64_MAX},
      {"139720000000000", 139720000000000ull},
      {"99999999999999999999", static_cast<uint64_t>(INT64_MAX)},
      {"-1", UINT64_MAX},
  };
  // clang-format on
  if (sizeof(uintptr_t) == 8) {
    for (const Wide& c : kWide) {
      const std::string block = std::string("grvdll.HINSTANCE=") + c.value;
      EXPECT_EQ(static_cast<uint64_t>(GetParamPtr(block.c_str(), "GRVDLL.hinstance", 0)),
                c.expected)
          << "value " << c.value;
    }
  }
  EXPECT_EQ(GetParamPtr("Other=1", "N", 5), 5u);
  EXPECT_EQ(GetParamPtr(nullptr, "N", 6), 6u);
}

// What the host's main window (the test library's fake host) answers to the
// translated-text request.
struct HostAnswer {
  intptr_t result = 0;
  std::string text;      // written into the add-on's buffer
  // Leaves no terminator, so the add-on has to place its own.
  bool fillAll = false;  // write every byte of the buffer, no terminator
};

// The handler is a free function, so its answer and what it saw travel through these globals.
HostAnswer gAnswer;
int gRequests = 0;
unsigned gLastMessage = 0;
std::string gLastId;

intptr_t AnswerRequest(unsigned message, uintptr_t wParam, intptr_t lParam) {
  ++gRequests;
  gLastMessage = message;
  gLastId = reinterpret_cast<const char*>(wParam);
  char* buffer = reinterpret_cast<char*>(lParam);
  if (gAnswer.fillAll) {
    // The full size of the buffer GetLocaleText passes. It must change together with that size, or
    // this would write too little or too much.
    std::memset(buffer, 'T', 2049);
  } else {
    // Copies the terminator as well; the text has to fit into 2049 bytes with it.
    std::memcpy(buffer, gAnswer.text.c_str(), gAnswer.text.size() + 1);
  }
  return gAnswer.result;
}

// The host's translated-text request: a message number of the host's.
constexpr unsigned kLocaleMessage = 0x8007;

class GetLocaleTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The number is written in decimal, 32775 for 0x8007.
    block_ = "MainWindow.WM_LOCALE_MSG=" + std::to_string(kLocaleMessage) + "\n";
    // Only the pointer is recorded, so block_ must stay alive and unchanged until TearDown.
    RecordParamBlock(block_.c_str());
    host_.SetMessageHandler(&AnswerRequest);
    SetApplicationWindow(host_.Window());
    gRequests = 0;
    gLastMessage = 0;
    gLastId.clear();
    gAnswer = HostAnswer();
  }
  void TearDown() override {
    // Both records are cleared before the fixture's members are destroyed, so neither is left
    // pointing at a dead window or string.
    SetApplicationWindow(0);
    RecordParamBlock(nullptr);
  }

  kyxtest::FakeHost host_;
  std::string block_;
};

// The answer counts only by its sign: 2048 with "x" still gives "x", and 1 with an empty text
// gives the empty text, not the default. When all 2049 bytes are filled, the last is overwritten
// by the terminator and 2048 remain.
TEST_F(GetLocaleTextTest, GivesTheHostsTextOnlyWhenItAnswersAboveZero) {
  struct Case {
    HostAnswer answer;
    std::string expected;
  };
  // clang-format off
  const Case kCases[] = {
      {{1, "Bitte aktualisieren", false}, "Bitte aktualisieren"},
      {{2048, "x", false}, "x"},
      {{0, "ignored", false}, "default"},
      {{-1, "ignored", false}, "default"},
      {{1, "", false}, ""},
      {{1, "", true}, std::string(2048, 'T')},
  };
  // clang-format on
  for (const Case& c : kCases) {
    gAnswer = c.answer;
    // Reset for each case, so that the check below means exactly one request per call.
    gRequests = 0;
    EXPECT_EQ(GetLocaleText("Prompt.HigherVerRequired", "default"), c.expected)
        << "host answers " << c.answer.result << " with \"" << c.answer.text << '"';
    EXPECT_EQ(gRequests, 1);
    EXPECT_EQ(gLastMessage, kLocaleMessage);
    EXPECT_EQ(gLastId, "Prompt.HigherVerRequired");
  }
}

TEST_F(GetLocaleTextTest, SendsNothingWithoutAWindowOrAnId) {
  // A request that did go out would bring back "translated", so the default text and the zero
  // count both show that none did.
  gAnswer = {1, "translated", false};
  EXPECT_EQ(GetLocaleText(nullptr, "default"), "default");
  // The first call had a window but no id, the next has an id but no window, so each condition is
  // tested alone.
  SetApplicationWindow(0);
  EXPECT_EQ(GetLocaleText("Prompt.HigherVerRequired", "default"), "default");
  EXPECT_EQ(gRequests, 0);
}

}  // namespace
