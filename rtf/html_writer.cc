#include "rtf/html_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "rtf/language.h"
#include "textops/ascii.h"
#include "textops/escape.h"
#include "textops/hex.h"
#include "textops/links.h"

namespace rtf {
namespace {

// Headings look as the document makes them (their runs carry its size and
// weight), not as a browser draws headings.
const char kPageStyle[] =
    "<style>\n"
    ".zorbelsoft-rtf p, .zorbelsoft-rtf h1, .zorbelsoft-rtf h2, .zorbelsoft-rtf h3,\n"
    ".zorbelsoft-rtf h4, .zorbelsoft-rtf h5, .zorbelsoft-rtf h6 { margin: 0; font-size: 1em; font-weight: normal; }\n"
    ".zorbelsoft-rtf ul, .zorbelsoft-rtf ol { margin-top: 0; margin-bottom: 0; }\n"
    ".zorbelsoft-rtf table { border-collapse: collapse; }\n"
    ".zorbelsoft-rtf td { vertical-align: top; padding: 0 5.4pt; }\n"
    ".zorbelsoft-rtf img { max-width: 100%; height: auto; }\n"
    ".zorbelsoft-rtf .zorbelsoft-rtf-footnotes { margin-top: 1em; font-size: 90%; }\n"
    "</style>\n";

// An ordered list's type by NumberStyle.
const char* const kListTypes[] = {"", "1", "I", "i", "A", "a", "1"};

// A number as an ordered list of that style shows it: roman up to 3999,
// letters a .. z, aa, ab ...; decimal otherwise.
std::string NumberText(int n, NumberStyle style) {
  const bool upper = style == NumberStyle::kUpperRoman || style == NumberStyle::kUpperAlpha;
  std::string out;
  if ((style == NumberStyle::kUpperRoman || style == NumberStyle::kLowerRoman) && n > 0 &&
      n < 4000) {
    static const struct {
      int value;
      const char* letters;
    } kRoman[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                  {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                  {5, "v"},    {4, "iv"},   {1, "i"}};
    for (const auto& r : kRoman)
      for (; n >= r.value; n -= r.value) out += r.letters;
  } else if ((style == NumberStyle::kUpperAlpha || style == NumberStyle::kLowerAlpha) && n > 0) {
    for (; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>('a' + (n - 1) % 26));
  } else {
    return std::to_string(n);
  }
  if (upper)
    for (char& c : out) c = textops::AsciiUpper(c);
  return out;
}

const char* const kExtensions[] = {"png", "jpg", "gif", "bmp", "wmf", "emf", "bin"};
const char* const kFormatNames[] = {"PNG", "JPEG", "GIF", "BMP", "WMF", "EMF", "data"};

// Decodes one UTF-8 sequence of valid text (the model holds valid UTF-8).
uint32_t NextCodePoint(std::string_view s, size_t* i) {
  const unsigned char c = static_cast<unsigned char>(s[*i]);
  size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (*i + n > s.size()) n = s.size() - *i;
  uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
  for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[*i + k]) & 0x3F);
  *i += n;
  return cp;
}

// Characters that text shows as they are: not the five of markup, not the
// controls (a tab is shown), not a blank (which may need to be kept); bytes
// of UTF-8 sequences when the page is in UTF-8. A table, for the loop over
// every byte of a page's text.
struct PlainChars {
  bool plain[2][256];  // [asciiOnly][byte]
  PlainChars() {
    for (int ascii = 0; ascii < 2; ++ascii)
      for (int c = 0; c < 256; ++c)
        plain[ascii][c] = c >= 0x80 ? ascii == 0
                                    : (c > 0x20 || c == '\t') && c != '&' && c != '<' && c != '>' &&
                                          c != '"' && c != '\'';
  }
};
const PlainChars kPlainChars;

// The text scan below reads eight bytes as one little-endian number.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the targets are little endian");

// The page as it grows. A page is written in many small pieces (a tag, a
// run of a few words): an append here is a bounds check and a copy into
// room made ahead, in steps, inside the capacity the writer reserves. With
// an output, the writer hands what it has over at paragraph ends once a
// block's worth has gathered (Drain), and the room is used again: the page
// is never whole in memory.
class PageBuffer {
 public:
  explicit PageBuffer(PageOutput* output = nullptr) : output_(output) {}
  void reserve(size_t n) { buf_.reserve(n); }
  size_t size() const { return size_; }
  // Only ever shrinks: drops what was written after `n` bytes (never
  // further back than the last Drain).
  void resize(size_t n) {
    if (n < size_) size_ = n;
  }
  void push_back(char c) {
    if (size_ == buf_.size()) Grow(1);
    buf_[size_++] = c;
  }
  void append(const char* p, size_t n) {
    if (buf_.size() - size_ < n) Grow(n);
    std::memcpy(&buf_[size_], p, n);
    size_ += n;
  }
  PageBuffer& operator+=(std::string_view s) {
    append(s.data(), s.size());
    return *this;
  }
  PageBuffer& operator+=(char c) {
    push_back(c);
    return *this;
  }
  // With an output: hands the bytes over when a block has gathered, or
  // all of them at the end.
  void Drain(bool all = false) {
    if (!output_ || (size_ < kPageBlockBytes && !all)) return;
    if (ok_ && size_ > 0) ok_ = output_->Write(buf_.data(), size_);
    size_ = 0;
  }
  bool ok() const { return ok_; }
  std::string_view view() const { return std::string_view(buf_.data(), size_); }
  // The bytes written: a short text made in room of a few kilobytes is
  // copied out, so that what is kept of it does not keep the room; a page
  // is moved out as it is. The buffer is left empty, without room.
  std::string Take() {
    std::string taken;
    if (size_ < 64 * 1024 && buf_.size() - size_ > size_ / 8 + 64) {
      taken.assign(buf_.data(), size_);
    } else {
      buf_.resize(size_);
      taken = std::move(buf_);
    }
    std::string().swap(buf_);
    size_ = 0;
    return taken;
  }

 private:
  // Room is zeroed when made: it doubles from a small start (most pages are
  // short) up to steps of 64 KB.
  void Grow(size_t n) {
    static constexpr size_t kFirst = 4 * 1024, kStep = 64 * 1024;
    const size_t step = std::min(kStep, std::max(kFirst, buf_.size()));
    buf_.resize(size_ + std::max(n, step));
  }

  PageOutput* output_;
  std::string buf_;  // [0, size_) written, the rest room
  size_t size_ = 0;
  bool ok_ = true;
};

// Keys of the writer's caches of tags: a few numbers.
struct IntsHash {
  template <size_t N>
  size_t operator()(const std::array<int, N>& key) const {
    size_t h = 0;
    for (int v : key) h = h * 1000003u ^ static_cast<size_t>(v);
    return h;
  }
};

class Writer {
 public:
  Writer(const Document& doc, const HtmlOptions& options, PageOutput* output)
      : doc_(doc), options_(options), out_(output), streamed_(output != nullptr) {
    for (size_t i = 0; i < doc.fonts.size(); ++i) fonts_[doc.fonts[i].number] = i;
    for (const std::string& target : doc.links) links_.push_back(SafeLinkTarget(target));
    // Footnotes and endnotes are numbered each on their own.
    int footnotes = 0, endnotes = 0;
    for (size_t i = 0; i < doc.footnotes.size(); ++i)
      noteOrdinals_.push_back(IsEndnote(i) ? ++endnotes : ++footnotes);
  }

  // The page into the output, or (without one) into page->html.
  bool Write(HtmlPage* page) {
    ChooseBodyFormat();
    // A streamed page needs room for one block and the paragraph that ends
    // it. A whole page gets room for the text and, by a generous guess, the
    // tags around its runs, paragraphs and cells at once, so that a large
    // page is not copied as it grows.
    out_.reserve(streamed_ ? 2 * kPageBlockBytes
                           : 4096 + textBytes_ + textBytes_ / 4 + items_ * kTagBytesPerItem);
    out_ += "<!DOCTYPE html>\n<html";
    const std::string_view language = LanguageTag(doc_.language);
    if (!language.empty()) {
      out_ += " lang=\"";
      out_ += language;
      out_ += "\"";
    }
    out_ += ">\n<head>\n<meta charset=\"";
    Attr(options_.charset);
    out_ += "\">\n<title>";
    Text(!options_.itemTitle.empty() ? options_.itemTitle
         : doc_.title.empty()        ? options_.title
                                     : doc_.title,
         false);
    out_ += "</title>\n";
    out_ += kPageStyle;
    out_ += "</head>\n<body>\n<div class=\"zorbelsoft-rtf\" style=\"";
    const std::string family = FontFamily(bodyFont_);
    if (!family.empty()) out_ += "font-family:" + family + ";";
    out_ += "font-size:" + Points(bodyHalfPoints_ * 5) + "\">\n";
    Blocks(doc_.blocks, 0);
    if (!doc_.footnotes.empty()) Footnotes();
    out_ += "</div>\n</body>\n</html>\n";
    out_.Drain(true);
    if (!streamed_) page->html = out_.Take();
    page->pictures = std::move(pictures_);
    return out_.ok();
  }

 private:
  // ---- the body's font and size: those of most of the text
  // Characters per font or size. Runs of one font follow each other: the
  // last count is kept at hand.
  struct Tally {
    std::unordered_map<int, size_t> counts;  // node-based: a count stays put
    int lastKey = 0;
    size_t* last = nullptr;
    void Add(int key, size_t n) {
      if (last == nullptr || key != lastKey) {
        last = &counts[key];
        lastKey = key;
      }
      *last += n;
    }
  };

  void ChooseBodyFormat() {
    Tally fonts, sizes;
    CountBlocks(doc_.blocks, &fonts, &sizes, 0);
    const std::unordered_map<int, size_t>& fontChars = fonts.counts;
    const std::unordered_map<int, size_t>& sizeChars = sizes.counts;
    bodyFont_ = doc_.defaultFont;
    bodyHalfPoints_ = doc_.defaultHalfPoints;
    size_t best = 0;
    for (const auto& f : fontChars)
      if (f.second > best || (f.second == best && f.first < bodyFont_)) {
        best = f.second;
        bodyFont_ = f.first;
      }
    best = 0;
    for (const auto& s : sizeChars)
      if (s.second > best || (s.second == best && s.first < bodyHalfPoints_)) {
        best = s.second;
        bodyHalfPoints_ = s.first;
      }
  }

  void CountBlocks(const std::vector<Block>& blocks, Tally* fonts, Tally* sizes, int depth) {
    for (const Block& b : blocks) {
      ++items_;
      if (b.table) {
        if (depth >= kMaxTableDepth) continue;
        for (const Row& r : b.table->rows) {
          items_ += 1 + r.cells.size();
          for (const Cell& c : r.cells) CountBlocks(c.blocks, fonts, sizes, depth + 1);
        }
        continue;
      }
      const InlineRange runs = doc_.InlinesOf(b.paragraph);
      items_ += runs.size();
      for (const Inline& in : runs) {
        if (in.kind != InlineKind::kText) continue;
        const CharFormat& format = doc_.FormatOf(in);
        if (format.hidden) continue;
        textBytes_ += in.length;
        fonts->Add(FontOf(format), in.length);
        sizes->Add(SizeOf(format), in.length);
      }
    }
  }

  int FontOf(const CharFormat& f) const { return f.font >= 0 ? f.font : doc_.defaultFont; }
  int SizeOf(const CharFormat& f) const {
    return f.halfPoints > 0 ? f.halfPoints : doc_.defaultHalfPoints;
  }

  const Font* FindFont(int number) const {
    auto it = fonts_.find(number);
    return it == fonts_.end() ? nullptr : &doc_.fonts[it->second];
  }

  // A CSS font list: the font's name (only characters that cannot end the
  // name or the declaration) and its generic family.
  std::string FontFamily(int number) const {
    const Font* f = FindFont(number);
    if (f == nullptr) return "";
    std::string name;
    for (char c : f->name) {
      const unsigned char u = static_cast<unsigned char>(c);
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
          c == '-' || c == '_' || c == '.' || u >= 0x80)
        name.push_back(c);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    static const char* const kGeneric[] = {"",        "serif", "sans-serif", "monospace", "cursive",
                                           "fantasy", ""};
    const char* generic = kGeneric[f->family];
    std::string css;
    if (!name.empty()) css = "'" + name + "'";
    if (*generic) css += (css.empty() ? "" : ",") + std::string(generic);
    return css;
  }

  static std::string Points(int tenthsOfPoints) {
    std::string out;
    if (tenthsOfPoints < 0) out.push_back('-');
    const unsigned magnitude = tenthsOfPoints < 0 ? 0u - static_cast<unsigned>(tenthsOfPoints)
                                                  : static_cast<unsigned>(tenthsOfPoints);
    out += std::to_string(magnitude / 10);
    if (magnitude % 10 != 0) {
      out.push_back('.');
      out.push_back(static_cast<char>('0' + magnitude % 10));
    }
    return out + "pt";
  }
  static std::string Twips(int twips) { return Points(twips / 2); }

  std::string ColorCss(int index) const {
    if (index <= 0 || static_cast<size_t>(index) >= doc_.colors.size()) return "";
    const Color& c = doc_.colors[index];
    if (c.automatic) return "";
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
  }

  // ---- escaping
  // Text: & < > " ' escaped, controls other than tab dropped, and a blank
  // after a blank (or at the start) kept as a no-break space, so that runs
  // of blanks show as typed.
  void Text(std::string_view text, bool keepBlanks) {
    const bool* plainChar = kPlainChars.plain[options_.asciiOnly ? 1 : 0];
    const char* const s = text.data();
    const size_t n = text.size();
    bool lastBlank = lastBlank_;
    size_t i = 0;
    while (i < n) {
      // A run that needs no escape goes out as it is: plain characters, and
      // blanks that do not follow a blank where blanks are kept.
      size_t j = options_.asciiOnly ? i : PlainUtf8End(s, i, n, keepBlanks, lastBlank);
      for (;;) {
        while (j < n && plainChar[static_cast<unsigned char>(s[j])]) ++j;
        if (j < n && s[j] == ' ' && !(keepBlanks && (j > i ? s[j - 1] == ' ' : lastBlank))) {
          ++j;
          continue;
        }
        break;
      }
      if (j > i) {
        out_.append(s + i, j - i);
        lastBlank = s[j - 1] == ' ';
        i = j;
        if (i == n) break;
      }
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c >= 0x80) {
        // Only on an ASCII page: a character reference.
        const uint32_t cp = NextCodePoint(text, &i);
        char buf[16];
        std::snprintf(buf, sizeof buf, "&#x%X;", cp);
        out_ += buf;
        lastBlank = false;
        continue;
      }
      ++i;
      if (c == ' ') {
        out_ += "&nbsp;";  // a blank after a blank, kept
        lastBlank = true;
      } else if (!textops::HtmlEscapeOf(c).empty()) {
        out_ += textops::HtmlEscapeOf(c);
        lastBlank = false;
      }
      // Controls other than tab are dropped.
    }
    lastBlank_ = lastBlank;
  }

  // Eight bytes at a time, the start of the scan below in a UTF-8 page:
  // where the bytes from i on stop being plain or possibly stop (the scan
  // goes on from there byte by byte).
  static size_t PlainUtf8End(const char* s, size_t i, size_t n, bool keepBlanks, bool lastBlank) {
    constexpr uint64_t kEach = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const auto zero = [](uint64_t v) {
      return (v - kEach) & ~v & kHigh;
    };  // a high bit where a byte is 0 (and after it)
    const size_t start = i;
    while (n - i >= 8) {
      uint64_t x;
      std::memcpy(&x, s + i, 8);
      // Controls (a tab among them: rare, the byte loop takes it) and markup.
      uint64_t stop = ((x - kEach * 0x20) & ~x & kHigh) | zero(x ^ (kEach * '&')) |
                      zero(x ^ (kEach * '<')) | zero(x ^ (kEach * '>')) | zero(x ^ (kEach * '"')) |
                      zero(x ^ (kEach * '\''));
      if (keepBlanks) {
        // A blank after a blank (a blank's flag moved on to the next byte;
        // little endian: the next byte is the higher one).
        const uint64_t blanks = zero(x ^ (kEach * ' '));
        const bool before = i > start ? s[i - 1] == ' ' : lastBlank;
        stop |= blanks & ((blanks << 8) | (before ? 0x80u : 0u));
      }
      if (stop != 0) return i + (__builtin_ctzll(stop) >> 3);  // the first byte that may stop
      i += 8;
    }
    return i;
  }

  void Attr(std::string_view value) {
    const bool blanks = lastBlank_;
    Text(value, false);
    lastBlank_ = blanks;
  }

  // ---- blocks
  void Blocks(const std::vector<Block>& blocks, int depth) {
    lists_.clear();
    uint32_t box = 0;  // the text box or frame open
    for (const Block& b : blocks) {
      if (b.paragraph.box != box) {
        CloseLists(0);
        if (box != 0) out_ += "</div>\n";
        box = b.paragraph.box;
        if (box != 0) OpenBox(box);
      }
      if (b.table) {
        CloseLists(0);
        if (depth < kMaxTableDepth) TableBlock(*b.table, depth);
        continue;
      }
      const Paragraph& p = b.paragraph;
      if (p.list.active) {
        ListParagraph(p);
      } else {
        CloseLists(0);
        ParagraphBlock(p, false);
      }
    }
    CloseLists(0);
    if (box != 0) out_ += "</div>\n";
  }

  // A text box is drawn with a line around it, as office suites draw one;
  // a frame only takes its place. Both as wide as the writer made them,
  // never wider than the page.
  void OpenBox(uint32_t number) {
    const Box* box = number <= doc_.boxes.size() ? &doc_.boxes[number - 1] : nullptr;
    const bool textBox = box && box->kind == Box::kTextBox;
    out_ +=
        textBox
            ? "<div class=\"zorbelsoft-rtf-box\" style=\"margin:0.5em 0;border:1px solid #808080;"
              "padding:3.6pt 7.2pt;"
            : "<div class=\"zorbelsoft-rtf-frame\" style=\"";
    if (box && box->width > 0) out_ += "width:" + Twips(box->width) + ";";
    out_ += "max-width:100%;box-sizing:border-box;\">\n";
  }

  struct OpenList {
    int list;
    bool ordered;
    NumberStyle style;
    int bullet;  // Document::bullets index, each marker once
    bool itemOpen;
  };

  void ListParagraph(const Paragraph& p) {
    const ListItem& item = p.list;
    const bool ordered = item.style != NumberStyle::kBullet;
    // Lists deeper than this item's end; so does one of another kind at its level.
    CloseLists(static_cast<size_t>(item.level) + 1);
    if (lists_.size() == static_cast<size_t>(item.level) + 1) {
      const OpenList& top = lists_.back();
      if (top.list != item.list || top.ordered != ordered || top.style != item.style ||
          top.bullet != item.bullet)
        CloseLists(item.level);
    }
    while (lists_.size() < static_cast<size_t>(item.level) + 1) {
      if (!lists_.empty() && !lists_.back().itemOpen) {
        out_ += "<li style=\"list-style-type:none\">";
        lists_.back().itemOpen = true;
      }
      // The levels an item skips hold only the way to it: no marker, no number.
      if (lists_.size() < static_cast<size_t>(item.level)) {
        out_ += "<ul style=\"list-style-type:none\">";
        lists_.push_back({item.list, false, NumberStyle::kNone, -1, false});
        continue;
      }
      OpenListElement(item, ordered, static_cast<int>(lists_.size()));
    }
    OpenList& top = lists_.back();
    if (top.itemOpen) out_ += "</li>\n";
    out_ += "<li>";
    top.itemOpen = true;
    Count(item) += 1;
    // A higher level item starts its sublevels anew.
    LevelCounts& counts = counters_[item.list];
    std::fill(counts.begin() + item.level + 1, counts.end(), 0);
    ParagraphBlock(p, true);
  }

  void OpenListElement(const ListItem& item, bool ordered, int level) {
    if (ordered) {
      const int done = counters_[item.list][level];
      out_ += "<ol type=\"";
      out_ += kListTypes[static_cast<int>(item.style)];
      out_ += "\"";
      // In 64 bits: a start near the largest int plus the items written
      // before would not fit in an int.
      const int64_t start = static_cast<int64_t>(item.start) + done;
      if (start != 1) out_ += " start=\"" + std::to_string(start) + "\"";
      out_ += ">";
    } else {
      out_ += "<ul style=\"list-style-type:" + BulletStyle(doc_.BulletOf(item)) + "\">";
    }
    lists_.push_back({item.list, ordered, item.style, item.bullet, false});
  }

  // The usual markers by name; any other as a string marker of its own.
  std::string BulletStyle(std::string_view bullet) {
    if (bullet.empty() || bullet == "\xE2\x80\xA2" || bullet == "\xC2\xB7" ||
        bullet == "\xE2\x97\x8F")
      return "disc";
    if (bullet == "o" || bullet == "\xE2\x97\x8B") return "circle";
    if (bullet == "\xE2\x96\xAA" || bullet == "\xE2\x96\xA0" || bullet == "\xC2\xA7")
      return "square";
    std::string marker;
    for (char c : bullet)
      if (c != '"' && c != '\\' && c != '\'' && c != '<' && c != '>' && c != '&' && c != ';')
        marker.push_back(c);
    if (marker.empty()) return "disc";
    const bool blanks = lastBlank_;
    PageBuffer page;
    std::swap(out_, page);
    Text(marker, false);
    std::swap(out_, page);
    lastBlank_ = blanks;
    return "&quot;" + page.Take() + " &quot;";
  }

  // Items written so far at each level of a list.
  using LevelCounts = std::array<int, kMaxListLevel + 1>;
  int& Count(const ListItem& item) { return counters_[item.list][item.level]; }

  void CloseLists(size_t keep) {
    while (lists_.size() > keep) {
      if (lists_.back().itemOpen) out_ += "</li>";
      out_ += lists_.back().ordered ? "</ol>" : "</ul>";
      lists_.pop_back();
      out_ += "\n";
    }
  }

  // A paragraph's opening tag, without its ">": made once per paragraph
  // format of the document (up to kMaxKeptStyles of them).
  using ParagraphKey = std::array<int, 12>;

  const std::string& ParagraphTag(const Paragraph& p, bool inList) {
    const ParagraphKey key = {p.heading,      static_cast<int>(p.align),
                              p.leftIndent,   p.rightIndent,
                              p.firstIndent,  p.spaceBefore,
                              p.spaceAfter,   p.lineSpacing,
                              p.lineMultiple, p.pageBreakBefore,
                              inList,         static_cast<int>(p.decoration)};
    auto it = paragraphTags_.find(key);
    if (it != paragraphTags_.end()) return it->second;
    if (paragraphTags_.size() >= kMaxKeptStyles) return styleScratch_ = MakeParagraphTag(p, inList);
    return paragraphTags_.emplace(key, MakeParagraphTag(p, inList)).first->second;
  }

  // The colour of a shading: the pattern's colour (black unless given)
  // over the background's (white unless given) at its percentage; the
  // background alone without one.
  std::string ShadingCss(const Shading& s) const {
    if (s.percent == 0) return ColorCss(s.background);
    const auto rgb = [&](int index, uint8_t fallback, int component) {
      if (index <= 0 || static_cast<size_t>(index) >= doc_.colors.size() ||
          doc_.colors[index].automatic)
        return static_cast<int>(fallback);
      const Color& c = doc_.colors[index];
      return static_cast<int>(component == 0 ? c.r : component == 1 ? c.g : c.b);
    };
    int mixed[3];
    for (int k = 0; k < 3; ++k)
      mixed[k] = (rgb(s.pattern, 0, k) * s.percent +
                  rgb(s.background, 255, k) * (10000 - s.percent) + 5000) /
                 10000;
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", mixed[0], mixed[1], mixed[2]);
    return buf;
  }

  std::string MakeParagraphTag(const Paragraph& p, bool inList) const {
    std::string style;
    static const char* const kAlign[] = {"", "center", "right", "justify"};
    if (p.align != Align::kLeft)
      style += std::string("text-align:") + kAlign[static_cast<int>(p.align)] + ";";
    if (!inList) {
      if (p.leftIndent) style += "margin-left:" + Twips(p.leftIndent) + ";";
      if (p.firstIndent) style += "text-indent:" + Twips(p.firstIndent) + ";";
    }
    if (p.rightIndent) style += "margin-right:" + Twips(p.rightIndent) + ";";
    if (p.spaceBefore) style += "margin-top:" + Twips(p.spaceBefore) + ";";
    if (p.spaceAfter) style += "margin-bottom:" + Twips(p.spaceAfter) + ";";
    if (p.lineSpacing != 0) {
      if (p.lineMultiple) {
        // Single lines have no sign: the rich-edit control writes its one
        // and a half and double spacing as \sl-360 and \sl-480 with \slmult1.
        char buf[32];
        std::snprintf(buf, sizeof buf, "line-height:%.2f;", std::abs(p.lineSpacing) / 240.0 * 1.15);
        style += buf;
      } else {
        style += "line-height:" + Twips(std::abs(p.lineSpacing)) + ";";
      }
    }
    if (p.pageBreakBefore) style += "break-before:page;";
    if (p.decoration > 0 && p.decoration <= doc_.decorations.size()) {
      const Decoration& d = doc_.decorations[p.decoration - 1];
      // Widths in twips, at least a pixel; the colour as given, else the text's.
      const int px = std::max(1, d.borderWidth / 15);
      std::string color = ColorCss(d.borderColor);
      if (color.empty()) color = "currentColor";
      static const char* const kSides[] = {"top", "left", "bottom", "right"};
      for (int side = 0; side < 4; ++side)
        if (d.borders & (1 << side))
          style += std::string("border-") + kSides[side] + ":" + std::to_string(px) + "px solid " +
                   color + ";";
      const std::string shading = ShadingCss(d.shading);
      if (!shading.empty()) style += "background-color:" + shading + ";";
    }
    std::string tag = p.heading > 0 ? "<h" + std::to_string(p.heading) : "<p";
    if (!style.empty()) tag += " style=\"" + style + "\"";
    return tag;
  }

  void ParagraphBlock(const Paragraph& p, bool inList) {
    out_ += ParagraphTag(p, inList);
    out_ += ">";
    lastBlank_ = true;
    const size_t before = out_.size();
    bool visible = false;
    const InlineRange runs = doc_.InlinesOf(p);
    for (InlineIterator in = runs.begin(); in != runs.end(); ++in)
      visible = InlineItem(p, in, runs.end()) || visible;
    if (!visible) {
      out_.resize(before);
      out_ += "<br>";
    }
    if (p.heading > 0) {
      out_ += "</h";
      out_.push_back(static_cast<char>('0' + p.heading));
    } else {
      out_ += "</p";
    }
    out_ += inList ? ">" : ">\n";
    out_.Drain();
  }

  // Writes one inline (a text with the pieces that continue it: *at is
  // moved to the last); true when it shows something.
  bool InlineItem(const Paragraph& p, InlineIterator& at, InlineIterator end) {
    const Inline in = *at;
    const CharFormat& format = doc_.FormatOf(in);
    if (format.hidden && in.kind != InlineKind::kBookmark) return false;
    switch (in.kind) {
      case InlineKind::kText: {
        if (in.length == 0) return false;
        const bool linked = OpenLink(in.ref);
        const FormatTags tags = TagsOf(in.format);
        out_ += tags.open;
        // A text longer than a run is several runs of one format, one after
        // the other in the text: one text on the page.
        size_t length = in.length;
        for (Inline piece = in; at + 1 != end;) {
          const Inline next = at[1];
          if (next.kind != InlineKind::kText || next.format != in.format || next.ref != in.ref ||
              next.begin != piece.begin + piece.length)
            break;
          length += next.length;
          piece = next;
          ++at;
        }
        const std::string_view text = std::string_view(doc_.text).substr(in.begin, length);
        if (options_.detectLinks && in.ref == kNoLink)
          TextWithLinks(text);
        else
          Text(text, true);
        out_ += tags.close;
        if (linked) out_ += "</a>";
        return true;
      }
      case InlineKind::kLineBreak:
        out_ += "<br>";
        lastBlank_ = true;
        return true;
      case InlineKind::kTab:
        out_ += "<span style=\"white-space:pre\">\t</span>";
        lastBlank_ = false;
        return true;
      case InlineKind::kPicture: PictureItem(in); return true;
      case InlineKind::kFootnoteRef: {
        if (in.ref < 0 || static_cast<size_t>(in.ref) >= noteOrdinals_.size()) return false;
        const bool endnote = IsEndnote(in.ref);
        const std::string n = std::to_string(noteOrdinals_[in.ref]);
        const char* const kind = endnote ? "en" : "fn";
        out_ += std::string("<sup><a class=\"zorbelsoft-rtf-fnref\" id=\"zorbelsoft-") + kind +
                "ref" + n + "\" href=\"#zorbelsoft-" + kind + n + "\">";
        out_ += endnote
                    ? NumberText(doc_.endnoteStart + noteOrdinals_[in.ref] - 1, doc_.endnoteStyle)
                    : n;
        out_ += "</a></sup>";
        lastBlank_ = false;
        return true;
      }
      case InlineKind::kBookmark:
        out_ += "<a id=\"";
        Attr(doc_.TextOf(in));
        out_ += "\"></a>";
        return false;
    }
    return false;
  }

  // A text typed outside fields: its addresses become links inside the
  // run's format, so that they keep its look; one whose target a page may
  // not link stays text.
  void TextWithLinks(std::string_view text) {
    textops::LinkFinder links(text);
    size_t pos = 0, start = 0, end = 0;
    while (pos < text.size() && links.Next(pos, &start, &end)) {
      const std::string target =
          SafeLinkTarget(textops::LinkTarget(text.substr(start, end - start)));
      if (target.empty()) {
        Text(text.substr(pos, end - pos), true);
      } else {
        Text(text.substr(pos, start - pos), true);
        out_ += "<a href=\"";
        Attr(target);
        out_ += "\">";
        Text(text.substr(start, end - start), true);
        out_ += "</a>";
      }
      pos = end;
    }
    Text(text.substr(pos), true);
  }

  void PictureItem(const Inline& in) {
    if (!options_.pictures || in.ref < 0 || static_cast<size_t>(in.ref) >= doc_.pictures.size())
      return;
    const Picture& pic = doc_.pictures[in.ref];
    char name[32];
    std::snprintf(name, sizeof name, "image%03d.%s", static_cast<int>(pictures_.size()) + 1,
                  kExtensions[pic.format]);
    pictures_.push_back({name, &pic});
    const std::string src = EncodePath(options_.pictureFolder) + "/" + name;
    const bool linked = OpenLink(pic.link);
    const FormatTags tags = TagsOf(in.format);
    out_ += tags.open;
    if (pic.format == Picture::kWmf || pic.format == Picture::kEmf) {
      out_ += "<a class=\"zorbelsoft-rtf-picture\" href=\"";
      Attr(src);
      out_ += "\">[";
      out_ += kFormatNames[pic.format];
      out_ += " picture]</a>";
    } else {
      out_ += "<img src=\"";
      Attr(src);
      out_ += "\"";
      if (pic.widthPx > 0 && pic.heightPx > 0)
        out_ += " width=\"" + std::to_string(pic.widthPx) + "\" height=\"" +
                std::to_string(pic.heightPx) + "\"";
      out_ += " alt=\"\">";
    }
    out_ += tags.close;
    if (linked) out_ += "</a>";
    lastBlank_ = false;
  }

  // The opening and closing tags of a run's format, made once per format of
  // the document and kept, all in one buffer, while they fit in
  // kTagCacheBytes: a note has few formats, and most runs share one. A note
  // of more (every run formatted differently) has the tags of the others
  // made again for each run, so that the page needs no memory per format.
  // The views stay valid until the next TagsOf.
  struct FormatTags {
    std::string_view open, close;
  };
  struct CachedTags {
    uint32_t at, openLength, closeLength;
  };
  static constexpr size_t kTagCacheBytes = 64 * 1024;
  static constexpr uint32_t kTagsUnknown = 0, kTagsNotKept = UINT32_MAX;

  // The link is not part of the format (a note has as many links as it
  // likes); OpenLink writes it around the tags.
  FormatTags TagsOf(uint32_t format) {
    if (format >= tagsOfFormat_.size()) tagsOfFormat_.resize(doc_.formats.size(), kTagsUnknown);
    uint32_t& slot = tagsOfFormat_[format];
    if (slot != kTagsUnknown && slot != kTagsNotKept) return Cached(cachedTags_[slot - 1]);
    MakeTags(doc_.formats[format]);
    const std::string_view made = tagScratch_.view();
    const size_t openLength = made.size() - closeLength_;
    if (slot == kTagsUnknown && tagBytes_.size() + made.size() <= kTagCacheBytes) {
      cachedTags_.push_back({static_cast<uint32_t>(tagBytes_.size()),
                             static_cast<uint32_t>(openLength),
                             static_cast<uint32_t>(closeLength_)});
      tagBytes_.append(made.data(), made.size());
      slot = static_cast<uint32_t>(cachedTags_.size());
      return Cached(cachedTags_.back());
    }
    slot = kTagsNotKept;
    return {made.substr(0, openLength), made.substr(openLength)};
  }

  FormatTags Cached(const CachedTags& c) const {
    const std::string_view bytes(tagBytes_);
    return {bytes.substr(c.at, c.openLength), bytes.substr(c.at + c.openLength, c.closeLength)};
  }

  // The tags of f into tagScratch_: the opening tags, then the closing ones
  // (closeLength_ bytes).
  void MakeTags(const CharFormat& f) {
    tagScratch_.resize(0);
    std::swap(out_, tagScratch_);
    const bool blanks = lastBlank_;
    OpenFormat(f);
    lastBlank_ = blanks;
    const size_t openEnd = out_.size();
    for (auto c = closeStack_.rbegin(); c != closeStack_.rend(); ++c) out_ += *c;
    closeLength_ = out_.size() - openEnd;
    closeStack_.clear();
    std::swap(out_, tagScratch_);
  }

  // The elements and the style of a run; its closing tags are kept on
  // closeStack_.
  bool OpenLink(int link) {
    if (link < 0 || static_cast<size_t>(link) >= links_.size() || links_[link].empty())
      return false;
    out_ += "<a href=\"";
    Attr(links_[link]);
    out_ += "\">";
    return true;
  }

  void OpenFormat(const CharFormat& f) {
    if (f.bold) Open("strong");
    if (f.italic) Open("em");
    if (f.underline != Underline::kNone) {
      static const char* const kStyles[] = {"",       "",     "double", "dotted",
                                            "dashed", "wavy", "solid",  ""};
      const char* style = kStyles[static_cast<int>(f.underline)];
      if (*style) {
        out_ += std::string("<u style=\"text-decoration-style:") + style +
                (f.underline == Underline::kThick ? ";text-decoration-thickness:2px" : "") + "\">";
        closeStack_.push_back("</u>");
      } else {
        Open("u");
      }
    }
    if (f.strike) Open("s");
    if (f.baseline == Baseline::kSuper) Open("sup");
    if (f.baseline == Baseline::kSub) Open("sub");
    std::string style;
    if (FontOf(f) != bodyFont_) {
      const std::string family = FontFamily(FontOf(f));
      if (!family.empty()) style += "font-family:" + family + ";";
    }
    if (SizeOf(f) != bodyHalfPoints_) style += "font-size:" + Points(SizeOf(f) * 5) + ";";
    const std::string color = ColorCss(f.color);
    if (!color.empty()) style += "color:" + color + ";";
    std::string background = ColorCss(f.highlight);
    if (background.empty()) background = ColorCss(f.background);
    if (!background.empty()) style += "background-color:" + background + ";";
    if (f.caps) style += "text-transform:uppercase;";
    if (f.smallCaps) style += "font-variant:small-caps;";
    if (!style.empty()) {
      out_ += "<span style=\"" + style + "\">";
      closeStack_.push_back("</span>");
    }
  }

  void Open(const char* tag) {
    out_ += "<";
    out_ += tag;
    out_ += ">";
    closeStack_.push_back(std::string("</") + tag + ">");
  }

  // ---- tables
  // A cell's style attribute (with its blank in front), made once per
  // width, shading and borders of the document (up to kMaxKeptStyles).
  const std::string& CellStyle(int width, int shading, int borders) {
    const std::array<int, 3> key = {width, shading, borders};
    auto it = cellStyles_.find(key);
    if (it != cellStyles_.end()) return it->second;
    std::string style;
    if (width > 0) style += "width:" + Twips(width) + ";";
    const std::string color = ColorCss(shading);
    if (!color.empty()) style += "background-color:" + color + ";";
    static const char* const kSides[] = {"top", "left", "bottom", "right"};
    for (int s = 0; s < 4; ++s)
      if (borders & (1 << s)) style += std::string("border-") + kSides[s] + ":1px solid #000;";
    if (!style.empty()) style = " style=\"" + style + "\"";
    if (cellStyles_.size() >= kMaxKeptStyles) return styleScratch_ = std::move(style);
    return cellStyles_.emplace(key, std::move(style)).first->second;
  }

  static const Cell* CellEndingAt(const Row& row, int right) {
    for (const Cell& cell : row.cells)
      if (cell.right == right) return &cell;
    return nullptr;
  }

  // Whether the cell of row r ending at `right` continues a vertical merge
  // begun in a row above.
  static bool ContinuesMergeAbove(const Table& table, size_t r, int right) {
    while (r-- > 0) {
      const Cell* above = CellEndingAt(table.rows[r], right);
      if (above == nullptr) return false;
      if (above->vMergeFirst) return true;
      if (!above->vMerged || !above->blocks.empty()) return false;
    }
    return false;
  }

  void TableBlock(const Table& table, int depth) {
    // The table's grid: every cell edge of its rows.
    std::vector<int> grid;
    for (const Row& row : table.rows)
      for (const Cell& cell : row.cells) grid.push_back(cell.right);
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    out_ += "<table class=\"zorbelsoft-rtf-table\">\n";
    std::vector<OpenList> outerLists;
    std::swap(outerLists, lists_);
    for (size_t r = 0; r < table.rows.size(); ++r) {
      const Row& row = table.rows[r];
      out_ += "<tr>";
      int left = 0;
      for (size_t c = 0; c < row.cells.size(); ++c) {
        const Cell& cell = row.cells[c];
        // A cell merged into the one above is part of it (a merged cell
        // that follows no first one of its merge, or holds text of its
        // own, stands on its own: nothing the writer put in it is lost).
        if (cell.vMerged && cell.blocks.empty() && ContinuesMergeAbove(table, r, cell.right)) {
          left = cell.right;
          continue;
        }
        size_t merged = 1;
        if (cell.mergeFirst)
          while (c + merged < row.cells.size() && row.cells[c + merged].merged &&
                 row.cells[c + merged].blocks.empty())
            ++merged;
        size_t rowspan = 1;
        const int right = row.cells[c + merged - 1].right;
        // Columns of the table's grid the cell spans: rows with other cell
        // edges (an office suite writes a wide cell so) give it more than one.
        size_t colspan = merged;
        if (right > left) {
          const auto from = std::upper_bound(grid.begin(), grid.end(), left);
          const auto to = std::upper_bound(grid.begin(), grid.end(), right);
          colspan = std::max<size_t>(merged, static_cast<size_t>(to - from));
        }
        if (cell.vMergeFirst) {
          // Rows below continue the merge with their cell of the same right edge.
          for (size_t k = r + 1; k < table.rows.size(); ++k) {
            const Cell* below = CellEndingAt(table.rows[k], right);
            if (below == nullptr || !below->vMerged || !below->blocks.empty()) break;
            ++rowspan;
          }
        }
        out_ += "<td";
        if (colspan > 1) out_ += " colspan=\"" + std::to_string(colspan) + "\"";
        if (rowspan > 1) out_ += " rowspan=\"" + std::to_string(rowspan) + "\"";
        out_ += CellStyle(right > left ? right - left : 0, cell.shading, cell.borders);
        out_ += ">";
        Blocks(cell.blocks, depth + 1);
        out_ += "</td>";
        left = right;
        c += merged - 1;
      }
      out_ += "</tr>\n";
      out_.Drain();
    }
    std::swap(outerLists, lists_);
    out_ += "</table>\n";
  }

  // ---- footnotes and endnotes: numbered lists at the end, with links
  // both ways; the endnotes after the footnotes, in the document's numbers.
  bool IsEndnote(size_t note) const { return note < doc_.endnote.size() && doc_.endnote[note]; }

  void Footnotes() {
    for (const bool endnotes : {false, true}) {
      const char* const kind = endnotes ? "en" : "fn";
      bool open = false;
      for (size_t i = 0; i < doc_.footnotes.size(); ++i) {
        if (IsEndnote(i) != endnotes) continue;
        if (!open) {
          out_ += endnotes ? EndnoteListTag() : "<ol class=\"zorbelsoft-rtf-footnotes\">\n";
          open = true;
        }
        const std::string n = std::to_string(noteOrdinals_[i]);
        out_ += std::string("<li id=\"zorbelsoft-") + kind + n + "\">";
        std::vector<OpenList> outerLists;
        std::swap(outerLists, lists_);
        Blocks(doc_.footnotes[i], kMaxTableDepth - 1);
        std::swap(outerLists, lists_);
        out_ += std::string("<a class=\"zorbelsoft-rtf-fnback\" href=\"#zorbelsoft-") + kind +
                "ref" + n + "\">&#8617;</a></li>\n";
      }
      if (open) out_ += "</ol>\n";
    }
  }

  std::string EndnoteListTag() const {
    std::string tag = "<ol class=\"zorbelsoft-rtf-footnotes zorbelsoft-rtf-endnotes\" type=\"";
    tag += kListTypes[static_cast<int>(doc_.endnoteStyle)];
    tag += "\"";
    if (doc_.endnoteStart != 1) tag += " start=\"" + std::to_string(doc_.endnoteStart) + "\"";
    return tag + ">\n";
  }

  static std::string EncodePath(const std::string& path) {
    std::string out;
    for (char ch : path) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_' || c == '.' || c == '~' || c == '/') {
        out.push_back(ch);
      } else {
        out.push_back('%');
        textops::AppendHexByte(&out, c);
      }
    }
    return out;
  }

  const Document& doc_;
  const HtmlOptions& options_;
  std::unordered_map<int, size_t> fonts_;
  std::vector<std::string> links_;
  static constexpr size_t kTagBytesPerItem = 50;
  size_t items_ = 0;      // blocks, rows, cells and inlines, for the page's size
  size_t textBytes_ = 0;  // of the shown runs (of tables up to the depth written)
  int bodyFont_ = 0;
  int bodyHalfPoints_ = 24;
  PageBuffer out_;
  const bool streamed_;
  bool lastBlank_ = true;
  std::vector<std::string> closeStack_;
  std::vector<uint32_t>
      tagsOfFormat_;  // by Document::formats index: cachedTags_ index + 1, or kTags*
  std::vector<CachedTags> cachedTags_;
  std::string tagBytes_;    // the kept tags, one after the other
  PageBuffer tagScratch_;   // the tags last made
  size_t closeLength_ = 0;  // of the closing tags at the end of tagScratch_
  // Paragraph tags and cell styles are kept for this many formats each; a
  // note of more has the others made again where they are used (into
  // styleScratch_), as with the run formats' tags.
  static constexpr size_t kMaxKeptStyles = 4096;
  std::string styleScratch_;
  std::unordered_map<ParagraphKey, std::string, IntsHash> paragraphTags_;
  std::unordered_map<std::array<int, 3>, std::string, IntsHash> cellStyles_;
  std::vector<OpenList> lists_;
  std::unordered_map<int, LevelCounts> counters_;  // by list; value-initialized: zeros
  std::vector<int> noteOrdinals_;  // by Document::footnotes index: its number among its kind
  std::vector<PictureFile> pictures_;
};

bool IsSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

}  // namespace

std::string SafeLinkTarget(const std::string& target) {
  std::string url;
  if (target.find_first_of("\t\r\n") == std::string::npos) {
    url = target;
  } else {
    url.reserve(target.size());
    for (char c : target)
      if (c != '\t' && c != '\r' && c != '\n') url.push_back(c);
  }
  size_t begin = 0, end = url.size();
  while (begin < end && static_cast<unsigned char>(url[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(url[end - 1]) <= 0x20) --end;
  url.erase(end);
  url.erase(0, begin);
  if (url.empty()) return "";
  if (url[0] != '#') {
    size_t colon = 0;
    const bool letter = (url[0] >= 'a' && url[0] <= 'z') || (url[0] >= 'A' && url[0] <= 'Z');
    if (letter) {
      colon = 1;
      while (colon < url.size() && IsSchemeChar(url[colon])) ++colon;
    }
    if (letter && colon < url.size() && url[colon] == ':') {
      static const char* const kSchemes[] = {"http", "https", "mailto", "ftp", "file", "news"};
      const std::string_view scheme = std::string_view(url).substr(0, colon);
      bool allowed = false;
      for (const char* s : kSchemes) allowed = allowed || textops::AsciiEqualNoCase(scheme, s);
      if (!allowed) return "";
    } else {
      // A relative path: on this server or this disk, never another host.
      for (char& c : url)
        if (c == '\\') c = '/';
      if (url.compare(0, 2, "//") == 0) return "";
      const size_t firstColon = url.find(':');
      const size_t firstSlash = url.find_first_of("/?#");
      if (firstColon != std::string::npos && firstColon < firstSlash) return "";
    }
  }
  const auto escaped = [](unsigned char c) {
    return c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' || c == '\'';
  };
  size_t first = 0;
  while (first < url.size() && !escaped(static_cast<unsigned char>(url[first]))) ++first;
  if (first == url.size()) return url;  // the usual link: nothing to encode
  std::string out(url, 0, first);
  out.reserve(url.size() + 16);
  for (size_t i = first; i < url.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (escaped(c)) {
      out.push_back('%');
      textops::AppendHexByte(&out, c);
    } else {
      out.push_back(url[i]);
    }
  }
  return out;
}

HtmlPage WriteHtmlPage(const Document& doc, const HtmlOptions& options) {
  HtmlPage page;
  Writer(doc, options, nullptr).Write(&page);
  return page;
}

bool WriteHtmlPage(const Document& doc, const HtmlOptions& options, PageOutput* output,
                   std::vector<PictureFile>* pictures) {
  HtmlPage page;
  const bool ok = Writer(doc, options, output).Write(&page);
  *pictures = std::move(page.pictures);
  return ok;
}

}  // namespace rtf
