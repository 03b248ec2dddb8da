#include "webgen/items.h"

#include <cstring>

#include "base/files.h"
#include "base/mystring.h"
#include "platform/text.h"
#include "textops/ascii.h"

namespace {

bool IsPageNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The one place where numbered names are probed. Files are never deleted
// while an export runs, so the memory of the export's highest number found
// taken for a stem starts the loop there without changing any result.
std::string FirstFreeNumberedName(const std::string& stem, const std::string& ext,
                                  TPageNumberMemo* memo) {
  for (int n = memo ? memo->Taken(stem, ext) + 1 : 1;; ++n) {
    std::string name = stem + "_" + std::to_string(n) + ext;
    if (!PathExists(name)) {
      if (memo) memo->SetTaken(stem, ext, n - 1);
      return name;
    }
  }
}

}  // namespace

// A zero byte, which no path holds, keeps stem and extension apart ("a.b" +
// "" and "a" + ".b" give different names).
std::string TPageNumberMemo::Key(const std::string& stem, const std::string& ext) {
  return textops::AsciiLowered(stem) + '\0' + textops::AsciiLowered(ext);
}

int TPageNumberMemo::Taken(const std::string& stem, const std::string& ext) const {
  auto hit = FTaken.find(Key(stem, ext));
  return hit == FTaken.end() ? 0 : hit->second;
}

void TPageNumberMemo::SetTaken(const std::string& stem, const std::string& ext, int number) {
  int& taken = FTaken[Key(stem, ext)];
  if (number > taken) taken = number;
}

std::string TrimText(const std::string& text) {
  TMyString s(text.c_str());
  s.TrimLeft(wsAll);
  s.TrimRight(wsAll);
  return s.Str();
}

std::string ItemPathKey(const std::string& path) { return textops::AsciiLowered(JoinPath(path, "")); }

void TTreeWebItemList::IndexSlot(int index) const {
  const __TTreeWebItem* item = FData[index];
  if (item) FIndex.emplace(std::hash<std::string>()(ItemPathKey(item->Path)), index);
}

__TTreeWebItem* TTreeWebItemList::Find(const std::string& path) const {
  EnsureIndex();
  std::string key = ItemPathKey(path);
  auto range = FIndex.equal_range(std::hash<std::string>()(key));
  int first = -1;  // of twins, the earliest
  for (auto it = range.first; it != range.second; ++it) {
    const __TTreeWebItem* item = FData[it->second];
    if ((first < 0 || it->second < first) && item && ItemPathKey(item->Path) == key)
      first = it->second;
  }
  return first < 0 ? nullptr : FData[first];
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

namespace {

// FirstFreeFileName of a path known to be taken.
std::string FirstFreeFileNameAfter(const std::string& path, TPageNumberMemo* memo) {
  std::string ext = ExtractFileExt(path);
  return FirstFreeNumberedName(path.substr(0, path.size() - ext.size()), ext, memo);
}

}  // namespace

std::string FirstFreeFileName(const std::string& path, TPageNumberMemo* memo) {
  return PathExists(path) ? FirstFreeFileNameAfter(path, memo) : path;
}

namespace {

// UniquePageFileName; knownFree, when not null, names a path that was found
// free just now (nothing has been written since), so it need not be asked
// about again.
std::string UniqueName(const std::string& path, const std::string* knownFree,
                       TPageNumberMemo* memo) {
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
  bool taken = knownFree && result == *knownFree ? false : PathExists(result);
  if (taken) result = FirstFreeNumberedName(JoinPath(folder, clean), ext, memo);
  // Only the page's own name is lower-cased: the folder is the one the user
  // named, and on a file system that tells letter cases apart a folder of
  // another spelling is another folder.
  std::string name = ExtractFileName(result);
  return result.substr(0, result.size() - name.size()) + platform::AnsiLowerCase(name);
}

}  // namespace

std::string UniquePageFileName(const std::string& path, TPageNumberMemo* memo) {
  return UniqueName(path, nullptr, memo);
}

std::string FinalPageFileName(const std::string& candidate, TPageNumberMemo* memo) {
  std::string free = FirstFreeFileName(candidate, memo);
  return UniqueName(free, &free, memo);
}

std::string FinalPageFileNameOfTaken(const std::string& candidate, TPageNumberMemo* memo) {
  std::string free = FirstFreeFileNameAfter(candidate, memo);
  return UniqueName(free, &free, memo);
}
