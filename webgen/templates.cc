#include "webgen/templates.h"

#include "base/files.h"
#include "base/misuse.h"
#include "base/mystring.h"
#include "base/streams.h"
#include "platform/text.h"
#include "textops/ascii.h"
#include "webgen/exportsettings.h"

namespace {

const char kStyleTemplate[] = "kyx2web_htmlstyle.html";
const char kHeadlineTemplate[] = "kyx2web_headline.html";

// An empty find must give no match in FindNoCase, since the search below would otherwise stay on
// one spot; the text then comes back unchanged.
std::string ReplaceAllIgnoringCase(const std::string& text, const std::string& find,
                                   const std::string& value) {
  // The places first, so that the result is made at its size once (a value
  // such as the navigation tree's script can be megabytes).
  std::vector<std::string::size_type> places;
  // Resuming behind each match keeps the places from overlapping: "%A%%a%%A%" searched for "%A%"
  // gives 0, 3 and 6.
  for (std::string::size_type at = FindNoCase(text, find, 0); at != std::string::npos;
       at = FindNoCase(text, find, at + find.size()))
    places.push_back(at);
  if (places.empty()) return text;
  std::string result;
  // Matches never overlap, so the subtraction cannot go below zero. With the three places above
  // and a value of one byte: 9 - 9 + 3 = 3.
  result.reserve(text.size() - places.size() * find.size() + places.size() * value.size());
  std::string::size_type from = 0;
  for (std::string::size_type at : places) {
    result.append(text, from, at - from);
    result += value;
    from = at + find.size();
  }
  result.append(text, from, std::string::npos);
  return result;
}

}  // namespace

int InstallFilledTemplateFile(const std::string& path, const std::string& destination,
                              const std::vector<std::string>& placeholders,
                              const std::vector<std::string>& values, TTemplateCache* cache) {
  if (placeholders.size() != values.size())
    throw EMisuse("placeholders and values differ in number");
  std::string bytes;
  if (!ReadTemplateForCopy(path, cache, &bytes)) return -1;
  std::string filled = FillTemplateText(bytes, placeholders, values);
  TMyReplaceFile out(destination);
  out.write(filled);
  out.Commit();
  return static_cast<int>(bytes.size());
}

std::string FillTemplateText(std::string text, const std::vector<std::string>& placeholders,
                             const std::vector<std::string>& values) {
  if (placeholders.size() != values.size())
    throw EMisuse("placeholders and values differ in number");
  for (size_t i = 0; i < placeholders.size(); ++i)
    text = ReplaceAllIgnoringCase(text, placeholders[i], values[i]);
  return text;
}

void FillTemplateFile(const std::string& file, const std::vector<std::string>& placeholders,
                      const std::vector<std::string>& values) {
  ChangeWholeFile(
      file, [&](const std::string& text) { return FillTemplateText(text, placeholders, values); });
}

std::string StyleSheetText(TTemplateCache* cache, bool shared, TExportSettings* settings) {
  TExportSettings stored;
  std::string custom = (settings ? *settings : stored).CustomStyleSheet();
  return custom.empty() ? ReadTemplateText(
                              TemplatePath(SiteTemplateName(kStyleTemplate, shared), cache), cache)
                        : custom;
}

std::string HeadlineTemplateText(TTemplateCache* cache, bool shared) {
  return ReadTemplateText(TemplatePath(SiteTemplateName(kHeadlineTemplate, shared), cache), cache);
}

// Must match the templates' spelling, quotes included; only letter case is ignored in the search.
const char kTemplateCharsetText[] = "charset=\"utf-8\"";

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
  // Both lists grew by the same number above, so a caller's mismatch survives (2 and 1 become 3
  // and 2) and still throws when the text is filled.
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

int InstallTemplatePageAround(const std::string& path, const std::string& page,
                              const std::string& body, const std::string& bodyText,
                              const std::vector<std::string>& placeholders,
                              const std::vector<std::string>& values, TTemplateCache* cache) {
  if (placeholders.size() != values.size())
    throw EMisuse("placeholders and values differ in number");
  std::string bytes;
  if (!ReadTemplateForCopy(path, cache, &bytes)) return -1;
  // The charset first, as for every page; then the template is cut at the
  // body's places and each piece gets the other values.
  std::string head = WithPageCharset(bytes);
  std::vector<std::string> pieces;
  std::string::size_type from = 0;
  if (!body.empty())
    for (std::string::size_type at = FindNoCase(head, body, 0); at != std::string::npos;
         at = FindNoCase(head, body, from)) {
      pieces.push_back(FillTemplateText(head.substr(from, at - from), placeholders, values));
      from = at + body.size();
    }
  pieces.push_back(FillTemplateText(head.substr(from), placeholders, values));
  TMyReplaceFile out(page);
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out.write(bodyText);
    out.write(pieces[i]);
  }
  out.Commit();
  return static_cast<int>(bytes.size());
}

std::string FillDataPlaceholders(const std::string& text,
                                 const std::vector<std::string>& placeholders,
                                 const std::vector<std::string>& values) {
  if (placeholders.size() != values.size())
    throw EMisuse("placeholders and values differ in number");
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

const char kSharedStyleFile[] = "kyx2web_shared.css";
const char kSharedScriptFile[] = "kyx2web_shared.js";

namespace {

struct TSharedForm {
  const char* name;        // the site file or page text
  const char* sharedForm;  // its template when the files are shared
};
// clang-format off
const TSharedForm kSharedForms[] = {
    {"index.html", "kyx2web_shared_index.html"},
    {"kyx2web_absent.html", "kyx2web_shared_absent.html"},
    {"kyx2web_jstree.html", "kyx2web_shared_jstree.html"},
    {"kyx2web_outline.html", "kyx2web_shared_outline.html"},
    {"kyx2web_htmlstyle.html", "kyx2web_shared_style.html"},
    {"kyx2web_headline.html", "kyx2web_shared_headline.html"},
};
// clang-format on

}  // namespace

std::string SiteTemplateName(const std::string& name, bool shared) {
  if (!shared) return name;
  for (const TSharedForm& form : kSharedForms)
    if (textops::AsciiEqualNoCase(name, form.name)) return form.sharedForm;
  return name;
}

std::string SiteFileOfTemplate(const std::string& templateName) {
  for (const TSharedForm& form : kSharedForms)
    if (textops::AsciiEqualNoCase(templateName, form.sharedForm)) return form.name;
  return templateName;
}

void InstallSharedSiteFiles(const std::string& outputFolder, TTemplateCache* cache) {
  for (const char* name : {kSharedStyleFile, kSharedScriptFile})
    InstallTemplateFile(TemplatePath(name, cache), JoinPath(outputFolder, name), cache);
}
