#include "rtf/document.h"

#include <gtest/gtest.h>

#include <climits>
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

}  // namespace
