// The benchmark's notebook: n info items in a tree of fanout 10, each with a
// rich-text note (a line of bold text and a web address), one small PNG
// picture and one text attachment, and an item link to the next item.
//
// Item k (0 <= k < n) is the folder "i<k>"; items 0 to 9 are the top-level
// items below "\Organizer\data\", and the sub-items of item p are the items
// 10(p+1) to 10(p+1)+9 that exist, in that order. So the tree is as wide as
// it can be at every level, and item k's depth grows with log10(k).
//
// Titles: item 0 holds non-ASCII letters, "&" and "<special>"; every item k
// with k % 10 == 7 has an empty hint, so that a tenth of the items are
// "Untitled" and share one page name stem; the others are "Item <k>".
// Every item's picture is "picture.png", with contents of its own, so the
// export has to give all but the first a numbered name of its own; every
// text attachment has a name of its own ("notes_<k>.txt"), so the storage
// engine writes it straight into the output folder.
//
// Two more shapes of the same items measure the export along the other
// dimensions of a tree: a chain (item k the only sub-item of item k-1, so
// the tree is n levels deep) and a flat one (item 0 the only top-level item,
// every other item its sub-item). Every call of the engine names an item by
// its whole path, so in a chain the paths alone add up to n*n/2 levels: the
// chain's items are all named "d", so that this sum stays near n*n bytes,
// and only its first ten items are linked (an item link holds two whole
// paths).
//
// The same notebook comes in two forms: written straight into a database
// through the engine stand-in's writer, or as a manifest for `kyx build`
// (picture files beside it). Both give the same tree, entry for entry.
// Everything here is a pure function of n: no clock, no randomness.
#pragma once
#include <string>

#include "grvdll/db_writer.h"

namespace bench {

constexpr int kFanout = 10;
enum class Shape {
  kTree,  // fanout 10, as above
  kDeep,  // a chain n levels deep
  kWide,  // one item with n - 1 sub-items
};
// "tree", "deep" or "wide"; false for any other text.
bool ParseShape(const std::string& text, Shape* shape);

// The time of every entry, so that a notebook is the same whenever it is made.
extern const grv::TimeRecord kEntryTime;  // 2024-05-01 12:30:00
extern const char kEntryTimeText[];       // "2024-05-01 12:30:00", as a manifest writes it
extern const char kPictureName[];         // "picture.png"
// "notes_<k>.txt".
std::string TextName(int k);

// The parent of item k, or -1 for a top-level item.
int ParentOf(int k, Shape shape = Shape::kTree);
// "i<k>"; "d" in the chain.
std::string ItemName(int k, Shape shape = Shape::kTree);
// The path of item k below "\Organizer\data\" ("i3\i39\i409").
std::string ItemPath(int k, Shape shape = Shape::kTree);
// The item's hint ("" for the "Untitled" ones).
std::string ItemHint(int k);
// The bytes of the item's note, picture and text attachment.
std::string NoteRtf(int k);
std::string PictureBytes(int k);
std::string TextBytes(int k);

// Adds the notebook of n items, with the item-links file, to db (which holds
// nothing yet).
void AddBenchItems(int n, grv::DbWriter& db, Shape shape = Shape::kTree);

// The manifest of the same notebook. Pictures are named by source paths
// "<pictureFolder>\picture_<k>.png" relative to the manifest's folder;
// WriteBenchManifest writes them there.
// A manifest nests two levels per item level, and kyx build reads at most
// 256: a chain of more than kMaxManifestChain items is made as a database
// only.
constexpr int kMaxManifestChain = 100;
std::string BenchManifest(int n, const std::string& pictureFolder, Shape shape = Shape::kTree);
// Writes manifestFile and its pictures (in the folder "pictures" beside it).
// Paths are native; false when a file cannot be written.
bool WriteBenchManifest(int n, const std::string& manifestFile, Shape shape = Shape::kTree);

}  // namespace bench
