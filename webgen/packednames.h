// A short list of names kept in one string: the names one after another,
// each ended by a zero byte (which no file name holds). An item's
// attachment names take one allocation this way, or none when they are
// short, where a list of strings takes one per name and one for the list.
// Reading a name walks the text from its start, which suits the few names
// an item has.
#pragma once
#include <string>
#include <vector>

class TPackedNames {
 public:
  int Count() const;
  // The name at index; empty outside the list.
  std::string Get(int index) const;
  // Appends name; a zero byte in it ends it there.
  void Add(const std::string& name);
  void Assign(const std::vector<std::string>& names);
  // Empties the list and gives its memory back.
  void Release();

 private:
  std::string FText;
};
