/*
 * Builds the benchmark's notebook in two forms that must match entry for entry. ParentOf, ItemName
 * and ItemPath give the tree from the bottom up and SubItems gives it from the top down, while
 * ItemHint, NoteRtf, PictureBytes and TextBytes give the contents as functions of the item number
 * alone. AddBenchItems walks the items in number order and writes them to a database;
 * BenchManifest walks the same tree by recursion and writes JSON, and WriteBenchManifest puts the
 * pictures beside it. A change to a name, a time or the tree has to reach both walks.
 */
#include "bench/bench_db.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "grvdll/host_layout.h"
#include "grvdll/sys.h"
#include "host/json.h"

namespace bench {

// The same moment in two forms: the database takes the record, the manifest the text. Change them
// together, or the two notebooks differ.
const grv::TimeRecord kEntryTime = {2024, 5, 1, 12, 30, 0, 0, 0};
const char kEntryTimeText[] = "2024-05-01 12:30:00";
const char kPictureName[] = "picture.png";

namespace {

// UTF-8: "Grüße & <special> Ünïcødé".
const char kSpecialTitle[] =
    "Gr\xC3\xBC\xC3\x9F"
    "e & <special> \xC3\x9Cn\xC3\xAF"
    "c\xC3\xB8"
    "d\xC3\xA9";
// Serves both as the folder created beside the manifest and as the prefix of the manifest's
// picture sources.
const char kPictureFolder[] = "pictures";

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// PNG stores its numbers with the highest byte first, whatever the machine's own order: 1 becomes
// 00 00 00 01.
std::string BigEndian32(uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  return out;
}

// One PNG chunk: length, type, data, CRC of type and data.
std::string Chunk(const std::string& type, const std::string& data) {
  std::string body = type + data;
  // The length counts the data alone, though the checksum also covers the type; an empty IEND
  // chunk has length 0.
  return BigEndian32(static_cast<uint32_t>(data.size())) + body + BigEndian32(Crc32(body));
}

// A JSON string literal of the manifest, as kyx reads them back.
std::string JsonString(const std::string& text) { return kyxhost::json::Quote(text); }

grv::EntryInfo Dated(const std::string& hint = "") {
  grv::EntryInfo info;
  info.hint = hint;
  info.time = kEntryTime;
  return info;
}

// The sub-items of item k (k = -1: the top-level items), in order.
std::vector<int> SubItems(int n, int k, Shape shape) {
  // Must stay the inverse of ParentOf. In the tree, k = -1 gives 0 to 9 and k = 3 gives 40 to 49;
  // the loop's c < n cuts the last group short, so with n = 45 item 3 has only 40 to 44. In the
  // wide shape, items after 0 start at n and so get nothing.
  std::vector<int> items;
  int first = 0, end = 0;
  switch (shape) {
    case Shape::kTree:
      first = kFanout * (k + 1);
      end = first + kFanout;
      break;
    case Shape::kDeep:
      first = end = k + 1;
      ++end;
      break;
    case Shape::kWide:
      first = k < 0 ? 0 : k == 0 ? 1 : n;
      end = k < 0 ? 1 : n;
      break;
  }
  for (int c = first; c < end && c < n; ++c) items.push_back(c);
  return items;
}

std::vector<grv::ItemLink> Links(int n, Shape shape) {
  // A chain links only its first ten items, which makes nine links; otherwise n items give n - 1.
  int linked = shape == Shape::kDeep && n > kFanout ? kFanout : n;
  std::vector<grv::ItemLink> links;
  for (int k = 0; k + 1 < linked; ++k)
    links.emplace_back(grv::kDataRoot + ItemPath(k, shape),
                       grv::kDataRoot + ItemPath(k + 1, shape));
  return links;
}

// The file name has to match the one WriteBenchManifest gives the picture on disk.
std::string PictureSource(int k, const std::string& folder) {
  return folder + "\\picture_" + std::to_string(k) + ".png";
}

// The manifest object of item k and, nested, its sub-items.
void AppendManifestItem(int n, int k, Shape shape, const std::string& pictureFolder, int depth,
                        std::string& out) {
  std::string pad(2 * depth, ' ');
  out += pad + "{ \"name\": " + JsonString(ItemName(k, shape)) +
         ", \"hint\": " + JsonString(ItemHint(k)) + ", \"time\": " + JsonString(kEntryTimeText) +
         ",\n";
  out += pad + "  \"files\": [\n";
  out += pad + "    { \"name\": " + JsonString(grv::kNoteFileName) +
         ", \"text\": " + JsonString(NoteRtf(k)) + ", \"time\": " + JsonString(kEntryTimeText) +
         " },\n";
  out += pad + "    { \"name\": " + JsonString(kPictureName) +
         ", \"source\": " + JsonString(PictureSource(k, pictureFolder)) +
         ", \"time\": " + JsonString(kEntryTimeText) + " },\n";
  out += pad + "    { \"name\": " + JsonString(TextName(k)) +
         ", \"text\": " + JsonString(TextBytes(k)) + ", \"time\": " + JsonString(kEntryTimeText) +
         " } ]";
  std::vector<int> subItems = SubItems(n, k, shape);
  if (!subItems.empty()) {
    out += ",\n" + pad + "  \"items\": [\n";
    for (size_t i = 0; i < subItems.size(); ++i) {
      if (i > 0) out += ",\n";
      // The depth grows by two because each item level nests an object inside an "items" array.
      // The recursion goes as deep as the tree, so in a chain it is one call per item.
      AppendManifestItem(n, subItems[i], shape, pictureFolder, depth + 2, out);
    }
    out += " ]";
  }
  out += " }";
}

}  // namespace

// The match is exact and case-sensitive; on false, *shape keeps its old value.
bool ParseShape(const std::string& text, Shape* shape) {
  static const struct {
    const char* name;
    Shape shape;
  } kShapes[] = {{"tree", Shape::kTree}, {"deep", Shape::kDeep}, {"wide", Shape::kWide}};
  for (const auto& s : kShapes) {
    if (text == s.name) {
      *shape = s.shape;
      return true;
    }
  }
  return false;
}

int ParentOf(int k, Shape shape) {
  switch (shape) {
    case Shape::kDeep: return k - 1;
    case Shape::kWide: return k == 0 ? -1 : 0;
    case Shape::kTree: break;
  }
  // Undoes the numbering of SubItems by integer division: 110 gives 11 - 1 = 10, and 109 gives 10
  // - 1 = 9.
  return k < kFanout ? -1 : k / kFanout - 1;
}

std::string ItemName(int k, Shape shape) {
  return shape == Shape::kDeep ? "d" : "i" + std::to_string(k);
}

std::string ItemPath(int k, Shape shape) {
  std::vector<int> chain;
  // Climbs from the item to the top, so the chain is read backwards below: 1234, 122, 11, 0
  // becomes i0\i11\i122\i1234.
  for (int at = k; at >= 0; at = ParentOf(at, shape)) chain.push_back(at);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '\\';
    path += ItemName(*it, shape);
  }
  return path;
}

std::string ItemHint(int k) {
  if (k == 0) return kSpecialTitle;
  if (k % 10 == 7) return "";
  return "Item " + std::to_string(k);
}

std::string NoteRtf(int k) {
  std::string n = std::to_string(k);
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\b Bold line of item " + n +
         "}\\par Read more at http://www.example.com/items/" + n + ".html today.\\par}";
}

std::string PictureBytes(int k) {
  // A 1x1 RGBA picture with a comment naming its item, so that every
  // item's picture differs from the others.
  std::string ihdr = BigEndian32(1) + BigEndian32(1) + std::string("\x08\x06\x00\x00\x00", 5);
  // The explicit length keeps the zero bytes, at which a string made from the bare literal would
  // end.
  std::string idat("\x78\x9C\x63\x00\x01\x00\x00\x05\x00\x01", 10);
  // A zero byte separates the keyword from the text in a tEXt chunk. Only this text makes one
  // item's picture differ from another's.
  std::string text = std::string("Comment", 7) + '\0' + "item " + std::to_string(k);
  return std::string("\x89PNG\r\n\x1A\n", 8) + Chunk("IHDR", ihdr) + Chunk("tEXt", text) +
         Chunk("IDAT", idat) + Chunk("IEND", "");
}

std::string TextName(int k) { return "notes_" + std::to_string(k) + ".txt"; }

std::string TextBytes(int k) {
  return "The attachment of item " + std::to_string(k) + ".\r\nSecond line.\r\n";
}

void AddBenchItems(int n, grv::DbWriter& db, Shape shape) {
  grv::DbWriter::Id data = db.MakeFolders(grv::kDataRoot);
  // A negative n counts as 0 here, since the cast would otherwise turn it into a huge size.
  std::vector<grv::DbWriter::Id> ids(static_cast<size_t>(n > 0 ? n : 0));
  for (int k = 0; k < n; ++k) {
    // A parent's number is always below its item's, so ids[parent] is already filled when it is
    // read.
    int parent = ParentOf(k, shape);
    grv::DbWriter::Id folder =
        db.AddFolder(parent < 0 ? data : ids[parent], ItemName(k, shape), Dated(ItemHint(k)));
    ids[k] = folder;
    db.AddFile(folder, grv::kNoteFileName, NoteRtf(k), Dated());
    db.AddFile(folder, kPictureName, PictureBytes(k), Dated());
    db.AddFile(folder, TextName(k), TextBytes(k), Dated());
  }
  if (n > 1) grv::AddItemLinksFile(db, grv::ItemLinksText(Links(n, shape)), Dated());
}

std::string BenchManifest(int n, const std::string& pictureFolder, Shape shape) {
  std::string out = "{ \"items\": [\n";
  std::vector<int> top = SubItems(n, -1, shape);
  for (size_t i = 0; i < top.size(); ++i) {
    if (i > 0) out += ",\n";
    AppendManifestItem(n, top[i], shape, pictureFolder, 1, out);
  }
  out += " ]";
  // The same condition as in AddBenchItems: a single item has nothing to link to, so neither form
  // holds links.
  if (n > 1) {
    out += ",\n  \"links\": [\n";
    std::vector<grv::ItemLink> links = Links(n, shape);
    for (size_t i = 0; i < links.size(); ++i) {
      out += (i ? ",\n    [" : "    [") + JsonString(links[i].first) + ", " +
             JsonString(links[i].second) + "]";
    }
    out += " ]";
  }
  return out + " }\n";
}

bool WriteBenchManifest(int n, const std::string& manifestFile, Shape shape) {
  // Refused before anything is written, so no pictures are left behind for a manifest too deep to
  // build.
  if (shape == Shape::kDeep && n > kMaxManifestChain) return false;
  size_t slash = manifestFile.find_last_of("/\\");
  // A bare file name means the current folder; "out/b.json" gives "out".
  std::string folder = slash == std::string::npos ? "." : manifestFile.substr(0, slash);
  std::string pictures = folder + "/" + kPictureFolder;
  if (!grv::sys::IsFolder(pictures) && !grv::sys::CreateParentFolders(pictures + "/x"))
    return false;
  for (int k = 0; k < n; ++k) {
    std::ofstream picture(pictures + "/picture_" + std::to_string(k) + ".png", std::ios::binary);
    picture << PictureBytes(k);
    if (!picture) return false;
  }
  std::ofstream manifest(manifestFile, std::ios::binary);
  // The sources are relative to the manifest, so it gets the bare folder name and not the path the
  // pictures were written to.
  manifest << BenchManifest(n, kPictureFolder, shape);
  return static_cast<bool>(manifest);
}

}  // namespace bench
