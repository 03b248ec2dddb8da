#include "rtf/document.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "rtf/plain_text.h"
#include "rtf/reader.h"
#include "rtf/word_index.h"
#include "textops/ascii.h"
#include "textops/hex.h"

namespace rtf {

// Goes through the list in order and gives null when no font has the number. FinishFont overwrites
// the entry of a number that comes again, so a number occurs once in what the builder made.
const Font* Document::FindFont(int number) const {
  for (const Font& f : fonts)
    if (f.number == number) return &f;
  return nullptr;
}

namespace {

// Room made ahead for runs and paragraphs: at most this many bytes each
// (a 32-bit process has little address space to promise).
constexpr size_t kMaxReservedBytes = size_t{32} << 20;
// Longer texts of one format are kept as several runs.
// The room for the runs of one paragraph that is kept for the next.
constexpr size_t kKeptParagraphRuns = 4096;
// Names, field instructions and list texts longer than this are cut.
constexpr size_t kMaxNameLength = 4096;
// Footnotes inside footnotes are skipped below this depth.
constexpr size_t kMaxFlows = 4;
// Tables, lists and fonts beyond these counts are not believed.
constexpr size_t kMaxTableEntries = 65536;

// Appends what still fits: with 4090 bytes held, a text of 10 gives its first 6. The cut counts
// bytes and may fall inside a character; bookmark names and bullet markers pass through
// SanitizeUtf8 on their way into the document.
void AppendCapped(std::string* to, std::string_view text) {
  if (to->size() < kMaxNameLength) to->append(text.substr(0, kMaxNameLength - to->size()));
}

// Where the text of a group goes.
enum class Dest : uint8_t {
  kBody,
  kFontTable,
  kFontEntry,
  kColorTable,
  kStylesheet,
  kStyleEntry,
  kListTable,
  kList,
  kListLevel,
  kLevelText,
  kOverrideTable,
  kOverride,
  kPicture,
  kFieldInst,
  kBookmark,
  kLegacyList,  // \pn
  kLegacyText,  // \pntxtb, \pntxta
  kTitle,
  kShapeProperty,  // \sn: the name of a shape's property
  kIgnore,         // read for its words only; its text is nobody's
};

struct ParaState {
  Align align = Align::kLeft;
  int leftIndent = 0, rightIndent = 0, firstIndent = 0;
  int spaceBefore = 0, spaceAfter = 0;
  int lineSpacing = 0;
  bool lineMultiple = false;
  int style = 0;
  int outlineLevel = -1;
  int listOverride = 0;
  int listLevel = 0;
  int tableDepth = 0;
  uint8_t borders = 0;
  int borderColor = 0, borderWidth = 0;
  Shading shading;
  bool frame = false;  // a positioned frame's paragraph
  int frameWidth = 0;  // \absw, twips; 0 the text's
};

struct GroupState {
  Dest dest = Dest::kBody;
  CharFormat chr;
  ParaState para;
  int field = -1;           // fields_ index of the field this group is in
  bool fieldGroup = false;  // the group of that field: it ends with it
  int link = kNoLink;       // Document::links index of the field result this group is in
  int language = 0;         // \lang, 0 not given
  // Document::formats index of chr while formatKnown: a group's runs, and
  // its parent's again after it, need no lookup.
  uint32_t formatId = 0;
  bool formatKnown = false;
  bool pictureGroup = false;
  bool shapePictureGroup = false;     // \shppict: the picture a word processor prefers
  bool fallbackPictureGroup = false;  // \nonshppict
  bool footnoteGroup = false;
  bool pictureFound = false;   // in a \shppict or a \shp: a picture was read
  bool shapeGroup = false;     // \shp: a drawing object, maybe a floating picture
  bool shapeInstance = false;  // in its \shpinst: properties, one of them the picture
  bool picturesOnly = false;   // in a \nonshppict: its pictures are the note's, not its text
  bool drawingObject = false;  // in a \do: properties, one of them maybe a text box
  bool boxGroup = false;       // \shptxt, \dptxbxtext: a text box's text, its own flow
  bool textFound = false;      // in a \shp: its text box showed text
  bool resultGroup = false;    // \fldrslt of the field `field`
};

struct Style {
  int number = 0;
  bool paragraphStyle = true;
  bool characterStyle = false;  // \csN: its run formats apply where a run names it
  std::string name;
  int outlineLevel = -1;
  int halfPoints = 0;
  int language = 0;  // \lang of its text
  // A paragraph style's formats, for paragraphs that name the style and do
  // not repeat them (most writers repeat them; those that come after \sN
  // win either way).
  ParaState para;
  CharFormat chr;
  // The format the entry started from: a character style brings only the
  // formats it sets (those that differ from it), added to the run's own.
  CharFormat chrBase;
};

struct ListLevel {
  NumberStyle style = NumberStyle::kDecimal;
  int start = 1;
  // As read, with the length byte and level placeholders still in it; BulletOf removes them.
  std::string text;
  int font = -1;
  // The marker of its items (BulletOf, as a Document::bullets index), made
  // for the first of them.
  int bullet = -1;
  bool bulletMade = false;
};

struct ListDef {
  int id = 0;
  std::vector<ListLevel> levels;
};

// The list described by a \pn group. The builder has one of these, not one per group, so it
// outlives that group and holds for the paragraphs after it until \pard resets it.
struct LegacyList {
  bool active = false;
  int id = -1;  // negative: not a list table's
  bool bullet = false;
  int level = 0;
  NumberStyle style = NumberStyle::kDecimal;
  int start = 1;
  int font = -1;
  std::string textBefore;
};

struct Field {
  std::string instruction;
  int link = -1;
  // A SYMBOL field: its character (UTF-8, "" for another field), font and
  // size, shown where the field ends when its result showed nothing.
  std::string symbol;
  int symbolFont = -1, symbolHalfPoints = 0;
  size_t resultTextAt = 0;  // the document's text size where the result began
  bool resultShown = false;
};

struct CellDef {
  Cell cell;  // properties only
};

// One open table of a flow: the row and cell being filled.
struct OpenTable {
  std::unique_ptr<Table> table = std::make_unique<Table>();
  Row row;
  Cell cell;
  // Set when a block is put into the cell. It tells a cell that was filled but never ended from
  // the fresh one that follows each \cell, so that \row keeps the first and adds nothing for the
  // second.
  bool cellHasContent = false;
};

// A text flow: the body, one footnote, or one text box.
struct Flow {
  explicit Flow(int footnoteIndex) : footnote(footnoteIndex) {}
  int footnote;  // Document::footnotes index, -1 for the body
  // The runs of the open paragraph; they join the document's list when it
  // ends (a footnote's paragraphs end inside the body's open one). Cleared,
  // not freed, so that a paragraph costs no allocation (unless it was one
  // of very many runs, whose room is given back).
  std::vector<Inline> runs;
  bool paragraphHasContent = false;
  std::vector<OpenTable> tables;  // tables[d - 1] is open at depth d
  // A text box's flow: its Document::boxes number and its blocks, which
  // join the flow it stands in when it ends.
  uint32_t box = 0;
  std::vector<Block> own;
  // Text boxes that ended in this flow, waiting for its open paragraph:
  // those that stood before any of its content go before it, the others
  // after it.
  std::vector<Block> boxesBefore, boxesAfter;
  // Its legacy list and its last frame while a flow inside it is read
  // (that one's \pard ends neither).
  LegacyList legacy;
  uint32_t frameBox = 0;
};

// The words of a field instruction: blank-separated, or quoted (also with
// typographic quotes, U+201C .. U+201D). Parts of the instruction, not
// copies: a note may hold many links.
std::vector<std::string_view> FieldTokens(const std::string& instruction) {
  std::vector<std::string_view> tokens;
  const std::string_view text = instruction;
  size_t i = 0;
  while (i < instruction.size()) {
    const char c = instruction[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (c == '"' || c == '\xE2') {
      size_t start, stop;
      if (c == '"') {
        start = i + 1;
        stop = instruction.find('"', start);
      } else if (instruction.compare(i, 3, "\xE2\x80\x9C") == 0) {
        start = i + 3;
        stop = instruction.find("\xE2\x80\x9D", start);
      } else {
        start = i;
        stop = instruction.find(' ', i);
      }
      if (stop == std::string::npos) stop = instruction.size();
      tokens.push_back(text.substr(start, stop - start));
      i = stop == instruction.size() ? stop : stop + (c == '"' || start == i ? 1 : 3);
    } else {
      size_t stop = i;
      while (stop < instruction.size() && instruction[stop] != ' ' && instruction[stop] != '"')
        ++stop;
      tokens.push_back(text.substr(i, stop - i));
      i = stop;
    }
  }
  return tokens;
}

// What a HYPERLINK field points at: the target and the bookmark of \l, or
// "" when the instruction is another field.
std::string HyperlinkTarget(const std::string& instruction) {
  const std::vector<std::string_view> tokens = FieldTokens(instruction);
  if (tokens.empty() || !textops::AsciiEqualNoCase(tokens[0], "HYPERLINK")) return "";
  std::string_view target, bookmark;
  for (size_t k = 1; k < tokens.size(); ++k) {
    const std::string_view t = tokens[k];
    if (t.size() == 2 && t[0] == '\\') {
      const char sw = textops::AsciiLower(t[1]);
      if (sw == 'l' && k + 1 < tokens.size())
        bookmark = tokens[++k];
      else if ((sw == 'o' || sw == 't' || sw == '*') && k + 1 < tokens.size())
        ++k;  // tooltip, target frame, the result's format (\* MERGEFORMAT)
    } else if (target.empty()) {
      target = t;
    }
  }
  std::string link(target);
  if (!bookmark.empty()) {
    link += '#';
    link += bookmark;
  }
  return link;
}

// A SYMBOL field's instruction: the character's number (decimal, or
// hexadecimal with "0x"), \f its font, \s its size in points, \u the
// number is Unicode's (\a ANSI, \j Shift-JIS and \h, which keeps the
// line's height, change nothing here). False for another field.
struct SymbolInstruction {
  uint32_t number = 0;
  bool unicode = false;
  std::string_view font;
  int points = 0;
};
bool ParseSymbol(const std::string& instruction, SymbolInstruction* out) {
  // Most fields are links: told apart before the instruction is split.
  const size_t first = instruction.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || instruction.size() - first < 6 ||
      !textops::AsciiEqualNoCase(std::string_view(instruction).substr(first, 6), "SYMBOL"))
    return false;
  const std::vector<std::string_view> tokens = FieldTokens(instruction);
  if (tokens.size() < 2 || !textops::AsciiEqualNoCase(tokens[0], "SYMBOL")) return false;
  std::string_view n = tokens[1];
  const bool hex = n.size() > 2 && n[0] == '0' && (n[1] == 'x' || n[1] == 'X');
  if (hex) n.remove_prefix(2);
  uint64_t number = 0;
  for (char c : n) {
    const int v = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (v < 0 || (!hex && v > 9) || number > 0x10FFFF) return false;
    number = number * (hex ? 16 : 10) + static_cast<uint64_t>(v);
  }
  if (n.empty() || number == 0 || number > 0x10FFFF) return false;
  out->number = static_cast<uint32_t>(number);
  for (size_t k = 2; k < tokens.size(); ++k) {
    const std::string_view t = tokens[k];
    if (t.size() != 2 || t[0] != '\\') continue;
    const char sw = textops::AsciiLower(t[1]);
    if (sw == 'u') {
      out->unicode = true;
    } else if ((sw == 'f' || sw == 's') && k + 1 < tokens.size()) {
      const std::string_view arg = tokens[++k];
      if (sw == 'f') {
        out->font = arg;
      } else {
        int points = 0;
        for (char c : arg) {
          if (c < '0' || c > '9' || points > 1638) break;
          points = points * 10 + (c - '0');
        }
        out->points = points;
      }
    }
  }
  return true;
}

NumberStyle StyleOfNfc(int nfc) {
  switch (nfc) {
    case 1: return NumberStyle::kUpperRoman;
    case 2: return NumberStyle::kLowerRoman;
    case 3: return NumberStyle::kUpperAlpha;
    case 4: return NumberStyle::kLowerAlpha;
    case 23: return NumberStyle::kBullet;
    case 255: return NumberStyle::kNone;
    default: return NumberStyle::kDecimal;
  }
}

// Picture bytes as a file: the format by the bytes themselves where they
// tell it, else by what the group announced.
Picture::Format SniffFormat(const std::string& b, Picture::Format announced) {
  if (b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return Picture::kPng;
  if (b.size() >= 3 && b.compare(0, 3, "\xFF\xD8\xFF") == 0) return Picture::kJpeg;
  if (b.size() >= 6 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0))
    return Picture::kGif;
  if (announced == Picture::kPng || announced == Picture::kJpeg || announced == Picture::kGif)
    return Picture::kOther;  // announced as one, but it is not
  // EMF, WMF and BMP data is not checked here and keeps the format its group announced.
  return announced;
}

uint32_t ReadLe32(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t ReadLe16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// A device-independent bitmap becomes a BMP file: the file header in front,
// with the offset of the pixels after the header and the colour table.
bool DibToBmp(std::string* bytes) {
  // A second name for the same string, not a copy: the header is inserted only after the last read
  // through it.
  const std::string& dib = *bytes;
  // Sixteen bytes cover the size field and the bit count of either header form, at 10 or at 14.
  if (dib.size() < 16) return false;
  const uint32_t headerSize = ReadLe32(dib, 0);
  // 12 is the size of the oldest header. The size is the data's own claim, so it must also lie
  // within the data before fields are read by it.
  if (headerSize < 12 || headerSize > dib.size()) return false;
  uint32_t palette = 0;
  // From 40 bytes on the fields lie as in BITMAPINFOHEADER: bits per pixel at 14, compression at
  // 16, colours used at 32.
  if (headerSize >= 40) {
    const uint16_t bits = ReadLe16(dib, 14);
    const uint32_t compression = ReadLe32(dib, 16);
    uint32_t used = dib.size() >= 36 ? ReadLe32(dib, 32) : 0;
    // Zero colours used means a full table: 8 bits give 256 entries of 4 bytes, 1024 in all. Above
    // 8 bits there is no table unless the header gives a count.
    if (used == 0 && bits <= 8) used = 1u << bits;
    if (used > 256) return false;
    palette = used * 4;
    if (compression == 3 && headerSize == 40) palette += 12;  // the three bit masks
  } else {
    const uint16_t bits = ReadLe16(dib, 10);
    // The old header has no count and its entries take 3 bytes: 4 bits per pixel give 16 * 3 = 48.
    if (bits <= 8) palette = (1u << bits) * 3;
  }
  // An 8-bit picture with a 40-byte header and a full table has its pixels at 14 + 40 + 1024 =
  // 1078. The sum is made in 64 bits so that a large header size cannot wrap round and pass the
  // next check.
  const uint64_t offset = 14ull + headerSize + palette;
  if (offset > dib.size() + 14ull) return false;
  const uint64_t fileSize = 14ull + dib.size();
  // The header has 32 bits for the file size.
  if (fileSize > 0xFFFFFFFFull) return false;
  std::string header = "BM";
  // "BM" and three little-endian numbers, the file size, the reserved zero and the pixel offset,
  // make 2 + 3 * 4 = 14 bytes.
  for (uint32_t v : {static_cast<uint32_t>(fileSize), 0u, static_cast<uint32_t>(offset)})
    for (int k = 0; k < 4; ++k) header.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
  bytes->insert(0, header);
  return true;
}

// Display sizes beyond this are not believed: the picture is shown at its
// own size instead.
constexpr int kMaxDisplayPx = 20000;

// There are 15 twips to a pixel at 96 dpi: 1440 at 50 percent give 48. A scale of zero or less
// counts as 100, and a result outside 1 to kMaxDisplayPx becomes 0, size unknown. 64 bits hold the
// product of two int values.
int ToPixels(int64_t twips, int64_t scalePercent) {
  const int64_t px = twips * (scalePercent > 0 ? scalePercent : 100) / 100 / 15;
  return px > 0 && px <= kMaxDisplayPx ? static_cast<int>(px) : 0;
}

// The picture being read. There is one at a time: \pict starts it afresh, the picture words and
// data fill it, and FinishPicture takes it when the group closes.
struct PictureInProgress {
  Picture::Format announced = Picture::kOther;
  bool dib = false;
  bool broken = false;
  // The first hex digit of a byte whose second has not come yet, or -1. The data may arrive in
  // pieces, and a piece can end between the two.
  int nibble = -1;
  int64_t picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
  std::string bytes;
};

// Picture data as hex digits, with blanks and line ends between them: a
// table for its every byte.
constexpr int8_t kHexBlank = -2, kNotHex = -1;
struct HexDigits {
  int8_t value[256];
  HexDigits() {
    for (int c = 0; c < 256; ++c) {
      const int digit = textops::HexDigitValue(static_cast<char>(c));
      value[c] = digit >= 0                                        ? static_cast<int8_t>(digit)
                 : c == ' ' || c == '\t' || c == '\r' || c == '\n' ? kHexBlank
                                                                   : kNotHex;
    }
  }
};
const HexDigits kHexDigits;

// The words the builder knows, looked up by binary search.
// clang-format off
enum class W : uint8_t {
  // structure
  kPar, kLine, kTab, kOptionalHyphen, kCell, kNestCell, kRow, kNestRow, kPage, kSect, kPard, kPlain,
  // character format (kB .. kHighlight: ChangesCharFormat)
  kB, kI, kUl, kUlNone, kUlDb, kUlD, kUlDash, kUlWave, kUlTh, kUlW, kStrike, kStrikeD, kSuper,
  kSub, kNoSuperSub, kUp, kDn, kCaps, kScaps, kV, kF, kFs, kCf, kCb, kHighlight,
  // paragraph format
  kQl, kQc, kQr, kQj, kLi, kRi, kFi, kSb, kSa, kSl, kSlMult, kS, kCharStyle, kOutlineLevel, kLs, kIlvl,
  kIntbl, kItap, kPageBb,
  // tables
  kTrowd, kCellx, kClmgf, kClmrg, kClvmgf, kClvmrg, kClcbpat, kClbrdrt, kClbrdrl, kClbrdrb,
  kClbrdrr, kBrdrOn, kBrdrNone, kTrbrdr, kBrdrSide, kBrdrColor, kBrdrWidth, kCbPat, kCfPat, kShading,
  // destinations
  kFontTable, kColorTable, kStylesheet, kListTable, kList, kListLevel, kLevelText,
  kOverrideTable, kOverride, kPict, kShpPict, kNonShpPict, kShp, kShpInst, kShpRslt, kField, kFldInst, kFldRslt,
  kFootnote, kBkmkStart, kPn, kPnText, kInfo, kTitle, kResult, kNestTableProps, kSkip, kChftn,
  // tables of the document
  kDeff, kDefLang, kLang, kFcharset, kFamily, kRed, kGreen, kBlue, kOtherStyle, kListId, kLevelNfc, kLevelStartAt,
  // pictures
  kPngBlip, kJpegBlip, kEmfBlip, kWmf, kDib, kOtherBlip, kPicW, kPicH, kPicWGoal, kPicHGoal, kPicScaleX,
  kPicScaleY,
  // legacy lists
  kPnLvlBlt, kPnLvlBody, kPnLvlCont, kPnLvl, kPnDec, kPnUcRm, kPnLcRm, kPnUcLtr, kPnLcLtr,
  kPnStart, kPnF, kPnTxt,
  // text boxes, frames and endnotes
  kFrame, kShpTxt, kShpBound, kShpPropName, kShpPropValue, kDo, kDpTxbxText, kDpxSize, kFtnAlt,
  kAftnStyle, kAftnStart,
};
// clang-format on

// The words that may change a group's character format: those of the
// character format, \plain, and the styles \s and \cs.
bool ChangesCharFormat(W w) {
  // Relies on the order of W: a character format word declared outside kB to kHighlight would
  // leave formatKnown set, and text after it in the same group would keep the old format number.
  return (w >= W::kB && w <= W::kHighlight) || w == W::kPlain || w == W::kS || w == W::kCharStyle;
}

// The words that writers mark with \* and this reader reads (where they
// stand: `in`); after \* any other word's group is skipped, as readers
// that do not know a word skip it. Style sheet entries of character and
// table styles start with \*\cs, \*\ts.
bool IsDestination(W w, Dest in) {
  switch (w) {
    case W::kCharStyle:
    case W::kOtherStyle: return in == Dest::kStyleEntry;
    case W::kListTable:
    case W::kOverrideTable:
    case W::kShpInst:
    case W::kShpPict:
    case W::kFldInst:
    case W::kBkmkStart:
    case W::kPn:
    case W::kNestTableProps:
    case W::kFootnote:
    case W::kDo:
    case W::kShpTxt:
    case W::kSkip: return true;
    default: return false;
  }
}

// value is read for kFamily only, where it holds the Font::Family.
struct WordEntry {
  const char* name;
  W word;
  int value;
};

// clang-format off
static constexpr WordEntry kWords[] = {
    {"absh", W::kFrame, 0}, {"absw", W::kFrame, 1}, {"aftncn", W::kSkip, 0},
    {"aftnnalc", W::kAftnStyle, static_cast<int>(NumberStyle::kLowerAlpha)},
    {"aftnnar", W::kAftnStyle, static_cast<int>(NumberStyle::kDecimal)},
    {"aftnnauc", W::kAftnStyle, static_cast<int>(NumberStyle::kUpperAlpha)},
    {"aftnnrlc", W::kAftnStyle, static_cast<int>(NumberStyle::kLowerRoman)},
    {"aftnnruc", W::kAftnStyle, static_cast<int>(NumberStyle::kUpperRoman)}, {"aftnsep", W::kSkip, 0},
    {"aftnsepc", W::kSkip, 0}, {"aftnstart", W::kAftnStart, 0},
    {"annotation", W::kSkip, 0}, {"atnauthor", W::kSkip, 0}, {"atndate", W::kSkip, 0},
    {"atnicn", W::kSkip, 0}, {"atnid", W::kSkip, 0}, {"atnparent", W::kSkip, 0},
    {"atnref", W::kSkip, 0}, {"atntime", W::kSkip, 0}, {"author", W::kSkip, 0}, {"b", W::kB, 0},
    {"bkmkend", W::kSkip, 0}, {"bkmkstart", W::kBkmkStart, 0}, {"blue", W::kBlue, 0},
    {"box", W::kBrdrSide, 0x0F}, {"brdrb", W::kBrdrSide, kBorderBottom},
    {"brdrcf", W::kBrdrColor, 0}, {"brdrdash", W::kBrdrOn, 0}, {"brdrdb", W::kBrdrOn, 0},
    {"brdrdot", W::kBrdrOn, 0}, {"brdrhair", W::kBrdrOn, 0}, {"brdrl", W::kBrdrSide, kBorderLeft},
    {"brdrnil", W::kBrdrNone, 0}, {"brdrnone", W::kBrdrNone, 0},
    {"brdrr", W::kBrdrSide, kBorderRight}, {"brdrs", W::kBrdrOn, 0},
    {"brdrt", W::kBrdrSide, kBorderTop}, {"brdrth", W::kBrdrOn, 0}, {"brdrthtnsg", W::kBrdrOn, 0},
    {"brdrw", W::kBrdrWidth, 0}, {"buptim", W::kSkip, 0}, {"caps", W::kCaps, 0}, {"cb", W::kCb, 0},
    {"cbpat", W::kCbPat, 0}, {"cell", W::kCell, 0}, {"cellx", W::kCellx, 0}, {"cf", W::kCf, 0},
    {"cfpat", W::kCfPat, 0}, {"chcbpat", W::kCb, 0}, {"chftn", W::kChftn, 0},
    {"clbrdrb", W::kClbrdrb, 0}, {"clbrdrl", W::kClbrdrl, 0}, {"clbrdrr", W::kClbrdrr, 0},
    {"clbrdrt", W::kClbrdrt, 0}, {"clcbpat", W::kClcbpat, 0}, {"clmgf", W::kClmgf, 0},
    {"clmrg", W::kClmrg, 0}, {"clvmgf", W::kClvmgf, 0}, {"clvmrg", W::kClvmrg, 0},
    {"colorschememapping", W::kSkip, 0}, {"colortbl", W::kColorTable, 0}, {"comment", W::kSkip, 0},
    {"creatim", W::kSkip, 0}, {"cs", W::kCharStyle, 0}, {"datastore", W::kSkip, 0},
    {"deff", W::kDeff, 0}, {"deflang", W::kDefLang, 0}, {"dfrmtxtx", W::kFrame, 0},
    {"dfrmtxty", W::kFrame, 0}, {"dibitmap", W::kDib, 0}, {"dn", W::kDn, 0}, {"do", W::kDo, 0},
    {"docvar", W::kSkip, 0}, {"dptxbxtext", W::kDpTxbxText, 0}, {"dpxsize", W::kDpxSize, 0},
    {"ds", W::kOtherStyle, 0}, {"dxfrtext", W::kFrame, 0}, {"emfblip", W::kEmfBlip, 0},
    {"f", W::kF, 0}, {"fbidi", W::kFamily, Font::kNil}, {"fcharset", W::kFcharset, 0},
    {"fdecor", W::kFamily, Font::kDecor}, {"fi", W::kFi, 0}, {"field", W::kField, 0},
    {"filetbl", W::kSkip, 0}, {"fldinst", W::kFldInst, 0}, {"fldrslt", W::kFldRslt, 0},
    {"fmodern", W::kFamily, Font::kModern}, {"fnil", W::kFamily, Font::kNil},
    {"fonttbl", W::kFontTable, 0}, {"footer", W::kSkip, 0}, {"footerf", W::kSkip, 0},
    {"footerl", W::kSkip, 0}, {"footerr", W::kSkip, 0}, {"footnote", W::kFootnote, 0},
    {"froman", W::kFamily, Font::kRoman}, {"fs", W::kFs, 0}, {"fscript", W::kFamily, Font::kScript},
    {"fswiss", W::kFamily, Font::kSwiss}, {"ftech", W::kFamily, Font::kTech}, {"ftnalt", W::kFtnAlt, 0},
    {"ftncn", W::kSkip, 0}, {"ftnsep", W::kSkip, 0}, {"ftnsepc", W::kSkip, 0},
    {"generator", W::kSkip, 0}, {"green", W::kGreen, 0}, {"header", W::kSkip, 0},
    {"headerf", W::kSkip, 0}, {"headerl", W::kSkip, 0}, {"headerr", W::kSkip, 0},
    {"highlight", W::kHighlight, 0}, {"i", W::kI, 0}, {"ilvl", W::kIlvl, 0}, {"info", W::kInfo, 0},
    {"intbl", W::kIntbl, 0}, {"itap", W::kItap, 0}, {"jpegblip", W::kJpegBlip, 0},
    {"keywords", W::kSkip, 0}, {"lang", W::kLang, 0}, {"latentstyles", W::kSkip, 0},
    {"levelnfc", W::kLevelNfc, 0}, {"levelnfcn", W::kLevelNfc, 0},
    {"levelstartat", W::kLevelStartAt, 0}, {"leveltext", W::kLevelText, 0}, {"li", W::kLi, 0},
    {"lin", W::kLi, 0}, {"line", W::kLine, 0}, {"list", W::kList, 0}, {"listid", W::kListId, 0},
    {"listlevel", W::kListLevel, 0}, {"listoverride", W::kOverride, 0},
    {"listoverridetable", W::kOverrideTable, 0}, {"listtable", W::kListTable, 0},
    {"listtext", W::kSkip, 0}, {"ls", W::kLs, 0}, {"nestcell", W::kNestCell, 0},
    {"nestrow", W::kNestRow, 0}, {"nesttableprops", W::kNestTableProps, 0},
    {"nonesttables", W::kSkip, 0}, {"nonshppict", W::kNonShpPict, 0},
    {"nosupersub", W::kNoSuperSub, 0}, {"objalias", W::kSkip, 0}, {"objclass", W::kSkip, 0},
    {"objdata", W::kSkip, 0}, {"object", W::kResult, 0}, {"objname", W::kSkip, 0},
    {"objsect", W::kSkip, 0}, {"objtime", W::kSkip, 0}, {"operator", W::kSkip, 0},
    {"outlinelevel", W::kOutlineLevel, 0}, {"page", W::kPage, 0}, {"pagebb", W::kPageBb, 0},
    {"par", W::kPar, 0}, {"pard", W::kPard, 0}, {"pgdsctbl", W::kSkip, 0}, {"phcol", W::kFrame, 0},
    {"phmrg", W::kFrame, 0}, {"phpg", W::kFrame, 0}, {"pich", W::kPicH, 0},
    {"pichgoal", W::kPicHGoal, 0}, {"picscalex", W::kPicScaleX, 0}, {"picscaley", W::kPicScaleY, 0},
    {"pict", W::kPict, 0}, {"picw", W::kPicW, 0}, {"picwgoal", W::kPicWGoal, 0},
    {"plain", W::kPlain, 0}, {"pmmetafile", W::kWmf, 0}, {"pn", W::kPn, 0}, {"pndec", W::kPnDec, 0},
    {"pnf", W::kPnF, 0}, {"pngblip", W::kPngBlip, 0}, {"pnlcltr", W::kPnLcLtr, 0},
    {"pnlcrm", W::kPnLcRm, 0}, {"pnlvl", W::kPnLvl, 0}, {"pnlvlblt", W::kPnLvlBlt, 0},
    {"pnlvlbody", W::kPnLvlBody, 0}, {"pnlvlcont", W::kPnLvlCont, 0}, {"pnstart", W::kPnStart, 0},
    {"pntext", W::kPnText, 0}, {"pntxta", W::kSkip, 0}, {"pntxtb", W::kPnTxt, 0},
    {"pnucltr", W::kPnUcLtr, 0}, {"pnucrm", W::kPnUcRm, 0}, {"posnegx", W::kFrame, 0},
    {"posnegy", W::kFrame, 0}, {"posx", W::kFrame, 0}, {"posxc", W::kFrame, 0}, {"posxi", W::kFrame, 0},
    {"posxl", W::kFrame, 0}, {"posxo", W::kFrame, 0}, {"posxr", W::kFrame, 0}, {"posy", W::kFrame, 0},
    {"posyb", W::kFrame, 0}, {"posyc", W::kFrame, 0}, {"posyil", W::kFrame, 0}, {"posyin", W::kFrame, 0},
    {"posyout", W::kFrame, 0}, {"posyt", W::kFrame, 0}, {"printim", W::kSkip, 0},
    {"private", W::kSkip, 0}, {"pvmrg", W::kFrame, 0}, {"pvpara", W::kFrame, 0}, {"pvpg", W::kFrame, 0},
    {"qc", W::kQc, 0}, {"qj", W::kQj, 0}, {"ql", W::kQl, 0},
    {"qr", W::kQr, 0}, {"red", W::kRed, 0}, {"result", W::kResult, 0}, {"revtbl", W::kSkip, 0},
    {"revtim", W::kSkip, 0}, {"ri", W::kRi, 0}, {"rin", W::kRi, 0}, {"row", W::kRow, 0},
    {"rsidtbl", W::kSkip, 0}, {"rxe", W::kSkip, 0}, {"s", W::kS, 0}, {"sa", W::kSa, 0},
    {"sb", W::kSb, 0}, {"scaps", W::kScaps, 0}, {"sect", W::kSect, 0}, {"shading", W::kShading, 0},
    {"shp", W::kShp, 0}, {"shpbottom", W::kShpBound, 3}, {"shpinst", W::kShpInst, 0},
    {"shpleft", W::kShpBound, 0}, {"shppict", W::kShpPict, 0}, {"shpright", W::kShpBound, 2},
    {"shprslt", W::kShpRslt, 0}, {"shptop", W::kShpBound, 1}, {"shptxt", W::kShpTxt, 0},
    {"shy", W::kOptionalHyphen, 0}, {"sl", W::kSl, 0},
    {"slmult", W::kSlMult, 0}, {"sn", W::kShpPropName, 0}, {"strike", W::kStrike, 0}, {"striked", W::kStrikeD, 0},
    {"stylesheet", W::kStylesheet, 0}, {"sub", W::kSub, 0}, {"subject", W::kSkip, 0},
    {"super", W::kSuper, 0}, {"sv", W::kShpPropValue, 0}, {"tab", W::kTab, 0}, {"tc", W::kSkip, 0}, {"template", W::kSkip, 0},
    {"themedata", W::kSkip, 0}, {"title", W::kTitle, 0}, {"trbrdrb", W::kTrbrdr, 0},
    {"trbrdrh", W::kTrbrdr, 0}, {"trbrdrl", W::kTrbrdr, 0}, {"trbrdrr", W::kTrbrdr, 0},
    {"trbrdrt", W::kTrbrdr, 0}, {"trbrdrv", W::kTrbrdr, 0}, {"trowd", W::kTrowd, 0},
    {"ts", W::kOtherStyle, 0}, {"txe", W::kSkip, 0}, {"ul", W::kUl, 0}, {"uld", W::kUlD, 0},
    {"uldash", W::kUlDash, 0}, {"uldashd", W::kUlDash, 0}, {"uldashdd", W::kUlDash, 0},
    {"uldb", W::kUlDb, 0}, {"ulhwave", W::kUlWave, 0}, {"ulldash", W::kUlDash, 0},
    {"ulnone", W::kUlNone, 0}, {"ulth", W::kUlTh, 0}, {"ulthd", W::kUlTh, 0},
    {"ulthdash", W::kUlTh, 0}, {"ululdbwave", W::kUlWave, 0}, {"ulw", W::kUlW, 0},
    {"ulwave", W::kUlWave, 0}, {"up", W::kUp, 0}, {"userprops", W::kSkip, 0}, {"v", W::kV, 0},
    {"wbitmap", W::kOtherBlip, 0}, {"wmetafile", W::kWmf, 0}, {"xe", W::kSkip, 0},
    {"xmlnstbl", W::kSkip, 0},
};
// clang-format on

constexpr int CompareNames(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  // Compared as unsigned bytes; the sign of the result tells the order. It is constexpr so that
  // the check of the table runs at compile time.
  return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}
// A difference of zero fails too, so a name listed twice is caught as well as one out of place.
constexpr bool WordsSorted() {
  for (size_t i = 1; i < sizeof(kWords) / sizeof(kWords[0]); ++i)
    if (CompareNames(kWords[i - 1].name, kWords[i].name) >= 0) return false;
  return true;
}
static_assert(WordsSorted(), "kWords must be sorted by name");

const WordEntry* FindWord(const ControlWord& word) {
  // Built on the first call and used for every later one; the hash comes ready with the control
  // word.
  static const WordIndex index(kWords, sizeof kWords / sizeof kWords[0], sizeof kWords[0]);
  const long i = index.Find(word.name, word.length, word.hash);
  return i < 0 ? nullptr : &kWords[i];
}

// Takes the null of a font that was not found, so callers need not check first.
bool IsSymbolFont(const Font* f) {
  return f != nullptr && (f->codePage == kCodePageSymbol || f->codePage == kCodePageWingdings);
}

// Text in a symbol font written as \u: word processors put the font's byte
// b at U+F000 + b; plain bytes of a symbol font come as the byte's value.
std::string SymbolText(std::string_view utf8, int codePage) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp;
    size_t n;
    if (c < 0x80) {
      cp = c, n = 1;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      cp = (c & 0x1Fu) << 6 | (utf8[i + 1] & 0x3F), n = 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
      cp = (c & 0x0Fu) << 12 | (utf8[i + 1] & 0x3Fu) << 6 | (utf8[i + 2] & 0x3F), n = 3;
    } else {
      // Bytes that start no sequence of two or three, those of four-byte characters among them,
      // are copied one by one unchanged.
      out.push_back(utf8[i]);
      ++i;
      continue;
    }
    // The bytes EF 82 B7 decode to U+F0B7, which gives byte B7 and then that byte's character in
    // the symbol font. Anything outside the range is kept as it was written.
    if (cp >= 0xF020 && cp <= 0xF0FF)
      AppendUtf8(SymbolFontChar(codePage, static_cast<unsigned char>(cp - 0xF000)), &out);
    else
      out.append(utf8.substr(i, n));
    i += n;
  }
  return out;
}

struct CharFormatHash {
  size_t operator()(const CharFormat& f) const {
    static_assert(sizeof f <= 32, "at most four words");
    // Zeroed first, so the words beyond a shorter format are the same for every call.
    uint64_t w[4] = {};
    std::memcpy(w, &f, sizeof f);
    const uint64_t h = (w[0] * 0x9E3779B97F4A7C15ull) ^ (w[1] * 0xC2B2AE3D27D4EB4Full) ^
                       (w[2] * 0x165667B19E3779F9ull) ^ (w[3] * 0xD6E8FEB86659FD93ull);
    // Brings high bits down, as the low ones choose the slot in recentFormats_ and are what a
    // 32-bit size_t keeps.
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// The numbers of a document's formats, each format once: an open-addressing
// table of their numbers (4 bytes a slot, at most two thirds full) instead of a
// node per format, so that a note whose runs all differ needs little more
// than its formats.
class FormatNumbers {
 public:
  // The number of f in formats, appended when it is new.
  uint32_t Find(const CharFormat& f, size_t hash, FormatList* formats) {
    if ((formats->size() + 1) * 3 > slots_.size() * 2) Grow(*formats);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      uint32_t& slot = slots_[i];
      if (slot == 0) {
        formats->push_back(f);
        slot = static_cast<uint32_t>(formats->size());
        return slot - 1;
      }
      if ((*formats)[slot - 1] == f) return slot - 1;
    }
  }

 private:
  void Grow(const FormatList& formats) {
    std::vector<uint32_t> slots(std::max<size_t>(64, slots_.size() * 2), 0);
    const size_t mask = slots.size() - 1;
    for (size_t n = 0; n < formats.size(); ++n) {
      size_t i = CharFormatHash()(formats[n]) & mask;
      while (slots[i] != 0) i = (i + 1) & mask;
      slots[i] = static_cast<uint32_t>(n + 1);
    }
    slots_.swap(slots);
  }

  std::vector<uint32_t> slots_;  // a format's number + 1; 0 free
};

class Builder : public Sink {
 public:
  Builder(Document* doc) : doc_(doc) {
    FormatId(CharFormat());  // formats[0]: the default
    states_.emplace_back();
    flows_.emplace_back(-1);
  }
  void SetReader(Reader* reader) { reader_ = reader; }

  void Finish() {
    while (flows_.size() > 1) {
      if (CurrentFlow().box != 0)
        EndBox();
      else
        PopFlow();
    }
    EndParagraphIfContent(0);
    PlaceBoxes(0);
    CloseTablesDeeperThan(0);
    int normalLanguage = 0;
    for (const Style& s : styles_)
      if (s.paragraphStyle && s.number == 0) {
        if (s.halfPoints > 0) doc_->defaultHalfPoints = s.halfPoints;
        normalLanguage = s.language;
      }
    // The first text's language, else the document's default, else that of
    // the Normal style (\lang1024 is "no language").
    for (const int language : {firstLanguage_, defaultLanguage_, normalLanguage})
      if (language > 0 && language != 1024) {
        doc_->language = language;
        break;
      }
  }

  void GroupOpen() override {
    if (states_.size() >= Reader::kMaxKeptGroups) {
      ++overflow_;
      return;
    }
    states_.push_back(states_.back());
    GroupState& s = states_.back();
    s.pictureGroup = s.shapePictureGroup = s.fallbackPictureGroup = s.footnoteGroup = false;
    s.pictureFound = s.shapeGroup = s.fieldGroup = false;
    s.boxGroup = s.textFound = s.resultGroup = false;
    // An entry of a table starts with its group.
    if (s.dest == Dest::kStylesheet) {
      s.dest = Dest::kStyleEntry;
      if (styles_.size() < kMaxTableEntries) {
        styles_.emplace_back();
        styles_.back().chrBase = s.chr;
      } else {
        s.dest = Dest::kIgnore;
      }
    } else if (s.dest == Dest::kFontTable) {
      s.dest = Dest::kFontEntry;
      StartFont(0);
    } else if (s.dest == Dest::kFontEntry) {
      s.dest = Dest::kIgnore;  // \panose, \falt, ...: the entry goes on after it
    }
  }

  void GroupClose() override {
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    // A closing brace too many is ignored.
    if (states_.size() <= 1) return;
    // Taken off the stack before Closed runs, so that back() is the parent there.
    GroupState closed = std::move(states_.back());
    states_.pop_back();
    Closed(closed);
  }

  void Text(std::string_view utf8, bool wellFormed) override {
    GroupState& s = states_.back();
    switch (s.dest) {
      case Dest::kBody: BodyText(utf8, wellFormed); break;
      case Dest::kFontEntry:
      case Dest::kFontTable:
        for (char c : utf8) {
          if (c == ';') {
            FinishFont();
          } else if (haveFont_ && font_.name.size() < kMaxNameLength) {
            font_.name.push_back(c);
          }
        }
        break;
      case Dest::kColorTable:
        for (char c : utf8)
          if (c == ';' && doc_->colors.size() < kMaxTableEntries) {
            doc_->colors.push_back(color_);
            color_ = Color();
          }
        break;
      case Dest::kStyleEntry:
        if (!styles_.empty()) AppendCapped(&styles_.back().name, utf8);
        break;
      case Dest::kLevelText:
        if (!lists_.empty() && !lists_.back().levels.empty())
          AppendCapped(&lists_.back().levels.back().text, utf8);
        break;
      case Dest::kFieldInst:
        if (s.field >= 0) AppendCapped(&fields_[s.field].instruction, utf8);
        break;
      case Dest::kBookmark: AppendCapped(&bookmark_, utf8); break;
      case Dest::kLegacyText: AppendCapped(&legacy_.textBefore, utf8); break;
      case Dest::kTitle: AppendCapped(&doc_->title, utf8); break;
      case Dest::kShapeProperty: AppendCapped(&shapeProperty_, utf8); break;
      default: break;
    }
  }

  void RawBytes(const char* bytes, size_t n) override {
    // GroupOpen clears pictureGroup, so data in a group nested inside the \pict is not taken for
    // the picture's.
    if (!states_.back().pictureGroup || picture_.broken) return;
    std::string& out = picture_.bytes;
    const size_t at = out.size();
    // A pending digit and 5 new ones make 3 bytes, and 5 / 2 + 1 is 3. The surplus is cut off
    // after the loop.
    out.resize(at + n / 2 + 1);  // at most this many bytes come of them
    char* to = &out[at];
    int nibble = picture_.nibble;
    for (size_t i = 0; i < n; ++i) {
      const int v = kHexDigits.value[static_cast<unsigned char>(bytes[i])];
      if (v < 0) {
        if (v == kHexBlank) continue;
        // The rest of the picture's data is ignored from here on, and FinishPicture drops the
        // picture.
        picture_.broken = true;  // not hex: nothing of it is believed
        out.resize(at);
        return;
      }
      if (nibble < 0) {
        nibble = v;
      } else {
        *to++ = static_cast<char>(nibble << 4 | v);
        nibble = -1;
      }
    }
    // Carried to the next call: "7" at the end of one piece and "F" at the start of the next make
    // the byte 7F.
    picture_.nibble = nibble;
    out.resize(static_cast<size_t>(to - out.data()));
  }

  // These bytes are the data itself and need no hex decoding.
  void Binary(const char* bytes, size_t n) override {
    if (states_.back().pictureGroup && !picture_.broken) picture_.bytes.append(bytes, n);
  }

  // Kept as the hyphen where no line breaks.
  uint32_t NonBreakingHyphen() const override { return 0x2011; }

  WordAction Word(const ControlWord& w) override {
    const WordEntry* e = FindWord(w);
    if (e == nullptr) {
      // The many border styles (\brdrtriple, \brdrwavy, ...) all draw one.
      if (w.length > 4 && std::memcmp(w.name, "brdr", 4) == 0) BorderOn(&states_.back().para);
      return WordAction::kUnknown;
    }
    // After \* a word that is no destination is one this reader does not
    // know as such: the group is skipped, as a reader skips unknown ones.
    GroupState& s = states_.back();
    if (w.starred && !IsDestination(e->word, s.dest)) return WordAction::kSkipGroup;
    // The group's format number holds while its format does.
    if (ChangesCharFormat(e->word)) s.formatKnown = false;
    const int param = w.param;
    const int on = !w.hasParam || param != 0;
    CharFormat& chr = s.chr;
    ParaState& para = s.para;
    switch (e->word) {
      // ---- structure
      case W::kPar:
      case W::kSect:
        if (s.dest == Dest::kBody) EndParagraph(para.tableDepth);
        break;
      case W::kPage:
        if (s.dest == Dest::kBody) {
          EndParagraph(para.tableDepth);
          pageBreak_ = true;
        }
        break;
      case W::kLine:
        if (s.dest == Dest::kBody) AddInline(InlineKind::kLineBreak);
        break;
      case W::kTab:
        if (s.dest == Dest::kBody) AddInline(InlineKind::kTab);
        break;
      case W::kOptionalHyphen:
        // Kept as the soft hyphen, which the browser shows where it breaks the word.
        if (s.dest == Dest::kBody) BodyText("\xC2\xAD", true);
        break;
      case W::kCell:
      case W::kNestCell:
        if (s.dest == Dest::kBody) EndCell(std::max(1, para.tableDepth));
        break;
      case W::kRow:
      case W::kNestRow: EndRow(std::max(1, para.tableDepth)); break;
      case W::kPard:
        para = ParaState();
        legacy_ = LegacyList();
        if (border_ != kRowBorders && (border_ & kParagraphBorders)) border_ = 0;
        break;
      case W::kPlain: {
        chr = CharFormat();
        s.language = 0;
        SetFontCodePage(doc_->defaultFont);
        break;
      }
      // ---- character format
      case W::kB: chr.bold = on; break;
      case W::kI: chr.italic = on; break;
      case W::kUl: chr.underline = on ? Underline::kSingle : Underline::kNone; break;
      case W::kUlNone: chr.underline = Underline::kNone; break;
      case W::kUlDb: chr.underline = Underline::kDouble; break;
      case W::kUlD: chr.underline = Underline::kDotted; break;
      case W::kUlDash: chr.underline = Underline::kDashed; break;
      case W::kUlWave: chr.underline = Underline::kWave; break;
      case W::kUlTh: chr.underline = Underline::kThick; break;
      case W::kUlW: chr.underline = Underline::kWords; break;
      case W::kStrike:
      case W::kStrikeD: chr.strike = on; break;
      case W::kSuper: chr.baseline = Baseline::kSuper; break;
      case W::kSub: chr.baseline = Baseline::kSub; break;
      case W::kNoSuperSub: chr.baseline = Baseline::kNormal; break;
      case W::kUp: chr.baseline = on ? Baseline::kSuper : Baseline::kNormal; break;
      case W::kDn: chr.baseline = on ? Baseline::kSub : Baseline::kNormal; break;
      case W::kCaps: chr.caps = on; break;
      case W::kScaps: chr.smallCaps = on; break;
      case W::kV: chr.hidden = on; break;
      case W::kF:
        if (s.dest == Dest::kFontEntry || s.dest == Dest::kFontTable) {
          if (s.dest == Dest::kFontTable) StartFont(param);  // entries without groups
          font_.number = param;
        } else if (s.dest == Dest::kListLevel && !lists_.empty() && !lists_.back().levels.empty()) {
          lists_.back().levels.back().font = param;
        } else {
          chr.font = param;
          SetFontCodePage(param);
        }
        break;
      case W::kFs: chr.halfPoints = param > 0 && param <= 3276 ? param : 0; break;
      case W::kCf: chr.color = std::max(0, param); break;
      case W::kCb: chr.background = std::max(0, param); break;
      case W::kHighlight: chr.highlight = std::max(0, param); break;
      // ---- paragraph format
      case W::kQl: para.align = Align::kLeft; break;
      case W::kQc: para.align = Align::kCenter; break;
      case W::kQr: para.align = Align::kRight; break;
      case W::kQj: para.align = Align::kJustify; break;
      case W::kLi: para.leftIndent = Clamp(param); break;
      case W::kRi: para.rightIndent = Clamp(param); break;
      case W::kFi: para.firstIndent = Clamp(param); break;
      case W::kSb: para.spaceBefore = Clamp(param); break;
      case W::kSa: para.spaceAfter = Clamp(param); break;
      case W::kSl: para.lineSpacing = Clamp(param); break;
      case W::kSlMult: para.lineMultiple = on; break;
      case W::kS:
        if (s.dest == Dest::kStyleEntry && !styles_.empty())
          styles_.back().number = param;
        else if (s.dest != Dest::kStylesheet)  // between entries a style is nobody's
          ApplyParagraphStyle(param, &s);
        break;
      case W::kOtherStyle:  // \ds, \ts: section and table styles, not a paragraph's
        if (s.dest == Dest::kStyleEntry && !styles_.empty()) styles_.back().paragraphStyle = false;
        break;
      case W::kCharStyle:
        if (s.dest == Dest::kStyleEntry && !styles_.empty()) {
          Style& st = styles_.back();
          st.paragraphStyle = false;
          st.characterStyle = true;
          st.number = param;
        } else if (s.dest != Dest::kStylesheet) {
          ApplyCharacterStyle(param, &s);
        }
        break;
      case W::kOutlineLevel:
        if (s.dest == Dest::kStyleEntry && !styles_.empty())
          styles_.back().outlineLevel = param;
        else
          para.outlineLevel = param;
        break;
      case W::kLs:
        if (s.dest == Dest::kOverride)
          override_.second = param;
        else
          para.listOverride = param;
        break;
      case W::kIlvl: para.listLevel = std::min(std::max(param, 0), kMaxListLevel); break;
      case W::kIntbl: para.tableDepth = std::max(para.tableDepth, 1); break;
      case W::kItap: para.tableDepth = std::min(std::max(param, 0), kMaxTableDepth); break;
      case W::kPageBb: pageBreak_ = pageBreak_ || on; break;
      // ---- tables
      case W::kTrowd:
        RowDefs(para.tableDepth).clear();
        cellDef_ = Cell();
        rowBorders_ = false;
        border_ = 0;
        break;
      case W::kCellx: {
        cellDef_.right = Clamp(param);
        if (rowBorders_) cellDef_.borders = kBorderTop | kBorderLeft | kBorderBottom | kBorderRight;
        std::vector<Cell>& defs = RowDefs(para.tableDepth);
        if (defs.size() < kMaxTableEntries) defs.push_back(std::move(cellDef_));
        cellDef_ = Cell();
        border_ = 0;
        break;
      }
      case W::kClmgf: cellDef_.mergeFirst = true; break;
      case W::kClmrg: cellDef_.merged = true; break;
      case W::kClvmgf: cellDef_.vMergeFirst = true; break;
      case W::kClvmrg: cellDef_.vMerged = true; break;
      case W::kClcbpat: cellDef_.shading = std::max(0, param); break;
      case W::kClbrdrt: border_ = kBorderTop; break;
      case W::kClbrdrl: border_ = kBorderLeft; break;
      case W::kClbrdrb: border_ = kBorderBottom; break;
      case W::kClbrdrr: border_ = kBorderRight; break;
      case W::kTrbrdr: border_ = kRowBorders; break;
      case W::kBrdrSide: border_ = static_cast<uint8_t>(kParagraphBorders | e->value); break;
      case W::kBrdrOn: BorderOn(&para); break;
      case W::kBrdrNone:
        if (border_ == kRowBorders) break;
        if (border_ & kParagraphBorders)
          para.borders &= static_cast<uint8_t>(~border_);
        else
          cellDef_.borders &= static_cast<uint8_t>(~border_);
        break;
      case W::kBrdrColor:
        if (border_ != kRowBorders && (border_ & kParagraphBorders))
          para.borderColor = std::max(0, param);
        break;
      case W::kBrdrWidth:
        if (border_ != kRowBorders && (border_ & kParagraphBorders))
          para.borderWidth = std::min(std::max(param, 0), 255);
        break;
      case W::kCbPat: para.shading.background = std::max(0, param); break;
      case W::kCfPat: para.shading.pattern = std::max(0, param); break;
      case W::kShading: para.shading.percent = std::min(std::max(param, 0), 10000); break;
      // ---- destinations
      case W::kFontTable: s.dest = Dest::kFontTable; break;
      case W::kColorTable:
        s.dest = Dest::kColorTable;
        color_ = Color();
        break;
      case W::kStylesheet:
        // The document's tables stand in the body, not inside one another
        // (readers skip the font and colour tables whole).
        // The first style sheet is the document's; another is skipped.
        if (s.dest != Dest::kBody) break;
        if (styleSheetSeen_) return WordAction::kSkipGroup;
        styleSheetSeen_ = true;
        s.dest = Dest::kStylesheet;
        break;
      case W::kListTable: s.dest = Dest::kListTable; break;
      case W::kList:
        if (s.dest != Dest::kListTable) break;  // a list only in the list table
        if (lists_.size() >= kMaxTableEntries) return WordAction::kSkipGroup;
        s.dest = Dest::kList;
        lists_.emplace_back();
        break;
      case W::kListLevel:
        if (s.dest != Dest::kList) break;
        if (lists_.empty() || lists_.back().levels.size() > kMaxListLevel)
          return WordAction::kSkipGroup;
        s.dest = Dest::kListLevel;
        lists_.back().levels.emplace_back();
        break;
      case W::kLevelText:
        if (s.dest != Dest::kListLevel) break;
        s.dest = Dest::kLevelText;
        break;
      case W::kListId:
        if (s.dest == Dest::kList && !lists_.empty())
          lists_.back().id = param;
        else if (s.dest == Dest::kOverride)
          override_.first = param;
        break;
      case W::kLevelNfc:
        if (s.dest == Dest::kListLevel && !lists_.empty() && !lists_.back().levels.empty())
          lists_.back().levels.back().style = StyleOfNfc(param);
        break;
      case W::kLevelStartAt:
        if (s.dest == Dest::kListLevel && !lists_.empty() && !lists_.back().levels.empty())
          lists_.back().levels.back().start = param;
        break;
      case W::kOverrideTable: s.dest = Dest::kOverrideTable; break;
      case W::kOverride:
        if (s.dest != Dest::kOverrideTable) break;
        s.dest = Dest::kOverride;
        override_ = {0, 0};
        break;
      case W::kPict:
        if (s.dest != Dest::kBody && !s.shapeInstance && !s.picturesOnly)
          return WordAction::kSkipGroup;
        s.dest = Dest::kIgnore;
        s.pictureGroup = true;
        picture_ = PictureInProgress();
        return WordAction::kReadRaw;
      case W::kShpPict:
        s.shapePictureGroup = true;
        if (s.dest == Dest::kBody && w.starred) PicturesOnly(&s);
        break;
      case W::kShp:
        if (s.dest == Dest::kBody) s.shapeGroup = true;
        std::fill(std::begin(shapeBounds_), std::end(shapeBounds_), 0);
        break;
      case W::kShpInst:
        // The shape's properties are nobody's text; its picture (in the
        // property "pib") is the note's.
        if (states_.size() < 2 || !states_[states_.size() - 2].shapeGroup)
          return w.starred ? WordAction::kSkipGroup : WordAction::kHandled;
        s.dest = Dest::kIgnore;
        s.shapeInstance = true;
        break;
      case W::kShpRslt:
        // What the writer drew for readers without shapes: only when the
        // shape gave no picture and no text.
        if (states_.size() >= 2 &&
            (states_[states_.size() - 2].pictureFound || states_[states_.size() - 2].textFound))
          return WordAction::kSkipGroup;
        break;
      case W::kNonShpPict:
        // The fallback a word processor writes for readers without the
        // picture above: only when that one gave nothing.
        if (shapePictureRead_) return WordAction::kSkipGroup;
        s.fallbackPictureGroup = true;
        if (s.dest == Dest::kBody) PicturesOnly(&s);
        break;
      case W::kField:
        // Fields nest as their groups do: the entries of ended fields are
        // used again (a note may hold many links, one field each).
        if (s.dest != Dest::kBody || openFields_ >= kMaxTableEntries) break;
        if (openFields_ == fields_.size()) fields_.emplace_back();
        fields_[openFields_].instruction.clear();
        fields_[openFields_].link = -1;
        s.field = static_cast<int>(openFields_++);
        s.fieldGroup = true;
        break;
      case W::kFldInst:
        if (s.field < 0) return WordAction::kSkipGroup;
        s.dest = Dest::kFieldInst;
        break;
      case W::kFldRslt:
        if (s.field >= 0) {
          Field& f = fields_[s.field];
          const std::string target = HyperlinkTarget(f.instruction);
          if (!target.empty() && f.link < 0 && doc_->links.size() < kMaxTableEntries) {
            doc_->links.push_back(target);
            f.link = static_cast<int>(doc_->links.size()) - 1;
          }
          s.link = f.link >= 0 ? f.link : kFieldResult;
          s.resultGroup = true;
          f.resultTextAt = doc_->text.size();
        }
        break;
      case W::kFootnote:
        if (s.footnoteGroup) break;  // the group is a footnote already
        if (s.dest != Dest::kBody || flows_.size() >= kMaxFlows ||
            doc_->footnotes.size() >= kMaxTableEntries) {
          return WordAction::kSkipGroup;
        }
        StartFootnote();
        s.footnoteGroup = true;
        s.para = ParaState();
        break;
      case W::kChftn: break;  // the number is ours
      case W::kBkmkStart:
        if (s.dest != Dest::kBody) return WordAction::kSkipGroup;
        s.dest = Dest::kBookmark;
        bookmark_.clear();
        break;
      case W::kPn:
        s.dest = Dest::kLegacyList;
        // A list after \pard is another list: its numbers start anew.
        if (!legacy_.active) legacy_.id = --lastLegacyId_;
        legacy_.active = true;
        break;
      case W::kPnTxt:
        if (s.dest != Dest::kLegacyList) return WordAction::kSkipGroup;
        s.dest = Dest::kLegacyText;
        legacy_.textBefore.clear();
        break;
      case W::kPnText: return WordAction::kSkipGroup;  // the marker as text: the page makes its own
      case W::kInfo: s.dest = Dest::kIgnore; break;
      case W::kTitle:
        if (s.dest != Dest::kIgnore) return WordAction::kSkipGroup;
        s.dest = Dest::kTitle;
        doc_->title.clear();
        break;
      case W::kResult: break;  // the group's text is body text
      case W::kNestTableProps:
        // A nested row's properties and its end, and no text (without the
        // \* a reader that does not know it shows what it holds).
        if (w.starred) s.dest = Dest::kIgnore;
        break;
      case W::kSkip: return WordAction::kSkipGroup;
      // ---- the document's tables
      case W::kDeff:
        // The header's: text already read in the default font keeps it.
        if (!defaultFontSet_) doc_->defaultFont = param;
        defaultFontSet_ = true;
        break;
      case W::kDefLang:
        if (reader_->Depth() == 1 && w.hasParam) defaultLanguage_ = param;
        break;
      case W::kLang: s.language = param; break;
      case W::kFcharset:
        if (s.dest == Dest::kFontEntry || s.dest == Dest::kFontTable)
          font_.codePage = CodePageOfCharset(param);
        break;
      case W::kFamily:
        if (s.dest == Dest::kFontEntry || s.dest == Dest::kFontTable)
          font_.family = static_cast<Font::Family>(e->value);
        break;
      case W::kRed: SetColor(&Color::r, param); break;
      case W::kGreen: SetColor(&Color::g, param); break;
      case W::kBlue: SetColor(&Color::b, param); break;
      // ---- pictures
      case W::kPngBlip: picture_.announced = Picture::kPng; break;
      case W::kJpegBlip: picture_.announced = Picture::kJpeg; break;
      case W::kEmfBlip: picture_.announced = Picture::kEmf; break;
      case W::kWmf: picture_.announced = Picture::kWmf; break;
      case W::kDib:
        picture_.announced = Picture::kBmp;
        picture_.dib = true;
        break;
      case W::kOtherBlip: picture_.announced = Picture::kOther; break;
      case W::kPicW: picture_.picw = param; break;
      case W::kPicH: picture_.pich = param; break;
      case W::kPicWGoal: picture_.goalw = param; break;
      case W::kPicHGoal: picture_.goalh = param; break;
      case W::kPicScaleX: picture_.scalex = param; break;
      case W::kPicScaleY: picture_.scaley = param; break;
      // ---- legacy lists
      case W::kPnLvlBlt:
        legacy_.bullet = true;
        legacy_.level = 0;
        break;
      case W::kPnLvlBody:
        legacy_.bullet = false;
        legacy_.level = 0;
        break;
      case W::kPnLvlCont: legacy_.active = false; break;
      case W::kPnLvl: legacy_.level = std::min(std::max(param - 1, 0), kMaxListLevel); break;
      case W::kPnDec: legacy_.style = NumberStyle::kDecimal; break;
      case W::kPnUcRm: legacy_.style = NumberStyle::kUpperRoman; break;
      case W::kPnLcRm: legacy_.style = NumberStyle::kLowerRoman; break;
      case W::kPnUcLtr: legacy_.style = NumberStyle::kUpperAlpha; break;
      case W::kPnLcLtr: legacy_.style = NumberStyle::kLowerAlpha; break;
      case W::kPnStart: legacy_.start = param; break;
      case W::kPnF:
        legacy_.font = param;
        if (s.dest == Dest::kLegacyList) SetFontCodePage(param);  // for the \pntxtb inside
        break;
      // ---- text boxes, frames and endnotes
      case W::kFrame:
        para.frame = true;
        if (e->value == 1) para.frameWidth = std::min(std::max(param, 0), 31680);
        break;
      case W::kShpBound:
        if (s.shapeInstance) shapeBounds_[e->value] = Clamp(param);
        break;
      case W::kShpTxt:
        // A shape's text, shown where the shape stands. Outside a shape:
        // text of the body, or nobody's after \*.
        if (s.shapeInstance)
          StartBox(&s, shapeBounds_[2] - shapeBounds_[0]);
        else if (w.starred)
          return WordAction::kSkipGroup;
        break;
      case W::kShpPropName:
        if (!s.shapeInstance) break;
        s.dest = Dest::kShapeProperty;
        shapeProperty_.clear();
        break;
      case W::kShpPropValue:
        // The text a shape draws as letters (an office suite writes its
        // shapes' text so) is the shape's text box.
        if (s.shapeInstance && textops::AsciiEqualNoCase(shapeProperty_, "gtextUNICODE"))
          StartBox(&s, shapeBounds_[2] - shapeBounds_[0]);
        break;
      case W::kDo:
        // A drawing object: properties, and maybe a text box. Without \*
        // (where readers show what it holds) its other text is body text.
        if (s.dest != Dest::kBody) return WordAction::kSkipGroup;
        if (w.starred) s.dest = Dest::kIgnore;
        s.drawingObject = true;
        drawingWidth_ = 0;
        drawingBox_ = 0;
        break;
      case W::kDpxSize:
        // Written after the text box, as often as before it.
        if (!s.drawingObject) break;
        drawingWidth_ = Clamp(param);
        if (drawingBox_ != 0 && doc_->boxes[drawingBox_ - 1].width == 0)
          doc_->boxes[drawingBox_ - 1].width = std::max(drawingWidth_, 0);
        break;
      case W::kDpTxbxText:
        if (s.drawingObject) StartBox(&s, drawingWidth_);
        break;
      case W::kFtnAlt:
        if (CurrentFlow().footnote >= 0) doc_->endnote[CurrentFlow().footnote] = true;
        break;
      case W::kAftnStyle: doc_->endnoteStyle = static_cast<NumberStyle>(e->value); break;
      case W::kAftnStart: doc_->endnoteStart = std::min(std::max(param, 0), 32767); break;
    }
    return WordAction::kHandled;
  }

 private:
  // 22 * 1440 = 31680 twips; \li40000 becomes 31680 and \fi-40000 becomes -31680.
  static int Clamp(int v) { return std::min(std::max(v, -31680), 31680); }  // 22 inches

  void ApplyParagraphStyle(int number, GroupState* s) {
    ParaState& para = s->para;
    auto it = styleIndex_.find(number);
    if (it != styleIndex_.end()) {
      const Style& st = styles_[it->second];
      const ParaState kept = para;
      para = st.para;
      para.outlineLevel = -1;  // the style's own is found through its number
      para.listOverride = kept.listOverride;
      para.listLevel = kept.listLevel;
      para.tableDepth = kept.tableDepth;
      s->chr = st.chr;
      s->language = st.language;
      SetFontCodePage(s->chr.font);
    }
    para.style = number;
  }

  // A character style's formats, over the run's: the words after \csN in
  // the run win, as they come later.
  void ApplyCharacterStyle(int number, GroupState* s) {
    auto it = charStyleIndex_.find(number);
    if (it == charStyleIndex_.end()) return;
    const Style& st = styles_[it->second];
    CharFormat& chr = s->chr;
    // Takes a field only where the entry's final value differs from the one it began with: a style
    // that sets bold adds it, and one that says nothing of italic leaves the run's italic as it
    // is.
    const auto take = [&](auto CharFormat::*field) {
      if (st.chr.*field != st.chrBase.*field) chr.*field = st.chr.*field;
    };
    take(&CharFormat::bold);
    take(&CharFormat::italic);
    take(&CharFormat::strike);
    take(&CharFormat::caps);
    take(&CharFormat::smallCaps);
    take(&CharFormat::hidden);
    take(&CharFormat::underline);
    take(&CharFormat::baseline);
    take(&CharFormat::halfPoints);
    take(&CharFormat::color);
    take(&CharFormat::background);
    take(&CharFormat::highlight);
    // Apart from the others because a new font also changes the code page of the text that
    // follows.
    if (st.chr.font != st.chrBase.font) {
      chr.font = st.chr.font;
      SetFontCodePage(chr.font);
    }
  }

  // \*\shppict and \nonshppict hold a picture for the note, and no text
  // (a reader that knows neither skips both).
  static void PicturesOnly(GroupState* s) {
    s->dest = Dest::kIgnore;
    s->picturesOnly = true;
  }

  // A border style word: the border named last is drawn.
  void BorderOn(ParaState* para) {
    if (border_ == kRowBorders)
      rowBorders_ = true;
    else if (border_ & kParagraphBorders)
      para->borders |= border_ & 0x0F;
    else
      cellDef_.borders |= border_;
  }

  void SetColor(uint8_t Color::*component, int value) {
    // \red, \green and \blue count only in the colour table. Values are held within 0 to 255, so
    // \red300 gives 255.
    if (states_.back().dest != Dest::kColorTable) return;
    color_.*component = static_cast<uint8_t>(std::min(std::max(value, 0), 255));
    color_.automatic = false;
  }

  // Every run asks for its font, and runs of one font follow each other:
  // the last answer is kept until the font table changes.
  const Font* FindFont(int number) {
    // A font that was not found is remembered too, as null. The pointer goes into doc_->fonts and
    // would not survive the list's growth.
    if (fontCacheValid_ && fontCacheNumber_ == number) return fontCache_;
    auto it = fontIndex_.find(number);
    fontCache_ = it == fontIndex_.end() ? nullptr : &doc_->fonts[it->second];
    fontCacheNumber_ = number;
    fontCacheValid_ = true;
    return fontCache_;
  }

  void SetFontCodePage(int number) {
    const Font* f = FindFont(number);
    // 0 stands for no code page of the font's own: the document's applies.
    reader_->SetGroupCodePage(f ? f->codePage : 0);
  }

  void StartFont(int number) {
    // A font still open, in a table without groups, is stored before the next one begins.
    if (haveFont_) FinishFont();
    font_ = Font();
    font_.number = number;
    haveFont_ = true;
  }

  void FinishFont() {
    if (!haveFont_) return;
    haveFont_ = false;
    fontCacheValid_ = false;
    if (doc_->fonts.size() >= kMaxTableEntries) return;
    // Symbol fonts by name as well: writers do not always give charset 2.
    if (textops::AsciiEqualNoCase(font_.name, "Symbol")) font_.codePage = kCodePageSymbol;
    if (textops::AsciiEqualNoCase(font_.name, "Wingdings")) font_.codePage = kCodePageWingdings;
    // A font is what its first entry says: text already read in it keeps
    // its meaning.
    if (fontIndex_.count(font_.number) != 0) return;
    fontIndex_[font_.number] = doc_->fonts.size();
    doc_->fonts.push_back(font_);
  }

  std::vector<Cell>& RowDefs(int depth) {
    // Depths 0 and 1 share the first list, so a \trowd that comes before its \intbl still
    // describes the row of that table.
    const int d = std::min(std::max(depth, 1), kMaxTableDepth);
    if (rowDefs_.size() < static_cast<size_t>(d)) rowDefs_.resize(d);
    return rowDefs_[d - 1];
  }

  void Closed(GroupState& closed) {
    GroupState& parent = states_.back();
    switch (closed.dest) {
      case Dest::kFontEntry: FinishFont(); break;
      case Dest::kStyleEntry:
        if (!styles_.empty()) {
          Style& st = styles_.back();
          while (!st.name.empty() && (st.name.back() == ';' || st.name.back() == ' '))
            st.name.pop_back();
          st.halfPoints = closed.chr.halfPoints;
          st.language = closed.language;
          st.para = closed.para;
          st.chr = closed.chr;
          if (st.paragraphStyle) styleIndex_[st.number] = styles_.size() - 1;
          if (st.characterStyle) charStyleIndex_[st.number] = styles_.size() - 1;
        }
        break;
      case Dest::kFontTable: FinishFont(); break;
      case Dest::kOverride: overrideIndex_.emplace(override_.second, override_.first); break;
      case Dest::kList:
        if (!lists_.empty()) listIndex_.emplace(lists_.back().id, lists_.size() - 1);
        break;
      case Dest::kBookmark:
        if (!bookmark_.empty()) {
          Inline in;
          in.kind = InlineKind::kBookmark;
          in.begin = static_cast<uint32_t>(doc_->text.size());
          doc_->text += SanitizeUtf8(bookmark_);
          in.length = static_cast<uint32_t>(doc_->text.size() - in.begin);  // the name is capped
          PushInline(std::move(in));
        }
        break;
      default: break;
    }
    if (closed.pictureGroup) FinishPicture(closed, parent);
    if (closed.shapePictureGroup) shapePictureRead_ = closed.pictureFound;
    if (closed.fallbackPictureGroup) shapePictureRead_ = false;
    if (closed.pictureFound &&
        (parent.shapePictureGroup || parent.shapeGroup || parent.shapeInstance))
      parent.pictureFound = true;
    if (closed.footnoteGroup) PopFlow();
    if (closed.boxGroup && EndBox()) closed.textFound = true;
    if (closed.textFound && (parent.shapeGroup || parent.shapeInstance)) parent.textFound = true;
    if (closed.resultGroup && closed.field >= 0 &&
        doc_->text.size() > fields_[closed.field].resultTextAt)
      fields_[closed.field].resultShown = true;
    if (closed.fieldGroup) {
      FinishSymbolField(closed);
      openFields_ = std::min(openFields_, static_cast<size_t>(closed.field));
    }
  }

  // A SYMBOL field shows its character where it ends, unless its result
  // showed one already: in the font the field names (where the font table
  // has it), at the size it gives.
  void FinishSymbolField(const GroupState& closed) {
    const Field& f = fields_[closed.field];
    SymbolInstruction symbol;
    if (f.resultShown || !ParseSymbol(f.instruction, &symbol)) return;
    const Font* font = nullptr;
    for (const Font& candidate : doc_->fonts)
      if (textops::AsciiEqualNoCase(candidate.name, symbol.font)) {
        font = &candidate;
        break;
      }
    int codePage = font ? font->codePage : 0;
    if (codePage == 0 && textops::AsciiEqualNoCase(symbol.font, "Symbol"))
      codePage = kCodePageSymbol;
    if (codePage == 0 && textops::AsciiEqualNoCase(symbol.font, "Wingdings"))
      codePage = kCodePageWingdings;
    const uint32_t n = symbol.number;
    const bool fontByte = n <= 0xFF || (n >= 0xF020 && n <= 0xF0FF);
    uint32_t cp;
    if ((codePage == kCodePageSymbol || codePage == kCodePageWingdings) && fontByte) {
      cp = SymbolFontChar(codePage, static_cast<unsigned char>(n & 0xFF));
    } else if (symbol.unicode || n < 0x80 || n > 0xFF) {
      cp = n;
    } else {
      const uint16_t* table =
          SingleByteTable(codePage > 0 ? codePage : reader_->DocumentCodePage());
      cp = (table ? table : WesternTable())[n - 0x80];
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return;  // a control shows nothing
    std::string utf8;
    AppendUtf8(cp, &utf8);
    utf8 = WithoutPrivateUse(SanitizeUtf8(utf8), font);
    CharFormat chr = closed.chr;
    if (font) chr.font = font->number;
    if (symbol.points > 0) chr.halfPoints = std::min(symbol.points * 2, 3276);
    Inline in;
    in.begin = static_cast<uint32_t>(doc_->text.size());
    doc_->text += utf8;
    in.length = static_cast<uint32_t>(utf8.size());
    in.format = FormatId(chr);
    in.ref = kSymbolField;
    PushInline(std::move(in));
  }

  // A text box's text goes into a flow of its own (as deep as footnotes
  // may go; deeper, it stays in the flow it stands in).
  void StartBox(GroupState* s, int width) {
    s->dest = Dest::kBody;
    if (flows_.size() >= kMaxFlows || doc_->boxes.size() >= kMaxTableEntries) return;
    Box box;
    box.kind = Box::kTextBox;
    box.width = std::max(width, 0);
    doc_->boxes.push_back(box);
    s->para = ParaState();
    s->boxGroup = true;
    EnterFlow(-1);
    flows_.back().box = static_cast<uint32_t>(doc_->boxes.size());
    drawingBox_ = s->drawingObject ? flows_.back().box : 0;
  }

  // Ends a text box's flow: its blocks wait for the paragraph it stood in.
  // False when it held nothing.
  bool EndBox() {
    EndParagraphIfContent(0);
    CloseTablesDeeperThan(0);
    PlaceBoxes(0);
    std::vector<Block> blocks = std::move(CurrentFlow().own);
    const uint32_t number = CurrentFlow().box;
    LeaveFlow();
    if (blocks.empty()) return false;
    Flow& flow = CurrentFlow();
    std::vector<Block>& waiting = flow.paragraphHasContent ? flow.boxesAfter : flow.boxesBefore;
    for (Block& b : blocks) {
      if (!b.table) b.paragraph.box = number;
      waiting.push_back(std::move(b));
    }
    return true;
  }

  // The text boxes that wait in the current flow, placed at `depth`.
  void PlaceBoxes(int depth) {
    PlaceBoxes(&CurrentFlow().boxesBefore, depth);
    PlaceBoxes(&CurrentFlow().boxesAfter, depth);
  }
  void PlaceBoxes(std::vector<Block>* boxes, int depth) {
    if (boxes->empty()) return;
    std::vector<Block> placed = std::move(*boxes);
    boxes->clear();
    for (Block& b : placed) Place(std::move(b), depth);
  }

  void FinishPicture(const GroupState& closed, GroupState& parent) {
    PictureInProgress& p = picture_;
    if (p.broken || p.bytes.empty() || doc_->pictures.size() >= kMaxTableEntries) return;
    Picture pic;
    pic.format = SniffFormat(p.bytes, p.announced);
    if (pic.format == Picture::kOther) return;  // nothing a browser or a reader could open
    if (p.dib && pic.format == Picture::kBmp && !DibToBmp(&p.bytes)) return;
    pic.bytes = std::move(p.bytes);
    // The display size: the goal size in twips, scaled; without one, the
    // picture's own size (pixels for bitmaps).
    // Without a goal size: a bitmap's \picw, \pich are pixels, a
    // metafile's hundredths of a millimetre (1440 twips are 2540 of them).
    const bool metafile = pic.format == Picture::kWmf || pic.format == Picture::kEmf;
    const auto own = [&](int64_t v) { return metafile ? v * 1440 / 2540 : v * 15; };
    // A picture of a shape without a goal size is as large as the shape.
    const int64_t shapeW = closed.shapeInstance ? int64_t{shapeBounds_[2]} - shapeBounds_[0] : 0;
    const int64_t shapeH = closed.shapeInstance ? int64_t{shapeBounds_[3]} - shapeBounds_[1] : 0;
    pic.widthPx = p.goalw > 0  ? ToPixels(p.goalw, p.scalex)
                  : shapeW > 0 ? ToPixels(shapeW, 100)
                               : ToPixels(own(p.picw), p.scalex);
    pic.heightPx = p.goalh > 0  ? ToPixels(p.goalh, p.scaley)
                   : shapeH > 0 ? ToPixels(shapeH, 100)
                                : ToPixels(own(p.pich), p.scaley);
    if (pic.widthPx == 0 || pic.heightPx == 0) pic.widthPx = pic.heightPx = 0;
    pic.link = closed.link;
    doc_->pictures.push_back(std::move(pic));
    Inline in;
    in.kind = InlineKind::kPicture;
    in.format = FormatId(closed.chr);
    in.ref = static_cast<int>(doc_->pictures.size()) - 1;
    PushInline(std::move(in));
    if (parent.shapePictureGroup || parent.shapeGroup || parent.shapeInstance)
      parent.pictureFound = true;
  }

  void StartFootnote() {
    doc_->footnotes.emplace_back();
    doc_->endnote.push_back(false);
    Inline ref;
    ref.kind = InlineKind::kFootnoteRef;
    ref.format = FormatId(states_.back().chr);
    ref.ref = static_cast<int>(doc_->footnotes.size()) - 1;
    PushInline(std::move(ref));
    EnterFlow(static_cast<int>(doc_->footnotes.size()) - 1);
  }

  void PopFlow() {
    if (flows_.size() <= 1) return;
    EndParagraphIfContent(0);
    PlaceBoxes(0);
    CloseTablesDeeperThan(0);
    LeaveFlow();
  }

  Flow& CurrentFlow() { return flows_.back(); }
  void EnterFlow(int footnote) {
    Flow& outer = flows_.back();
    outer.legacy = std::move(legacy_);
    outer.frameBox = frameBox_;
    legacy_ = LegacyList();
    frameBox_ = 0;
    flows_.emplace_back(footnote);
  }
  void LeaveFlow() {
    flows_.pop_back();
    legacy_ = std::move(flows_.back().legacy);
    frameBox_ = flows_.back().frameBox;
  }
  // Looked up each time: the list of footnotes grows while flows are open.
  std::vector<Block>& BlocksOf(Flow& flow) {
    if (flow.box != 0) return flow.own;
    return flow.footnote < 0 ? doc_->blocks : doc_->footnotes[flow.footnote];
  }

  void BodyText(std::string_view utf8, bool wellFormed) {
    GroupState& s = states_.back();
    if (!languageKnown_) {
      // The language of the first text (in the body, not a footnote).
      languageKnown_ = true;
      firstLanguage_ = s.language;
    }
    const Font* f = FindFont(s.chr.font);
    shapePictureRead_ = false;
    std::string& text = doc_->text;
    const size_t begin = text.size();
    if (IsSymbolFont(f))
      text += SymbolText(utf8, f->codePage);
    else if (wellFormed || IsValidUtf8(utf8))
      text += utf8;
    else
      text += SanitizeUtf8(utf8);
    const size_t length = text.size() - begin;
    if (!s.formatKnown) {
      s.formatId = FormatId(s.chr);
      s.formatKnown = true;
    }
    const uint32_t format = s.formatId;
    std::vector<Inline>& inlines = CurrentFlow().runs;
    if (!inlines.empty()) {
      Inline& last = inlines.back();
      if (last.kind == InlineKind::kText && last.begin + last.length == begin &&
          last.format == format && last.ref == s.link && length <= kMaxRunLength - last.length) {
        last.length += static_cast<uint32_t>(length);
        return;
      }
    }
    // A text run is at most kMaxRunLength bytes (longer texts are several
    // runs of one format; the page shows them the same).
    for (size_t from = 0; from < length; from += kMaxRunLength) {
      Inline in;
      in.format = format;
      in.ref = s.link;
      in.begin = static_cast<uint32_t>(begin + from);
      in.length = static_cast<uint32_t>(std::min(length - from, kMaxRunLength));
      PushInline(std::move(in));
    }
  }

  // The document's number of a format: the last one asked for again, most
  // of the time.
  uint32_t FormatId(const CharFormat& f) {
    FormatList& formats = doc_->formats;
    // A note switches between a few formats: those asked for lately are
    // kept at hand, by their hash.
    const size_t hash = CharFormatHash()(f);
    uint32_t& recent = recentFormats_[hash % kRecentFormats];
    if (recent < formats.size() && formats[recent] == f) return recent;
    recent = formatNumbers_.Find(f, hash, &formats);
    return recent;
  }

  void AddInline(InlineKind kind) {
    Inline in;
    in.kind = kind;
    in.format = FormatId(states_.back().chr);
    PushInline(std::move(in));
  }

  void PushInline(Inline in) {
    Flow& flow = CurrentFlow();
    flow.runs.push_back(in);
    flow.paragraphHasContent = true;
  }

  // The paragraph's format, as it stands when the paragraph ends.
  void TakeParagraphFormat(Paragraph* p) {
    const ParaState& para = states_.back().para;
    p->align = para.align;
    p->leftIndent = para.leftIndent;
    p->rightIndent = para.rightIndent;
    p->firstIndent = para.firstIndent;
    p->spaceBefore = para.spaceBefore;
    p->spaceAfter = para.spaceAfter;
    p->lineSpacing = para.lineSpacing;
    p->lineMultiple = para.lineMultiple;
    p->decoration = DecorationNumber(para);
    p->box = FrameNumber(para);
    p->pageBreakBefore = pageBreak_;
    pageBreak_ = false;
    int outline = para.outlineLevel;
    if (outline < 0) {
      auto it = styleIndex_.find(para.style);
      if (it != styleIndex_.end()) {
        const Style& st = styles_[it->second];
        if (st.outlineLevel >= 0) {
          outline = st.outlineLevel;
        } else if (st.name.size() == 9 &&
                   textops::AsciiEqualNoCase(st.name.substr(0, 8), "heading ") &&
                   st.name[8] >= '1' && st.name[8] <= '9') {
          outline = st.name[8] - '1';
        }
      }
    }
    p->heading = outline >= 0 && outline < 6 ? outline + 1 : 0;
    ResolveList(para, p);
  }

  void ResolveList(const ParaState& para, Paragraph* p) {
    ListItem& item = p->list;
    if (para.listOverride > 0) {
      auto o = overrideIndex_.find(para.listOverride);
      const bool found = o != overrideIndex_.end();
      const int listId = found ? o->second : 0;
      ListDef* def = nullptr;
      if (found) {
        auto l = listIndex_.find(listId);
        if (l != listIndex_.end()) def = &lists_[l->second];
      }
      // A number that names no list is no list; a level without a number
      // or marker (office suites hang their headings' outline on one) is
      // no list item.
      if (def == nullptr) return;
      if (static_cast<size_t>(para.listLevel) < def->levels.size() &&
          def->levels[para.listLevel].style == NumberStyle::kNone)
        return;
      item.active = true;
      item.list = listId;
      item.level = para.listLevel;
      item.style = NumberStyle::kBullet;
      if (static_cast<size_t>(para.listLevel) < def->levels.size()) {
        ListLevel& lv = def->levels[para.listLevel];
        item.style = lv.style;
        item.start = lv.start;
        if (lv.style == NumberStyle::kBullet) {
          if (!lv.bulletMade) {
            lv.bullet = BulletNumber(BulletOf(lv.text, lv.font));
            lv.bulletMade = true;
          }
          item.bullet = lv.bullet;
        }
      }
      return;
    }
    if (legacy_.active) {
      item.active = true;
      item.list = legacy_.id;
      item.level = legacy_.level;
      item.style = legacy_.bullet ? NumberStyle::kBullet : legacy_.style;
      item.start = legacy_.start;
      if (legacy_.bullet) item.bullet = BulletNumber(BulletOf(legacy_.textBefore, legacy_.font));
    }
  }

  // A positioned paragraph's Document::boxes number: paragraphs of one
  // width that follow each other are one frame. 0 for one that is none.
  uint32_t FrameNumber(const ParaState& para) {
    if (!para.frame) return frameBox_ = 0;
    if (frameBox_ != 0 && doc_->boxes[frameBox_ - 1].width == para.frameWidth) return frameBox_;
    if (doc_->boxes.size() >= kMaxTableEntries) return frameBox_ = 0;
    Box box;
    box.kind = Box::kFrame;
    box.width = para.frameWidth;
    doc_->boxes.push_back(box);
    return frameBox_ = static_cast<uint32_t>(doc_->boxes.size());
  }

  // A paragraph's Document::decorations number (index + 1), each once; 0
  // for none.
  uint32_t DecorationNumber(const ParaState& para) {
    if (para.borders == 0 && para.shading.background == 0 && para.shading.percent == 0) return 0;
    const std::array<int, 6> key = {
        para.borders,         para.borderColor,        para.borderWidth,
        para.shading.pattern, para.shading.background, para.shading.percent};
    auto it = decorationIndex_.find(key);
    if (it != decorationIndex_.end()) return it->second;
    if (doc_->decorations.size() >= kMaxTableEntries) return 0;
    Decoration d;
    d.borders = para.borders;
    d.borderColor = para.borderColor;
    d.borderWidth = para.borderWidth;
    d.shading = para.shading;
    doc_->decorations.push_back(d);
    const uint32_t number = static_cast<uint32_t>(doc_->decorations.size());
    decorationIndex_.emplace(key, number);
    return number;
  }

  // A bullet list marker's Document::bullets index, each marker once; -1
  // for none (the usual disc).
  int BulletNumber(const std::string& marker) {
    // An empty marker is not stored. Others are stored once and shared by the levels that use
    // them.
    if (marker.empty()) return -1;
    auto it = bulletIndex_.find(marker);
    if (it != bulletIndex_.end()) return it->second;
    const int n = static_cast<int>(doc_->bullets.size());
    doc_->bullets.push_back(marker);
    bulletIndex_.emplace(marker, n);
    return n;
  }

  // The marker of a bullet level: its text without the length and level
  // placeholders, symbol font bytes as their characters.
  std::string BulletOf(const std::string& text, int fontNumber) {
    std::string clean;
    for (char c : text)
      if (static_cast<unsigned char>(c) >= 0x20 && c != ';') clean.push_back(c);
    const Font* f = FindFont(fontNumber);
    if (IsSymbolFont(f)) clean = SymbolText(clean, f->codePage);
    return WithoutPrivateUse(SanitizeUtf8(clean), f);
  }

  // A marker never shows a private-use character (a box in a browser): a
  // symbol font's byte b written as U+F000 + b, or an office suite's
  // U+E000 + b, is the font's character; where the font is none of the two
  // (or missing from the font table), Symbol's bullet for its byte B7 and
  // Wingdings' characters for the others, as writers use them; the usual
  // bullet for the rest.
  static std::string WithoutPrivateUse(const std::string& marker, const Font* f) {
    std::string out;
    for (size_t i = 0; i < marker.size();) {
      const size_t from = i;
      const unsigned char c = static_cast<unsigned char>(marker[i]);
      uint32_t cp = c;
      if (c >= 0xE0 && c < 0xF0 && i + 2 < marker.size()) {
        cp = (c & 0x0Fu) << 12 | (marker[i + 1] & 0x3Fu) << 6 | (marker[i + 2] & 0x3Fu);
        i += 3;
      } else {
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : 4;
      }
      if (cp < 0xE000 || cp > 0xF8FF) {
        out.append(marker, from, std::min(i, marker.size()) - from);
        continue;
      }
      uint32_t shown = 0x2022;
      const bool fontByte = (cp >= 0xF020 && cp <= 0xF0FF) || (cp >= 0xE020 && cp <= 0xE0FF);
      if (fontByte) {
        const unsigned char byte = static_cast<unsigned char>(cp & 0xFF);
        const int codePage = IsSymbolFont(f) ? f->codePage
                             : byte == 0xB7  ? kCodePageSymbol
                                             : kCodePageWingdings;
        const uint32_t mapped = SymbolFontChar(codePage, byte);
        if (mapped > 0x20 && (mapped < 0xE000 || mapped > 0xF8FF)) shown = mapped;
      }
      AppendUtf8(shown, &out);
    }
    return out;
  }

  void EndParagraph(int depth) {
    Flow& flow = CurrentFlow();
    Block block;
    InlineList& all = doc_->inlines;
    block.paragraph.firstInline = static_cast<uint32_t>(all.size());
    block.paragraph.inlineCount = static_cast<uint32_t>(flow.runs.size());
    all.Append(flow.runs);
    flow.runs.clear();
    if (flow.runs.capacity() > kKeptParagraphRuns) std::vector<Inline>().swap(flow.runs);
    flow.paragraphHasContent = false;
    TakeParagraphFormat(&block.paragraph);
    PlaceBoxes(&flow.boxesBefore, depth);
    Place(std::move(block), depth);
    PlaceBoxes(&flow.boxesAfter, depth);
  }

  void EndParagraphIfContent(int depth) {
    // For ends that are not a \par: nothing collected means no paragraph, where \par would make an
    // empty one.
    if (CurrentFlow().paragraphHasContent) EndParagraph(depth);
  }

  // Puts a finished block where it belongs: into the open cell of its
  // depth, opening and closing tables as the depth says.
  void Place(Block block, int depth) {
    Flow& flow = CurrentFlow();
    depth = std::min(std::max(depth, 0), kMaxTableDepth);
    // Deeper tables are finished first, so they come before this block in the cell or flow that
    // holds them both. A jump from depth 0 to 2 then opens two tables at once, and the outer one's
    // cell receives the inner table when that closes.
    CloseTablesDeeperThan(depth);
    while (static_cast<int>(flow.tables.size()) < depth) flow.tables.emplace_back();
    if (depth == 0) {
      BlocksOf(flow).push_back(std::move(block));
    } else {
      OpenTable& t = flow.tables[depth - 1];
      t.cell.blocks.push_back(std::move(block));
      t.cellHasContent = true;
    }
  }

  void CloseTablesDeeperThan(int depth) {
    Flow& flow = CurrentFlow();
    while (static_cast<int>(flow.tables.size()) > depth) {
      OpenTable& t = flow.tables.back();
      // A cell that never met its \cell, and below it a row without its \row, are kept, so text
      // cut off in the middle of a table is not lost.
      if (t.cellHasContent) {
        t.row.cells.push_back(std::move(t.cell));
        t.cell = Cell();
      }
      if (!t.row.cells.empty()) {
        // The table's depth is the size of the list, so this must run before pop_back.
        ApplyRowDefs(&t.row, static_cast<int>(flow.tables.size()));
        t.table->rows.push_back(std::move(t.row));
      }
      Block block;
      // Moved out first, because t refers to the element that pop_back destroys.
      block.table = std::move(t.table);
      flow.tables.pop_back();
      // A table opened only on the way to a deeper one, or never filled, leaves nothing behind.
      if (block.table->rows.empty()) continue;
      if (flow.tables.empty()) {
        BlocksOf(flow).push_back(std::move(block));
      } else {
        OpenTable& outer = flow.tables.back();
        outer.cell.blocks.push_back(std::move(block));
        outer.cellHasContent = true;
      }
    }
  }

  void EndCell(int depth) {
    depth = std::min(depth, kMaxTableDepth);
    Flow& flow = CurrentFlow();
    if (flow.paragraphHasContent)
      EndParagraph(depth);
    else
      PlaceBoxes(depth);
    CloseTablesDeeperThan(depth);
    while (static_cast<int>(flow.tables.size()) < depth) flow.tables.emplace_back();
    OpenTable& t = flow.tables[depth - 1];
    if (t.row.cells.size() < kMaxTableEntries) t.row.cells.push_back(std::move(t.cell));
    t.cell = Cell();
    t.cellHasContent = false;
  }

  void EndRow(int depth) {
    depth = std::min(depth, kMaxTableDepth);
    Flow& flow = CurrentFlow();
    if (static_cast<int>(flow.tables.size()) < depth) return;  // a row without cells
    CloseTablesDeeperThan(depth);
    OpenTable& t = flow.tables[depth - 1];
    // Text after the last \cell becomes a cell of its own.
    if (t.cellHasContent) {
      t.row.cells.push_back(std::move(t.cell));
      t.cell = Cell();
      t.cellHasContent = false;
    }
    if (t.row.cells.empty()) return;
    // The definitions are applied when the row ends, so they may stand before the cells or after
    // them, as in \nesttableprops.
    ApplyRowDefs(&t.row, depth);
    if (t.table->rows.size() < kMaxTableEntries) t.table->rows.push_back(std::move(t.row));
    // Starts afresh also when the table was full and the row was dropped.
    t.row = Row();
  }

  void ApplyRowDefs(Row* row, int depth) {
    const std::vector<Cell>& defs = RowDefs(depth);
    // Copies properties and leaves the blocks alone. Cells beyond the definitions keep their
    // defaults, and definitions beyond the cells are not used.
    for (size_t i = 0; i < row->cells.size() && i < defs.size(); ++i) {
      Cell& c = row->cells[i];
      const Cell& d = defs[i];
      c.right = d.right;
      c.mergeFirst = d.mergeFirst;
      c.merged = d.merged;
      c.vMergeFirst = d.vMergeFirst;
      c.vMerged = d.vMerged;
      c.shading = d.shading;
      c.borders = d.borders;
    }
  }

  Document* doc_;
  Reader* reader_ = nullptr;
  std::vector<GroupState> states_;
  size_t overflow_ = 0;  // groups beyond the kept ones
  std::vector<Flow> flows_;
  std::vector<Style> styles_;
  std::vector<ListDef> lists_;
  std::pair<int, int> override_;  // list id, \ls number
  std::unordered_map<int, size_t> fontIndex_, styleIndex_, charStyleIndex_, listIndex_;
  const Font* fontCache_ = nullptr;
  int fontCacheNumber_ = 0;
  bool fontCacheValid_ = false;
  std::unordered_map<int, int> overrideIndex_;        // \ls number: list id
  std::unordered_map<std::string, int> bulletIndex_;  // Document::bullets
  struct DecorationHash {
    size_t operator()(const std::array<int, 6>& k) const {
      size_t h = 0;
      for (int v : k) h = h * 1000003u ^ static_cast<size_t>(v);
      return h;
    }
  };
  std::unordered_map<std::array<int, 6>, uint32_t, DecorationHash>
      decorationIndex_;          // Document::decorations
  FormatNumbers formatNumbers_;  // Document::formats
  static constexpr size_t kRecentFormats = 64;
  uint32_t recentFormats_[kRecentFormats] = {};
  std::vector<Field> fields_;
  size_t openFields_ = 0;  // fields_[0, openFields_) belong to open groups
  LegacyList legacy_;
  int lastLegacyId_ = -1;
  Font font_;
  bool haveFont_ = false;
  Color color_;
  std::string bookmark_;
  PictureInProgress picture_;
  bool shapePictureRead_ = false;
  int shapeBounds_[4] = {};    // of the shape being read: \shpleft, \shptop, \shpright, \shpbottom
  int drawingWidth_ = 0;       // of the drawing object being read (\dpxsize)
  uint32_t drawingBox_ = 0;    // its text box, 0 none yet
  std::string shapeProperty_;  // the name of the shape's property being read (\sn)
  uint32_t frameBox_ = 0;      // the frame of the last paragraph, 0 none
  bool pageBreak_ = false;
  bool defaultFontSet_ = false;
  bool styleSheetSeen_ = false;
  int defaultLanguage_ = 0, firstLanguage_ = 0;
  bool languageKnown_ = false;
  std::vector<std::vector<Cell>> rowDefs_;
  Cell cellDef_;
  // The border the style words apply to: a cell's side (kBorderTop ...),
  // the row's (kRowBorders) or a paragraph's sides (kParagraphBorders | sides).
  static constexpr uint8_t kRowBorders = 0xF0, kParagraphBorders = 0x10;
  uint8_t border_ = 0;
  bool rowBorders_ = false;
};

}  // namespace

bool ReadDocument(std::string_view rtf, Document* doc, const MultiByteDecoder* decoder,
                  InputRelease* release) {
  *doc = Document();
  if (!LooksLikeRtf(rtf) || rtf.size() > kMaxDocumentBytes) return false;
  // Room by the sizes of typical notes (most of a note's bytes are not its
  // text; a paragraph takes some control words), so that the large lists
  // are not copied as they grow (the runs are kept in blocks). What is not used is not touched.
  doc->text.reserve(rtf.size() / 2);
  doc->blocks.reserve(std::min(rtf.size() / 128, kMaxReservedBytes / sizeof(Block)));
  Builder builder(doc);
  Reader reader(rtf, &builder, decoder, release);
  builder.SetReader(&reader);
  reader.Read();
  builder.Finish();
  return true;
}

}  // namespace rtf
