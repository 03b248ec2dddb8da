// Item page assembly: the two per-item passes that follow the tree scan, and
// the headline block (title, "Related Items" and "Attachments" menus) merged
// with the style text into every ".html" page of an item.
//
// The menus are not HTML written here: the headline template's script turns
// generated calls of zorbelsoft_add_mainmenu and zorbelsoft_add_item into the
// menus when the browser shows the page. Titles and file names go into those
// calls as script-string data (escape.h).
//
// The export run owns the item list and the links; this module changes only
// PageFile (through the web content and no-content steps it calls) and
// ItemLinks of the records. Each page file is read once and rewritten once.
#pragma once
#include <string>

#include "templpack/template_files.h"
#include "webgen/items.h"
#include "webgen/itemtree.h"

class TExportRun;
class TSearchIndex;
class TExportSettings;

// The style text and the headline template, read when a page first needs
// them and kept for one export (reading them per page gives the same bytes;
// it would also show a broken pack's message once per page), through the
// export's template cache when one is given.
class TItemPageTexts {
 public:
  // shared: the templates that refer to the site's shared style and script
  // (the setting "LoomwebSearch").
  explicit TItemPageTexts(TTemplateCache* cache = nullptr, bool shared = false,
                          TExportSettings* settings = nullptr)
      : FCache(cache), FShared(shared), FSettings(settings) {}
  const std::string& StyleSheet();
  const std::string& Headline();

 private:
  TTemplateCache* FCache;
  bool FShared;
  TExportSettings* FSettings;  // the export's, else (null) as stored now
  bool FHaveStyle = false, FHaveHeadline = false;
  std::string FStyle, FHeadline;
};

// First pass: each item's web content and exported files, and the
// no-content page of an item that has only attachments; second pass: the
// assembly of each item's page, over run.Items with run.Links. One
// progress step per item and pass.
bool BuildItemPages(TExportRun& run);

// Completes the item's page: a ".html" page (extension in any case) that
// exists gets the style text after its head tag and the headline after its
// body tag; other pages are left as they are. When search is given, it gets
// the item with its page as it was before (read once for both).
void AssembleItemPage(__TTreeWebItem& item, const TTreeWebItemList& items,
                      const __TFolderLinks& links, TItemPageTexts& texts,
                      TSearchIndex* search = nullptr);
void AssembleItemPage(__TTreeWebItem& item, const TTreeWebItemList& items,
                      const __TFolderLinks& links);

// The headline template filled for the item. The placeholders are filled in
// one pass, so a title that happens to hold a placeholder name stays text.
std::string HeadlineText(__TTreeWebItem& item, const TTreeWebItemList& items,
                         const __TFolderLinks& links, const std::string& headlineTemplate);

// The entries of the main menu for the item's ItemLinks and Attachments as
// they are now; "" when it has neither.
std::string MainMenuScript(const __TTreeWebItem& item);
// One zorbelsoft_add_item call per link of the item (stored order) whose
// other end is an exported item; fills the item's ItemLinks with those ends.
std::string ItemLinksScript(__TTreeWebItem& item, const TTreeWebItemList& items,
                            const __TFolderLinks& links);
// One zorbelsoft_add_item call per attachment, the file name as text and as
// link.
std::string AttachmentsScript(const __TTreeWebItem& item);

// Rewrites pageFile with its declarations (WithPageDeclarations, below),
// then headText after its "<head>" tag (in front of the text when there is
// none) and bodyText after the ">" of its "<body" tag; a
// page without "<body" is wrapped into "<html>" head "<body>" body page
// "</body></html>". The page text ends at its first zero byte. The page is
// one this export wrote: it is rewritten in place.
void InsertHeadAndHeadline(const std::string& pageFile, const std::string& headText,
                           const std::string& bodyText);
// The same merge on a text.
std::string MergeHeadAndHeadline(const std::string& page, const std::string& headText,
                                 const std::string& bodyText);

// The language of the site's own texts ("No content", the menus), given to
// pages that do not say theirs.
extern const char kSiteLanguage[];
// text with what every item page needs for readers and phones, where the
// page does not say it already: lang="kSiteLanguage" on its <html> tag and a
// viewport declaration right after its <head> tag. A page's own language and
// viewport stay; a page without those tags gets neither.
std::string WithPageDeclarations(std::string text);
