#include "base/autostrings.h"

#include "base/mystring.h"

std::vector<TAutoStrings::Line>& TAutoStrings::List() {
  if (!FList) FList.reset(new std::vector<Line>());
  return *FList;
}

std::string TAutoStrings::Text() const {
  std::string text;
  if (!FList) return text;
  for (const Line& line : *FList) {
    text += line.first;
    text += "\r\n";
  }
  return text;
}

void TAutoStrings::SetText(const std::string& text) {
  std::vector<Line>& list = List();
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start), nullptr);
    start = end + 1;
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++start;
  }
  list.swap(lines);
}

int TAutoStrings::Count() const { return FList ? static_cast<int>(FList->size()) : 0; }

std::string TAutoStrings::Get(int index) const {
  if (index < 0 || index >= Count()) return std::string();
  return (*FList)[index].first;
}

void* TAutoStrings::Tag(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return (*FList)[index].second;
}

int TAutoStrings::AddObject(const std::string& text, void* tag) {
  std::vector<Line>& list = List();
  list.emplace_back(text, tag);
  return static_cast<int>(list.size()) - 1;
}

int TAutoStrings::IndexOf(const std::string& text) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText((*FList)[i].first, text)) return i;
  return -1;
}

void TAutoStrings::Release() { FList.reset(); }
