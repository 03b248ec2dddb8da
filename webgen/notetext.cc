#include "webgen/notetext.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "base/misuse.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/mystring.h"
#include "platform/window.h"
#include "webgen/escape.h"
#include "webgen/export_run.h"
#include "webgen/templates.h"
#include "textops/links.h"

namespace {

// Line breaks of every kind (CR LF, LF, a lone CR) end as "<br>" and a CR
// LF; a "<br>" the user typed is shown as text.
const char kLineBreakHtml[] = "<br>\r\n";

// Tabs and runs of blanks stay visible: a tab is eight "&nbsp;", a run of n
// blanks n "&nbsp;", except that a run leaving 1 after dividing by 8 keeps
// its last blank plain (the browser shows that one anyway).
const char kNbsp[] = "&nbsp;";
const int kTabNbspCount = 8;

const char kTextContentsTemplate[] = "kyx2web_txtcontents.html";
const char kNoContentText[] = "<br><br>Note/Web contents absent.";
const char kAnchorFormat[] = "<a href='%s' target='_blank'>%s</a>";

void AppendNbsp(std::string* out, size_t count) {
  for (size_t i = 0; i < count; ++i) out->append(kNbsp, sizeof kNbsp - 1);
}

// The text with its leading and trailing blanks and control characters cut,
// in place; as TrimText, the text ends at a zero byte.
void TrimInPlace(std::string* text) {
  size_t zero = text->find('\0');
  if (zero != std::string::npos) text->resize(zero);
  size_t end = text->size();
  while (end > 0 && IsCharOfClasses(static_cast<unsigned char>((*text)[end - 1]), wsAll)) --end;
  text->resize(end);
  size_t start = 0;
  while (start < end && IsCharOfClasses(static_cast<unsigned char>((*text)[start]), wsAll)) ++start;
  text->erase(0, start);
}

const std::vector<std::string> kTextPagePlaceholders = {"%NoteText%", "%DocumentTitle%"};

const char kNoteTextPlaceholder[] = "%NoteText%";
const std::vector<std::string> kTitlePlaceholder = {"%DocumentTitle%"};

void FillTextPage(const std::string& page, const std::string& noteText, const std::string& title) {
  FillTemplatePage(page, kTextPagePlaceholders, {noteText, HtmlEscape(title)});
}

// The text-contents template copied to page and filled, page written once.
// The result of the copy (-1: template missing, page not written).
int InstallTextPage(TExportRun& run, const std::string& page, const std::string& noteText,
                    const std::string& title) {
  return InstallTemplatePageAround(TemplatePath(kTextContentsTemplate, &run.Templates), page,
                                   kNoteTextPlaceholder, noteText, kTitlePlaceholder,
                                   {HtmlEscape(title)}, &run.Templates);
}

}  // namespace

std::string EscapeNoteText(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += kLineBreakHtml;
        break;
      case '\n': out += kLineBreakHtml; break;
      default: out += c;
    }
  }
  return out;
}

std::string KeepBlanksVisible(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\t') {
      AppendNbsp(&out, kTabNbspCount);
      ++i;
    } else if (text[i] == ' ') {
      size_t run = 0;
      while (i + run < text.size() && text[i + run] == ' ') ++run;
      i += run;
      if (run % 8 == 1) {
        AppendNbsp(&out, run - 1);
        out += ' ';
      } else {
        AppendNbsp(&out, run);
      }
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string MakeUrlAnchor(const std::string& linkText) {
  if (linkText.empty() || !textops::StartsWithLinkPrefix(linkText)) return linkText;
  const std::string href = textops::LinkTarget(linkText);
  std::vector<char> buffer(sizeof kAnchorFormat + href.size() + linkText.size());
  snprintf(buffer.data(), buffer.size(), kAnchorFormat, href.c_str(), linkText.c_str());
  return buffer.data();
}

// The addresses of the text (textops/links.h, which the built-in converter
// uses too), found in one walk.
std::string LinkUrls(const std::string& text) {
  textops::LinkFinder links(text);
  std::string out;
  size_t pos = 0, start = 0, end = 0;
  while (pos < text.size() && links.Next(pos, &start, &end)) {
    out.append(text, pos, start - pos);
    out += MakeUrlAnchor(text.substr(start, end - start));
    pos = end;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

namespace {

// The automation calls of the conversion; *problem gets a string that Open
// or SaveAs gave as their result (the built-in converter says so what it
// could not do).
bool RunWordProcessor(platform::AutoObject* word, const std::string& rtfFile,
                      const std::string& pageFile, std::string* problem) {
  const auto said = [problem](const platform::AutoValue& result) {
    if (result.kind == platform::AutoValue::String) *problem = result.s;
  };
  platform::AutoValue documents, opened, active, saved, ignored;
  if (!word->GetProperty("Documents", &documents) || !documents.obj) return false;
  if (!documents.obj->CallMethod("Open", {platform::AutoValue::FromString(rtfFile)}, &opened)) {
    said(opened);
    return false;
  }
  // The document is taken from the application, not from Open's result.
  if (!word->GetProperty("ActiveDocument", &active) || !active.obj) return false;
  const int kHtmlFormat = 8;
  const bool ok = active.obj->CallMethod(
      "SaveAs",
      {platform::AutoValue::FromString(pageFile), platform::AutoValue::FromInt(kHtmlFormat)},
      &saved);
  said(saved);
  if (!ok) return false;
  const int kDoNotSaveChanges = 0;
  return active.obj->CallMethod("Close", {platform::AutoValue::FromInt(kDoNotSaveChanges)},
                                &ignored);
}

}  // namespace

bool ConvertWithWordProcessor(platform::AutoObject* word, const std::string& rtfFile,
                              const std::string& pageFile, std::string* problem, bool noteWritten) {
  std::string said;
  if (problem) problem->clear();
  if (!word || (!noteWritten && !PathExists(rtfFile))) return false;
  bool converted = false;
  try {
    converted = RunWordProcessor(word, rtfFile, pageFile, &said);
  } catch (...) {
    // What the word processor could not do is not known; the caller says
    // it in general words.
  }
  if (problem) *problem = said;
  return converted;
}

namespace {
const size_t kNoteLossesShown = 10;
}  // namespace

void AddNoteLoss(TExportRun& run, const std::string& title, bool asPlainText,
                 const std::string& problem) {
  TNoteLosses& losses = run.NoteLosses;
  if (losses.Count++ >= static_cast<int>(kNoteLossesShown)) return;
  std::string line = "'" + title + "': ";
  if (asPlainText)
    line += "the page shows its plain text, as " +
            (problem.empty() ? std::string("the word processor could not convert it") : problem);
  else
    line += problem;
  losses.Shown.push_back(line + ".");
}

std::string NoteLossesText(const TExportRun& run) {
  const TNoteLosses& losses = run.NoteLosses;
  if (losses.Count == 0) return "";
  std::string text = losses.Count == 1 ? "1 note could not keep all of its formatting:"
                                       : std::to_string(losses.Count) +
                                             " notes could not keep all of their formatting:";
  for (const std::string& shown : losses.Shown) text += "\n" + shown;
  const int more = losses.Count - static_cast<int>(losses.Shown.size());
  if (more > 0) text += "\nand " + std::to_string(more) + " more.";
  return text;
}

namespace {
// Asks whether the export goes on without the note that could not be
// loaded, saying why below the question; true when it goes on.
bool GoOnAfterUnloadableNote(TExportRun& run, const std::string& title, const std::string& why) {
  std::string text = "Error loading RTF text from '" + title + "'. Continue?";
  if (!why.empty()) text += "\n\n" + why;
  if (ShowMsgBox(text, kMsgErrorYesNoCancel) != platform::kIdYes) return false;
  ++run.ItemsLeftOut;
  return true;
}
}  // namespace

bool WriteRichEditNotePage(TExportRun& run, const std::function<std::string()>& readNote,
                           const std::string& candidate, const std::string& title,
                           std::string* page) {
  page->clear();
  platform::RichEditControl* edit = run.RichEdit;
  std::string text;
  try {
    if (!edit) throw EMisuse("no rich-edit control");
    edit->Clear();
    edit->LoadRtf(readNote());
    text = edit->TakeAnsiText();
    TrimInPlace(&text);
  } catch (const std::exception& e) {
    return GoOnAfterUnloadableNote(run, title, FailureReason(e));
  } catch (...) {
    return GoOnAfterUnloadableNote(run, title, "");
  }
  if (text.empty()) return true;
  try {
    *page = WritePlainTextPage(run, candidate, std::move(text), title);
  } catch (const ENoPageTemplate&) {
    // Reported where it was found missing; the export stops.
    page->clear();
    return false;
  } catch (const std::bad_alloc&) {
    // The note's text is let go by now: the next notes have the memory
    // back. This one is named in the closing message.
    page->clear();
    AddNoteLoss(run, title, false,
                "its page was left out, as there was not enough memory to write it");
    return true;
  }
  // Any other failure to write the page (a full disk, a folder that refuses
  // it) leaves the scan with its reason, for the export command to show.
  return true;
}

namespace {
std::function<void()> g_plainPageFault;
}  // namespace

void SetPlainPageFaultForTesting(std::function<void()> fault) {
  g_plainPageFault = std::move(fault);
}

std::string WritePlainTextPage(TExportRun& run, const std::string& candidate, std::string text,
                               const std::string& title) {
  // One text at a time: each step's input is let go once its output is made.
  TrimInPlace(&text);
  if (text.empty()) return "";
  std::string html = EscapeNoteText(text);
  std::string().swap(text);
  if (run.Settings.URLDetect()) html = LinkUrls(html);
  html = KeepBlanksVisible(html);

  std::string page = FinalPageFileName(candidate, &run.PageNumbers);
  // An empty template gives an empty page, filled or not. A page cut short
  // for want of memory is not left in the site.
  const bool existed = PathExists(page);
  int written;
  try {
    written = InstallTextPage(run, page, html, title);
    if (g_plainPageFault) g_plainPageFault();
  } catch (const std::bad_alloc&) {
    if (!existed) TAutoRemoveFile remove(page, true);
    throw;
  }
  if (written <= 0) {
    // A missing template was reported by the copy itself; an empty one not.
    if (written == 0)
      ShowMsgBox(TemplateNotFoundMessage(kTextContentsTemplate, "The template has no content."),
                 kMsgError);
    throw ENoPageTemplate();
  }
  return page;
}

void WriteNoContentPage(TExportRun& run, __TTreeWebItem& item) {
  if (item.Attachments.Count() == 0) return;
  TMyString name((TrimText(item.Title) + ".html").c_str());
  name.MakeValidFileName("_");
  std::string page = FinalPageFileName(JoinPath(run.OutputFolder, name.Str()), &run.PageNumbers);
  // Without the template the page is not there, and the fill raises the
  // file error that ends the export, as for any page that cannot be written.
  if (InstallTextPage(run, page, kNoContentText, item.Title) < 0)
    FillTextPage(page, kNoContentText, item.Title);
  item.PageFile = page;
}
