#include "webgen/items.h"

#include <cstring>

#include "base/files.h"
#include "base/mystring.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "textops/ascii.h"

namespace {

bool IsPageNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The one place where numbered names are probed. Files are never deleted
// while an export runs, so the memory of the export's highest number found
// taken for a stem starts the loop there without changing any result.
std::string FirstFreeNumberedName(const std::string& given, const std::string& ext,
                                  TPageNumberMemo* memo) {
  // No number takes a name out of a reserved prefix: such a name's free
  // forms begin with an underscore instead.
  std::string stem = given;
  if (memo && memo->IsReservedByPrefix(given + "_")) {
    const size_t name = ExtractFilePath(given).size();
    stem.insert(name, "_");
  }
  for (int n = memo ? memo->Taken(stem, ext) + 1 : 1;; ++n) {
    std::string name = stem + "_" + std::to_string(n) + ext;
    if (!NameTaken(name, memo)) {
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

void TPageNumberMemo::Kept(const std::string& taken, const std::string& kept) {
  const std::string ext = ExtractFileExt(taken);
  const std::string stem = taken.substr(0, taken.size() - ext.size());
  const std::string front = textops::AsciiLowered(stem + "_"),
                    keptKey = textops::AsciiLowered(kept);
  if (keptKey.size() <= front.size() + ext.size() || keptKey.compare(0, front.size(), front) != 0 ||
      keptKey.compare(keptKey.size() - ext.size(), ext.size(), textops::AsciiLowered(ext)) != 0)
    return;
  const std::string digits =
      keptKey.substr(front.size(), keptKey.size() - front.size() - ext.size());
  if (digits.size() > 9 || digits[0] == '0' ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return;
  SetTaken(stem, ext, std::stoi(digits));
}

void TPageNumberMemo::ReserveName(const std::string& folder, const std::string& name) {
  FReservedFolder = ItemPathKey(folder);
  FReserved.insert(textops::AsciiLowered(name));
}

void TPageNumberMemo::ReservePrefix(const std::string& folder, const std::string& prefix) {
  FReservedFolder = ItemPathKey(folder);
  FReservedPrefixes.push_back(textops::AsciiLowered(prefix));
}

bool TPageNumberMemo::InReservedFolder(const std::string& path) const {
  return !FReservedFolder.empty() && ItemPathKey(ExtractFilePath(path)) == FReservedFolder;
}

bool TPageNumberMemo::IsReservedByPrefix(const std::string& path) const {
  if (FReservedPrefixes.empty() || !InReservedFolder(path)) return false;
  const std::string name = textops::AsciiLowered(ExtractFileName(path));
  for (const std::string& prefix : FReservedPrefixes)
    if (name.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

bool TPageNumberMemo::IsReserved(const std::string& path) const {
  if (FReserved.empty() && FReservedPrefixes.empty()) return false;
  if (IsReservedByPrefix(path)) return true;
  return !FReserved.empty() && InReservedFolder(path) &&
         FReserved.count(textops::AsciiLowered(ExtractFileName(path))) != 0;
}

bool NameTaken(const std::string& path, const TPageNumberMemo* memo) {
  return (memo && memo->IsReserved(path)) || PathExists(path);
}

std::string TrimText(const std::string& text) {
  TMyString s(text.c_str());
  s.TrimLeft(wsAll);
  s.TrimRight(wsAll);
  return s.Str();
}

std::string ItemPathKey(const std::string& path) {
  return textops::AsciiLowered(JoinPath(path, ""));
}

namespace {

// What a record adds to its parent's key: ItemPathKey(JoinPath(parent's
// path, name)) is the parent's key followed by the lowered bytes
// name[begin, end) and, when slash is set, one backslash. JoinPath drops
// the name's leading backslashes after a non-empty path (and keeps them
// after an empty one), and the key form drops trailing ones.
struct TKeySuffix {
  const std::string* name = nullptr;
  size_t begin = 0, end = 0;
  bool slash = false;

  size_t size() const { return end - begin + (slash ? 1 : 0); }
  char at(size_t i) const {
    return i < end - begin ? textops::AsciiLower((*name)[begin + i]) : '\\';
  }
};

TKeySuffix SuffixOf(const __TTreeWebItem* parent, const std::string& name) {
  TKeySuffix suffix;
  suffix.name = &name;
  size_t end = name.size();
  while (end > 0 && name[end - 1] == '\\') --end;
  if (!parent || parent->KeyLength == 0) {
    suffix.end = end;
    suffix.slash = !name.empty();
    return suffix;
  }
  size_t begin = 0;
  while (begin < end && name[begin] == '\\') ++begin;
  suffix.begin = begin;
  suffix.end = end;
  suffix.slash = begin < end;
  return suffix;
}

// FNV-1a, so that a key's hash can be carried on from its parent's.
const uint64_t kHashStart = 14695981039346656037ull;
uint64_t HashOn(uint64_t hash, char c) {
  return (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}

// Reads a key from its end: first an explicit suffix (of a record or of a
// sub-item not yet made), then the records up to the root.
class TKeyReader {
 public:
  TKeyReader(const __TTreeWebItem* owner, const TKeySuffix& suffix, const __TTreeWebItem* up)
      : FOwner(owner), FSuffix(suffix), FLeft(suffix.size()), FUp(up) {}
  explicit TKeyReader(const __TTreeWebItem& item)
      : TKeyReader(&item, SuffixOf(item.Parent, item.Name), item.Parent) {}

  // False at the start of the key.
  bool Settle() {
    while (FLeft == 0) {
      if (!FUp) return false;
      FOwner = FUp;
      FSuffix = SuffixOf(FUp->Parent, FUp->Name);
      FLeft = FSuffix.size();
      FUp = FUp->Parent;
    }
    return true;
  }
  char Take() { return FSuffix.at(--FLeft); }
  // Both readers have the same rest to read.
  bool SameRest(const TKeyReader& other) const {
    return FOwner && FOwner == other.FOwner && FLeft == other.FLeft;
  }

 private:
  const __TTreeWebItem* FOwner;  // null for the suffix of a sub-item not yet made
  TKeySuffix FSuffix;
  size_t FLeft;
  const __TTreeWebItem* FUp;
};

bool SameKeys(TKeyReader a, TKeyReader b) {
  for (;;) {
    bool moreA = a.Settle(), moreB = b.Settle();
    if (!moreA || !moreB) return moreA == moreB;
    if (a.SameRest(b)) return true;
    if (a.Take() != b.Take()) return false;
  }
}

}  // namespace

void ItemKeyOf(const __TTreeWebItem& item) {
  if (item.KeyKnown) return;
  std::vector<const __TTreeWebItem*> chain;
  for (const __TTreeWebItem* at = &item; at && !at->KeyKnown; at = at->Parent) chain.push_back(at);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const __TTreeWebItem& at = **it;
    TKeySuffix suffix = SuffixOf(at.Parent, at.Name);
    uint64_t hash = at.Parent ? at.Parent->KeyHash : kHashStart;
    for (size_t i = 0; i < suffix.size(); ++i) hash = HashOn(hash, suffix.at(i));
    at.KeyHash = hash;
    at.KeyLength = static_cast<uint32_t>((at.Parent ? at.Parent->KeyLength : 0) + suffix.size());
    at.KeyKnown = true;
  }
}

uint64_t ItemKeyHash(const std::string& key) {
  uint64_t hash = kHashStart;
  for (char c : key) hash = HashOn(hash, c);
  return hash;
}

bool ItemHasKey(const __TTreeWebItem& item, const std::string& key) {
  ItemKeyOf(item);
  if (item.KeyLength != key.size()) return false;
  size_t end = key.size();
  for (const __TTreeWebItem* at = &item; at; at = at->Parent) {
    TKeySuffix suffix = SuffixOf(at->Parent, at->Name);
    for (size_t i = suffix.size(); i > 0; --i)
      if (key[--end] != suffix.at(i - 1)) return false;
  }
  return end == 0;
}

bool SameItemFolder(const __TTreeWebItem& a, const __TTreeWebItem& b) {
  ItemKeyOf(a);
  ItemKeyOf(b);
  if (a.KeyHash != b.KeyHash || a.KeyLength != b.KeyLength) return false;
  return SameKeys(TKeyReader(a), TKeyReader(b));
}

const char kAbsentPage[] = "kyx2web_absent.html";

bool PageFileExists(const std::string& path) {
  uint32_t attributes =
      path.empty() ? platform::kInvalidAttributes : platform::GetFileAttributes(path);
  return attributes != platform::kInvalidAttributes && (attributes & platform::kAttrDirectory) == 0;
}

std::string AttachmentShownName(const __TTreeWebItem& item, int i) {
  if (i < item.AttachmentNames.Count() && !item.AttachmentNames.Get(i).empty())
    return item.AttachmentNames.Get(i);
  return ExtractFileName(item.Attachments.Get(i));
}

std::string __TTreeWebItem::Path() const { return TItemPathBuffer().Of(*this); }

const std::string& TItemPathBuffer::Of(const __TTreeWebItem& item) {
  // The records between item and the deepest of its ancestors that the
  // buffer holds. A record's level says where in the chain it would be.
  // (Level counts from the scope root, which need not be at level 0.)
  FUp.clear();
  const int base = FLevels.empty() ? 0 : FLevels[0].item->Level;
  const __TTreeWebItem* held = &item;
  size_t at = 0;
  for (; held; held = held->Parent) {
    at = static_cast<size_t>(held->Level - base);
    if (held->Level >= base && at < FLevels.size() && FLevels[at].item == held) break;
    FUp.push_back(held);
  }
  FLevels.resize(held ? at + 1 : 0);
  for (auto it = FUp.rbegin(); it != FUp.rend(); ++it) Push(**it);
  const TLevel& top = FLevels.back();
  FBuffer.resize(top.stripped);
  FBuffer.append(top.trailing, '\\');
  return FBuffer;
}

// JoinPath(the path of the top level, item.Name), or item.Name when there
// is no top level or its path is empty.
void TItemPathBuffer::Push(const __TTreeWebItem& item) {
  const std::string& name = item.Name;
  if (FLevels.empty() || (FLevels.back().stripped == 0 && FLevels.back().trailing == 0)) {
    FBuffer.clear();
    FBuffer += name;
  } else {
    FBuffer.resize(FLevels.back().stripped);
    FBuffer += '\\';
    size_t begin = 0;
    while (begin < name.size() && name[begin] == '\\') ++begin;
    FBuffer.append(name, begin, std::string::npos);
  }
  size_t stripped = FBuffer.size();
  while (stripped > 0 && FBuffer[stripped - 1] == '\\') --stripped;
  FLevels.push_back({&item, stripped, FBuffer.size() - stripped});
}

void TTreeWebItemList::IndexSlot(int index) const {
  const __TTreeWebItem* item = FData[index];
  if (!item) return;
  ItemKeyOf(*item);
  FIndex.Insert(item->KeyHash, index);
}

__TTreeWebItem* TTreeWebItemList::Find(const std::string& path) const {
  EnsureIndex();
  std::string key = ItemPathKey(path);
  int first = -1;  // of twins, the earliest
  FIndex.Visit(ItemKeyHash(key), [&](int at) {
    const __TTreeWebItem* item = FData[at];
    if ((first < 0 || at < first) && item && ItemHasKey(*item, key)) first = at;
  });
  return first < 0 ? nullptr : FData[first];
}

__TTreeWebItem* TTreeWebItemList::FindChild(const __TTreeWebItem& parent,
                                            const std::string& name) const {
  EnsureIndex();
  ItemKeyOf(parent);
  TKeySuffix suffix = SuffixOf(&parent, name);
  uint64_t hash = parent.KeyHash;
  for (size_t i = 0; i < suffix.size(); ++i) hash = HashOn(hash, suffix.at(i));
  size_t length = parent.KeyLength + suffix.size();
  int first = -1;
  FIndex.Visit(hash, [&](int at) {
    const __TTreeWebItem* item = FData[at];
    if ((first < 0 || at < first) && item && item->KeyLength == length &&
        SameKeys(TKeyReader(*item), TKeyReader(nullptr, suffix, &parent)))
      first = at;
  });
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
  return NameTaken(path, memo) ? FirstFreeFileNameAfter(path, memo) : path;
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
  bool taken = knownFree && result == *knownFree ? false : NameTaken(result, memo);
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
