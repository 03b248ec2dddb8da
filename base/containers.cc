#include "base/containers.h"

#include <cstring>
#include <memory>

namespace {

// A copy of text in a fresh zero-filled array of its length plus one.
std::unique_ptr<char[]> CopyText(const char* text, size_t length) {
  std::unique_ptr<char[]> copy(new char[length + 1]());
  std::memcpy(copy.get(), text, length);
  return copy;
}

}  // namespace

TMyStrList::TMyStrList(bool caseSensitive)
    : TArrayList<char*>(nullptr, true, 32), CaseSensitive(caseSensitive) {}

TMyStrList::TMyStrList(const char* text, const char* separator, bool caseSensitive)
    : TMyStrList(caseSensitive) {
  Split(text, separator);
}

int TMyStrList::Compare(char* const& a, char* const& b) const {
  return StrCompare(a, b, CaseSensitive);
}

bool TMyStrList::Set(int index, char* const& text) {
  return Set(index, static_cast<const char*>(text));
}

bool TMyStrList::Set(int index, const char* text) {
  if (!text || index < 0 || index >= FCount) return false;
  // The copy is made before the base frees the old element, so text may point into the very
  // element being replaced.
  std::unique_ptr<char[]> copy = CopyText(text, std::strlen(text));
  TArrayList<char*>::Set(index, copy.get());
  copy.release();
  return true;
}

int TMyStrList::Insert(int index, char* const& text) {
  return Insert(index, static_cast<const char*>(text));
}

int TMyStrList::Insert(int index, const char* text) {
  if (!text) return -1;
  std::unique_ptr<char[]> copy = CopyText(text, std::strlen(text));
  // Insert may have to grow the buffer, which can throw; until it returns, the copy still belongs
  // to the unique_ptr.
  int used = TArrayList<char*>::Insert(index, copy.get());
  copy.release();
  return used;
}

int TMyStrList::IndexOf(char* const& text) const { return IndexOf(static_cast<const char*>(text)); }

int TMyStrList::IndexOf(const char* text) const {
  for (int i = 0; i < FCount; ++i)
    if (StrCompare(FData[i], text, CaseSensitive) == 0) return i;
  return -1;
}

const char* TMyStrList::Get(int index) const {
  const char* text = *At(index);
  return text ? text : "";
}

int TMyStrList::Split(const char* text, const char* separator) {
  // This frees the elements before text is read, so text must not point into this list.
  Clear();
  if (IsNullOrEmpty(text)) return 0;
  const int textLength = static_cast<int>(std::strlen(text));
  const int separatorLength = separator ? static_cast<int>(std::strlen(separator)) : 0;
  int p = 0;
  // For "a;;b;" the cuts are found at 1, 2 and 4, giving "a", "" and "b"; then p is 5, the text
  // length, and the loop ends without an empty last element.
  for (;;) {
    int found = separatorLength ? StrFind(text, separator, CaseSensitive, p) : -1;
    if (found < 0) {
      Insert(FCount, text + p);
      break;
    }
    Insert(FCount, std::string(text + p, found - p).c_str());
    p = found + separatorLength;
    if (p >= textLength) break;
  }
  return FCount;
}

void JoinList(const TMyStrList& list, TMyString& out, const char* separator, bool trailing) {
  out.Assign(nullptr);
  std::string joined;
  for (int i = 0; i < list.Count(); ++i) {
    const char* element = list.Data()[i];
    if (!element) continue;
    joined += element;
    if ((i < list.Count() - 1 || trailing) && separator) joined += separator;
  }
  out.Assign(joined.c_str());
}

std::string JoinList(const TMyStrList& list, const char* separator, bool trailing) {
  TMyString out;
  JoinList(list, out, separator, trailing);
  return out.Str();
}
