// The document model of an RTF note: what the page of a note shows, read
// from the RTF that the rich-edit control, word processors, office suites
// and text editors write. ReadDocument fills it in one pass over the reader
// (reader.h); the HTML writer (html_writer.h) walks it. The model owns all
// its text and bytes; nothing points into the input.
//
// Blocks are paragraphs and tables; a table's cells hold blocks again
// (nested tables, at most kMaxTableDepth deep). A note's model is large
// when its RTF is (the converter reads notes of many megabytes), so it is
// kept in a few flat lists, each named by index: the runs of all
// paragraphs (a paragraph names its range), their texts in one buffer,
// each distinct character format once, and the links, pictures and
// footnotes (endnotes among them). A text box (a shape's, a drawing
// object's) or a positioned frame is the paragraphs that name it
// (Paragraph::box), placed next to the paragraph it stands in. Character
// styles (\csN) and paragraph styles are applied to the formats as they
// are read. Lengths are in twips (1/20 point) as RTF gives them; font sizes
// in half points.
//
// Hostile input gives a bounded model: the group state stack and the table
// and footnote nesting are capped, pictures are at most the bytes the file
// holds, announced sizes are only numbers, and a field instruction or a
// name is cut at a few kilobytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "rtf/codepages.h"

namespace rtf {

class InputRelease;  // reader.h

constexpr int kMaxTableDepth = 16;
constexpr int kMaxListLevel = 8;

enum class Underline : uint8_t { kNone, kSingle, kDouble, kDotted, kDashed, kWave, kThick, kWords };
enum class Baseline : uint8_t { kNormal, kSuper, kSub };

struct CharFormat {
  bool bold = false, italic = false, strike = false, caps = false, smallCaps = false;
  bool hidden = false;
  Underline underline = Underline::kNone;
  Baseline baseline = Baseline::kNormal;
  int font = -1;       // font number (\f), -1 the document's default
  int halfPoints = 0;  // \fs, 0 the document's default
  int color = 0;       // colour table index (\cf), 0 automatic
  int background = 0;  // \cb, \chcbpat
  int highlight = 0;   // \highlight

  // Every run is compared with the one before: all fields at once (there
  // is no padding, see below).
  bool operator==(const CharFormat& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
  bool operator!=(const CharFormat& o) const { return !(*this == o); }
};
static_assert(std::has_unique_object_representations_v<CharFormat>,
              "CharFormat is compared bytewise");

// The formats of a document by number, in blocks that stay where they are
// as more come: a note whose runs all differ would hold its formats twice
// over while a single array of them moved to a larger one. Each is kept in
// one 64-bit word: its switches, its size and its font and colour numbers
// when they are small (as those of every writer's notes are); a format with
// a larger number is kept whole in a list of its own, and its word names it
// there. A format is given back whole, by value.
class FormatList {
 public:
  size_t size() const { return size_; }
  CharFormat operator[](size_t i) const { return Unpack(blocks_[i >> kShift][i & kMask]); }
  void push_back(const CharFormat& f) {
    if ((size_ & kMask) == 0) blocks_.emplace_back(new uint64_t[kBlock]);
    blocks_[size_ >> kShift][size_ & kMask] = Pack(f);
    ++size_;
  }

 private:
  static constexpr size_t kShift = 8, kBlock = size_t{1} << kShift, kMask = kBlock - 1;
  // Bits 0..5 the switches, 6..8 the underline, 9..10 the baseline, 11..22
  // the half points, then 10 bits each for font + 1, colour, background and
  // highlight; bit 63 set: the low bits are an index into wide_.
  static constexpr uint64_t kWide = uint64_t{1} << 63;
  static constexpr int kNumberBits = 10;
  static constexpr uint64_t kNumberMask = (uint64_t{1} << kNumberBits) - 1;
  static constexpr int kSizeShift = 11, kFontShift = 23;
  static bool Small(int n) { return n >= 0 && static_cast<uint64_t>(n) <= kNumberMask; }
  uint64_t Pack(const CharFormat& f) {
    if (f.font < -1 || f.font >= static_cast<int>(kNumberMask) || !Small(f.color) ||
        !Small(f.background) || !Small(f.highlight) || f.halfPoints < 0 ||
        f.halfPoints >= (1 << (kFontShift - kSizeShift))) {
      wide_.push_back(f);
      return kWide | (wide_.size() - 1);
    }
    uint64_t w = uint64_t{f.bold} | uint64_t{f.italic} << 1 | uint64_t{f.strike} << 2 |
                 uint64_t{f.caps} << 3 | uint64_t{f.smallCaps} << 4 | uint64_t{f.hidden} << 5 |
                 uint64_t{static_cast<uint8_t>(f.underline)} << 6 |
                 uint64_t{static_cast<uint8_t>(f.baseline)} << 9 |
                 static_cast<uint64_t>(f.halfPoints) << kSizeShift;
    const int numbers[] = {f.font + 1, f.color, f.background, f.highlight};
    for (int k = 0; k < 4; ++k)
      w |= static_cast<uint64_t>(numbers[k]) << (kFontShift + k * kNumberBits);
    return w;
  }
  CharFormat Unpack(uint64_t w) const {
    if (w & kWide) return wide_[static_cast<size_t>(w & ~kWide)];
    CharFormat f;
    f.bold = w & 1, f.italic = w >> 1 & 1, f.strike = w >> 2 & 1;
    f.caps = w >> 3 & 1, f.smallCaps = w >> 4 & 1, f.hidden = w >> 5 & 1;
    f.underline = static_cast<Underline>(w >> 6 & 7);
    f.baseline = static_cast<Baseline>(w >> 9 & 3);
    f.halfPoints = static_cast<int>(w >> kSizeShift & ((1 << (kFontShift - kSizeShift)) - 1));
    const auto number = [w](int k) {
      return static_cast<int>(w >> (kFontShift + k * kNumberBits) & kNumberMask);
    };
    f.font = number(0) - 1, f.color = number(1), f.background = number(2), f.highlight = number(3);
    return f;
  }
  static_assert(kFontShift + 4 * kNumberBits <= 63, "the numbers fit below the wide bit");
  static_assert(static_cast<int>(Underline::kWords) < 8, "three bits of underline");

  std::vector<std::unique_ptr<uint64_t[]>> blocks_;
  std::vector<CharFormat> wide_;  // formats with a number beyond the word's fields
  size_t size_ = 0;
};

constexpr int kNoLink = -1;
// The ref of a text in the result of a field that is no hyperlink: no link
// either, but no text typed outside fields.
constexpr int kFieldResult = -2;
// The ref of the character a SYMBOL field shows: made by the converter
// from the field's instruction, not typed (no link, no address found in it).
constexpr int kSymbolField = -3;

// Of the width of Inline::length, so that the two share a word in every
// compiler's layout of bit fields.
enum class InlineKind : uint32_t { kText, kLineBreak, kTab, kPicture, kFootnoteRef, kBookmark };

// The model of a large note is mostly its runs and paragraphs: they hold
// numbers of 32 bits (a note is at most a few hundred megabytes, its text at
// most three bytes per byte of RTF), and what many share (formats, list
// markers) is kept once and named by number.
struct Inline {
  Inline() : length(0), kind(InlineKind::kText) {}
  // kText: the text; kBookmark: the bookmark's name. Both are a range of
  // the document's text (one buffer, not one per run: Document::TextOf).
  // A longer text is several runs of one format, which the page joins.
  uint32_t begin = 0;
  uint32_t length : 24;
  InlineKind kind : 8;
  uint32_t format = 0;  // Document::formats index: each distinct format is kept once
  // kText: the Document::links index of its hyperlink, or kNoLink;
  // kPicture: Document::pictures (the picture holds its link);
  // kFootnoteRef: Document::footnotes.
  int ref = kNoLink;
};
constexpr size_t kMaxRunLength = (size_t{1} << 24) - 1;

// Runs by number, each kept in one 64-bit word, in blocks that stay where
// they are as more come (a note whose format changes every few bytes has
// millions of runs; moving them to a larger array would hold them twice).
// A word holds the run's start, its length when short, its format number
// when below 2^21, and its kind when it is a text, a line break or a tab
// outside any link; any other run (long, linked, a picture, a footnote
// mark, a bookmark) is kept whole in a list of its own, and its word names
// it there. A run is given back whole, by value.
class InlineList {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Inline operator[](size_t i) const { return Unpack(Word(i)); }
  void push_back(const Inline& in) {
    if (Small(in)) {
      PushWord(Pack(in));
    } else {
      PushWord(kWide | PushWide(in));
    }
  }
  // Appends the runs of a paragraph, in order.
  void Append(const std::vector<Inline>& runs) {
    for (const Inline& in : runs) push_back(in);
  }

 private:
  static constexpr size_t kShift = 10, kBlock = size_t{1} << kShift, kMask = kBlock - 1;
  // Bits 0..31 the start, 32..39 the length, 40..60 the format, 61..62 the
  // kind; bit 63 set: the low bits are an index into wide_.
  static constexpr uint64_t kWide = uint64_t{1} << 63;
  static constexpr int kLengthShift = 32, kFormatShift = 40, kKindShift = 61;
  static constexpr uint64_t kMaxLength = (uint64_t{1} << (kFormatShift - kLengthShift)) - 1;
  static constexpr uint64_t kMaxFormat = (uint64_t{1} << (kKindShift - kFormatShift)) - 1;
  static_assert(static_cast<uint32_t>(InlineKind::kTab) < 4, "two bits of kind");

  uint64_t Word(size_t i) const { return blocks_[i >> kShift][i & kMask]; }
  void PushWord(uint64_t w) {
    if ((size_ & kMask) == 0 && (size_ >> kShift) == blocks_.size())
      blocks_.emplace_back(new uint64_t[kBlock]);
    blocks_[size_ >> kShift][size_ & kMask] = w;
    ++size_;
  }
  uint64_t PushWide(const Inline& in) {
    if (!wide_) wide_.reset(new std::deque<Inline>);
    wide_->push_back(in);
    return wide_->size() - 1;
  }
  static bool Small(const Inline& in) {
    return in.kind <= InlineKind::kTab && in.ref == kNoLink && in.length <= kMaxLength &&
           in.format <= kMaxFormat;
  }
  static uint64_t Pack(const Inline& in) {
    return uint64_t{in.begin} | uint64_t{in.length} << kLengthShift |
           uint64_t{in.format} << kFormatShift |
           uint64_t{static_cast<uint32_t>(in.kind)} << kKindShift;
  }
  Inline Unpack(uint64_t w) const {
    if (w & kWide) return (*wide_)[static_cast<size_t>(w & ~kWide)];
    Inline in;
    in.begin = static_cast<uint32_t>(w);
    in.length = static_cast<uint32_t>(w >> kLengthShift & kMaxLength);
    in.format = static_cast<uint32_t>(w >> kFormatShift & kMaxFormat);
    in.kind = static_cast<InlineKind>(w >> kKindShift & 3);
    return in;
  }

  std::vector<std::unique_ptr<uint64_t[]>> blocks_;
  // Runs beyond a word's fields, made when the first comes; a deque, so
  // that they never move (held by pointer: the list moves without throwing).
  std::unique_ptr<std::deque<Inline>> wide_;
  size_t size_ = 0;
};

enum class Align : uint8_t { kLeft, kCenter, kRight, kJustify };

constexpr uint8_t kBorderTop = 1, kBorderLeft = 2, kBorderBottom = 4, kBorderRight = 8;

// Shading behind a paragraph: the pattern colour (\cfpat) over the
// background colour (\cbpat) at `percent` hundredths of a percent (\shading).
struct Shading {
  int pattern = 0, background = 0;  // colour table indexes, 0 automatic
  int percent = 0;                  // 0 .. 10000
};

// A paragraph's borders (kBorderTop | ...: a rule below it is
// kBorderBottom) in one colour and width, and the shading behind its text.
struct Decoration {
  uint8_t borders = 0;
  int borderColor = 0;  // colour table index, 0 automatic
  int borderWidth = 0;  // twips, 0 the usual hairline
  Shading shading;
};

// kNone: a list level that shows no number or marker (\levelnfc255).
enum class NumberStyle : uint8_t {
  kBullet,
  kDecimal,
  kUpperRoman,
  kLowerRoman,
  kUpperAlpha,
  kLowerAlpha,
  kNone
};

// A paragraph's place in a list, resolved when the paragraph ends.
struct ListItem {
  bool active = false;
  NumberStyle style = NumberStyle::kBullet;
  int list = -1;  // which list: the list's id, or a negative number for each legacy \pn list
  int level = 0;  // 0 .. kMaxListLevel
  int start = 1;
  int bullet = -1;  // the marker of a bullet list: Document::bullets index; -1 the usual disc
};
static_assert(sizeof(ListItem) == 20, "a paragraph's list item stays small");

struct Paragraph {
  int leftIndent = 0, rightIndent = 0, firstIndent = 0;
  int spaceBefore = 0, spaceAfter = 0;
  int lineSpacing = 0;  // \sl: >0 at least, <0 exactly, 0 single
  int heading = 0;      // 1..6, 0 none
  Align align = Align::kLeft;
  bool lineMultiple = false;  // \slmult1: lineSpacing is 240ths of a line
  bool pageBreakBefore = false;
  // Its borders and shading: Document::decorations[decoration - 1], 0 none
  // (few paragraphs have them, and a large note has many paragraphs).
  uint32_t decoration = 0;
  // The text box or frame it stands in: Document::boxes[box - 1], 0 none.
  // The paragraphs of one box follow each other.
  uint32_t box = 0;
  ListItem list;
  // The paragraph's runs: Document::inlines[firstInline, firstInline + inlineCount)
  // (one list for the document, not one per paragraph: Document::InlinesOf).
  uint32_t firstInline = 0, inlineCount = 0;
};

// A place in a list of runs; a run is given by value.
class InlineIterator {
 public:
  InlineIterator(const InlineList* list, size_t i) : list_(list), i_(i) {}
  Inline operator*() const { return (*list_)[i_]; }
  Inline operator[](size_t n) const { return (*list_)[i_ + n]; }
  InlineIterator& operator++() {
    ++i_;
    return *this;
  }
  InlineIterator operator+(size_t n) const { return InlineIterator(list_, i_ + n); }
  bool operator==(const InlineIterator& o) const { return i_ == o.i_; }
  bool operator!=(const InlineIterator& o) const { return i_ != o.i_; }
  size_t index() const { return i_; }

 private:
  const InlineList* list_;
  size_t i_;
};

// A paragraph's runs, for range-for.
struct InlineRange {
  InlineIterator first;
  InlineIterator last;
  InlineIterator begin() const { return first; }
  InlineIterator end() const { return last; }
  size_t size() const { return last.index() - first.index(); }
  bool empty() const { return first == last; }
};

struct Table;

struct Block {
  Paragraph paragraph;           // when table is null
  std::unique_ptr<Table> table;  // a table block
};

struct Cell {
  int right = 0;                              // right edge (\cellx), twips from the row's left
  bool mergeFirst = false, merged = false;    // horizontal: \clmgf, \clmrg
  bool vMergeFirst = false, vMerged = false;  // vertical: \clvmgf, \clvmrg
  int shading = 0;                            // colour table index (\clcbpat)
  uint8_t borders = 0;                        // kBorderTop | ...
  std::vector<Block> blocks;
};

struct Row {
  std::vector<Cell> cells;
};

struct Table {
  std::vector<Row> rows;
};

struct Font {
  int number = 0;
  std::string name;
  int codePage = 0;  // 0: the document's
  enum Family : uint8_t { kNil, kRoman, kSwiss, kModern, kScript, kDecor, kTech } family = kNil;
};

struct Color {
  bool automatic = true;
  uint8_t r = 0, g = 0, b = 0;
};

// A text box, a drawing object's text box or a positioned frame: a block of
// paragraphs the writer placed beside the text, shown where it stands in
// the text.
struct Box {
  enum Kind : uint8_t {
    kFrame,    // paragraphs with a position (\pvpara, \posx, \absw ...)
    kTextBox,  // a shape's text (\shptxt) or a drawing object's (\dptxbx)
  } kind = kFrame;
  int width = 0;  // twips, 0 unknown (the text's width)
};

struct Picture {
  enum Format : uint8_t { kPng, kJpeg, kGif, kBmp, kWmf, kEmf, kOther } format = kOther;
  std::string bytes;  // as the file is written (a device-independent bitmap gets its BMP header)
  int widthPx = 0, heightPx = 0;  // display size, 0 when unknown or not believable
  int link = kNoLink;             // Document::links index of the hyperlink it is in
};

struct Document {
  std::vector<Font> fonts;
  std::vector<Color> colors;
  std::vector<Block> blocks;
  std::vector<std::vector<Block>> footnotes;
  // Which of the footnotes are endnotes (\ftnalt), by footnotes index:
  // numbered on their own, in endnoteStyle from endnoteStart, and listed
  // after the footnotes.
  std::vector<bool> endnote;
  NumberStyle endnoteStyle = NumberStyle::kDecimal;
  int endnoteStart = 1;
  std::vector<Box> boxes;
  std::vector<Picture> pictures;
  InlineList inlines;                // the runs of all paragraphs, each paragraph's together
  FormatList formats;                // the formats of the runs, each once
  std::string text;                  // UTF-8: the texts of all runs and the names of all bookmarks
  std::vector<std::string> bullets;  // the markers of bullet lists, UTF-8, each once
  std::vector<Decoration> decorations;  // of paragraphs, each once
  std::vector<std::string> links;  // HYPERLINK targets as written ("#name" for \l), not yet checked
  std::string title;               // \info \title
  int defaultFont = 0;             // \deff
  int defaultHalfPoints = 24;      // the Normal style's size, else 12 points
  // The document's language (a Windows language identifier, language.h):
  // that of its first text (\lang), else the default (\deflang); 0 none.
  int language = 0;

  const Font* FindFont(int number) const;
  CharFormat FormatOf(const Inline& in) const { return formats[in.format]; }
  // The marker of a bullet list item; empty: the usual disc.
  std::string_view BulletOf(const ListItem& item) const {
    return item.bullet < 0 ? std::string_view() : std::string_view(bullets[item.bullet]);
  }
  std::string_view TextOf(const Inline& in) const {
    return std::string_view(text).substr(in.begin, in.length);
  }
  InlineRange InlinesOf(const Paragraph& p) const {
    return {InlineIterator(&inlines, p.firstInline),
            InlineIterator(&inlines, size_t{p.firstInline} + p.inlineCount)};
  }
};

// The largest RTF read: its text (at most three bytes per byte) is named
// by 32-bit offsets.
constexpr size_t kMaxDocumentBytes = size_t{1} << 30;

// False when the bytes are not RTF ("{\rtf" / "{\urtf" at the start) or
// more than kMaxDocumentBytes; the document is then empty. The decoder may be null (see reader.h).
// The release may be null: it may give back the bytes the reader is done
// with (reader.h).
bool ReadDocument(std::string_view rtf, Document* doc, const MultiByteDecoder* decoder,
                  InputRelease* release = nullptr);

}  // namespace rtf
