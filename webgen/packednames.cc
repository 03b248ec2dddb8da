#include "webgen/packednames.h"

#include <algorithm>
#include <cstring>

int TPackedNames::Count() const {
  return static_cast<int>(std::count(FText.begin(), FText.end(), '\0'));
}

std::string TPackedNames::Get(int index) const {
  if (index < 0 || index >= Count()) return std::string();
  size_t at = 0;
  for (int i = 0; i < index; ++i) at = FText.find('\0', at) + 1;
  return std::string(FText.c_str() + at);
}

void TPackedNames::Add(const std::string& name) {
  FText.append(name.c_str(), std::strlen(name.c_str()));
  FText.push_back('\0');
}

void TPackedNames::Assign(const std::vector<std::string>& names) {
  Release();
  size_t size = 0;
  for (const std::string& name : names) size += name.size() + 1;
  FText.reserve(size);
  for (const std::string& name : names) Add(name);
}

void TPackedNames::Release() {
  std::string().swap(FText);
}
