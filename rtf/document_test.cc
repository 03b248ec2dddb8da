#include "rtf/document.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

rtf::CharFormat Format(int font, int halfPoints, int color, int background, int highlight) {
  rtf::CharFormat f;
  f.font = font, f.halfPoints = halfPoints, f.color = color;
  f.background = background, f.highlight = highlight;
  return f;
}

// The list keeps formats packed: every one comes back as it went in, those
// whose numbers fit the packed fields and those that do not, side by side.
TEST(FormatListTest, GivesBackEveryFormatAsItWasKept) {
  std::vector<rtf::CharFormat> formats = {
      rtf::CharFormat(),
      Format(-1, 3276, 1023, 1023, 1023),  // the largest that pack
      Format(1022, 1, 0, 0, 0),
      Format(1023, 24, 1, 2, 3),  // one beyond the packed font
      Format(-2, 24, 0, 0, 0),
      Format(0, 24, 1024, 0, 0),
      Format(0, 24, 0, 0, INT_MAX),
      Format(INT_MIN, 4095, 0, 5000, 0),
      Format(INT_MAX, 24, INT_MAX, 0, 0),
      Format(31506, 20, 7, 0, 0),
  };
  rtf::CharFormat switches;
  switches.bold = switches.strike = switches.smallCaps = true;
  switches.underline = rtf::Underline::kWords;
  switches.baseline = rtf::Baseline::kSub;
  formats.push_back(switches);
  rtf::CharFormat others = switches;
  others.bold = others.strike = others.smallCaps = false;
  others.italic = others.caps = others.hidden = true;
  others.underline = rtf::Underline::kDouble;
  others.baseline = rtf::Baseline::kSuper;
  others.color = 5000;
  formats.push_back(others);
  // More than one block of them.
  for (int n = 0; n < 600; ++n) formats.push_back(Format(n % 7 - 1, n, n * 3, n % 1100, n * 97));

  rtf::FormatList list;
  for (const rtf::CharFormat& f : formats) list.push_back(f);
  ASSERT_EQ(list.size(), formats.size());
  for (size_t i = 0; i < formats.size(); ++i) EXPECT_TRUE(list[i] == formats[i]) << "format " << i;
}

rtf::Inline MakeRun(rtf::InlineKind kind, uint32_t begin, uint32_t length, uint32_t format,
                    int ref) {
  rtf::Inline in;
  in.kind = kind, in.begin = begin, in.length = length, in.format = format, in.ref = ref;
  return in;
}

bool Same(const rtf::Inline& a, const rtf::Inline& b) {
  return a.kind == b.kind && a.begin == b.begin && a.length == b.length && a.format == b.format &&
         a.ref == b.ref;
}

// Runs are kept packed in a word, or whole beside the words: each comes
// back as it went in.
TEST(InlineListTest, GivesBackEveryRunAsItWasKept) {
  using rtf::InlineKind;
  std::vector<rtf::Inline> runs = {
      MakeRun(InlineKind::kText, 300, 255, (1u << 21) - 1, rtf::kNoLink),  // the largest that pack
      MakeRun(InlineKind::kText, UINT32_MAX, 256, 0, rtf::kNoLink),        // too long
      MakeRun(InlineKind::kText, 7, 1, 1u << 21, rtf::kNoLink),  // format beyond the field
      MakeRun(InlineKind::kText, 9, 3, 2, 0),                    // in a link
      MakeRun(InlineKind::kText, 9, 3, 2, rtf::kSymbolField),
      MakeRun(InlineKind::kLineBreak, 12, 0, 4, rtf::kNoLink),
      MakeRun(InlineKind::kTab, 12, 0, 5, rtf::kNoLink),
      MakeRun(InlineKind::kPicture, 12, 0, 6, 3),
      MakeRun(InlineKind::kFootnoteRef, 12, 0, 6, 0),
      MakeRun(InlineKind::kBookmark, 12, 4, 6, rtf::kNoLink),
      MakeRun(InlineKind::kText, 16, rtf::kMaxRunLength, 8, rtf::kNoLink),
  };
  // More than one block of them, packed and not.
  for (uint32_t n = 0; n < 2500; ++n)
    runs.push_back(MakeRun(n % 5 ? InlineKind::kText : InlineKind::kTab, n * 5, n % 300, n * 977,
                           n % 11 ? rtf::kNoLink : 1));

  rtf::InlineList list;
  list.push_back(runs[0]);
  list.Append(std::vector<rtf::Inline>(runs.begin() + 1, runs.end()));
  ASSERT_EQ(list.size(), runs.size());
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_TRUE(Same(list[i], runs[i])) << "run " << i;
}

}  // namespace
