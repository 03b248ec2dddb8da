// Byte escape tables: a byte is kept, dropped or written as its replacement,
// in one pass over a text. The HTML rule, which every writer of pages uses
// (the generated pages and the rich-text converter alike), is here; the
// rules of other places (script strings, relative URLs) are their writers'
// own tables of the same form. Header-only and without dependencies, as the
// rest of textops/.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace textops {

struct TCharRule {
  char c;
  const char* written;
};

// A byte's entry in a table: kept as it is, dropped, or 1 + the position of
// its rule.
using TByteTable = std::array<unsigned char, 256>;
constexpr unsigned char kKeepByte = 0;
constexpr unsigned char kDropByte = 255;

// The table of rules; dropControls: bytes 0..31 without a rule are dropped.
template <size_t N>
constexpr TByteTable MakeEscapeTable(const TCharRule (&rules)[N], bool dropControls) {
  TByteTable table{};
  if (dropControls)
    for (int c = 0; c < 32; ++c) table[c] = kDropByte;
  for (size_t i = 0; i < N; ++i)
    table[static_cast<unsigned char>(rules[i].c)] = static_cast<unsigned char>(i + 1);
  return table;
}

template <size_t N>
std::string Escaped(std::string_view text, const TByteTable& table, const TCharRule (&rules)[N]) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char entry = table[static_cast<unsigned char>(c)];
    if (entry == kKeepByte)
      out += c;
    else if (entry != kDropByte)
      out += rules[entry - 1].written;
  }
  return out;
}

// The five characters that could end an HTML text or attribute value (in
// single or double quotes), as entities.
inline constexpr TCharRule kHtmlRules[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"},
};
inline constexpr TByteTable kHtmlTable = MakeEscapeTable(kHtmlRules, false);

inline std::string HtmlEscaped(std::string_view text) {
  return Escaped(text, kHtmlTable, kHtmlRules);
}

// What byte c becomes in HTML text; empty when it stays as it is.
constexpr std::string_view HtmlEscapeOf(unsigned char c) {
  return kHtmlTable[c] == kKeepByte ? std::string_view()
                                    : std::string_view(kHtmlRules[kHtmlTable[c] - 1].written);
}

}  // namespace textops
