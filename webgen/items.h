// The generator's record of one exported item, the list that owns the
// records, and the rules that give every generated page a unique file name in
// the output folder.
//
// The tree scan fills the list in depth-first order and is the only one that
// adds records; later steps change only PageFile, ItemLinks and the attachments.
// The list owns its records (deleting the list or a slot deletes them) and
// keeps an index by path, so looking an item up by path costs O(1). A
// record's Parent and Name must not change once the record is in the list,
// and a parent lives as long as its sub-items' records.
//
// A name counts as taken when a file of that name (in any letter case) lies
// in the output folder, so pages written earlier in this export or by an
// earlier export are never overwritten, and when it is one of the site's
// own names (the frameset, the pane, the shared files, the search index:
// reserved in the export's memo before any item is named, whether their
// files are there yet or not). The only state of the naming rules is the
// memory of one export (TPageNumberMemo), which the caller passes.
#pragma once
#include <string>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/autostrings.h"
#include "base/containers.h"
#include "webgen/hashslots.h"
#include "webgen/packednames.h"

// A record holds its parent and its own name, not its whole path: in a tree
// n levels deep the whole paths alone add up to n*n/2 names. A scope root
// has no parent and its whole path as Name; a sub-item's path is its
// parent's path joined with Name. The whole path is made on demand
// (TItemPathBuffer), where the engine needs it.
class __TTreeWebItem;

// The records of the items one item's page links to, in the order of its
// links: one pointer each, where their paths would take a string each.
class TItemRefs {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const __TTreeWebItem* Get(int index) const { return FItems[static_cast<size_t>(index)]; }
  void Add(const __TTreeWebItem* item) { FItems.push_back(item); }

 private:
  std::vector<const __TTreeWebItem*> FItems;
};

class __TTreeWebItem {
 public:
  const __TTreeWebItem* Parent = nullptr;  // null for a scope root
  std::string Name;      // the folder's name below Parent; a scope root's whole path
  std::string Title;     // the folder's hint, or "Untitled"
  std::string PageFile;  // full path of the item's page, empty while it has none
  int Level = -1;        // 0 for a scope root, parent's level + 1 below
  // PageFile is the item's web content as it came, not a page the export
  // wrote. (Beside Level: the two share one word of the record.)
  bool WebContent = false;
  TItemRefs ItemLinks;       // the exported items this one is linked to
  TPackedNames Attachments;  // names of its attachment files in the output folder
  // The names those files have in the item, where one was written under
  // another (a name taken in the output folder): then one entry for each
  // of Attachments, "" where the two are the same; else empty.
  TPackedNames AttachmentNames;

  // The whole path: JoinPath of the parent's path and Name. Costs the
  // length of the path; loops over many items use a TItemPathBuffer.
  std::string Path() const;

  // Set by ItemKeyOf (the list calls it when the record is indexed): the
  // length and hash of the record's comparison key (ItemPathKey of Path()),
  // made from the parent's in the length of Name.
  mutable uint64_t KeyHash = 0;
  mutable uint32_t KeyLength = 0;
  mutable bool KeyKnown = false;
};

// The name the reader knows attachment i of item by: its name in the item.
std::string AttachmentShownName(const __TTreeWebItem& item, int i);

// The page shown for an item without a page of its own.
extern const char kAbsentPage[];  // "kyx2web_absent.html"
// Whether a file (not a folder) lies at path: an item's page is there.
bool PageFileExists(const std::string& path);

// Fills item.KeyHash and KeyLength (and those of its parents that have
// none yet).
void ItemKeyOf(const __TTreeWebItem& item);
// The hash ItemKeyOf gives a record whose ItemPathKey is key.
uint64_t ItemKeyHash(const std::string& key);
// Whether item's path names the same folder as the path whose ItemPathKey
// is key: in the length of key, walking from the item towards the root and
// stopping at the first difference.
bool ItemHasKey(const __TTreeWebItem& item, const std::string& key);
// Whether a and b name the same folder: walks up both only as far as they
// have different parents.
bool SameItemFolder(const __TTreeWebItem& a, const __TTreeWebItem& b);

// Whole paths of records, made in one buffer that is reused: asked for the
// records in the list's order (depth-first), each path costs the length of
// the record's Name, not of its path. The reference that Of returns stays
// valid until the next call.
class TItemPathBuffer {
 public:
  const std::string& Of(const __TTreeWebItem& item);

 private:
  struct TLevel {
    const __TTreeWebItem* item;
    size_t stripped;  // where the path ends without trailing backslashes
    size_t trailing;  // how many backslashes end it
  };
  void Push(const __TTreeWebItem& item);
  std::string FBuffer;
  std::vector<TLevel> FLevels;             // the buffer's chain from its root
  std::vector<const __TTreeWebItem*> FUp;  // scratch of Of
};

// An owning list (growth step 32) that keeps a lookup index beside its
// slots. Appending hands the new slot to IndexSlot; every other change of the
// slots marks the index stale, and the next EnsureIndex rebuilds it from
// scratch. Derived lists only say how one slot is indexed.
template <class T>
class TIndexedObjList : public TObjList<T*> {
  using Base = TObjList<T*>;

 public:
  TIndexedObjList() : Base(nullptr, true, 32) {}

  int Insert(int index, T* const& item) override {
    bool appending = index >= this->Count();
    int at = Base::Insert(index, item);
    if (appending && !FStale)
      IndexSlot(at);
    else
      Stale(0);
    return at;
  }
  bool Set(int index, T* const& item) override { return Stale(Base::Set(index, item)); }
  bool Delete(int index) override { return Stale(Base::Delete(index)); }
  void Swap(int a, int b) override {
    Base::Swap(a, b);
    Stale(0);
  }
  int Move(int from, int to) override { return Stale(Base::Move(from, to)); }
  void Fill(T* const& item) override {
    Base::Fill(item);
    Stale(0);
  }
  // An empty list has an empty index: its memory goes with the slots.
  void Clear() override {
    Base::Clear();
    ClearIndex();
    SlotsChanged();
    FStale = false;
  }
  int Reset(bool release) override { return Stale(Base::Reset(release)); }

 protected:
  // Called whenever the slots change otherwise than by appending.
  virtual void SlotsChanged() const {}
  // Called for a slot that holds its final position; the slot may be null.
  virtual void IndexSlot(int index) const = 0;
  // Empties the index and gives its memory back.
  virtual void ClearIndex() const = 0;
  void EnsureIndex() const {
    if (!FStale) return;
    ClearIndex();
    for (int i = 0; i < this->Count(); ++i) IndexSlot(i);
    FStale = false;
  }

 private:
  template <class R>
  R Stale(R result) {
    FStale = true;
    SlotsChanged();
    return result;
  }
  mutable bool FStale = false;
};

class TTreeWebItemList : public TIndexedObjList<__TTreeWebItem> {
 public:
  // The first record whose path names the same folder as path (one trailing
  // backslash, ASCII letters in any case), or nullptr.
  __TTreeWebItem* Find(const std::string& path) const;
  // The first record naming the same folder as parent's sub-item name, or
  // nullptr. Costs the length of name when parent is the first record of
  // its folder (as Find and FindChild return it).
  __TTreeWebItem* FindChild(const __TTreeWebItem& parent, const std::string& name) const;
  // The whole path of item, in the list's reused buffer (valid until the
  // next call).
  const std::string& PathOf(const __TTreeWebItem& item) const { return FPaths.Of(item); }

 protected:
  void IndexSlot(int index) const override;
  void ClearIndex() const override { FIndex.Clear(); }
  // A record the buffer refers to may be gone.
  void SlotsChanged() const override { FPaths = TItemPathBuffer(); }

 private:
  // hash of the path key -> position: the keys themselves are not kept,
  // candidates are checked against the records.
  mutable THashSlots FIndex;
  mutable TItemPathBuffer FPaths;
};

// text without blanks and control characters at either end.
std::string TrimText(const std::string& text);

// The comparison key of an item path: one trailing backslash, ASCII letters
// in lower case. Two paths name the same item exactly when their keys match.
std::string ItemPathKey(const std::string& path);

__TTreeWebItem* FindItemByPath(const TTreeWebItemList& list, const std::string& path);

// The first guess for a page named after title in outputFolder.
std::string PageFileCandidate(const std::string& outputFolder, const std::string& title);

// The memory of one export (TExportRun holds it) for the numbered-name
// probes of the naming rules below: per stem and extension (ASCII letters
// in any case), the highest number found taken, so that the next probe of
// that stem starts above it. Nothing found taken is deleted from the
// output folder while an export runs (a copy of an equal file is removed
// again, but under the free name a probe returned, which is not
// remembered), so a number once taken stays taken and the first free name
// is the one a probe from 1 would find; thousands of items titled
// "Untitled" cost one probe each, not one per earlier namesake.
class TPageNumberMemo {
 public:
  TPageNumberMemo() = default;
  TPageNumberMemo(const TPageNumberMemo&) = delete;
  TPageNumberMemo& operator=(const TPageNumberMemo&) = delete;

  // The highest number known taken for stem and ext (0: none known).
  int Taken(const std::string& stem, const std::string& ext) const;
  void SetTaken(const std::string& stem, const std::string& ext, int number);
  // kept, the numbered name ("stem_N.ext", any letter case) a file got
  // because taken was taken, stays in the output folder: N is taken from
  // now on. A name of another form changes nothing.
  void Kept(const std::string& taken, const std::string& kept);

  // The site's own names in folder (one folder per export): a name, or
  // every name that begins with prefix, ASCII letters in any case. A
  // reserved name is taken for every page, picture and attachment of the
  // export from the moment it is reserved.
  void ReserveName(const std::string& folder, const std::string& name);
  void ReservePrefix(const std::string& folder, const std::string& prefix);
  bool IsReserved(const std::string& path) const;
  // Whether a reserved prefix covers path's name (no "_N" frees it).
  bool IsReservedByPrefix(const std::string& path) const;

 private:
  static std::string Key(const std::string& stem, const std::string& ext);
  bool InReservedFolder(const std::string& path) const;
  std::unordered_map<std::string, int> FTaken;
  std::string FReservedFolder;                 // folder key (ItemPathKey) of the reserved names
  std::unordered_set<std::string> FReserved;   // lower-cased names
  std::vector<std::string> FReservedPrefixes;  // lower-cased
};

// Whether path is taken for a new file of the export: a reserved name of
// the memo, or a file or folder that exists (any letter case).
bool NameTaken(const std::string& path, const TPageNumberMemo* memo);

// The naming rules take the export's memo, or none (every probe from 1).
//
// path itself when no file of that name exists, else path with "_N" before
// its extension for the smallest free N.
std::string FirstFreeFileName(const std::string& path, TPageNumberMemo* memo = nullptr);
// path with its base name cleaned to [0-9A-Za-z_] (or "zorbelsoft"), "_N"
// appended while the name is taken, and the file name lower-cased (the
// folder is kept as given).
std::string UniquePageFileName(const std::string& path, TPageNumberMemo* memo = nullptr);
// The final name of a page about to be written at candidate:
// UniquePageFileName(FirstFreeFileName(candidate)), without asking the file
// system twice about the one name that the first step found free.
std::string FinalPageFileName(const std::string& candidate, TPageNumberMemo* memo = nullptr);
// FinalPageFileName of a candidate found taken just now (so not asked about
// again).
std::string FinalPageFileNameOfTaken(const std::string& candidate, TPageNumberMemo* memo = nullptr);
