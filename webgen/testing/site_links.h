// The link check of an exported site, for tests: every href, src and
// background value of every page in the site's folder, and every link that
// the pages' generated script calls hand to the tree and the menus
// (zorbelsoft_addleaf, zorbelsoft_adddir, zorbelsoft_add_item and the icon
// of zorbelsoft_add_mainmenu), must lead to a file of the site. Outside
// addresses (a scheme part), "javascript:" calls and fragments of the same
// page pass. A value is read as a browser reads it: entities and script
// string escapes undone, its bytes in the page's character set (the ANSI
// code page on Windows), fragment and query dropped, percent escapes
// decoded as UTF-8, and resolved against the page's folder.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "base/files.h"
#include "platform/codepage.h"
#include "textops/ascii.h"

namespace webgen_testing {

inline std::string HtmlUnescaped(std::string value) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& entity : kEntities) value = ReplaceText(value, entity.first, entity.second);
  return value;
}

inline std::string ScriptUnescaped(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 >= value.size()) {
      out += value[i];
    } else if (value[i + 1] == 'x' && i + 3 < value.size()) {
      out += static_cast<char>(std::stoi(value.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += value[++i];
    }
  }
  return out;
}

// The problem with one link value of the page at pagePath (a native path),
// or "" when it leads to a file of the site.
inline std::string LinkProblem(const std::filesystem::path& pagePath, const std::string& raw) {
  std::string value = raw;
  while (!value.empty() && static_cast<unsigned char>(value.back()) <= ' ') value.pop_back();
  if (value.empty() || value[0] == '#') return "";
  static const std::regex kScheme("^[A-Za-z][A-Za-z0-9+.-]*:");
  if (std::regex_search(value, kScheme)) return "";
  std::string path = platform::AnsiToUtf8(value.substr(0, value.find_first_of("#?")));
  std::string decoded;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() &&
        isxdigit(static_cast<unsigned char>(path[i + 1])) &&
        isxdigit(static_cast<unsigned char>(path[i + 2]))) {
      decoded += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += path[i];
    }
  }
  if (decoded.empty()) return "";
  std::error_code error;
  const std::filesystem::path target = pagePath.parent_path() / std::filesystem::u8path(decoded);
  if (std::filesystem::is_regular_file(target, error)) return "";
  return pagePath.filename().u8string() + ": " + raw + " leads nowhere";
}

// The problems of every page of the site in folder (a native or a core
// path), one line each; empty when every link leads somewhere. A folder
// without pages is a problem too.
inline std::vector<std::string> SiteLinkProblems(const std::string& folder) {
  std::vector<std::string> problems;
  static const std::regex kAttribute(
      "(?:^|[^A-Za-z0-9_.$-])(?:href|src|background)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')",
      std::regex::icase);
  // A script string argument: "..." with backslash escapes.
  static const std::string kArg = "\"((?:[^\"\\\\]|\\\\.)*)\"";
  static const std::regex kTreeCall("zorbelsoft_add(?:leaf|dir)\\([^;]*," + kArg + "\\);");
  static const std::regex kMenuCall("zorbelsoft_add_item\\(" + kArg + "," + kArg);
  static const std::regex kMenuIcon("zorbelsoft_add_mainmenu\\(" + kArg + "," + kArg + "," + kArg);
  std::string native = folder;
#if !defined(_WIN32)
  for (char& c : native)
    if (c == '\\') c = '/';  // a core path
#endif
  std::error_code error;
  int pages = 0;
  for (auto it =
           std::filesystem::recursive_directory_iterator(std::filesystem::u8path(native), error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::filesystem::path page = it->path();
    const std::string ext = textops::AsciiLowered(page.extension().u8string());
    if (!it->is_regular_file() || (ext != ".html" && ext != ".htm")) continue;
    ++pages;
    std::ifstream in(page, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto check = [&](const std::string& value) {
      std::string problem = LinkProblem(page, value);
      if (!problem.empty()) problems.push_back(problem);
    };
    for (std::sregex_iterator m(text.begin(), text.end(), kAttribute), end; m != end; ++m) {
      const std::string value = (*m)[1].matched ? (*m)[1].str() : (*m)[2].str();
      // Values the page's own script puts together are no links.
      if (value.find("\" +") != std::string::npos || value.find("' +") != std::string::npos)
        continue;
      check(HtmlUnescaped(value));
    }
    for (std::sregex_iterator m(text.begin(), text.end(), kTreeCall), end; m != end; ++m)
      check(ScriptUnescaped((*m)[1].str()));
    for (std::sregex_iterator m(text.begin(), text.end(), kMenuCall), end; m != end; ++m)
      check(ScriptUnescaped((*m)[2].str()));
    for (std::sregex_iterator m(text.begin(), text.end(), kMenuIcon), end; m != end; ++m)
      check(ScriptUnescaped((*m)[3].str()));
  }
  if (error || pages == 0) problems.push_back(folder + ": no pages read (" + error.message() + ")");
  return problems;
}

}  // namespace webgen_testing
