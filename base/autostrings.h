// TAutoStrings: a scoped string list (unsorted, duplicates allowed, one
// optional tag pointer per line) that is made only when first needed and
// destroyed on Release or destruction. The tags are not owned.
//
// Lookups do not fail: Count is 0 and IndexOf -1 while there is no list, Get
// gives an empty text outside the list. Files go through the stream classes,
// so their errors (EMyLocaleException) pass to the caller, except in
// TryLoadFromFile.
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

  // Only when a list exists: every line followed by "\r\n".
  virtual void SaveToFile(const std::string& name);
  // Replaces the lines with those of the file, cut at "\r\n", "\n" or "\r"
  // (a final line break gives no empty last line).
  virtual void LoadFromFile(const std::string& name);
  virtual ~TAutoStrings() = default;

  // false instead of an error.
  bool TryLoadFromFile(const std::string& name);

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
