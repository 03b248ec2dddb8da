#include "webgen/navigation.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/mystring.h"
#include "base/staging.h"
#include "base/streams.h"
#include "platform/fs.h"
#include "webgen/escape.h"
#include "webgen/exportsettings.h"
#include "webgen/export_run.h"
#include "webgen/itemtree.h"
#include "webgen/notetext.h"
#include "webgen/pages.h"
#include "webgen/searchindex.h"
#include "webgen/templates.h"

namespace {

const char kIndexPage[] = "index.html";
const char kTreePage[] = "kyx2web_jstree.html";
const char kOutlinePage[] = "kyx2web_outline.html";
const char kOutlineItemTemplate[] = "kyx2web_outlineitem.html";
const char kPhase3Status[] = "Scanning 3 ...";

enum TPane { kBothPanes, kTreeOnly, kOutlineOnly };
struct TSiteFile {
  const char* name;
  TPane pane;
};
// The fixed site files in the order they are copied.
// clang-format off
const TSiteFile kSiteFiles[] = {
    {"index.html", kBothPanes},          {"kyx2web_absent.html", kBothPanes},
    {"kyxedit16.gif", kBothPanes},       {"itemlinks.gif", kBothPanes},
    {"attachments.gif", kBothPanes},     {"kyx2web_outline.html", kOutlineOnly},
    {"kyx2web_jstree.html", kTreeOnly},  {"plus.gif", kTreeOnly},
    {"minus.gif", kTreeOnly},
};
// clang-format on
// Every name of the site's own that begins so (the panes, the absent page,
// the shared style and script, the search index's files however many) is
// taken before any item is named.
const char kSiteNamePrefix[] = "kyx2web_";
// Pictures a user drops into the add-on folder go along, in this order.
const char* const kAddOnPictureMasks[] = {"*.gif", "*.jpg", "*.png", "*.jpeg"};

// The pages whose "%DocumentTitle%" is filled, per pane.
const char* const kTreeTitledPages[] = {kIndexPage, kTreePage, kAbsentPage};
const char* const kOutlineTitledPages[] = {kOutlinePage, kIndexPage, kAbsentPage};

// Whether the site file is one of the pages that get the document title:
// they are filled in memory and written once, at the end.
bool IsTitledPage(const std::string& siteFile) {
  for (const char* page : kTreeTitledPages)
    if (siteFile == page) return true;
  for (const char* page : kOutlineTitledPages)
    if (siteFile == page) return true;
  return false;
}

// Tree calls. Each but the division end is written after a line break; the
// division end brings its own.
const char kCallBreak[] = "\r\n";
const char kDivisionStartCall[] = "zorbelsoft_divstart(%d,\"div%d\",\"sty%d\");";
const char kFolderNodeCall[] = "zorbelsoft_adddir(%d,\"div%d\",\"img%d\",\"%s\",\"%s\");";
const char kLeafNodeCall[] = "zorbelsoft_addleaf(%d,\"img%d\",\"%s\",\"%s\");";
const char kDivisionEndCall[] = "\r\nzorbelsoft_divend();";
// The tree page's calls standing alone in a script block, and what goes
// between two blocks. Titles and links are script strings without control
// characters, so a line break followed by the call prefix only ever starts
// a call.
const char kTreeCallsBlock[] = "<script>\n%OutlineItems%\n</script>";
const char kTreeCallStart[] = "\r\nzorbelsoft_";
const char kTreeBlockBreak[] = "\n</script>\n<script>";
const size_t kTreeBlockBytes = 32 * 1024;

const char kOutlineIndent[] = "&nbsp;&nbsp;&nbsp;";
// Rows deeper than this are indented as rows at this level: an indent per
// level makes the outline of a chain n items deep n*n/2 indents long (20 GB
// at 50,000 levels), and 100 levels already reach far beyond any pane.
const int kMaxOutlineIndentLevels = 100;
const char kCountsLinkTitle[] = "Attachments(%d), ItemLinks(%d)";

// The outline item template, read once for the whole outline. Without it the
// empty path is opened, which raises the stream error that ends the export.
std::string ReadOutlineItemTemplate(TExportRun& run) {
  std::string file =
      ResolveTemplateFile(TemplatePath(kOutlineItemTemplate), nullptr, &run.Templates);
  std::string text;
  try {
    text = ReadWholeFile(file);
  } catch (...) {
    ClearExtractedTemplateFiles();
    throw;
  }
  ClearExtractedTemplateFiles();
  return text;
}

// The tree's link of an item: its page's file name, or the absent page.
// Apostrophes are dropped, so the link can also stand in a single-quoted
// context of a template's own.
std::string TreePageLink(const __TTreeWebItem& item) {
  std::string name = item.PageFile.empty() ? kAbsentPage : ExtractFileName(item.PageFile);
  return ScriptStringText(ReplaceText(name, "'", ""));
}

// One item of the tree walk: the names of the sub-items still to visit and
// whether a division was opened for them.
struct TTreeFrame {
  const __TTreeWebItem* item = nullptr;
  std::vector<std::string> subNames;
  size_t next = 0;
  int subStyle = 0;
  bool opened = false;
};

// Writes the node of item; nothing when item is null (an item that is not
// exported: its sub-items are not visited either).
bool VisitTreeNode(TScriptTree& tree, const __TTreeWebItem* item, int styleNumber,
                   TTreeFrame* frame) {
  tree.run->SendProgressStep();
  if (!item) return false;
  TFindEntries entries;
  int n = EnumSubItems(tree.run->Engine, tree.run->Db, tree.run->Items.PathOf(*item), entries);

  std::string text = ScriptStringText(item->Title), link = TreePageLink(*item);
  tree.script += kCallBreak;
  if (n > 0) {
    tree.script += FormatText(kFolderNodeCall, item->Level, tree.divisionNumber, tree.imageNumber,
                              text.c_str(), link.c_str());
    tree.script += kCallBreak;
    tree.script +=
        FormatText(kDivisionStartCall, item->Level + 1, tree.divisionNumber, styleNumber);
    ++tree.divisionNumber;
    ++tree.imageNumber;
    for (int i = 0; i < entries.Folders.Count(); ++i)
      frame->subNames.push_back(entries.Folders.Get(i));
  } else {
    tree.script +=
        FormatText(kLeafNodeCall, item->Level, tree.imageNumber, text.c_str(), link.c_str());
  }
  frame->item = item;
  frame->subStyle = styleNumber + 1;
  frame->opened = n > 0;
  return true;
}

}  // namespace

void InstallSiteFiles(TExportRun& run) {
  // Kept back, with the frameset, for the end.
  TFinalStep finalStep(run.Staging);
  TPane skipped = run.Settings.SimpleOutline() ? kTreeOnly : kOutlineOnly;
  const bool shared = run.Settings.Search();
  TAutoStrings files;
  for (const TSiteFile& file : kSiteFiles)
    if (file.pane != skipped)
      files.Add(TemplatePath(SiteTemplateName(file.name, shared), &run.Templates));
  std::string addOnFolder = TemplatePath("", &run.Templates);
  for (const char* mask : kAddOnPictureMasks) ListFiles(files, addOnFolder, mask, false);

  // Reserved before the tree scan names the first page, so that no page,
  // picture or attachment gets a name the site writes at its end. Both
  // panes' files are reserved: a folder may hold the other pane's site.
  TPageNumberMemo& names = run.PageNumbers;
  names.ReservePrefix(run.OutputFolder, kSiteNamePrefix);
  for (const TSiteFile& file : kSiteFiles) names.ReserveName(run.OutputFolder, file.name);
  for (int i = 0; i < files.Count(); ++i)
    if (!files.Get(i).empty())
      names.ReserveName(run.OutputFolder, SiteFileOfTemplate(ExtractFileName(files.Get(i))));

  for (int i = 0; i < files.Count(); ++i) {
    std::string file = files.Get(i);
    if (file.empty()) continue;
    std::string siteFile = SiteFileOfTemplate(ExtractFileName(file));
    if (IsTitledPage(siteFile)) {
      // Read now, as the other files are copied now (with the same message
      // when it is missing), and written filled at the end.
      std::string bytes;
      ReadTemplateForCopy(file, &run.Templates, &bytes);
      continue;
    }
    InstallTemplateFile(file, JoinPath(run.OutputFolder, siteFile), &run.Templates);
  }
  if (shared) InstallSharedSiteFiles(run.OutputFolder, &run.Templates);
}

std::string TitledPageText(const std::string& templateText, const std::string& documentTitle) {
  return FillTemplateText(WithPageCharset(templateText), {"%DocumentTitle%"},
                          {HtmlEscape(documentTitle)});
}

std::string DefaultPageName(const __TTreeWebItem* firstItem) {
  if (firstItem && !firstItem->PageFile.empty() && PageFileExists(firstItem->PageFile))
    return firstItem->PageFile;
  return kAbsentPage;
}

std::string IndexFrameText(const std::string& text, const std::string& navigationPage,
                           const std::string& defaultPage, TExportSettings* settings) {
  TExportSettings stored;
  return FillTemplateText(
      text, {"%TreeOutline%", "%DefaultPage%", "%SplitHoriVert%"},
      {PageHref(ExtractFileName(navigationPage)), PageHref(ExtractFileName(defaultPage)),
       (settings ? *settings : stored).FramesAboveBelow() ? "rows" : "cols"});
}

namespace {

// A titled page's template with its title, as InstallSiteFiles kept it in
// the run's templates; false when it could not be had then (which was said
// then: the page is not written).
bool TitledPage(TExportRun& run, const char* page, const std::string& documentTitle,
                std::string* text) {
  const std::string* kept = run.Templates.Find(
      TemplatePath(SiteTemplateName(page, run.Settings.Search()), &run.Templates));
  if (!kept) return false;
  *text = TitledPageText(*kept, documentTitle);
  return true;
}

// The search index and the pages of the frameset, each written once and
// whole, the frameset last.
void WriteFramesetFiles(TExportRun& run, const std::string& navigationPage,
                        const std::string* navigation, const std::string& documentTitle) {
  const std::string& outputFolder = run.OutputFolder;
  if (run.Search) run.Search->Write(outputFolder);
  std::string absent, index;
  if (TitledPage(run, kAbsentPage, documentTitle, &absent))
    WriteWholeFile(JoinPath(outputFolder, kAbsentPage), absent);
  if (navigation) WriteWholeFile(navigationPage, *navigation);
  if (TitledPage(run, kIndexPage, documentTitle, &index))
    WriteWholeFile(
        JoinPath(outputFolder, kIndexPage),
        IndexFrameText(index, navigationPage,
                       DefaultPageName(run.Items.Count() ? run.Items[0] : nullptr), &run.Settings));
}

// The files of WriteFramesetFiles, put in place with the site's fixed files
// in one final step (the run's staging area), so that until the end a site
// that was in the folder keeps its own, search index and all. A run that is
// not complete keeps it for good (its fixed files go with the staging
// area); into a folder without one it writes its own, so that what it did
// export can be opened.
void WriteFrameset(TExportRun& run, const std::string& navigationPage, std::string* navigation,
                   const std::string& documentTitle) {
  if (!run.Complete() && PathExists(JoinPath(run.OutputFolder, kIndexPage))) {
    run.KeptEarlierFrameset = true;
    return;
  }
  {
    TFinalStep finalStep(run.Staging);
    WriteFramesetFiles(run, navigationPage, navigation, documentTitle);
  }
  if (run.Staging) run.Staging->Finish();
}

}  // namespace

void BuildOutlinePage(TExportRun& run, const std::string& documentTitle) {
  const TTreeWebItemList& items = run.Items;
  run.SendProgressRange(items.Count(), kPhase3Status);
  std::string pane;
  const bool havePane = TitledPage(run, kOutlinePage, documentTitle, &pane);
  std::string outline, itemTemplate;
  for (int i = 0; i < items.Count(); ++i) {
    run.SendProgressStep();
    if (i == 0) itemTemplate = ReadOutlineItemTemplate(run);
    if (items[i]) outline += OutlineItemText(*items[i], itemTemplate);
  }
  if (havePane) pane = FillTemplateText(pane, {"%OutlineItems%"}, {outline});
  WriteFrameset(run, JoinPath(run.OutputFolder, kOutlinePage), havePane ? &pane : nullptr,
                documentTitle);
}

std::string OutlineItemText(const __TTreeWebItem& item, const std::string& itemTemplate) {
  std::string indent;
  const int levels = std::min(item.Level, kMaxOutlineIndentLevels);
  indent.reserve(levels * (sizeof kOutlineIndent - 1));
  for (int i = 0; i < levels; ++i) indent += kOutlineIndent;
  std::string page = PageFileExists(item.PageFile) ? item.PageFile : kAbsentPage;
  std::string linkTitle = item.Title;
  if (item.Attachments.Count() > 0 || item.ItemLinks.Count() > 0)
    linkTitle = FormatText(kCountsLinkTitle, item.Attachments.Count(), item.ItemLinks.Count());
  return FillDataPlaceholders(
      itemTemplate, {"%WebPageFile%", "%NodeText%", "%BlankSpace%", "%HrefTitle%"},
      {PageHref(ExtractFileName(page)), HtmlEscape(item.Title), indent, HtmlEscape(linkTitle)});
}

void BuildScriptTreePage(TExportRun& run, const TAutoStrings& scopeList,
                         const std::string& documentTitle) {
  run.SendProgressRange(run.Items.Count(), kPhase3Status);
  // The script is the one large text of the site: handed on, not copied.
  std::vector<std::string> script(1);
  script[0] = ScriptTreeText(run, scopeList);
  std::string pane;
  const bool havePane = TitledPage(run, kTreePage, documentTitle, &pane);
  if (havePane && pane.find(kTreeCallsBlock) != std::string::npos)
    script[0] = SplitTreeScript(script[0], kTreeBlockBytes);
  if (havePane) {
    pane = FillTemplateText(std::move(pane), {"%OutlineItems%"}, script);
    script.clear();
    pane = MergeHeadAndHeadline(
        pane, StyleSheetText(&run.Templates, run.Settings.Search(), &run.Settings), "");
  }
  WriteFrameset(run, JoinPath(run.OutputFolder, kTreePage), havePane ? &pane : nullptr,
                documentTitle);
}

std::string SplitTreeScript(const std::string& script, size_t blockBytes) {
  if (script.size() <= blockBytes) return script;
  std::string out;
  out.reserve(script.size() +
              script.size() / std::max<size_t>(blockBytes, 1) * (sizeof kTreeBlockBreak));
  size_t from = 0;
  for (size_t cut; (cut = script.find(kTreeCallStart, from + std::max<size_t>(blockBytes, 1))) !=
                   std::string::npos;
       from = cut) {
    out.append(script, from, cut - from);
    out += kTreeBlockBreak;
  }
  out.append(script, from, std::string::npos);
  return out;
}

std::string ScriptTreeText(const TExportRun& run, const TAutoStrings& scopeList) {
  TScriptTree tree;
  tree.run = &run;
  for (int i = 0; i < scopeList.Count(); ++i) {
    tree.script += kCallBreak;
    tree.script += FormatText(kDivisionStartCall, 0, tree.divisionNumber, i);
    ++tree.divisionNumber;
    ScriptTreeNode(tree, scopeList.Get(i), i + 1);
    tree.script += kDivisionEndCall;
  }
  return tree.script;
}

// Depth-first with a stack of its own, as the tree scan walks, so that a
// deeply nested database cannot exhaust the call stack.
void ScriptTreeNode(TScriptTree& tree, const std::string& path, int styleNumber) {
  const TTreeWebItemList& items = tree.run->Items;
  std::vector<TTreeFrame> stack(1);
  if (!VisitTreeNode(tree, FindItemByPath(items, path), styleNumber, &stack.back())) return;
  while (!stack.empty()) {
    TTreeFrame& top = stack.back();
    if (top.next < top.subNames.size()) {
      // A sub-item is looked up by its parent's record and its name: its
      // path is not made for it.
      const __TTreeWebItem* sub = items.FindChild(*top.item, top.subNames[top.next++]);
      int subStyle = top.subStyle;
      TTreeFrame frame;
      // top may move when the stack grows; it is not used after this.
      if (VisitTreeNode(tree, sub, subStyle, &frame)) stack.push_back(std::move(frame));
      continue;
    }
    if (top.opened) tree.script += kDivisionEndCall;
    stack.pop_back();
  }
}
