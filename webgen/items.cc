#include "webgen/items.h"

#include "base/files.h"
#include "base/mystring.h"
#include "platform/text.h"

namespace {

char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool IsPageNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The one place where numbered names are probed. Files are never deleted
// while an export runs, so a memory per export of the highest number found
// taken for a stem could start the loop there without changing any result.
std::string FirstFreeNumberedName(const std::string& stem, const std::string& ext) {
  for (int n = 1;; ++n) {
    std::string name = stem + "_" + std::to_string(n) + ext;
    if (!PathExists(name)) return name;
  }
}

}  // namespace

std::string LowerAscii(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = LowerChar(c);
  return lower;
}

size_t FindNoCase(const std::string& text, const std::string& what, size_t from) {
  if (what.empty() || text.size() < what.size()) return std::string::npos;
  for (size_t i = from; i + what.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < what.size() && LowerChar(text[i + k]) == LowerChar(what[k])) ++k;
    if (k == what.size()) return i;
  }
  return std::string::npos;
}

std::string TrimText(const std::string& text) {
  TMyString s(text.c_str());
  s.TrimLeft(wsAll);
  s.TrimRight(wsAll);
  return s.Str();
}

std::string ItemPathKey(const std::string& path) { return LowerAscii(JoinPath(path, "")); }

void TTreeWebItemList::IndexSlot(int index) const {
  const __TTreeWebItem* item = FData[index];
  if (item) FIndex.emplace(ItemPathKey(item->Path), index);  // an earlier twin stays
}

__TTreeWebItem* TTreeWebItemList::Find(const std::string& path) const {
  EnsureIndex();
  auto hit = FIndex.find(ItemPathKey(path));
  return hit == FIndex.end() ? nullptr : FData[hit->second];
}

__TTreeWebItem* FindItemByPath(const TTreeWebItemList& list, const std::string& path) {
  return list.Find(path);
}

std::string PageFileCandidate(const std::string& outputFolder, const std::string& title) {
  TMyString name((title + ".html").c_str());
  name.RemoveChars(wsControl);
  name.MakeValidFileName("_");
  return JoinPath(outputFolder, ReplaceText(name.Str(), "'", ""));
}

std::string FirstFreeFileName(const std::string& path) {
  if (!PathExists(path)) return path;
  std::string ext = ExtractFileExt(path);
  return FirstFreeNumberedName(path.substr(0, path.size() - ext.size()), ext);
}

std::string UniquePageFileName(const std::string& path) {
  std::string folder = ExtractFilePath(path);
  std::string fileName = ExtractFileName(path);
  std::string ext = ExtractFileExt(fileName);
  std::string base = fileName.substr(0, fileName.size() - ext.size());

  base = ReplaceText(ReplaceText(base, "  ", " "), " ", "_");
  std::string clean;
  for (char c : base)
    if (IsPageNameChar(c)) clean += c;
  if (clean.empty()) clean = "zorbelsoft";

  std::string result = JoinPath(folder, clean + ext);
  if (PathExists(result)) result = FirstFreeNumberedName(JoinPath(folder, clean), ext);
  return platform::AnsiLowerCase(result);
}
