#include "webgen/webcontent.h"

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "base/containers.h"
#include "base/files.h"
#include "base/streams.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "templpack/selfextract.h"
#include "webgen/escape.h"
#include "webgen/export_run.h"
#include "webgen/itemtree.h"
#include "webgen/notetext.h"
#include "webgen/templates.h"
#include "textops/ascii.h"
#include "textops/hex.h"

namespace {

const char kImageFrameTemplate[] = "kyx2web_imageframe.html";
// Searched in this order; the list keeps the first occurrence of a value.
const char* const kLinkAttributes[] = {"background", "src", "href"};
const char* const kHtmlPageExts[] = {".htm", ".html", ".shtml"};
const char* const kFramedPictureExts[] = {".jpg", ".gif", ".png"};
const int kMaxLinkLength = 259;
const int kChecksumBlock = 131072;

template <size_t N>
bool IsOneOf(const std::string& text, const char* const (&table)[N]) {
  for (const char* entry : table)
    if (text == entry) return true;
  return false;
}

// The page text as the scanner sees it: up to its first zero byte.
std::string ReadPageText(const std::string& pageFile) {
  std::string text = ReadWholeFile(pageFile);
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

void SetNames(TPackedNames& list, const std::vector<std::string>& names) { list.Assign(names); }

// Whether the stream, read from its start, holds the bytes of file b
// (SameFileContents with the first file open already).
bool SameContents(TMyStream& a, const std::string& b) {
  TMyOpenReadFile fb(b);
  int size = a.GetSize();
  if (size != fb.GetSize()) return false;
  const int blockSize = std::min(size, kChecksumBlock);
  std::vector<char> blockA(blockSize), blockB(blockSize);
  for (int left = size; left > 0;) {
    int count = left < kChecksumBlock ? left : kChecksumBlock;
    a.read(blockA.data(), count);
    fb.read(blockB.data(), count);
    if (memcmp(blockA.data(), blockB.data(), static_cast<size_t>(count)) != 0) return false;
    left -= count;
  }
  return true;
}

// CopyWholeFile from a source open at its start.
void CopyToFile(TMyStream& source, const std::string& destination) {
  TMyReplaceFile out(destination);
  out.CopyFrom(source, -1);
  out.Commit();
}

// The engine writes the files itself: a destination below a sub-folder of
// the output folder that is a link is refused before the engine is asked,
// with the reason shown, or kept in failure when that is given.
bool RefusedForLink(const std::string& destination, std::string* failure) {
  if (!platform::PassesThroughLink(destination)) return false;
  std::string reason =
      "A folder on the way to the file is a link, which the export does not "
      "write through.\nFile: " +
      destination + "\n" + SystemErrorLine(platform::LastError());
  if (failure)
    *failure = reason;
  else
    ShowMsgBox(reason, kMsgError);
  return true;
}

using TExportCall = std::function<int32_t(const char* target)>;
using TDiffersCall = std::function<void(TMyStream& copy)>;

// A failed export: the engine's error is shown, or, when failure is given,
// kept there for the caller to report.
void ReportExportFailure(TExportRun& run, std::string* failure) {
  if (failure)
    *failure = EngineErrorText(run.Engine);
  else
    ShowEngineError(run.Engine);
}

// Exports one file meant for destination. A free destination is written
// straight; for a taken one the file goes to a temporary copy first, and
// only when its contents differ from the file there is onDiffers given the
// copy, open at its start (equal files are shared). False when the export
// failed (reported as ReportExportFailure says).
bool ExportUnderRule(TExportRun& run, const std::string& destination, const TExportCall& exportTo,
                     const TDiffersCall& onDiffers, std::string* failure = nullptr) {
  if (RefusedForLink(destination, failure)) return false;
  TScopedTempFile temp(&run.TempFiles);
  // One look tells whether the name is taken and by a folder; the export
  // goes elsewhere then, so the answer holds afterwards too.
  uint32_t attributes =
      destination.empty() ? platform::kInvalidAttributes : platform::GetFileAttributes(destination);
  bool taken = attributes != platform::kInvalidAttributes;
  if (exportTo(taken ? temp.Path().c_str() : destination.c_str()) < 0) {
    ReportExportFailure(run, failure);
    return false;
  }
  if (!taken) return true;
  // A folder of that name cannot be shared (nor opened for the comparison).
  bool isFolder = (attributes & platform::kAttrDirectory) != 0;
  // The copy is opened once, for the comparison and what follows it; it is
  // closed before the temporary file goes.
  TMyOpenReadFile copy(temp.Path());
  if (isFolder || !SameContents(copy, destination)) {
    copy.seek(0, 0);
    onDiffers(copy);
  }
  return true;
}

// Whether the file at fresh, just exported, holds the bytes of the file
// there is at destination (facts: what one look at destination found).
bool SameAsTaken(const std::string& fresh, const std::string& destination,
                 const platform::FileFacts& there) {
  if ((there.attributes & platform::kAttrDirectory) != 0) return false;
  // Sizes that differ decide without opening either file.
  if (there.size >= 0 && platform::GetFileFacts(fresh).size != there.size) return false;
  return SameFileContents(fresh, destination);
}

// The export rule for a file that gets a name of its own when its name is
// taken by other contents: a free destination is written straight; for a
// taken one the file is written straight to the name it would get, and
// removed again when its bytes are those of the file at destination (equal
// files are shared). Either way nothing goes through a temporary copy.
// False when the export failed (reported as ReportExportFailure says);
// fresh gets the new name when the file kept one, else "".
bool ExportToOwnName(TExportRun& run, const std::string& destination, const TExportCall& exportTo,
                     std::string* fresh, std::string* failure) {
  if (RefusedForLink(destination, failure)) return false;
  platform::FileFacts there;
  if (!destination.empty()) there = platform::GetFileFacts(destination);
  // A name the site keeps for its own files is never shared.
  const bool reserved = run.PageNumbers.IsReserved(destination);
  const bool taken = reserved || there.attributes != platform::kInvalidAttributes;
  // Of a taken name, the first free one; it is not remembered as taken, so
  // it is free again once the file goes.
  std::string target =
      taken ? FinalPageFileNameOfTaken(destination, &run.PageNumbers) : destination;
  if (exportTo(target.c_str()) < 0) {
    ReportExportFailure(run, failure);
    return false;
  }
  if (!taken) return true;
  if (reserved) {
    *fresh = target;
    return true;
  }
  bool same;
  try {
    same = SameAsTaken(target, destination, there);
  } catch (...) {
    platform::DeleteFile(target);  // as if never exported: the error passes
    throw;
  }
  // A copy that cannot be removed keeps its name and is listed; the next
  // file of that name looks past it without asking the system.
  if (!same || !platform::DeleteFile(target)) {
    *fresh = target;
    run.PageNumbers.Kept(destination, target);
  }
  return true;
}

// A file of the item's folder (name as the page or the list gives it) into
// the output folder under the export rule; the new path when it had to get
// one, else "". Names that would leave the output folder are not exported.
// A failed export is shown, or kept in failure when that is given (which is
// then left non-empty: the error text, or a blank).
std::string ExportNamedFile(TExportRun& run, const std::string& itemPath, const std::string& name,
                            std::string* failure = nullptr) {
  if (!StaysInsideFolder(name)) return "";
  std::string inside = JoinPath(itemPath, name);
  std::string fresh;
  bool ok = ExportToOwnName(
      run, JoinPath(run.OutputFolder, name),
      [&](const char* target) {
        return run.Engine.grv_export_file(run.Db, inside.c_str(), target);
      },
      &fresh, failure);
  if (failure && !ok && failure->empty()) *failure = " ";
  return fresh;
}

void RemoveName(std::vector<std::string>& names, const std::string& name) {
  for (auto it = names.begin(); it != names.end(); ++it)
    if (SameText(*it, name)) {
      names.erase(it);
      return;
    }
}

// The file part of a link value: up to a fragment or query, percent escapes
// decoded (a "%" that starts no escape stays as it is).
std::string LinkFilePart(const std::string& value) {
  std::string path = value.substr(0, value.find_first_of("#?")), name;
  for (size_t i = 0; i < path.size(); ++i) {
    const int byte =
        i + 2 < path.size() && path[i] == '%' ? textops::HexByteValue(path.data() + i + 1) : -1;
    if (byte < 0) {
      name += path[i];
      continue;
    }
    name += static_cast<char>(byte);
    i += 2;
  }
  return name;
}

// Whether name, a link's file part, can be the web page of an item: a file
// name without a folder, of a page's extension.
bool IsWebPageName(const std::string& name) {
  return name.find_first_of("\\/") == std::string::npos &&
         IsOneOf(textops::AsciiLowered(ExtractFileExt(name)), kHtmlPageExts);
}

// The value with its file part (after any folder part, up to a fragment or
// query) replaced by fileName.
std::string WithFileName(const std::string& value, const std::string& fileName) {
  size_t end = std::min(value.find_first_of("#?"), value.size());
  size_t leaf = value.find_last_of("\\/", end == 0 ? 0 : end - 1);
  leaf = leaf == std::string::npos || leaf >= end ? 0 : leaf + 1;
  return value.substr(0, leaf) + fileName + value.substr(end);
}

// Whether name (a link's file part, possibly below sub-items' folders) is a
// file of the item: one of its own files, or a file the engine finds in
// the folder the name leads to.
bool IsFileOfItem(TExportRun& run, const std::string& itemPath,
                  const std::unordered_set<std::string>& ownFiles, const std::string& name) {
  size_t slash = name.find_last_of("\\/");
  if (slash == std::string::npos) return ownFiles.count(textops::AsciiLowered(name)) != 0;
  std::string below = name.substr(0, slash);
  for (char& c : below)
    if (c == '/') c = '\\';
  std::string folderPath = JoinPath(itemPath, below);
  GrvEntry folder = run.Engine.grv_get_folder(run.Db, folderPath.c_str(), 0);
  return folder && run.Engine.grv_folder_getfile(folder, name.substr(slash + 1).c_str(), 0);
}

// The HTML page P is the item's page; the files it refers to are exported
// beside it and are not attachments. A link that names no file of the item
// (a fragment, another page, a web address) is left as it is; files that
// could not be exported are reported in one message for the page.
void ExportPageLinks(TExportRun& run, const __TTreeWebItem& item, const std::string& itemPath,
                     const std::string& page, const std::string& pageSource,
                     std::vector<std::string>& files) {
  std::unordered_set<std::string> ownFiles;
  for (const std::string& name : files) ownFiles.insert(textops::AsciiLowered(name));
  // lower-cased file part -> its new path ("" when it kept its name); a
  // link to the page's own file leads to the page.
  std::unordered_map<std::string, std::string> exported;
  exported[textops::AsciiLowered(pageSource)] =
      SameText(ExtractFileName(page), pageSource) ? "" : page;
  TLinkRenames renames;
  int failed = 0;
  std::string firstFailure, firstFailed;
  std::vector<std::string> open;  // may name another item's web page
  for (const std::string& value : CollectPageLinks(page)) {
    std::string name = LinkFilePart(value);
    std::string key = textops::AsciiLowered(name);
    auto done = exported.find(key);
    if (done == exported.end()) {
      if (!StaysInsideFolder(name)) continue;
      if (!IsFileOfItem(run, itemPath, ownFiles, name)) {
        if (IsWebPageName(name)) open.push_back(value);
        continue;
      }
      RemoveName(files, name);
      std::string failure;
      std::string fresh = ExportNamedFile(run, itemPath, name, &failure);
      if (!failure.empty() && failed++ == 0) {
        firstFailure = failure;
        firstFailed = name;
      }
      done = exported.emplace(key, fresh).first;
    }
    const std::string& fresh = done->second;
    if (fresh.empty()) continue;
    // The value keeps its folder part and what follows the file part; its
    // file name becomes the new one (which needs no escapes).
    renames[textops::AsciiLowered(value)] = WithFileName(value, ExtractFileName(fresh));
  }
  RenameReferences(page, renames);
  if (!open.empty()) run.WebPages.Open.emplace_back(&item, std::move(open));
  if (failed == 0) return;
  std::string text = TrimText(firstFailure);
  if (!text.empty()) text += "\n\n";
  text += std::to_string(failed) + (failed == 1 ? " file" : " files") + " linked from " +
          ExtractFileName(page) + " could not be exported (the first: " + firstFailed + ").";
  ShowMsgBox(text, kMsgError);
}

std::string ShortDateOf(const TGRV_DllWrapper& engine, GrvEntry file) {
  uint8_t record[16] = {};
  if (!engine.grv_entry_gettime(record, file, 1)) return "";
  auto word = [&](int i) { return record[2 * i] | (record[2 * i + 1] << 8); };
  std::string date;
  if (!platform::FormatShortDate(word(0), word(1), word(2), &date)) return "";
  return date;
}

std::string HintOf(const TGRV_DllWrapper& engine, GrvEntry entry) {
  const char* hint = engine.grv_entry_gethint(entry);
  return hint ? hint : "";
}

}  // namespace

bool StaysInsideFolder(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  if (name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    std::string step = name.substr(start, end - start);
    // Windows drops trailing dots and blanks of a step, so ".. " and "..."
    // climb like "..".
    size_t kept = step.find_last_not_of(". ");
    if (kept == std::string::npos && step.find("..") != std::string::npos) return false;
    start = end + 1;
  }
  return true;
}

void TPageLinks::Add(const std::string& value) {
  if (FSeen.insert(textops::AsciiLowered(value)).second) FValues.push_back(value);
}

namespace {

// Calls found(at, length) for every value of the attribute name in text
// that the scanner reports, in the order they stand.
template <class Found>
void ScanAttributeValues(const std::string& text, const std::string& name, Found found) {
  const size_t n = text.size();
  size_t p = 0;
  for (;;) {
    size_t at = FindNoCase(text, name, p);
    if (at == std::string::npos || at == p || n - (at + name.size()) < 7) return;
    p = at + name.size();
    while (p < n && textops::IsBlankOrControl(text[p])) ++p;
    if (p >= n || text[p] != '=') continue;
    ++p;
    while (p < n && textops::IsBlankOrControl(text[p])) ++p;
    bool quoted = false;
    if (p < n && (text[p] == '"' || text[p] == '\'')) {
      quoted = true;
      ++p;
    } else if (p + 1 < n && text[p] == '\\' && text[p + 1] == '"') {
      quoted = true;
      p += 2;
    }
    size_t end = p;
    while (end < n) {
      char c = text[end];
      if (c == '"' || c == '\'' || c == '>' || (c == ' ' && !quoted)) break;
      if (c == '\\' && end + 1 < n && text[end + 1] == '"') break;
      ++end;
    }
    size_t length = end - p;
    if (length > 0 && length <= static_cast<size_t>(kMaxLinkLength) &&
        FindNoCase(text.substr(p, length), "javascript:") == std::string::npos)
      found(p, length);
    p = end;
  }
}

}  // namespace

void CollectAttributeValues(const std::string& text, const std::string& name, TPageLinks& links) {
  ScanAttributeValues(text, name,
                      [&](size_t at, size_t length) { links.Add(text.substr(at, length)); });
}

std::vector<std::string> CollectPageLinks(const std::string& pageFile) {
  std::string text = ReadPageText(pageFile);
  TPageLinks links;
  for (const char* attribute : kLinkAttributes) CollectAttributeValues(text, attribute, links);
  return links.Values();
}

// Only the text the scanner sees (up to a zero byte) holds links; the bytes
// after it are kept as they are, so that a page holding one (or written in a
// two-byte encoding) is not cut short.
void RenameReferences(const std::string& pageFile, const TLinkRenames& renames) {
  if (renames.empty()) return;
  std::string text = ReadWholeFile(pageFile);
  std::string scanned = text.substr(0, std::min(text.find('\0'), text.size()));
  // Value positions of all attributes, in page order: each attribute is
  // scanned on its own, and a stretch is replaced once.
  std::map<size_t, std::pair<size_t, const std::string*>> edits;
  for (const char* attribute : kLinkAttributes)
    ScanAttributeValues(scanned, attribute, [&](size_t at, size_t length) {
      auto hit = renames.find(textops::AsciiLowered(scanned.substr(at, length)));
      if (hit != renames.end()) edits.emplace(at, std::make_pair(length, &hit->second));
    });
  if (edits.empty()) return;
  std::string out;
  size_t pos = 0;
  for (const auto& edit : edits) {
    if (edit.first < pos) continue;  // inside a stretch replaced already
    out.append(text, pos, edit.first - pos).append(*edit.second.second);
    pos = edit.first + edit.second.first;
  }
  out.append(text, pos, std::string::npos);
  // The page is this export's own, written by it a moment ago.
  WriteWholeFile(pageFile, out, TRewrite::kInPlace);
}

// Equal checksums of different files are rare but possible; sharing such a
// file would show the wrong picture or document, so the bytes decide. Files
// of equal bytes always have equal checksums, so comparing the bytes alone
// gives the answer of comparing both, reading each file once.
bool SameFileContents(const std::string& a, const std::string& b) {
  TMyOpenReadFile fa(a);
  return SameContents(fa, b);
}

std::vector<std::string> ListItemFiles(const TGRV_DllWrapper& engine, GrvHandle db,
                                       const std::string& itemPath) {
  std::vector<std::string> names;
  if (db == 0 || itemPath.empty()) return names;
  TFindEntries entries;
  entries.Kinds = TFindEntries::kCollectFiles;
  entries.AttrMask = -5;
  bool ok = engine.grv_enum_entries(db, itemPath.c_str(), EnumEntryCallback, 0, &entries) != 0;
  for (int i = 0; i < entries.Files.Count(); ++i) {
    std::string name = entries.Files.Get(i);
    if (ok && SameText(name.substr(0, strlen(kNoteFileName)), kNoteFileName)) continue;
    names.push_back(name);
  }
  if (!ok) ShowEngineError(engine);
  return names;
}

namespace {

const char kLeavesFolderReason[] = "The name would lead out of the output folder.";
const size_t kLeftOutFilesShown = 10;

}  // namespace

void ExportAttachments(TExportRun& run, std::vector<std::string>& names,
                       const std::string& itemPath, const std::string& itemTitle,
                       std::vector<std::string>* shown) {
  std::vector<std::string> written;
  written.reserve(names.size());
  if (shown) shown->clear();
  for (const std::string& name : names) {
    std::string failure, fresh;
    if (!StaysInsideFolder(name))
      failure = kLeavesFolderReason;
    else
      fresh = ExportNamedFile(run, itemPath, name, &failure);
    if (failure.empty()) {
      const bool renamed = !fresh.empty() && fresh != JoinPath(run.OutputFolder, name);
      written.push_back(renamed ? ExtractFileName(fresh) : name);
      if (shown) shown->push_back(name);
      continue;
    }
    TLeftOutFiles& left = run.FilesLeftOut;
    if (left.Count++ == 0) left.FirstReason = TrimText(failure);
    if (left.Shown.size() < kLeftOutFilesShown) left.Shown.push_back(itemTitle + ": " + name);
  }
  names.swap(written);
}

std::string FilesLeftOutMessage(const TLeftOutFiles& files) {
  std::string text = files.FirstReason;
  if (!text.empty()) text += "\n\n";
  text += std::to_string(files.Count) + (files.Count == 1 ? " attached file" : " attached files") +
          " could not be exported; the pages do not list " + (files.Count == 1 ? "it:" : "them:");
  for (const std::string& shown : files.Shown) text += "\n" + shown;
  const int more = files.Count - static_cast<int>(files.Shown.size());
  if (more > 0) text += "\nand " + std::to_string(more) + " more.";
  return text;
}

void ReportFilesLeftOut(TExportRun& run) {
  if (run.FilesLeftOut.Count == 0) return;
  ShowMsgBox(FilesLeftOutMessage(run.FilesLeftOut), kMsgError);
  run.FilesLeftOut = TLeftOutFiles();
}

std::string MakeImageFramePage(TExportRun& run, GrvEntry folder, GrvEntry file,
                               const std::string& pictureFile) {
  const TGRV_DllWrapper& engine = run.Engine;
  std::string result = pictureFile;
  std::string frameTemplate = ResolveTemplateFile(TemplatePath(kImageFrameTemplate, &run.Templates),
                                                  nullptr, &run.Templates);
  if (IsOneOf(textops::AsciiLowered(ExtractFileExt(pictureFile)), kFramedPictureExts) && folder &&
      file && !frameTemplate.empty() && PathExists(frameTemplate) &&
      run.Settings.PhotoFrameEnabled()) {
    std::string title = HintOf(engine, folder);
    std::string hint = HintOf(engine, file);
    std::string date = ShortDateOf(engine, file);
    if (!hint.empty()) hint += "  ";
    hint += "[" + date + "]";
    std::string pictureName = ExtractFileName(pictureFile);
    if (title.empty()) title = pictureName;

    result = FinalPageFileName(ChangeFileExt(pictureFile, ".html"), &run.PageNumbers);
    InstallTemplateFile(frameTemplate, result, &run.Templates);
    FillTemplatePage(
        result, {"%PictureFilePath%", "%PictureFileName%", "%PictureTitle%", "%PictureHint%"},
        {PageHref(pictureName), HtmlEscape(pictureName), HtmlEscape(title), HtmlEscape(hint)});
  }
  ClearExtractedTemplateFiles();
  return result;
}

namespace {

// The item's attachments, exported: their names in the output folder, and
// their own names where any differs.
void ExportItemAttachments(TExportRun& run, __TTreeWebItem& item, std::vector<std::string>& files,
                           const std::string& itemPath) {
  std::vector<std::string> shown;
  ExportAttachments(run, files, itemPath, item.Title, &shown);
  SetNames(item.Attachments, files);
  item.AttachmentNames.Release();
  bool differs = false;
  for (size_t i = 0; i < files.size() && !differs; ++i) differs = files[i] != shown[i];
  if (!differs) return;
  for (size_t i = 0; i < files.size(); ++i)
    item.AttachmentNames.Add(files[i] == shown[i] ? "" : shown[i]);
}

}  // namespace

bool ExportItemFiles(TExportRun& run, __TTreeWebItem& item) {
  const TGRV_DllWrapper& engine = run.Engine;
  TMyStrList exts(run.Settings.BrowseWebFileExts().c_str(), ";", false);
  // Made in the item list's buffer; nothing below asks the list for another.
  const std::string& itemPath = run.Items.PathOf(item);
  GrvEntry folder = engine.grv_get_folder(run.Db, itemPath.c_str(), 0);
  if (!folder) return false;
  std::vector<std::string> files = ListItemFiles(engine, run.Db, itemPath);
  SetNames(item.Attachments, files);

  if (!item.PageFile.empty()) {
    ExportItemAttachments(run, item, files, itemPath);
    return true;
  }

  std::string chosen;
  GrvEntry chosenEntry = 0;
  for (int e = 0; e < exts.Count() && !chosenEntry; ++e) {
    for (const std::string& name : files) {
      if (!SameText(ExtractFileExt(name), exts.Get(e))) continue;
      GrvEntry entry = engine.grv_folder_getfile(folder, name.c_str(), 0);
      if (entry) {
        chosen = name;
        chosenEntry = entry;
        break;
      }
    }
  }
  if (!chosenEntry) {
    ExportItemAttachments(run, item, files, itemPath);
    return false;
  }
  if (engine.grv_entry_getappattr(chosenEntry) & 1) {
    item.PageFile.clear();
    return true;
  }
  // A web content file that would land outside the output folder counts as
  // one that could not be exported.
  if (!StaysInsideFolder(chosen)) return false;

  std::string page = FinalPageFileName(JoinPath(run.OutputFolder, chosen), &run.PageNumbers);
  // The page keeps its name: different contents go over the file there.
  if (!ExportUnderRule(
          run, page,
          [&](const char* target) { return engine.grv_file_exportto(chosenEntry, target); },
          [&](TMyStream& copy) { CopyToFile(copy, page); }))
    return false;

  const std::string exported = page;
  if (IsOneOf(textops::AsciiLowered(ExtractFileExt(page)), kHtmlPageExts)) {
    ExportPageLinks(run, item, itemPath, page, chosen, files);
    if (IsWebPageName(chosen)) run.WebPages.ByName[textops::AsciiLowered(chosen)].push_back(&item);
  } else
    page = MakeImageFramePage(run, folder, chosenEntry, page);
  // A picture's frame page is the export's own; the file itself is what the
  // item holds (a web page's scripts too).
  item.WebContent = page == exported;

  RemoveName(files, chosen);
  ExportItemAttachments(run, item, files, itemPath);
  item.PageFile = page;
  return true;
}

const __TTreeWebItem* NearestItem(const __TTreeWebItem& from,
                                  const std::vector<const __TTreeWebItem*>& candidates) {
  std::vector<const __TTreeWebItem*> others;
  for (const __TTreeWebItem* candidate : candidates)
    if (candidate != &from) others.push_back(candidate);
  if (others.size() <= 1) return others.empty() ? nullptr : others[0];
  // from's ancestors (from itself first) by their steps up from it.
  std::unordered_map<const __TTreeWebItem*, size_t> up;
  size_t steps = 0;
  for (const __TTreeWebItem* at = &from; at; at = at->Parent) up.emplace(at, steps++);
  // (steps up, steps down); items of another scope root share nothing.
  auto distance = [&](const __TTreeWebItem* item) {
    size_t down = 0;
    for (const __TTreeWebItem* at = item; at; at = at->Parent, ++down) {
      auto shared = up.find(at);
      if (shared != up.end()) return std::make_pair(shared->second, down);
    }
    return std::make_pair(SIZE_MAX, down);
  };
  const __TTreeWebItem* best = others[0];
  auto bestDistance = distance(best);
  for (size_t i = 1; i < others.size(); ++i) {
    auto d = distance(others[i]);
    if (d < bestDistance) best = others[i], bestDistance = d;
  }
  return best;
}

void LinkWebPagesToEachOther(TExportRun& run) {
  TWebPageLinks& pages = run.WebPages;
  for (const auto& open : pages.Open) {
    const __TTreeWebItem& item = *open.first;
    TLinkRenames renames;
    for (const std::string& value : open.second) {
      auto named = pages.ByName.find(textops::AsciiLowered(LinkFilePart(value)));
      if (named == pages.ByName.end()) continue;
      const __TTreeWebItem* target = NearestItem(item, named->second);
      if (!target || target->PageFile.empty()) continue;
      std::string linked = WithFileName(value, FileUrl(ExtractFileName(target->PageFile)));
      if (linked != value) renames[textops::AsciiLowered(value)] = linked;
    }
    RenameReferences(item.PageFile, renames);
  }
  TWebPageLinks().Open.swap(pages.Open);
}
