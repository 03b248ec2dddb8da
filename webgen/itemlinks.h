// The links between items that the host keeps in its item-links file, as
// the export holds them: each link one record of its two paths, the list
// indexed by pair and by path. The export run owns the list; the tree scan
// fills it (itemtree.h), the pages read it.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/containers.h"
#include "webgen/hashslots.h"
#include "webgen/items.h"

// One end of a link: its path, in the bytes of the link it belongs to.
class TLinkEnd : public std::string_view {
 public:
  using std::string_view::string_view;
  operator std::string() const { return std::string(data(), size()); }
};

// One undirected link; both paths end in exactly one backslash. Both paths
// are kept in one allocation of the link's, where two strings take one each
// and twice the room for their bookkeeping.
class __TFolderLink {
  std::unique_ptr<char[]> FBytes;  // first, then second

 public:
  __TFolderLink(const std::string& first, const std::string& second);
  __TFolderLink(const __TFolderLink&) = delete;
  __TFolderLink& operator=(const __TFolderLink&) = delete;

  const TLinkEnd First;
  const TLinkEnd Second;
};

// The links in the order of the item-links file. Indexed two ways, kept
// current as links are added: by the unordered pair (HasLink in O(1)) and by
// path (the links touching one item, in stored order).
class __TFolderLinks : public TIndexedObjList<__TFolderLink> {
 public:
  // False (nothing added) when both name the same item; true otherwise,
  // adding the pair unless it is there already in either direction.
  bool AddLink(const std::string& first, const std::string& second);
  // Whether a stored link joins first and second (either direction, ASCII
  // letters in any case), the paths compared as given.
  bool HasLink(const std::string& first, const std::string& second) const;
  // Positions, in stored order, of the links whose First or Second names
  // path (compared with one trailing backslash, letters in any case).
  std::vector<int> LinksOf(const std::string& path) const;
  // The same for the folder of item, without making its path; others, when
  // given, gets for each position the path at the link's other end.
  std::vector<int> LinksOf(const __TTreeWebItem& item,
                           std::vector<std::string>* others = nullptr) const;

 protected:
  void IndexSlot(int index) const override;
  void ClearIndex() const override;

 private:
  // Both by hashes of the keys, candidates checked against the links
  // themselves: the keys are not kept a second time.
  mutable THashSlots FPairs;  // hash of the pair key -> position
  mutable THashSlots FPaths;  // ItemKeyHash of either end -> position
};
