/*
 * Turns each item into postings and, at the end, hands them to the index writer. The public add
 * methods differ only in where the page's bytes come from; they all end in AddPage, which runs
 * title, page text and attachment names through one word splitter into AddWord. Items are numbered
 * by FCount in the order they are added, and levels, postings, snippets and reporting items all
 * refer to that number. Write changes nothing in the index and covers the items added before it.
 */
#include "webgen/searchindex.h"

#include <algorithm>
#include <memory>

#include "base/files.h"
#include "platform/text.h"
#include "textops/ascii.h"
#include "textops/utf8.h"
#include "webgen/items.h"
#include "webgen/pagetext.h"
#include "webgen/searchwords.h"

namespace {

// A page's characters to its words and its snippet.
template <class Word>
class TPageWords : public searchindex::TTextSink {
 public:
  TPageWords(searchindex::TWordSplitter& splitter, searchindex::TCollapsed& excerpt, Word& word)
      : FSplitter(splitter), FExcerpt(excerpt), FWord(word) {}
  // Both receivers get the same characters in one pass, so the page need not be read again for its
  // snippet.
  void Text(const char32_t* text, size_t count) override {
    for (size_t i = 0; i < count; ++i) {
      FSplitter.Add(text[i], FWord);
      FExcerpt.Add(text[i]);
    }
  }

 private:
  searchindex::TWordSplitter& FSplitter;
  searchindex::TCollapsed& FExcerpt;
  Word& FWord;
};

// TStringSource keeps only a reference to its string, so the text for an item without a readable
// page must outlive the source; a temporary would not.
const std::string kNoText;

// The extension is compared with its dot and in any letter case. *html is set on every call, also
// when the result is false.
bool IsTextPage(const std::string& ext, bool* html) {
  std::string e = textops::AsciiLowered(ext);
  *html = e == ".html" || e == ".htm" || e == ".shtml" || e == ".xhtml";
  return *html || e == ".txt";
}

}  // namespace

TSearchIndex::TSearchIndex() : FUtf8(platform::PageCharset() == "utf-8") {}

TSearchIndex::~TSearchIndex() = default;

namespace {

std::vector<std::string> AttachmentNames(const __TTreeWebItem& item) {
  std::vector<std::string> names;
  for (int i = 0; i < item.Attachments.Count(); ++i) names.push_back(AttachmentShownName(item, i));
  return names;
}

}  // namespace

void TSearchIndex::AddItem(const __TTreeWebItem& item) {
  std::string page = kAbsentPage;
  bool html = false, text = false;
  if (!item.PageFile.empty() && PageFileExists(item.PageFile)) {
    page = ExtractFileName(item.PageFile);
    text = IsTextPage(ExtractFileExt(item.PageFile), &html);
  }
  // The page is read a piece at a time: a large note is never held whole.
  std::unique_ptr<searchindex::TPageSource> source;
  if (text)
    source.reset(new searchindex::TFileSource(item.PageFile));
  else
    source.reset(new searchindex::TStringSource(kNoText));
  AddPage(item.Title, page, item.Level, *source, html, item.WebContent, AttachmentNames(item));
}

void TSearchIndex::AddItemPage(const __TTreeWebItem& item, const std::string& page) {
  bool html = false;
  const bool text = IsTextPage(ExtractFileExt(item.PageFile), &html);
  searchindex::TStringSource source(text ? page : kNoText);
  AddPage(item.Title, ExtractFileName(item.PageFile), item.Level, source, html, item.WebContent,
          AttachmentNames(item));
}

void TSearchIndex::AddItemPage(const __TTreeWebItem& item, TMyStream& page) {
  bool html = false;
  // The temporary string selects the overload for bytes, which indexes title and attachment names
  // alone; the stream is left unread.
  if (!IsTextPage(ExtractFileExt(item.PageFile), &html)) return AddItemPage(item, std::string());
  searchindex::TStreamSource source(page);
  AddPage(item.Title, ExtractFileName(item.PageFile), item.Level, source, html, item.WebContent,
          AttachmentNames(item));
}

void TSearchIndex::AddDocument(const std::string& title, const std::string& pageLink, int level,
                               const std::string& pageText, bool html,
                               const std::vector<std::string>& attachmentNames, bool webContent) {
  searchindex::TStringSource source(pageText);
  AddPage(title, pageLink, level, source, html, webContent, attachmentNames);
}

void TSearchIndex::AddWord(const std::string& word, uint32_t bit) {
  // Each item comes once, in order: its posting is the last of the term's.
  auto found = FTerms.find(word);
  // A full page still counts repeats of words it already has. Words new to this item are dropped,
  // even when other items hold them, but they advance FPosition, so the positions of later words
  // stay true.
  const bool full = FCapped && FPageWords >= kMaxPageWords;
  if (found == FTerms.end()) {
    if (full) return void(++FPosition);
    found = FTerms.emplace(word, TTerm()).first;
  }
  TTerm& term = found->second;
  // The count is tested first because a new term's last is 0, which is another term's node or none
  // at all. A word already posted from the title costs nothing of the page's limit.
  if (term.count == 0 || FNodes[term.last].posting.doc != FCount) {
    if (full) return void(++FPosition);
    if (FCapped) ++FPageWords;
    // The posting keeps the position of the word's first occurrence in the item, held at 65535
    // beyond that.
    FNodes.push_back(TNode{
        TPosting{FCount, 0, static_cast<uint16_t>(std::min(FPosition, kMaxPosition))}, term.last});
    term.last = static_cast<uint32_t>(FNodes.size() - 1);
    ++term.count;
  }
  // The low two bits of weight say where the word occurred (1 title, 2 attachment name), the bits
  // above count occurrences. Once in the title and twice in the page gives 4|1 = 5, then 9, then
  // 13: count 3, title bit set. The largest value is 1023 * 4 + 3 = 4095.
  TPosting& p = FNodes[term.last].posting;
  if (static_cast<uint32_t>(p.weight >> 2) < kMaxCount)
    p.weight = static_cast<uint16_t>(p.weight + 4);
  p.weight = static_cast<uint16_t>(p.weight | bit);
  ++FPosition;
}

void TSearchIndex::AddPage(const std::string& title, const std::string& pageLink, int level,
                           searchindex::TPageSource& page, bool html, bool webContent,
                           const std::vector<std::string>& attachmentNames) {
  using namespace searchindex;
  FLevels.push_back(static_cast<uint32_t>(level < 0 ? 0 : level));
  FPosition = 0;
  FPageWords = 0;
  TWordSplitter splitter;
  std::string utf8;
  uint32_t bit = 0;
  // The bit is captured by reference, so a word gets the value current when the splitter delivers
  // it. Each part must therefore be closed with End before bit changes, or its last word could be
  // marked as the next part's.
  auto word = [&](const std::u32string& w) {
    utf8 = textops::EncodeUtf8(w);
    AddWord(utf8, bit);
  };
  auto addText = [&](const std::u32string& text, uint32_t textBit) {
    bit = textBit;
    for (char32_t c : text) splitter.Add(c, word);
    splitter.End(word);
  };

  addText(EngineText(title), 1);
  // An .html page the export wrote gives the pane its own text; others keep
  // the start of theirs here.
  const bool reports =
      html && !webContent && textops::AsciiLowered(ExtractFileExt(pageLink)) == ".html";
  // One character over the limit shows that the text goes on: 161 collected means it must be cut,
  // 160 or fewer is kept whole. A limit of 0 collects nothing.
  TCollapsed excerpt(reports ? 0 : kExcerptLength + 1);
  bit = 0;
  FCapped = true;
  TPageWords sink(splitter, excerpt, word);
  ReadPageText(page, FUtf8, html, sink);
  splitter.End(word);
  FCapped = false;
  if (reports) FReporting.push_back(FCount);
  for (const std::string& name : attachmentNames) addText(EngineText(name), 2);

  if (!reports) {
    std::u32string text = excerpt.Take();
    if (text.size() > static_cast<size_t>(kExcerptLength)) {
      text.resize(kExcerptLength);
      size_t cut = text.rfind(U' ');
      // Cuts at the last blank if it lies past the middle: a blank at 155 leaves 155 characters.
      // With the last blank at 60 the text stays at 160, even inside a word, rather than losing
      // most of it.
      if (cut != std::u32string::npos && cut > kExcerptLength / 2) text.resize(cut);
    }
    if (!text.empty()) FStored.push_back(searchindex::TStoredSnippet{FCount, std::move(text)});
  }
  // Raised only now, since everything stored above uses FCount as this item's number.
  ++FCount;
}

std::vector<TSearchIndex::TPosting> TSearchIndex::PostingsOf(const TTerm& term) const {
  std::vector<TPosting> postings(term.count);
  uint32_t node = term.last;
  // The nodes link backwards, so the list is filled from its end to come out in item order. The
  // count ends the walk, not the link: the first node's previous is 0, which is also a valid node.
  for (uint32_t i = term.count; i-- > 0; node = FNodes[node].previous)
    postings[i] = FNodes[node].posting;
  return postings;
}

int64_t TSearchIndex::Write(const std::string& outputFolder) const {
  struct TContents : searchindex::TIndexContents {
    const TSearchIndex* index;
    std::vector<const TTerm*> postings;
    // Postings are laid out only when the writer asks for term i, from the entry at the same place
    // as its name in terms.
    std::vector<TPosting> PostingsOf(size_t i) const override {
      return index->PostingsOf(*postings[i]);
    }
  } contents;
  contents.index = this;
  contents.count = FCount;
  contents.levels = &FLevels;
  contents.stored = &FStored;
  contents.reporting = &FReporting;
  // The terms in order (UTF-8 bytes sort as their code points).
  using TEntry = const std::pair<const std::string, TTerm>*;
  // Sorts pointers to the map's entries, so no term is copied; they stay valid because nothing is
  // added to FTerms during the write.
  std::vector<TEntry> order;
  order.reserve(FTerms.size());
  for (const auto& term : FTerms) order.push_back(&term);
  std::sort(order.begin(), order.end(), [](TEntry a, TEntry b) { return a->first < b->first; });
  contents.terms.reserve(order.size());
  contents.postings.reserve(order.size());
  for (TEntry entry : order) {
    contents.terms.push_back(&entry->first);
    contents.postings.push_back(&entry->second);
  }
  return searchindex::WriteIndexFiles(outputFolder, contents);
}
