// TAutoStrings: a scoped string list (unsorted, duplicates allowed, one
// optional tag pointer per line) that is made only when first needed and
// destroyed on Release or destruction. The tags are not owned.
//
// Lookups do not fail: Count is 0 and IndexOf -1 while there is no list, Get
// gives an empty text outside the list. The list is saved to and loaded from
// files by SaveListToFile and LoadListFromFile (streams.h).
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TAutoStrings {
 public:
  using Line = std::pair<std::string, void*>;

  TAutoStrings() = default;
  TAutoStrings(const TAutoStrings&) = delete;
  TAutoStrings& operator=(const TAutoStrings&) = delete;

  virtual ~TAutoStrings() = default;

  // Every line followed by "\r\n"; "" when there is no list.
  std::string Text() const;
  // Makes the list and replaces its lines with those of text, cut at
  // "\r\n", "\n" or "\r" (a final line break gives no empty last line).
  void SetText(const std::string& text);

  int Count() const;
  std::string Get(int index) const;
  void* Tag(int index) const;  // null outside the list
  int Add(const std::string& text) { return AddObject(text, nullptr); }
  // Returns the index of the new line.
  int AddObject(const std::string& text, void* tag);
  // First line equal to text ignoring ASCII case, or -1.
  int IndexOf(const std::string& text) const;
  // Destroys the list; back to no list.
  void Release();
  bool HasList() const { return FList != nullptr; }

 private:
  std::vector<Line>& List();

  std::unique_ptr<std::vector<Line>> FList;
};
