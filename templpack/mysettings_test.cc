/*
 * Checks that a TMySettings list finds, writes, refuses, splits and joins its lines by the rules
 * of its header. The lookup tests put raw lines in through Lines().Add, so GetValue meets text
 * that SetValue would not write itself. The writing tests go through the setters and then compare
 * the whole list by LinesOf. Inputs with many variants sit in tables, and a row that needs a list
 * gets a new one, so rows do not affect one another. The last test sends a list through a file
 * into a second object.
 */
#include "templpack/mysettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/streams.h"
#include "base/test_support.h"

namespace {

// Copies the lines in list order into standard strings, so one EXPECT_EQ covers count, order,
// comment lines and the exact tabs of written lines.
std::vector<std::string> LinesOf(const TMySettings& settings) {
  std::vector<std::string> lines;
  for (int i = 0; i < settings.Lines().Count(); ++i) lines.push_back(settings.Lines().Get(i));
  return lines;
}

// One row of the lookup tables: raw lines as stored, and the key to ask for. In the table of
// failed lookups value is nullptr and is not read.
struct LookupCase {
  std::vector<const char*> lines;
  const char* key;
  const char* value;  // expected value when found
};

// Lookups that find a value.
TEST(TMySettingsTest, GetValueFindsPairLines) {
  // clang-format off
  const LookupCase cases[] = {
      {{"loomwebtempl.kyx.pos\t\t=917504"}, "loomwebtempl.kyx.pos", "917504"},
      {{"LOOMWEBTEMPL.KYX.POS = 917504"}, "loomwebtempl.kyx.pos", " 917504"},
      {{"  \t\r\n\x01key=v"}, "key", "v"},
      {{"key \t\x02=v"}, "KEY", "v"},
      {{"key=value \t\r"}, "key", "value "},
      {{"key=  leading"}, "key", "  leading"},
      {{"key = a=b"}, "key", " a=b"},
      {{"key="}, "key", ""},
      {{"k=1", "K=2"}, "k", "1"},
      {{"#k=1", ";k=2", "=k=3", "", "k", "k=4"}, "k", "4"},
  };
  // clang-format on
  for (const LookupCase& c : cases) {
    TMySettings settings;
    for (const char* line : c.lines) settings.Lines().Add(line);
    // Filled beforehand so that the row "key=" proves something: its empty result must come from
    // GetValue, not from a fresh string.
    TMyString value("junk");
    bool found = settings.GetValue(c.key, value);
    EXPECT_TRUE(found) << "first line " << c.lines[0] << ", key " << c.key;
    EXPECT_STREQ(c.value, value.Text()) << "first line " << c.lines[0] << ", key " << c.key;
  }
}

// Lines that are not pairs stay in the list and match nothing.
TEST(TMySettingsTest, GetValueIgnoresNonPairLines) {
  // clang-format off
  const LookupCase cases[] = {
      {{"#key=1"}, "key", nullptr},     {{"#key=1"}, "#key", nullptr},
      {{";key=1"}, "key", nullptr},     {{";key=1"}, ";key", nullptr},
      {{"=key=1"}, "key", nullptr},     {{"  # key=1"}, "key", nullptr},
      {{"key"}, "key", nullptr},        {{""}, "key", nullptr},
      {{"\t \r"}, "key", nullptr},      {{"key=1"}, "", nullptr},
      {{"key=1"}, " \t", nullptr},      {{"key=1"}, "other", nullptr},
      // A key stored with an inner blank is not the cleaned key "ab".
      {{"a b=1"}, "a b", nullptr},
  };
  // clang-format on
  for (const LookupCase& c : cases) {
    TMySettings settings;
    for (const char* line : c.lines) settings.Lines().Add(line);
    TMyString value("junk");
    EXPECT_FALSE(settings.GetValue(c.key, value))
        << "line '" << c.lines[0] << "', key '" << c.key << "'";
    // A failed lookup must also empty the value, so that the old "junk" cannot pass for a result.
    EXPECT_STREQ("", value.Text()) << "line '" << c.lines[0] << "', key '" << c.key << "'";
  }
}

TEST(TMySettingsTest, SetValueReplacesFirstPairOrAppends) {
  TMySettings settings;
  settings.Lines().Add("# comment=1");
  EXPECT_TRUE(settings.SetValue("name.pos", "1"));
  // Cleaning turns the key into "Name.len": blanks go, capitals stay in the written line and are
  // ignored only in comparisons.
  EXPECT_TRUE(settings.SetValue(" Na me.len\t", "2"));
  // Matches "name.pos" at index 1, behind the comment line. The line keeps its place but takes the
  // new spelling, so the list still has three lines.
  EXPECT_TRUE(settings.SetValue("NAME.POS", "3"));
  EXPECT_EQ((std::vector<std::string>{"# comment=1", "NAME.POS\t\t=3", "Name.len\t\t=2"}),
            LinesOf(settings))
      << "a replaced line is written anew, with the key as given";

  TMyString value;
  EXPECT_TRUE(settings.GetValue("name.len", value));
  EXPECT_STREQ("2", value.Text());
  EXPECT_TRUE(settings.GetValue("na me.len", value)) << "caller keys are cleaned like written ones";
}

// Keys and values that could not be read back as written are refused.
TEST(TMySettingsTest, SetValueRefusesWhatCannotBeReadBack) {
  // Keys are judged after cleaning: " \t\r\n" becomes empty, and "; key" becomes ";key", which
  // would read as a comment. The value "cr\r" is refused because a read drops trailing control
  // characters and would return "cr".
  const struct {
    const char* key;
    const char* value;
    // clang-format off
  } cases[] = {
      {"", "1"},      {nullptr, "1"}, {" \t\r\n", "1"}, {"#key", "1"},
      {"; key", "1"}, {"a=b", "1"},   {"=", "1"},       {"key", "line\r\nbreak"},
      {"key", "cr\r"},
  };
  // clang-format on
  for (const auto& c : cases) {
    TMySettings settings;
    // One stored line lets the comparison below catch an added line as well as a changed one.
    settings.SetValue("kept", "1");
    EXPECT_FALSE(settings.SetValue(c.key, c.value)) << "key '" << (c.key ? c.key : "(null)") << "'";
    EXPECT_EQ(std::vector<std::string>{"kept\t\t=1"}, LinesOf(settings))
        << "key '" << (c.key ? c.key : "(null)") << "'";
  }
}

TEST(TMySettingsTest, SectionAndNameFormOneKey) {
  TMySettings settings;
  EXPECT_TRUE(settings.SetSectionValue("loomwebtempl.kyx", " pos", "917504"));
  // One empty part is allowed and the dot stays, which gives the key ".only".
  EXPECT_TRUE(settings.SetSectionValue("", "only", "x"));
  // With both parts empty the key would be a lone ".", which the key rules of SetValue do not
  // exclude, so the section methods have to refuse it themselves.
  EXPECT_FALSE(settings.SetSectionValue("", "", "x"));
  EXPECT_FALSE(settings.SetSectionValue(nullptr, nullptr, "x"));
  EXPECT_EQ((std::vector<std::string>{"loomwebtempl.kyx.pos\t\t=917504", ".only\t\t=x"}),
            LinesOf(settings));

  TMyString value;
  EXPECT_TRUE(settings.GetSectionValue("LOOMWEBTEMPL.KYX", "POS", value));
  EXPECT_STREQ("917504", value.Text());
  EXPECT_FALSE(settings.GetSectionValue("", "", value));
}

TEST(TMySettingsTest, ParseSettingsNumber) {
  // "0x" has only two characters and "0xg" has no hexadecimal digit, so both are read as decimal
  // and stop after the 0. "0x1g" is hexadecimal and stops at the g with 1.
  const struct {
    const char* text;
    int32_t expected;
    // clang-format off
  } cases[] = {
      {"917504", 917504}, {" \t917504", 917504}, {"-12", -12},      {"+7", 7},
      {"12abc", 12},      {"0x1F", 31},          {"0X1f", 31},      {"  0x10", 16},
      {"0x", 0},          {"0xg", 0},            {"0x1g", 1},       {"0xFFFFFFFF", -1},
      {"-2147483648", INT32_MIN},                {"", 0},           {"abc", 0},
      {nullptr, 0},       {"-", 0},              {"007", 7},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, ParseSettingsNumber(c.text))
        << "text '" << (c.text ? c.text : "(null)") << "'";
}

TEST(TMySettingsTest, NumbersAreWrittenInSignedDecimal) {
  TMySettings settings;
  EXPECT_TRUE(settings.SetNumber("neg", -5));
  EXPECT_TRUE(settings.SetNumber("big", 0x7FFFFFFF));
  EXPECT_EQ((std::vector<std::string>{"neg\t\t=-5", "big\t\t=2147483647"}), LinesOf(settings));

  int32_t value = 99;
  EXPECT_TRUE(settings.GetNumber("NEG", value));
  EXPECT_EQ(-5, value);
  EXPECT_FALSE(settings.GetNumber("missing", value));
  EXPECT_EQ(-5, value) << "a missing key leaves the number alone";
}

TEST(TMySettingsTest, TextSplitAndJoin) {
  TMySettings settings;
  // Two separators in a row enclose an empty line, which is kept and counted.
  EXPECT_EQ(3, settings.LoadFromText("a=1;;b=2", ";"));
  EXPECT_EQ((std::vector<std::string>{"a=1", "", "b=2"}), LinesOf(settings));
  // The empty line leaves its two separators side by side, hence four bars.
  EXPECT_EQ("a=1||||b=2", settings.JoinLines("||"));
  EXPECT_EQ(1, settings.LoadFromText("c=3", ";")) << "loading replaces the old lines";
  settings.Clear();
  EXPECT_EQ(0, settings.Lines().Count());
  EXPECT_EQ("", settings.JoinLines("\r\n"));
}

TEST(TMySettingsTest, StreamRoundTrip) {
  kyxtest::ScratchFolder scratch;
  std::string path = scratch.File("settings.txt");
  TMySettings written;
  written.SetValue("a", "1");
  written.Lines().Add("# note");
  written.SetValue("b", " two ");
  {
    // The inner block ends the stream's life before the file is read back by its path.
    TMyCreateFile stream(path);
    written.SaveToStream(stream);
  }
  EXPECT_EQ("a\t\t=1\r\n# note\r\nb\t\t= two ", ReadWholeFile(path));

  TMySettings read;
  // This line must be gone after loading, which shows that LoadFromStream replaces the list
  // instead of adding to it.
  read.SetValue("stale", "x");
  {
    TMyOpenReadFile stream(path);
    read.LoadFromStream(stream);
  }
  EXPECT_EQ(LinesOf(written), LinesOf(read));
  TMyString value;
  EXPECT_FALSE(read.GetValue("stale", value));
  EXPECT_TRUE(read.GetValue("b", value));
  EXPECT_STREQ(" two ", value.Text());
}

}  // namespace
