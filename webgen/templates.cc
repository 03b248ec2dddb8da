#include "webgen/templates.h"

#include "base/streams.h"
#include "settings/settings.h"

namespace {

const char kStyleTemplate[] = "kyx2web_htmlstyle.html";
const char kHeadlineTemplate[] = "kyx2web_headline.html";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of find in text at or after start, ASCII case ignored; npos when
// none.
std::string::size_type FindIgnoringCase(const std::string& text, const std::string& find,
                                        std::string::size_type start) {
  if (find.empty() || text.size() < find.size()) return std::string::npos;
  for (std::string::size_type at = start; at + find.size() <= text.size(); ++at) {
    std::string::size_type i = 0;
    while (i < find.size() && LowerAscii(text[at + i]) == LowerAscii(find[i])) ++i;
    if (i == find.size()) return at;
  }
  return std::string::npos;
}

std::string ReplaceAllIgnoringCase(const std::string& text, const std::string& find,
                                   const std::string& value) {
  // The places first, so that the result is made at its size once (a value
  // such as the navigation tree's script can be megabytes).
  std::vector<std::string::size_type> places;
  for (std::string::size_type at = FindIgnoringCase(text, find, 0); at != std::string::npos;
       at = FindIgnoringCase(text, find, at + find.size()))
    places.push_back(at);
  if (places.empty()) return text;
  std::string result;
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
  if (placeholders.size() != values.size()) throw 1;
  std::string bytes;
  if (!ReadTemplateForCopy(path, cache, &bytes)) return -1;
  std::string filled = FillTemplateText(bytes, placeholders, values);
  TMyCreateFile out(destination);
  out.write(filled);
  return static_cast<int>(bytes.size());
}

std::string FillTemplateText(std::string text, const std::vector<std::string>& placeholders,
                             const std::vector<std::string>& values) {
  if (placeholders.size() != values.size()) throw 1;
  for (size_t i = 0; i < placeholders.size(); ++i)
    text = ReplaceAllIgnoringCase(text, placeholders[i], values[i]);
  return text;
}

void FillTemplateFile(const std::string& file, const std::vector<std::string>& placeholders,
                      const std::vector<std::string>& values) {
  ChangeWholeFile(file, [&](const std::string& text) {
    return FillTemplateText(text, placeholders, values);
  });
}

std::string StyleSheetText(TTemplateCache* cache) {
  std::string custom = GetLoomwebStyleSheet();
  return custom.empty() ? ReadTemplateText(TemplatePath(kStyleTemplate, cache), cache) : custom;
}

std::string HeadlineTemplateText(TTemplateCache* cache) {
  return ReadTemplateText(TemplatePath(kHeadlineTemplate, cache), cache);
}
