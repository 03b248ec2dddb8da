#include "rtf/text_oracle.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rtf/plain_text.h"
#include "rtf/reader.h"

namespace rtf {
namespace {

bool StartsWithAt(std::string_view s, size_t at, std::string_view prefix) {
  return s.size() - at >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

// Elements of a page that end a line of its text.
bool IsBlockTag(std::string_view name) {
  static const char* const kBlocks[] = {"p",  "h1", "h2", "h3",    "h4", "h5", "h6",  "li", "td",
                                        "th", "tr", "br", "table", "ul", "ol", "div", "hr"};
  for (const char* b : kBlocks)
    if (name == b) return true;
  return false;
}

// The character a reference stands for (without its & and ;), or 0.
uint32_t ReferenceChar(std::string_view ref) {
  if (ref.size() >= 2 && ref[0] == '#') {
    const bool hex = ref[1] == 'x' || ref[1] == 'X';
    uint32_t cp = 0;
    for (size_t i = hex ? 2 : 1; i < ref.size(); ++i) {
      const char c = ref[i];
      int v = c >= '0' && c <= '9'          ? c - '0'
              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                            : -1;
      if (v < 0 || cp > 0x10FFFF) return 0;
      cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
    }
    return cp;
  }
  static const struct {
    const char* name;
    uint32_t cp;
  } kNamed[] = {{"amp", '&'},   {"lt", '<'},    {"gt", '>'},  {"quot", '"'},
                {"apos", '\''}, {"nbsp", 0xA0}, {"shy", 0xAD}};
  for (const auto& n : kNamed)
    if (ref == n.name) return n.cp;
  return 0;
}

// Skips from `at` (just after an opening tag) past the `close` that ends
// the element, counting nested elements of the same name.
size_t SkipElement(std::string_view html, size_t at, std::string_view name) {
  const std::string open = "<" + std::string(name), close = "</" + std::string(name) + ">";
  int depth = 1;
  while (at < html.size() && depth > 0) {
    const size_t lt = html.find('<', at);
    if (lt == std::string_view::npos) return html.size();
    if (StartsWithAt(html, lt, close)) {
      --depth;
      at = lt + close.size();
    } else {
      if (StartsWithAt(html, lt, open) && lt + open.size() < html.size() &&
          (html[lt + open.size()] == '>' || html[lt + open.size()] == ' '))
        ++depth;
      at = lt + 1;
    }
  }
  return at;
}

// Blanks for the comparison: controls, the blank, the no-break space, the
// soft hyphen (an optional break) and the replacement character (each
// route sanitizes bytes of its own pieces).
bool IsBlank(uint32_t cp) {
  return cp <= 0x20 || cp == 0xA0 || cp == 0xAD || cp == 0xFFFD || cp == 0x7F;
}

uint32_t DecodeAt(std::string_view s, size_t* i) {
  const unsigned char c = static_cast<unsigned char>(s[*i]);
  size_t n = c < 0x80             ? 1
             : (c & 0xE0) == 0xC0 ? 2
             : (c & 0xF0) == 0xE0 ? 3
             : (c & 0xF8) == 0xF0 ? 4
                                  : 1;
  if (*i + n > s.size()) n = 1;
  uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1Fu : n == 3 ? c & 0x0Fu : c & 0x07u;
  for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(s[*i + k]) & 0x3Fu);
  *i += n;
  return cp;
}

// The text without blanks, and its number of blank-separated words.
std::string Squeezed(std::string_view text, size_t* words) {
  std::string out;
  out.reserve(text.size());
  bool inWord = false;
  for (size_t i = 0; i < text.size();) {
    const size_t from = i;
    const uint32_t cp = DecodeAt(text, &i);
    if (IsBlank(cp)) {
      inWord = false;
      continue;
    }
    if (!inWord) ++*words;
    inWord = true;
    if (cp == 0x2011)
      out += '-';  // the page keeps the non-breaking hyphen, the plain text has the hyphen
    else
      out.append(text.substr(from, i - from));
  }
  return out;
}

// Fonts whose bytes the page reads otherwise than the plain text: symbol
// fonts, and fonts of a code page other than the document's (the plain-text
// reader reads all bytes in the document's).
bool ReadsOtherwise(const Font* f, int documentCodePage) {
  return f != nullptr && f->codePage != 0 && f->codePage != documentCodePage;
}

// The fonts and hidden text the styles of the style sheet give their text
// (the plain-text reader skips the style sheet, so it is read for the check
// on its own), and the document's code page.
struct StyleFormat {
  int font = -1;  // -1: none given
  bool hidden = false;
};
struct StyleSheet {
  std::unordered_map<int, StyleFormat> paragraph, character;
  int codePage = 1252;  // the document's
};

class StyleSheetReader : public Sink {
 public:
  StyleSheetReader() { formats_.emplace_back(); }
  void Text(std::string_view, bool) override {}
  // An entry starts from the format where the style sheet stands, as the
  // converter's styles do.
  void GroupOpen() override {
    ++depth_;
    formats_.push_back(formats_.back());
    if (sheet_ != 0 && depth_ == sheet_ + 1) entry_ = true, character_ = false, number_ = 0;
  }
  void GroupClose() override {
    if (sheet_ != 0 && depth_ == sheet_ + 1 && entry_)
      (character_ ? result.character : result.paragraph)[number_] = formats_.back();
    if (depth_ == sheet_) sheet_ = 0;
    if (formats_.size() > 1) formats_.pop_back();
    --depth_;
  }
  WordAction Word(const ControlWord& word) override {
    const std::string_view name(word.name, word.length);
    StyleFormat& f = formats_.back();
    if (name == "f")
      f.font = word.param;
    else if (name == "v")
      f.hidden = !word.hasParam || word.param != 0;
    else if (name == "plain")
      f = StyleFormat();
    if (sheet_ == 0) {
      if (name == "stylesheet" && done_++ == 0) sheet_ = depth_;
      return WordAction::kHandled;
    }
    if (depth_ != sheet_ + 1) return WordAction::kHandled;
    if (name == "s")
      number_ = word.param, character_ = false;
    else if (name == "cs")
      number_ = word.param, character_ = true;
    else if (name == "ds" || name == "ts")
      entry_ = false;  // no style of text
    return WordAction::kHandled;
  }
  StyleSheet result;

 private:
  size_t depth_ = 0, sheet_ = 0;
  int done_ = 0;  // style sheets begun: the first one counts
  bool entry_ = false, character_ = false;
  int number_ = 0;
  std::vector<StyleFormat> formats_;
};

StyleSheet ReadStyleSheet(const std::string& rtf) {
  StyleSheetReader sink;
  Reader reader(rtf, &sink);
  reader.Read();
  sink.result.codePage = reader.DocumentCodePage();
  return std::move(sink.result);
}

// Finds the stretches of the plain text that the page shows otherwise on
// purpose (the list in the header): groups of \listtext and \nonesttables,
// hidden text, text in a symbol font.
class Differences : public PlainTextObserver {
 public:
  Differences(const Document& doc, int codePage, StyleSheet styles)
      : doc_(doc), codePage_(codePage), styles_(std::move(styles)) {
    groups_.push_back(State{});
  }

  void Word(const ControlWord& word, size_t at) override {
    State& s = groups_.back();
    const std::string_view name(word.name, word.length);
    const bool on = !word.hasParam || word.param != 0;
    if (name == "listtext" || name == "nonesttables" || (name == "dptxbxtext" && s.drawing) ||
        ((name == "shprslt" || name == "shpinst") && s.shape))
      s.marker = true;
    else if (name == "do")
      s.drawing = true;
    else if (name == "shp")
      s.shape = true;
    else if (name == "field")
      s.field = true;
    else if (name == "v")
      s.hidden = on;
    else if (name == "plain")
      s.hidden = false, s.font = -1;
    else if (name == "f")
      s.font = word.param;
    else if (name == "stylesheet")
      styleSheetRead_ = true;  // the styles are known from here on
    else if (name == "s" && styleSheetRead_)
      ApplyStyle(styles_.paragraph, word.param, true);
    else if (name == "cs" && styleSheetRead_)
      ApplyStyle(styles_.character, word.param, false);
    else if (name == "par" || name == "sect" || name == "page" || name == "cell" ||
             name == "nestcell" || name == "row" || name == "nestrow")
      breaks_.push_back(at);
    Mark(at);
  }
  void GroupOpen(size_t at) override {
    groups_.push_back(groups_.back());
    Mark(at);
  }
  void GroupClose(size_t at) override {
    // The page shows a SYMBOL field's character where its field ends.
    if (groups_.back().field) breaks_.push_back(at);
    if (groups_.size() > 1) groups_.pop_back();
    Mark(at);
  }

  // The plain text in pieces, each with whether the page may leave it out.
  struct Piece {
    std::string text;
    bool optional;
  };
  std::vector<Piece> Pieces(const std::string& plain) {
    Mark(plain.size());
    if (open_) spans_.push_back({start_, plain.size()});
    std::vector<Piece> pieces;
    size_t from = 0, nextBreak = 0;
    // A stretch the page must show, in pieces that end where paragraphs,
    // cells and fields end (the page may put a text box or a field's
    // character there).
    const auto required = [&](size_t begin, size_t end) {
      while (nextBreak < breaks_.size() && breaks_[nextBreak] <= begin) ++nextBreak;
      for (; nextBreak < breaks_.size() && breaks_[nextBreak] < end; ++nextBreak) {
        pieces.push_back({plain.substr(begin, breaks_[nextBreak] - begin), false});
        begin = breaks_[nextBreak];
      }
      pieces.push_back({plain.substr(begin, end - begin), false});
    };
    for (const auto& span : spans_) {
      const size_t begin = std::min(span.first, plain.size()),
                   end = std::min(span.second, plain.size());
      if (begin > from) required(from, begin);
      if (end > std::max(begin, from))
        pieces.push_back({plain.substr(std::max(begin, from), end - std::max(begin, from)), true});
      from = std::max(from, end);
    }
    if (from < plain.size()) required(from, plain.size());
    return pieces;
  }

 private:
  struct State {
    bool marker = false, hidden = false, shape = false, field = false, drawing = false;
    int font = -1;  // -1: the document's default
  };

  // A paragraph style gives its text its font and hidden text; a character
  // style what it gives.
  void ApplyStyle(const std::unordered_map<int, StyleFormat>& styles, int number, bool paragraph) {
    auto it = styles.find(number);
    if (it == styles.end()) return;
    State& s = groups_.back();
    if (paragraph || it->second.font >= 0) s.font = it->second.font;
    if (paragraph || it->second.hidden) s.hidden = it->second.hidden;
  }

  bool Differs() const {
    const State& s = groups_.back();
    const int font = s.font >= 0 ? s.font : doc_.defaultFont;
    return s.marker || s.hidden || ReadsOtherwise(doc_.FindFont(font), codePage_);
  }

  // A stretch ends at every word and group: each has one reason, and the
  // page may show one and leave out the next.
  void Mark(size_t at) {
    if (open_ && at > start_) spans_.push_back({start_, at});
    open_ = Differs();
    start_ = at;
  }

  const Document& doc_;
  const int codePage_;
  const StyleSheet styles_;
  bool styleSheetRead_ = false;
  std::vector<State> groups_;
  bool open_ = false;
  size_t start_ = 0;
  std::vector<std::pair<size_t, size_t>> spans_;
  std::vector<size_t> breaks_;  // where paragraphs and cells end, in order
};

// What the page shows that the plain text may not have, in the order of
// the model, which is the page's (each without blanks): the runs in those
// fonts, the characters of SYMBOL fields, and the whole text of each text
// box (the plain-text reader does not read shapes).
std::vector<std::string> PassedOver(const Document& doc, int codePage) {
  std::vector<std::string> runs;
  std::string box;  // the text of the text box being walked
  uint32_t boxNumber = 0;
  const auto endBox = [&] {
    if (!box.empty()) runs.push_back(std::move(box));
    box.clear();
  };
  const auto collect = [&](const std::vector<Block>& blocks, bool inBox, const auto& self) -> void {
    for (const Block& b : blocks) {
      bool here = inBox;
      if (!inBox) {
        if (b.paragraph.box != boxNumber) endBox();
        boxNumber = b.paragraph.box;
        here = boxNumber > 0 && boxNumber <= doc.boxes.size() &&
               doc.boxes[boxNumber - 1].kind == Box::kTextBox;
      }
      if (b.table) {
        for (const Row& r : b.table->rows)
          for (const Cell& c : r.cells) self(c.blocks, here, self);
        continue;
      }
      for (const Inline& in : doc.InlinesOf(b.paragraph)) {
        if (in.kind != InlineKind::kText) continue;
        const CharFormat& f = doc.FormatOf(in);
        if (f.hidden) continue;
        size_t words = 0;
        std::string run = Squeezed(doc.TextOf(in), &words);
        if (here)
          box += run;
        else if (!run.empty() &&
                 (in.ref == kSymbolField ||
                  ReadsOtherwise(doc.FindFont(f.font >= 0 ? f.font : doc.defaultFont), codePage)))
          runs.push_back(std::move(run));
      }
    }
  };
  collect(doc.blocks, false, collect);
  endBox();
  return runs;
}

}  // namespace

std::string PageVisibleText(std::string_view html) {
  std::string out;
  size_t at = html.find("<body");
  if (at == std::string_view::npos) at = 0;
  const size_t end = std::min(html.size(), html.rfind("</body>"));
  while (at < end) {
    const char c = html[at];
    if (c == '<') {
      const size_t close = html.find('>', at);
      if (close == std::string_view::npos) break;
      const std::string_view tag = html.substr(at + 1, close - at - 1);
      size_t nameEnd = 0;
      while (nameEnd < tag.size() && tag[nameEnd] != ' ' && tag[nameEnd] != '/') ++nameEnd;
      std::string_view name = tag.substr(0, nameEnd);
      if (name.empty() && tag.size() > 1 && tag[0] == '/') {
        name = tag.substr(1);
        const size_t blank = name.find(' ');
        if (blank != std::string_view::npos) name = name.substr(0, blank);
      }
      at = close + 1;
      if (name == "a" && (tag.find("zorbelsoft-rtf-fnref") != std::string_view::npos ||
                          tag.find("zorbelsoft-rtf-picture") != std::string_view::npos)) {
        at = SkipElement(html, at, "a");
      } else if (name == "ol" && tag.find("zorbelsoft-rtf-footnotes") != std::string_view::npos) {
        at = SkipElement(html, at, "ol");
      } else if (name == "style" || name == "script") {
        at = SkipElement(html, at, name);
      } else if (IsBlockTag(name)) {
        out += '\n';
      }
    } else if (c == '&') {
      const size_t semi = html.find(';', at);
      const uint32_t cp = semi == std::string_view::npos || semi - at > 12
                              ? 0
                              : ReferenceChar(html.substr(at + 1, semi - at - 1));
      if (cp == 0) {
        out += '&';
        ++at;
      } else {
        AppendUtf8(cp, &out);
        at = semi + 1;
      }
    } else {
      out += c;
      ++at;
    }
  }
  return out;
}

TextComparison CompareWithPlainText(const std::string& rtf, const Document& doc,
                                    std::string_view html) {
  StyleSheet styles = ReadStyleSheet(rtf);
  const int codePage = styles.codePage;
  Differences differences(doc, codePage, std::move(styles));
  const std::string plain = RtfToPlainText(rtf, nullptr, &differences);
  TextComparison result;
  const std::string got = Squeezed(PageVisibleText(html), &result.pageWords);
  const std::vector<std::string> others = PassedOver(doc, codePage);
  result.otherFontRuns = others.size();
  // The plain text's pieces in turn, each where the page goes on, but for
  // those the page may leave out; the page's runs in other fonts are passed
  // over where they stand. A search over the ways to read the two alike
  // (a piece the page may leave out can read like the text after it), each
  // place in both texts tried once.
  struct Part {
    std::string text;
    bool optional;
  };
  std::vector<Part> pieces;
  for (const auto& piece : differences.Pieces(plain)) {
    size_t words = 0;
    std::string text = Squeezed(piece.text, &words);
    if (!text.empty()) pieces.push_back({std::move(text), piece.optional});
  }
  Squeezed(plain, &result.plainWords);
  const auto follows = [&](size_t at, const std::string& text) {
    return at <= got.size() && got.compare(at, text.size(), text) == 0;
  };
  struct Place {
    size_t piece, at, other;
    bool operator==(const Place& o) const {
      return piece == o.piece && at == o.at && other == o.other;
    }
  };
  struct PlaceHash {
    size_t operator()(const Place& p) const {
      return (p.piece * 1000003u ^ p.at) * 1000003u ^ p.other;
    }
  };
  std::vector<Place> todo = {{0, 0, 0}};
  std::unordered_set<Place, PlaceHash> seen;
  Place furthest = {0, 0, 0};
  size_t budget = 1u << 20;
  while (!todo.empty() && budget-- > 0) {
    const Place p = todo.back();
    todo.pop_back();
    if (!seen.insert(p).second) continue;
    if (p.piece > furthest.piece || (p.piece == furthest.piece && p.at > furthest.at)) furthest = p;
    if (p.piece == pieces.size() && p.at == got.size()) return result;
    // Pushed last, tried first: the piece where the page goes on.
    for (size_t k = p.other; k < others.size() && k < p.other + 16; ++k)
      if (follows(p.at, others[k])) todo.push_back({p.piece, p.at + others[k].size(), k + 1});
    if (p.piece == pieces.size()) continue;
    const Part& piece = pieces[p.piece];
    if (piece.optional) todo.push_back({p.piece + 1, p.at, p.other});
    if (follows(p.at, piece.text)) todo.push_back({p.piece + 1, p.at + piece.text.size(), p.other});
  }
  if (!todo.empty()) return result;  // too many ways to tell: taken as alike
  // Told from the furthest place reached: where in its piece the two part.
  result.same = false;
  for (size_t i = 0; i < furthest.piece; ++i) result.plainAt += pieces[i].text.size();
  size_t common = 0;
  if (furthest.piece < pieces.size()) {
    const std::string& text = pieces[furthest.piece].text;
    while (common < text.size() && furthest.at + common < got.size() &&
           text[common] == got[furthest.at + common])
      ++common;
    while (common > 0 && (static_cast<unsigned char>(text[common]) & 0xC0) == 0x80) --common;
    result.plainNext = text.substr(common, 60);
  }
  result.plainAt += common;
  result.pageAt = std::min(furthest.at + common, got.size());
  result.pageNext = got.substr(result.pageAt, 60);
  result.plainNext = SanitizeUtf8(result.plainNext);
  result.pageNext = SanitizeUtf8(result.pageNext);
  return result;
}

}  // namespace rtf
