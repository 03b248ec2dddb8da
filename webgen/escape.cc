#include "webgen/escape.h"

#include <array>
#include <cstddef>

#include "platform/codepage.h"

namespace {

struct TCharRule {
  char c;
  const char* written;
};

// A byte's entry in a table: kept as it is, dropped, or 1 + the position of
// its rule.
using TByteTable = std::array<unsigned char, 256>;
constexpr unsigned char kKeep = 0;
constexpr unsigned char kDrop = 255;

template <size_t N>
constexpr TByteTable MakeTable(const TCharRule (&rules)[N], bool dropControls) {
  TByteTable table{};
  if (dropControls)
    for (int c = 0; c < 32; ++c) table[c] = kDrop;
  for (size_t i = 0; i < N; ++i)
    table[static_cast<unsigned char>(rules[i].c)] = static_cast<unsigned char>(i + 1);
  return table;
}

template <size_t N>
std::string Escape(const std::string& text, const TByteTable& table,
                   const TCharRule (&rules)[N]) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char entry = table[static_cast<unsigned char>(c)];
    if (entry == kKeep)
      out += c;
    else if (entry != kDrop)
      out += rules[entry - 1].written;
  }
  return out;
}

// The five characters that could end a text or an attribute value.
constexpr TCharRule kHtmlRules[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"},
};
constexpr TByteTable kHtmlTable = MakeTable(kHtmlRules, false);

// In a script string: what would end the string, and "<" so that
// "</script>" or "<!--" in a title stays text; control characters go.
constexpr TCharRule kScriptStringRules[] = {
    {'\\', "\\\\"},
    {'"', "\\\""},
    {'<', "\\x3C"},
};
constexpr TByteTable kScriptStringTable = MakeTable(kScriptStringRules, true);

// In a relative URL these would start an escape, a fragment or a query.
constexpr TCharRule kFileUrlRules[] = {
    {'%', "%25"},
    {'#', "%23"},
    {'?', "%3F"},
};
constexpr TByteTable kFileUrlTable = MakeTable(kFileUrlRules, false);

}  // namespace

std::string HtmlEscape(const std::string& text) { return Escape(text, kHtmlTable, kHtmlRules); }

std::string ScriptStringText(const std::string& text) {
  return Escape(text, kScriptStringTable, kScriptStringRules);
}

// The name's Unicode form, its bytes from 0x80 up percent-encoded: a
// browser reads such a link the same whatever character set the page is in.
std::string FileUrl(const std::string& fileName) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string escaped = Escape(platform::AnsiToUtf8(fileName), kFileUrlTable, kFileUrlRules);
  std::string out;
  out.reserve(escaped.size());
  for (char c : escaped) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
      continue;
    }
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

std::string PageHref(const std::string& fileName) { return HtmlEscape(FileUrl(fileName)); }
