/*
 * Holds lines of text, each with a tag pointer, in a vector that List() makes on first use. Adding
 * and loading go through List(), while saving and the lookups test FList and leave a missing list
 * missing. An existing but empty list still reaches WriteWholeFile, with an empty text.
 */
#include "base/autostrings.h"

#include "base/mystring.h"
#include "base/streams.h"

std::vector<TAutoStrings::Line>& TAutoStrings::List() {
  if (!FList) FList.reset(new std::vector<Line>());
  return *FList;
}

void TAutoStrings::SaveToFile(const std::string& name) {
  if (!FList) return;
  std::string text;
  for (const Line& line : *FList) {
    text += line.first;
    text += "\r\n";
  }
  WriteWholeFile(name, text);
}

void TAutoStrings::LoadFromFile(const std::string& name) {
  std::vector<Line>& list = List();
  const std::string text = ReadWholeFile(name);
  // The lines are collected aside and swapped in last, so an error on the way leaves the old ones
  // in place.
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start), nullptr);
    start = end + 1;
    // A "\r\n" pair counts as one break: in "a\r\nb" end is 1, so start becomes 2 and then 3.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++start;
  }
  list.swap(lines);
}

bool TAutoStrings::TryLoadFromFile(const std::string& name) {
  try {
    LoadFromFile(name);
    return true;
  } catch (...) {
    return false;
  }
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
