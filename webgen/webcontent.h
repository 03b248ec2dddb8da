// The files of an item besides its note: the one chosen as its web content
// (by the preferred extensions of the "BrowseWebFileExts" setting) becomes
// its page, together with the pictures and documents an HTML page refers
// to; a picture gets a picture-frame page; every other file is an
// attachment, exported beside the pages.
//
// A file whose name is already taken in the output folder is compared with
// the one there: equal contents share the file, different ones get a new
// unique name, and the page that refers to it (or the item's attachment
// list) is changed to that name. Nothing lands outside the output folder: a
// link value or file name that would leave it (absolute, drive or scheme
// part, a ".." step) is not exported.
//
// The item record is the caller's; this module sets its PageFile and
// Attachments. Temporary files live only for the step that uses them.
#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/grv_wrapper.h"
#include "webgen/items.h"
#include "webgen/webpagelinks.h"

class TExportRun;
struct TLeftOutFiles;

// Rewrites, in each web page of run.WebPages.Open, every link whose file
// name (any letter case, escapes decoded) is the web page of another
// exported item to that item's page, keeping what follows the file name (a
// fragment, a query). Of several items with a web page of that name the
// nearest in the tree wins: the fewest steps up from the linking item to
// an ancestor the other shares, then the fewest steps down from there, then
// the first in the list. Links that lead nowhere stay as they are.
void LinkWebPagesToEachOther(TExportRun& run);
// Of candidates (in the list's order), the one nearest to from as
// LinkWebPagesToEachOther chooses; null when there is none but from.
const __TTreeWebItem* NearestItem(const __TTreeWebItem& from,
                                  const std::vector<const __TTreeWebItem*>& candidates);

// Handles the item's web content and attachments; true when the item has
// its page (or its web content is to stay unexported). The caller need not
// use the result.
bool ExportItemFiles(TExportRun& run, __TTreeWebItem& item);

// The names of the file entries of the item's folder, in the engine's
// order, without the note file. An enumeration failure is shown and gives
// what the engine delivered before it.
std::vector<std::string> ListItemFiles(const TGRV_DllWrapper& engine, GrvHandle db,
                                       const std::string& itemPath);

// Exports each named file of the item into the output folder; a name that
// had to change is replaced in names by the new file name (shown, when
// given, gets the names of the files kept as the item has them), and a
// file that could not be exported (a name that would leave the folder, one
// the file system refuses, a failed export) leaves names and is kept in
// run.FilesLeftOut under the item's title.
void ExportAttachments(TExportRun& run, std::vector<std::string>& names,
                       const std::string& itemPath, const std::string& itemTitle,
                       std::vector<std::string>* shown = nullptr);

// The one message about run.FilesLeftOut, shown when there are any; the
// record is emptied. The text: the first reason, then how many files and
// the first ones by item.
void ReportFilesLeftOut(TExportRun& run);
std::string FilesLeftOutMessage(const TLeftOutFiles& files);

// Link values in first-found order, each once (ASCII letters in any case).
class TPageLinks {
 public:
  void Add(const std::string& value);
  const std::vector<std::string>& Values() const { return FValues; }

 private:
  std::vector<std::string> FValues;
  std::unordered_set<std::string> FSeen;  // lower-cased values
};

// The values of the "background", "src" and "href" attributes of a page.
std::vector<std::string> CollectPageLinks(const std::string& pageFile);
// The values of one attribute in text (also inside script strings with
// backslash-escaped quotes); empty values, values of 260 characters or more
// and "javascript:" calls are left out.
void CollectAttributeValues(const std::string& text, const std::string& name, TPageLinks& links);

// Link values to change: the old value with ASCII letters lower-cased ->
// the new value.
using TLinkRenames = std::unordered_map<std::string, std::string>;
// Replaces, in the page, every link value the scanner reports that is one
// of the old values (letters in any case) by its new value; the rest of
// the page, text that merely mentions a name included, stays as it is.
void RenameReferences(const std::string& pageFile, const TLinkRenames& renames);

// The picture-frame page of pictureFile (a .jpg, .gif or .png file in the
// output folder), or pictureFile itself when no frame is made.
std::string MakeImageFramePage(TExportRun& run, GrvEntry folder, GrvEntry file,
                               const std::string& pictureFile);

// Whether the two files hold the same bytes.
bool SameFileContents(const std::string& a, const std::string& b);

// Whether name, joined to the output folder, stays inside it: not empty, no
// leading backslash or slash, no drive or scheme colon, no ".." step.
bool StaysInsideFolder(const std::string& name);
