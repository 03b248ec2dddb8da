/*
 * Checks the command-line parsing that commands share, mostly with tables of cases. Numbers are
 * tested for their value and for refusal, and a context is then run as a command would use it:
 * options taken first, operands last. Refusals are caught as UsageError and their message
 * compared, so rewording a message in the parser breaks these tests.
 */
#include "host/command.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kyxhost {
namespace {

TEST(ParseNumber, DecimalAndHexadecimal) {
  struct Case {
    const char* text;
    int64_t value;
  };
  const Case cases[] = {
      {"0", 0},  {"917504", 917504},         {"0x1000", 4096}, {"0XfF", 255}, {"-12", -12},
      {"+7", 7}, {"2147483647", 2147483647}, {"-0x10", -16},   {"007", 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseNumber(c.text, "n", INT32_MIN, INT32_MAX), c.value) << c.text;
  }
  // The magnitude 2^63 does not fit int64_t, so this fails if the parser forms the positive number
  // before it negates.
  EXPECT_EQ(ParseNumber("-9223372036854775808", "n", INT64_MIN, INT64_MAX), INT64_MIN);
}

// The cases fail at different checks: "0x" is too short to count as hexadecimal and stops at the
// "x", "--1" loses one sign and stops at the other, 0x80000000 is one above INT32_MAX, and the
// twenty nines overflow strtoull.
TEST(ParseNumber, RefusesWhatIsNoNumberInRange) {
  struct Case {
    const char* text;
    int64_t min, max;
  };
  // clang-format off
  const Case cases[] = {
      {"", 0, 10},
      {"x", 0, 10},
      {"0x", 0, 10},
      {"12x", 0, 100},
      {"1.5", 0, 10},
      {" 1", 0, 10},
      {"0x1g", 0, 100},
      {"11", 0, 10},
      {"-1", 0, 10},
      {"0x80000000", 0, INT32_MAX},
      {"99999999999999999999", INT64_MIN, INT64_MAX},
      {"--1", -10, 10},
  };
  // clang-format on
  for (const Case& c : cases) {
    try {
      ParseNumber(c.text, "--offset", c.min, c.max);
      ADD_FAILURE() << "'" << c.text << "' accepted";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find("--offset must be a number"), std::string::npos)
          << c.text;
    }
  }
}

// Each call sees the args the one before left, so the order matters: the second TakeOption finds
// nothing, and Operands sees two words only because both options are gone.
TEST(CommandContext, OptionsAndOperands) {
  std::ostringstream out, err;
  CommandContext ctx{"tree", {"db.kyx", "--offset", "0x10", "--verbose", "\\Organizer"}, out, err};
  std::string value;
  EXPECT_TRUE(ctx.TakeOption("--offset", &value));
  EXPECT_EQ(value, "0x10");
  EXPECT_FALSE(ctx.TakeOption("--offset", &value));
  EXPECT_TRUE(ctx.TakeFlag("--verbose"));
  EXPECT_EQ(ctx.Operands(1, 2), (std::vector<std::string>{"db.kyx", "\\Organizer"}));

  CommandContext joined{"tree", {"--offset=5", "a"}, out, err};
  EXPECT_TRUE(joined.TakeOption("--offset", &value));
  EXPECT_EQ(value, "5");
}

// "--offset" without a value is refused by TakeOption, the other cases by Operands. "a --bogus"
// has an allowed count of words, so only the option check can refuse it.
TEST(CommandContext, UsageErrors) {
  std::ostringstream out, err;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {{}, "missing arguments"},
      {{"a", "b", "c"}, "too many arguments"},
      {{"a", "--bogus"}, "unknown option '--bogus'"},
      {{"a", "--offset"}, "--offset needs a value"},
  };
  // clang-format on
  for (const Case& c : cases) {
    CommandContext ctx{"tree", c.args, out, err};
    try {
      std::string value;
      ctx.TakeOption("--offset", &value);
      ctx.Operands(1, 2);
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace kyxhost
