#include "webgen/escape.h"

#include <array>
#include <cstddef>

#include "platform/codepage.h"
#include "textops/escape.h"
#include "textops/hex.h"

namespace {

using textops::Escaped;
using textops::MakeEscapeTable;
using textops::TByteTable;
using textops::TCharRule;

// In a script string: what would end the string, and "<" so that
// "</script>" or "<!--" in a title stays text; control characters go.
// clang-format off
constexpr TCharRule kScriptStringRules[] = {
    {'\\', "\\\\"},
    {'"', "\\\""},
    {'<', "\\x3C"},
};
// clang-format on
constexpr TByteTable kScriptStringTable = MakeEscapeTable(kScriptStringRules, true);

// In a relative URL these would start an escape, a fragment or a query.
// clang-format off
constexpr TCharRule kFileUrlRules[] = {
    {'%', "%25"},
    {'#', "%23"},
    {'?', "%3F"},
};
// clang-format on
constexpr TByteTable kFileUrlTable = MakeEscapeTable(kFileUrlRules, false);

}  // namespace

std::string HtmlEscape(const std::string& text) { return textops::HtmlEscaped(text); }

std::string ScriptStringText(const std::string& text) {
  return Escaped(text, kScriptStringTable, kScriptStringRules);
}

// The name's Unicode form, its bytes from 0x80 up percent-encoded: a
// browser reads such a link the same whatever character set the page is in.
std::string FileUrl(const std::string& fileName) {
  const std::string escaped = Escaped(platform::AnsiToUtf8(fileName), kFileUrlTable, kFileUrlRules);
  std::string out;
  out.reserve(escaped.size());
  for (char c : escaped) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
      continue;
    }
    out += '%';
    textops::AppendHexByte(&out, byte);
  }
  return out;
}

std::string PageHref(const std::string& fileName) { return HtmlEscape(FileUrl(fileName)); }
