#include "webgen/pages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "base/files.h"
#include "base/streams.h"
#include "platform/fs.h"
#include "platform/window.h"
#include "webgen/escape.h"
#include "webgen/export_run.h"
#include "webgen/notetext.h"
#include "webgen/searchindex.h"
#include "webgen/templates.h"
#include "webgen/webcontent.h"
#include "textops/ascii.h"

namespace {

// The main menu: the "Related Items" entry when the item has links, the
// "Attachments" entry when it has attachments. An entry's last argument says
// whether it is the last one (no separator after it).
const char kItemLinksEntry[] =
    "zorbelsoft_add_mainmenu(\"spn1\",\"div1\",\"itemlinks.gif\",\"Related Items\",\"\","
    "\"Item Link List\",";
const char kAttachmentsEntry[] =
    "zorbelsoft_add_mainmenu(\"spn2\",\"div2\",\"attachments.gif\",\"Attachments\",\"\","
    "\"Attachment List\",";
const char kCallEnd[] = ");\r\n";
// One line of a menu block: its text and its link (empty: plain text); an
// attachment's line also the name a saved copy gets.
const char kAddItemCall[] = "zorbelsoft_add_item(\"%s\",\"%s\");\r\n";
const char kAddFileCall[] = "zorbelsoft_add_item(\"%s\",\"%s\",\"%s\");\r\n";

const char kHeadTag[] = "<head>";
const char kBodyTag[] = "<body";
const char kHtmlTag[] = "<html";
const char kViewport[] = "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";

// Whether the start tag at text[at] (its name ending at nameEnd) names the
// tag alone: "<html>" or "<html lang=..", not "<htmlfoo".
bool EndsTagName(const std::string& text, size_t nameEnd) {
  if (nameEnd >= text.size()) return false;
  const char c = text[nameEnd];
  return c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/';
}

// Whether the tag from at to close carries the attribute name (a blank before it).
bool TagHasAttribute(const std::string& text, size_t at, size_t close, const std::string& name) {
  const std::string tag = text.substr(at, close - at);
  for (size_t p = FindNoCase(tag, name); p != std::string::npos; p = FindNoCase(tag, name, p + 1)) {
    const char before = tag[p - 1];
    size_t after = p + name.size();
    while (after < tag.size() && (tag[after] == ' ' || tag[after] == '\t')) ++after;
    if ((before == ' ' || before == '\t' || before == '\r' || before == '\n') &&
        after < tag.size() && tag[after] == '=')
      return true;
  }
  return false;
}

std::string AddItemCall(const std::string& text, const std::string& link) {
  return FormatText(kAddItemCall, ScriptStringText(text).c_str(), ScriptStringText(link).c_str());
}

}  // namespace

const std::string& TItemPageTexts::StyleSheet() {
  if (!FHaveStyle) FStyle = StyleSheetText(FCache, FShared, FSettings), FHaveStyle = true;
  return FStyle;
}

const std::string& TItemPageTexts::Headline() {
  if (!FHaveHeadline) FHeadline = HeadlineTemplateText(FCache, FShared), FHaveHeadline = true;
  return FHeadline;
}

bool BuildItemPages(TExportRun& run) {
  TTreeWebItemList& items = run.Items;
  // Every PageFile is final before the first menu links to it.
  for (int i = 0; i < items.Count(); ++i) {
    run.SendProgressStep();
    __TTreeWebItem* item = items[i];
    if (!item) continue;
    ExportItemFiles(run, *item);
    if (item->PageFile.empty()) WriteNoContentPage(run, *item);
  }
  LinkWebPagesToEachOther(run);
  ReportFilesLeftOut(run);
  TItemPageTexts texts(&run.Templates, run.Settings.Search(), &run.Settings);
  for (int i = 0; i < items.Count(); ++i) {
    run.SendProgressStep();
    __TTreeWebItem* item = items[i];
    if (!item) continue;
    if (run.Search || !item->PageFile.empty())
      AssembleItemPage(*item, items, run.Links, texts, run.Search);
  }
  return true;
}

namespace {

bool MergeIntoPageFile(const std::string& pageFile, const std::string& headText,
                       const std::function<std::string()>& bodyText, TSearchIndex* search,
                       const __TTreeWebItem* item);

}  // namespace

void AssembleItemPage(__TTreeWebItem& item, const TTreeWebItemList& items,
                      const __TFolderLinks& links, TItemPageTexts& texts, TSearchIndex* search) {
  // ".htm", ".shtml", pictures and the rest are not ours to change; a page
  // that is not there (taken away since it was written) gets no headline.
  // The headline is made once the page is open: it fills the item's links.
  if (item.PageFile.empty() || textops::AsciiLowered(ExtractFileExt(item.PageFile)) != ".html" ||
      !MergeIntoPageFile(
          item.PageFile, texts.StyleSheet(),
          [&] { return HeadlineText(item, items, links, texts.Headline()); }, search, &item)) {
    if (search) search->AddItem(item);
  }
}

void AssembleItemPage(__TTreeWebItem& item, const TTreeWebItemList& items,
                      const __TFolderLinks& links) {
  TItemPageTexts texts;
  AssembleItemPage(item, items, links, texts);
}

std::string HeadlineText(__TTreeWebItem& item, const TTreeWebItemList& items,
                         const __TFolderLinks& links, const std::string& headlineTemplate) {
  // ItemLinksScript fills the ItemLinks that the main menu counts.
  std::string itemLinks = ItemLinksScript(item, items, links);
  std::string attachments = AttachmentsScript(item);
  std::string mainMenu = MainMenuScript(item);
  return FillDataPlaceholders(headlineTemplate,
                              {"%ItemLinks%", "%AttachedItems%", "%MainMenu%", "%HeadLine%"},
                              {itemLinks, attachments, mainMenu, HtmlEscape(item.Title)});
}

std::string MainMenuScript(const __TTreeWebItem& item) {
  bool hasLinks = item.ItemLinks.Count() > 0, hasAttachments = item.Attachments.Count() > 0;
  std::string script;
  if (hasLinks)
    script += std::string(kItemLinksEntry) + (hasAttachments ? "false" : "true") + kCallEnd;
  if (hasAttachments) script += std::string(kAttachmentsEntry) + "true" + kCallEnd;
  return script;
}

std::string ItemLinksScript(__TTreeWebItem& item, const TTreeWebItemList& items,
                            const __TFolderLinks& links) {
  std::string script;
  // The index gives the links touching the item in stored order, as a scan
  // of the whole list would; the item's path is not made for it.
  std::vector<std::string> others;
  links.LinksOf(item, &others);
  for (const std::string& other : others) {
    const __TTreeWebItem* target = FindItemByPath(items, other);
    if (!target) continue;  // outside the exported scope
    script += AddItemCall(target->Title, ExtractFileName(target->PageFile));
    item.ItemLinks.Add(target);
  }
  return script;
}

std::string AttachmentsScript(const __TTreeWebItem& item) {
  std::string script;
  // The reader sees each file under its name in the item; the link goes to
  // the file as written, which may be a name of its own where names clash.
  for (int i = 0; i < item.Attachments.Count(); ++i) {
    const std::string shown = ScriptStringText(AttachmentShownName(item, i));
    script += FormatText(kAddFileCall, shown.c_str(),
                         ScriptStringText(ExtractFileName(item.Attachments.Get(i))).c_str(),
                         shown.c_str());
  }
  return script;
}

std::string MergeHeadAndHeadline(const std::string& page, const std::string& headText,
                                 const std::string& bodyText) {
  // Room for both insertions at once: the navigation tree's page can be
  // megabytes, and growing it twice would copy it twice.
  std::string text;
  size_t end = std::min(page.find('\0'), page.size());
  text.reserve(end + headText.size() + bodyText.size());
  text.assign(page, 0, end);
  size_t body = FindNoCase(text, kBodyTag);
  if (body == std::string::npos)
    return "<html>" + headText + "<body>" + bodyText + text + "</body></html>";

  size_t close = text.find('>', body + sizeof kBodyTag - 1);
  if (close != std::string::npos && close + 1 < text.size() && !bodyText.empty())
    text.insert(close + 1, bodyText);

  size_t head = FindNoCase(text, kHeadTag);
  size_t afterHead = head + sizeof kHeadTag - 1;
  if (head == std::string::npos)
    text.insert(0, headText);
  else if (text.size() >= afterHead + 2)
    text.insert(afterHead, headText);
  return text;
}

const char kSiteLanguage[] = "en";

std::string WithPageDeclarations(std::string text) {
  const size_t body = FindNoCase(text, kBodyTag);
  const size_t head = FindNoCase(text, kHeadTag);
  // The viewport first: it goes behind the head tag, which stands after
  // the html tag. The merge puts the style text in front of it afterwards.
  if (head != std::string::npos && (body == std::string::npos || head < body)) {
    const std::string before = text.substr(0, body == std::string::npos ? text.size() : body);
    if (FindNoCase(before, "name=\"viewport\"") == std::string::npos &&
        FindNoCase(before, "name=viewport") == std::string::npos)
      text.insert(head + sizeof kHeadTag - 1, kViewport);
  }
  size_t html = FindNoCase(text, kHtmlTag);
  while (html != std::string::npos && !EndsTagName(text, html + sizeof kHtmlTag - 1))
    html = FindNoCase(text, kHtmlTag, html + 1);
  if (html == std::string::npos || (head != std::string::npos && html > head)) return text;
  const size_t close = text.find('>', html);
  if (close == std::string::npos || TagHasAttribute(text, html, close, "lang")) return text;
  text.insert(html + sizeof kHtmlTag - 1, std::string(" lang=\"") + kSiteLanguage + "\"");
  return text;
}

namespace {

// Pages up to this size are merged whole; a larger one (a long note) has
// its start merged and the rest moved along in blocks, so that the page is
// never held twice (the merge was the peak of a large note's export).
const int kWholeMergeLimit = 1 << 20;
const int kMergeBlock = 1 << 18;

// The merge of a large page in place: when the page has no zero byte and
// its head and body tags stand in its first block, head before body, the
// merge of that block followed by the rest of the page is the merge of the
// whole page. False, with the file untouched, when the page is not like
// that (the caller merges it whole then).
bool MergeLargePageInPlace(TMyFileStream& file, int size, const std::string& headText,
                           const std::string& bodyText) {
  std::string block(kMergeBlock, '\0');
  for (int at = 0; at < size; at += kMergeBlock) {
    const int n = std::min(kMergeBlock, size - at);
    file.read(&block[0], n);
    if (std::memchr(block.data(), '\0', n)) return false;
  }
  std::string start(kMergeBlock, '\0');
  file.seek(0, 0);
  file.read(&start[0], kMergeBlock);
  const size_t body = FindNoCase(start, kBodyTag);
  const size_t head = FindNoCase(start, kHeadTag);
  if (body == std::string::npos || head == std::string::npos || head > body) return false;
  const size_t close = start.find('>', body + sizeof kBodyTag - 1);
  if (close == std::string::npos || close + 1 >= start.size()) return false;
  const std::string merged = MergeHeadAndHeadline(WithPageDeclarations(start), headText, bodyText);
  const int shift = static_cast<int>(merged.size() - start.size());
  if (shift < 0 || size > INT32_MAX - shift) return false;
  // The rest moves back by shift, last block first, then the merged start
  // goes in front.
  for (int end = size; end > kMergeBlock;) {
    const int from = std::max(kMergeBlock, end - kMergeBlock);
    file.seek(from, 0);
    file.read(&block[0], end - from);
    file.seek(from + shift, 0);
    file.write(block.data(), end - from);
    end = from;
  }
  file.seek(0, 0);
  file.write(merged);
  return true;
}

// InsertHeadAndHeadline of a page that may have gone (false then, nothing
// done); the body text is made when the page is open, once. When search is
// given, it gets the item with the page as it was written, before the
// merge, from the same one read.
bool MergeIntoPageFile(const std::string& pageFile, const std::string& headText,
                       const std::function<std::string()>& makeBodyText, TSearchIndex* search,
                       const __TTreeWebItem* item) {
  bool seen = !search, made = false;
  std::string bodyText;
  const auto body = [&]() -> const std::string& {
    if (!made) bodyText = makeBodyText(), made = true;
    return bodyText;
  };
  return ChangeWholeFileIfThere(
      pageFile,
      [&](const std::string& page) {
        if (!seen) search->AddItemPage(*item, page), seen = true;
        return MergeHeadAndHeadline(WithPageDeclarations(page), headText, body());
      },
      kWholeMergeLimit,
      [&](TMyFileStream& file, int size) {
        if (!seen) search->AddItemPage(*item, file), seen = true;
        file.seek(0, 0);
        return MergeLargePageInPlace(file, size, headText, body());
      });
}

}  // namespace

void InsertHeadAndHeadline(const std::string& pageFile, const std::string& headText,
                           const std::string& bodyText) {
  // A page that is not there fails as a page that cannot be read.
  if (!MergeIntoPageFile(
          pageFile, headText, [&] { return bodyText; }, nullptr, nullptr))
    ReadWholeFile(pageFile);
}
