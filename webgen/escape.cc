#include "webgen/escape.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "webgen/items.h"

#include "platform/text.h"
#include "webgen/notetext.h"
#include "webgen/templates.h"

namespace {

struct TCharRule {
  char c;
  const char* written;
};

// In a script string. The tree's node text rule (backslash doubled, then
// quotes escaped, then control characters removed) done in one pass, which
// gives the same text since none of the rules writes what another reads;
// "<" is added so that "</script>" or "<!--" in a title stays text.
const TCharRule kScriptStringRules[] = {
    {'\\', "\\\\"},
    {'"', "\\\""},
    {'<', "\\x3C"},
};

// In a relative URL these would start an escape, a fragment or a query.
// "%" goes first so that the escapes written for the others stay as they
// are.
const TCharRule kFileUrlRules[] = {
    {'%', "%25"},
    {'#', "%23"},
    {'?', "%3F"},
};

template <size_t N>
const char* RuleFor(char c, const TCharRule (&rules)[N]) {
  for (const TCharRule& rule : rules)
    if (rule.c == c) return rule.written;
  return nullptr;
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 32; }

}  // namespace

const char kTemplateCharsetText[] = "charset=\"utf-8\"";

std::string ScriptStringText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (IsControl(c)) continue;
    const char* written = RuleFor(c, kScriptStringRules);
    if (written)
      out += written;
    else
      out += c;
  }
  return out;
}

std::string PageHref(const std::string& fileName) {
  std::string url;
  for (char c : fileName) {
    const char* written = RuleFor(c, kFileUrlRules);
    if (written)
      url += written;
    else
      url += c;
  }
  return HtmlEscape(url);
}

std::string PageCharsetText() { return "charset=\"" + platform::PageCharset() + "\""; }

std::string WithPageCharset(const std::string& text) {
  std::string wanted = PageCharsetText();
  return wanted == kTemplateCharsetText ? text
                                        : FillTemplateText(text, {kTemplateCharsetText}, {wanted});
}

namespace {

// The placeholders and values of a page fill: the charset declaration
// first, where the platform's differs from the templates'.
void PagePlaceholders(const std::vector<std::string>& placeholders,
                      const std::vector<std::string>& values, std::vector<std::string>* names,
                      std::vector<std::string>* texts) {
  std::string wanted = PageCharsetText();
  if (wanted != kTemplateCharsetText) {
    names->push_back(kTemplateCharsetText);
    texts->push_back(wanted);
  }
  names->insert(names->end(), placeholders.begin(), placeholders.end());
  texts->insert(texts->end(), values.begin(), values.end());
}

}  // namespace

void FillTemplatePage(const std::string& file, const std::vector<std::string>& placeholders,
                      const std::vector<std::string>& values) {
  std::vector<std::string> names, texts;
  PagePlaceholders(placeholders, values, &names, &texts);
  FillTemplateFile(file, names, texts);
}

int InstallTemplatePage(const std::string& path, const std::string& page,
                        const std::vector<std::string>& placeholders,
                        const std::vector<std::string>& values, TTemplateCache* cache) {
  std::vector<std::string> names, texts;
  PagePlaceholders(placeholders, values, &names, &texts);
  return InstallFilledTemplateFile(path, page, names, texts, cache);
}

std::string FillDataPlaceholders(const std::string& text,
                                 const std::vector<std::string>& placeholders,
                                 const std::vector<std::string>& values) {
  if (placeholders.size() != values.size()) throw 1;
  std::string out;
  size_t pos = 0;
  // Each placeholder's next occurrence is kept until the walk passes it, so
  // the text is searched once per placeholder and occurrence, not once per
  // placeholder for every replacement.
  std::vector<size_t> next(placeholders.size());
  for (size_t k = 0; k < placeholders.size(); ++k) next[k] = FindNoCase(text, placeholders[k], 0);
  for (;;) {
    size_t best = std::string::npos, which = 0;
    for (size_t k = 0; k < placeholders.size(); ++k) {
      if (next[k] != std::string::npos && next[k] < pos)
        next[k] = FindNoCase(text, placeholders[k], pos);
      size_t at = next[k];
      if (at < best) best = at, which = k;
    }
    if (best == std::string::npos) break;
    out.append(text, pos, best - pos);
    out += values[which];
    pos = best + placeholders[which].size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int size = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (size > 0) {
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    vsnprintf(buffer.data(), buffer.size(), format, again);
    text.assign(buffer.data(), static_cast<size_t>(size));
  }
  va_end(again);
  return text;
}
