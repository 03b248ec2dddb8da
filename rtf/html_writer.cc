#include "rtf/html_writer.h"

#include <cstdio>
#include <unordered_map>

#include "textops/ascii.h"

namespace rtf {
namespace {

const char kPageStyle[] =
    "<style>\n"
    ".zorbelsoft-rtf p, .zorbelsoft-rtf h1, .zorbelsoft-rtf h2, .zorbelsoft-rtf h3,\n"
    ".zorbelsoft-rtf h4, .zorbelsoft-rtf h5, .zorbelsoft-rtf h6 { margin: 0; }\n"
    ".zorbelsoft-rtf ul, .zorbelsoft-rtf ol { margin-top: 0; margin-bottom: 0; }\n"
    ".zorbelsoft-rtf table { border-collapse: collapse; }\n"
    ".zorbelsoft-rtf td { vertical-align: top; padding: 0 5.4pt; }\n"
    ".zorbelsoft-rtf img { max-width: 100%; height: auto; }\n"
    ".zorbelsoft-rtf .zorbelsoft-rtf-footnotes { margin-top: 1em; font-size: 90%; }\n"
    "</style>\n";

const char* const kExtensions[] = {"png", "jpg", "gif", "bmp", "wmf", "emf", "bin"};
const char* const kFormatNames[] = {"PNG", "JPEG", "GIF", "BMP", "WMF", "EMF", "data"};

// Decodes one UTF-8 sequence of valid text (the model holds valid UTF-8).
uint32_t NextCodePoint(const std::string& s, size_t* i) {
  const unsigned char c = static_cast<unsigned char>(s[*i]);
  size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (*i + n > s.size()) n = s.size() - *i;
  uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
  for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[*i + k]) & 0x3F);
  *i += n;
  return cp;
}

class Writer {
 public:
  Writer(const Document& doc, const HtmlOptions& options) : doc_(doc), options_(options) {
    for (size_t i = 0; i < doc.fonts.size(); ++i) fonts_[doc.fonts[i].number] = i;
    for (const std::string& target : doc.links) links_.push_back(SafeLinkTarget(target));
  }

  HtmlPage Write() {
    ChooseBodyFormat();
    out_.reserve(4096);
    out_ += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"";
    Attr(options_.charset);
    out_ += "\">\n<title>";
    Text(doc_.title.empty() ? options_.title : doc_.title, false);
    out_ += "</title>\n";
    out_ += kPageStyle;
    out_ += "</head>\n<body>\n<div class=\"zorbelsoft-rtf\" style=\"";
    const std::string family = FontFamily(bodyFont_);
    if (!family.empty()) out_ += "font-family:" + family + ";";
    out_ += "font-size:" + Points(bodyHalfPoints_ * 5) + "\">\n";
    Blocks(doc_.blocks, 0);
    if (!doc_.footnotes.empty()) Footnotes();
    out_ += "</div>\n</body>\n</html>\n";
    HtmlPage page;
    page.html = std::move(out_);
    page.pictures = std::move(pictures_);
    return page;
  }

 private:
  // ---- the body's font and size: those of most of the text
  void ChooseBodyFormat() {
    std::unordered_map<int, size_t> fontChars, sizeChars;
    CountBlocks(doc_.blocks, &fontChars, &sizeChars, 0);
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

  void CountBlocks(const std::vector<Block>& blocks, std::unordered_map<int, size_t>* fonts,
                   std::unordered_map<int, size_t>* sizes, int depth) {
    for (const Block& b : blocks) {
      if (b.table) {
        if (depth >= kMaxTableDepth) continue;
        for (const Row& r : b.table->rows)
          for (const Cell& c : r.cells) CountBlocks(c.blocks, fonts, sizes, depth + 1);
        continue;
      }
      for (const Inline& in : b.paragraph.inlines) {
        if (in.kind != InlineKind::kText || in.format.hidden) continue;
        (*fonts)[FontOf(in.format)] += in.text.size();
        (*sizes)[SizeOf(in.format)] += in.text.size();
      }
    }
  }

  int FontOf(const CharFormat& f) const { return f.font >= 0 ? f.font : doc_.defaultFont; }
  int SizeOf(const CharFormat& f) const { return f.halfPoints > 0 ? f.halfPoints : doc_.defaultHalfPoints; }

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
    static const char* const kGeneric[] = {"", "serif", "sans-serif", "monospace", "cursive", "fantasy", ""};
    const char* generic = kGeneric[f->family];
    std::string css;
    if (!name.empty()) css = "'" + name + "'";
    if (*generic) css += (css.empty() ? "" : ",") + std::string(generic);
    return css;
  }

  static std::string Points(int tenthsOfPoints) {
    char buf[32];
    if (tenthsOfPoints % 10 == 0)
      std::snprintf(buf, sizeof buf, "%dpt", tenthsOfPoints / 10);
    else
      std::snprintf(buf, sizeof buf, "%d.%dpt", tenthsOfPoints / 10, std::abs(tenthsOfPoints % 10));
    return buf;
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
  void Text(const std::string& text, bool keepBlanks) {
    for (size_t i = 0; i < text.size();) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c >= 0x80) {
        if (options_.asciiOnly) {
          const uint32_t cp = NextCodePoint(text, &i);
          char buf[16];
          std::snprintf(buf, sizeof buf, "&#x%X;", cp);
          out_ += buf;
        } else {
          out_.push_back(static_cast<char>(c));
          ++i;
        }
        lastBlank_ = false;
        continue;
      }
      ++i;
      switch (c) {
        case '&': out_ += "&amp;"; break;
        case '<': out_ += "&lt;"; break;
        case '>': out_ += "&gt;"; break;
        case '"': out_ += "&quot;"; break;
        case '\'': out_ += "&#39;"; break;
        case ' ':
          if (keepBlanks && lastBlank_) {
            out_ += "&nbsp;";
          } else {
            out_.push_back(' ');
          }
          lastBlank_ = true;
          continue;
        default:
          if (c < 0x20 && c != '\t') continue;
          out_.push_back(static_cast<char>(c));
          break;
      }
      lastBlank_ = false;
    }
  }

  void Attr(const std::string& value) {
    const bool blanks = lastBlank_;
    Text(value, false);
    lastBlank_ = blanks;
  }

  // ---- blocks
  void Blocks(const std::vector<Block>& blocks, int depth) {
    lists_.clear();
    for (const Block& b : blocks) {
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
  }

  struct OpenList {
    int list;
    bool ordered;
    NumberStyle style;
    std::string bullet;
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
      OpenListElement(item, ordered, static_cast<int>(lists_.size()));
    }
    OpenList& top = lists_.back();
    if (top.itemOpen) out_ += "</li>\n";
    out_ += "<li>";
    top.itemOpen = true;
    Count(item) += 1;
    // A higher level item starts its sublevels anew.
    for (int l = item.level + 1; l <= kMaxListLevel; ++l) counters_.erase(Key(item.list, l));
    ParagraphBlock(p, true);
  }

  void OpenListElement(const ListItem& item, bool ordered, int level) {
    if (ordered) {
      static const char* const kTypes[] = {"", "1", "I", "i", "A", "a"};
      const int done = counters_[Key(item.list, level)];
      out_ += "<ol type=\"";
      out_ += kTypes[static_cast<int>(item.style)];
      out_ += "\"";
      const int start = item.start + done;
      if (start != 1) out_ += " start=\"" + std::to_string(start) + "\"";
      out_ += ">";
    } else {
      out_ += "<ul style=\"list-style-type:" + BulletStyle(item.bullet) + "\">";
    }
    lists_.push_back({item.list, ordered, item.style, item.bullet, false});
  }

  // The usual markers by name; any other as a string marker of its own.
  std::string BulletStyle(const std::string& bullet) {
    if (bullet.empty() || bullet == "\xE2\x80\xA2" || bullet == "\xC2\xB7" || bullet == "\xE2\x97\x8F")
      return "disc";
    if (bullet == "o" || bullet == "\xE2\x97\x8B") return "circle";
    if (bullet == "\xE2\x96\xAA" || bullet == "\xE2\x96\xA0" || bullet == "\xC2\xA7") return "square";
    std::string marker;
    for (char c : bullet)
      if (c != '"' && c != '\\' && c != '\'' && c != '<' && c != '>' && c != '&' && c != ';')
        marker.push_back(c);
    if (marker.empty()) return "disc";
    std::string css = "&quot;";
    const bool blanks = lastBlank_;
    std::swap(out_, css);
    Text(marker, false);
    std::swap(out_, css);
    lastBlank_ = blanks;
    return "&quot;" + css + " &quot;";
  }

  static int64_t Key(int list, int level) { return static_cast<int64_t>(list) * 16 + level; }
  int& Count(const ListItem& item) { return counters_[Key(item.list, item.level)]; }

  void CloseLists(size_t keep) {
    while (lists_.size() > keep) {
      if (lists_.back().itemOpen) out_ += "</li>";
      out_ += lists_.back().ordered ? "</ol>" : "</ul>";
      lists_.pop_back();
      out_ += "\n";
    }
  }

  void ParagraphBlock(const Paragraph& p, bool inList) {
    char tag[8] = "p";
    if (p.heading > 0) std::snprintf(tag, sizeof tag, "h%d", p.heading);
    std::string style;
    static const char* const kAlign[] = {"", "center", "right", "justify"};
    if (p.align != Align::kLeft) style += std::string("text-align:") + kAlign[static_cast<int>(p.align)] + ";";
    if (!inList) {
      if (p.leftIndent) style += "margin-left:" + Twips(p.leftIndent) + ";";
      if (p.firstIndent) style += "text-indent:" + Twips(p.firstIndent) + ";";
    }
    if (p.rightIndent) style += "margin-right:" + Twips(p.rightIndent) + ";";
    if (p.spaceBefore) style += "margin-top:" + Twips(p.spaceBefore) + ";";
    if (p.spaceAfter) style += "margin-bottom:" + Twips(p.spaceAfter) + ";";
    if (p.lineSpacing != 0) {
      if (p.lineMultiple && p.lineSpacing > 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "line-height:%.2f;", p.lineSpacing / 240.0 * 1.15);
        style += buf;
      } else if (!p.lineMultiple) {
        style += "line-height:" + Twips(std::abs(p.lineSpacing)) + ";";
      }
    }
    if (p.pageBreakBefore) style += "break-before:page;";
    out_ += "<";
    out_ += tag;
    if (!style.empty()) out_ += " style=\"" + style + "\"";
    out_ += ">";
    lastBlank_ = true;
    const size_t before = out_.size();
    bool visible = false;
    for (const Inline& in : p.inlines) visible = InlineItem(in) || visible;
    if (!visible) {
      out_.resize(before);
      out_ += "<br>";
    }
    out_ += "</";
    out_ += tag;
    out_ += inList ? ">" : ">\n";
  }

  // Writes one inline; true when it shows something.
  bool InlineItem(const Inline& in) {
    if (in.format.hidden && in.kind != InlineKind::kBookmark) return false;
    switch (in.kind) {
      case InlineKind::kText: {
        if (in.text.empty()) return false;
        const size_t opened = OpenFormat(in.format);
        Text(in.text, true);
        CloseFormat(opened);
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
      case InlineKind::kPicture:
        PictureItem(in);
        return true;
      case InlineKind::kFootnoteRef: {
        const std::string n = std::to_string(in.index + 1);
        out_ += "<sup><a class=\"zorbelsoft-rtf-fnref\" id=\"zorbelsoft-fnref" + n +
                "\" href=\"#zorbelsoft-fn" + n + "\">" + n + "</a></sup>";
        lastBlank_ = false;
        return true;
      }
      case InlineKind::kBookmark:
        out_ += "<a id=\"";
        Attr(in.text);
        out_ += "\"></a>";
        return false;
    }
    return false;
  }

  void PictureItem(const Inline& in) {
    if (in.index < 0 || static_cast<size_t>(in.index) >= doc_.pictures.size()) return;
    const Picture& pic = doc_.pictures[in.index];
    char name[32];
    std::snprintf(name, sizeof name, "image%03d.%s", static_cast<int>(pictures_.size()) + 1,
                  kExtensions[pic.format]);
    pictures_.push_back({name, &pic});
    const std::string src = EncodePath(options_.pictureFolder) + "/" + name;
    const size_t opened = OpenFormat(in.format);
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
    CloseFormat(opened);
    lastBlank_ = false;
  }

  // The elements and the style of a run; the number of closing tags it
  // needs is kept on closeStack_.
  size_t OpenFormat(const CharFormat& f) {
    const size_t mark = closeStack_.size();
    if (f.link >= 0 && static_cast<size_t>(f.link) < links_.size() && !links_[f.link].empty()) {
      out_ += "<a href=\"";
      Attr(links_[f.link]);
      out_ += "\">";
      closeStack_.push_back("</a>");
    }
    if (f.bold) Open("strong");
    if (f.italic) Open("em");
    if (f.underline != Underline::kNone) {
      static const char* const kStyles[] = {"", "", "double", "dotted", "dashed", "wavy", "solid", ""};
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
    return mark;
  }

  void Open(const char* tag) {
    out_ += "<";
    out_ += tag;
    out_ += ">";
    closeStack_.push_back(std::string("</") + tag + ">");
  }

  void CloseFormat(size_t mark) {
    while (closeStack_.size() > mark) {
      out_ += closeStack_.back();
      closeStack_.pop_back();
    }
  }

  // ---- tables
  void TableBlock(const Table& table, int depth) {
    // Which cell of each row ends at a given right edge, for vertical merges.
    std::vector<std::unordered_map<int, size_t>> edges(table.rows.size());
    for (size_t r = 0; r < table.rows.size(); ++r)
      for (size_t c = 0; c < table.rows[r].cells.size(); ++c)
        edges[r].emplace(table.rows[r].cells[c].right, c);
    out_ += "<table class=\"zorbelsoft-rtf-table\">\n";
    std::vector<OpenList> outerLists;
    std::swap(outerLists, lists_);
    for (size_t r = 0; r < table.rows.size(); ++r) {
      const Row& row = table.rows[r];
      out_ += "<tr>";
      int left = 0;
      for (size_t c = 0; c < row.cells.size(); ++c) {
        const Cell& cell = row.cells[c];
        if (cell.merged || cell.vMerged) {
          left = cell.right;
          continue;
        }
        size_t colspan = 1;
        if (cell.mergeFirst)
          while (c + colspan < row.cells.size() && row.cells[c + colspan].merged) ++colspan;
        size_t rowspan = 1;
        const int right = row.cells[c + colspan - 1].right;
        if (cell.vMergeFirst) {
          for (size_t k = r + 1; k < table.rows.size(); ++k) {
            auto it = edges[k].find(right);
            if (it == edges[k].end() || !table.rows[k].cells[it->second].vMerged) break;
            ++rowspan;
          }
        }
        out_ += "<td";
        if (colspan > 1) out_ += " colspan=\"" + std::to_string(colspan) + "\"";
        if (rowspan > 1) out_ += " rowspan=\"" + std::to_string(rowspan) + "\"";
        std::string style;
        if (right > left) style += "width:" + Twips(right - left) + ";";
        const std::string shading = ColorCss(cell.shading);
        if (!shading.empty()) style += "background-color:" + shading + ";";
        static const char* const kSides[] = {"top", "left", "bottom", "right"};
        for (int s = 0; s < 4; ++s)
          if (cell.borders & (1 << s)) style += std::string("border-") + kSides[s] + ":1px solid #000;";
        if (!style.empty()) out_ += " style=\"" + style + "\"";
        out_ += ">";
        Blocks(cell.blocks, depth + 1);
        out_ += "</td>";
        left = right;
        c += colspan - 1;
      }
      out_ += "</tr>\n";
    }
    std::swap(outerLists, lists_);
    out_ += "</table>\n";
  }

  // ---- footnotes: a numbered list at the end, with links both ways
  void Footnotes() {
    out_ += "<ol class=\"zorbelsoft-rtf-footnotes\">\n";
    for (size_t i = 0; i < doc_.footnotes.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      out_ += "<li id=\"zorbelsoft-fn" + n + "\">";
      std::vector<OpenList> outerLists;
      std::swap(outerLists, lists_);
      Blocks(doc_.footnotes[i], kMaxTableDepth - 1);
      std::swap(outerLists, lists_);
      out_ += "<a class=\"zorbelsoft-rtf-fnback\" href=\"#zorbelsoft-fnref" + n + "\">&#8617;</a></li>\n";
    }
    out_ += "</ol>\n";
  }

  static std::string EncodePath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_' || c == '.' || c == '~' || c == '/') {
        out.push_back(ch);
      } else {
        out.push_back('%');
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
      }
    }
    return out;
  }

  const Document& doc_;
  const HtmlOptions& options_;
  std::unordered_map<int, size_t> fonts_;
  std::vector<std::string> links_;
  int bodyFont_ = 0;
  int bodyHalfPoints_ = 24;
  std::string out_;
  bool lastBlank_ = true;
  std::vector<std::string> closeStack_;
  std::vector<OpenList> lists_;
  std::unordered_map<int64_t, int> counters_;
  std::vector<PictureFile> pictures_;
};

bool IsSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

}  // namespace

std::string SafeLinkTarget(const std::string& target) {
  std::string url;
  for (char c : target)
    if (c != '\t' && c != '\r' && c != '\n') url.push_back(c);
  size_t begin = 0, end = url.size();
  while (begin < end && static_cast<unsigned char>(url[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(url[end - 1]) <= 0x20) --end;
  url = url.substr(begin, end - begin);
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
      const std::string scheme = textops::AsciiLowered(url.substr(0, colon));
      bool allowed = false;
      for (const char* s : kSchemes) allowed = allowed || scheme == s;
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
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : url) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' || c == '\'') {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

HtmlPage WriteHtmlPage(const Document& doc, const HtmlOptions& options) {
  return Writer(doc, options).Write();
}

}  // namespace rtf
