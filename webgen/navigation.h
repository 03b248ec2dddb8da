// The site's fixed files, the navigation pane and the frameset.
//
// "index.html" is a frameset of the navigation pane and the content frame
// "__tsq_data_pane". The pane is either the script tree ("kyx2web_jstree.html",
// the default: generated zorbelsoft_* calls that the page's script turns into
// an expandable tree) or the static outline ("kyx2web_outline.html", setting
// "LoomwebSimple": one filled outline item per item, indented by depth).
// Items without a page link to "kyx2web_absent.html".
//
// The fixed files are copied before the tree scan into the run's staging
// area; the pane, the search index and the frameset are filled once, at the
// end, and all of them take their names together in the final step, the
// frameset last (an export that stops before leaves the folder's own). The driver owns the item
// list and the scope list; this module only reads them. Titles and file names go into the pages as
// data (escape.h).
#pragma once
#include <string>

#include "base/autostrings.h"
#include "webgen/items.h"

class TExportRun;
class TExportSettings;

// Copies the fixed site files of the chosen pane, then every *.gif, *.jpg,
// *.png and *.jpeg of the add-on folder, for the run's output folder (kept
// in its staging area for the final step, when it has one). The
// pages that get the document title (the frameset, the pane and the absent
// page) are not copied: their templates are read into the run's templates
// (a missing one said as a missing copy is) and the pane's Build function
// writes them filled, once each, the frameset last; a run that is not
// complete writes none of them over a frameset already in the folder.
void InstallSiteFiles(TExportRun& run);

// A page template with "%DocumentTitle%" filled (HTML-escaped) and its
// charset declaration made right.
std::string TitledPageText(const std::string& templateText, const std::string& documentTitle);
// The first item's page when it has one that exists, else the absent page.
std::string DefaultPageName(const __TTreeWebItem* firstItem);
// The frameset's text filled: the pane, the page shown first and the split
// (of the export's settings, else as stored now).
std::string IndexFrameText(const std::string& text, const std::string& navigationPage,
                           const std::string& defaultPage, TExportSettings* settings = nullptr);

// The static outline of run.Items: phase 3 progress, the run's search index,
// the filled pane and frameset. The outline item template is read once; without it the export
// ends with the stream error of opening it.
void BuildOutlinePage(TExportRun& run, const std::string& documentTitle);
// One outline row for the item from the outline item template.
std::string OutlineItemText(const __TTreeWebItem& item, const std::string& itemTemplate);

// The script tree of the scope roots: phase 3 progress, the run's search
// index, the filled pane (with the style text after its head tag) and
// frameset.
void BuildScriptTreePage(TExportRun& run, const TAutoStrings& scopeList,
                         const std::string& documentTitle);

// The tree calls of script cut into script blocks of about blockBytes each,
// always before a call: the closing and opening tags go between two calls.
// For a page whose calls stand alone in one script block, the browser runs
// each block as soon as it is read, so the tree's top rows show before the
// page has been read to its end. A script of at most blockBytes is returned
// as it is.
std::string SplitTreeScript(const std::string& script, size_t blockBytes);

// One tree script of an export; the numbers start at 0 for each export.
struct TScriptTree {
  const TExportRun* run = nullptr;
  int divisionNumber = 0;
  int imageNumber = 0;
  std::string script;
};

// The whole tree script: one top-level division per scope root, style
// number = scope index.
std::string ScriptTreeText(const TExportRun& run, const TAutoStrings& scopeList);
// Appends the calls of the item at path and, depth-first, of its sub-items
// (enumerated as the tree scan does) to tree.script; one progress step per
// item visited. An item that is not in the list is left out with all its
// sub-items. A folder node and the division of its sub-items share one
// division number; the style number grows by one per nesting level.
void ScriptTreeNode(TScriptTree& tree, const std::string& path, int styleNumber);
