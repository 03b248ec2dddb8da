// Turning an item's rich-text note into its HTML page, and the page of an
// item that has attachments but no content of its own.
//
// Two routes: the word processor (reached through an automation object the
// driver owns) opens the RTF file and saves it as HTML; otherwise the
// rich-edit control (also the driver's) gives the note's plain text, which is
// escaped, made to keep its line breaks and blank runs, gets anchors for the
// addresses it holds, and is poured into the "kyx2web_txtcontents.html"
// template. Pages are named by the rules of items.h just before they are
// written. Nothing is kept between calls.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/automation.h"
#include "platform/richedit.h"
#include "webgen/items.h"

// Raised by WritePlainTextPage when the page template cannot be copied (the
// message has been shown already).
class TExportRun;

class ENoPageTemplate : public std::runtime_error {
 public:
  ENoPageTemplate() : std::runtime_error("page template missing") {}
};

// True when the word processor has written the page; false when there is
// no RTF file, no object or any automation call fails. *problem (when
// given) gets what the word processor says it could not do, also when it
// wrote the page ("its pictures were left out: ..."); "" when it says
// nothing (a word processor of the system never does). noteWritten: the
// caller has just written rtfFile, which is then not looked for first.
bool ConvertWithWordProcessor(platform::AutoObject* word, const std::string& rtfFile,
                              const std::string& pageFile, std::string* problem = nullptr,
                              bool noteWritten = false);

// A note whose formatting could not be kept whole: its page shows it without
// its pictures, or its plain text. Said once, at the end of the export.
void AddNoteLoss(TExportRun& run, const std::string& title, bool asPlainText,
                 const std::string& problem);
// The paragraph about run.NoteLosses for the closing message; "" when none.
std::string NoteLossesText(const TExportRun& run);

// The note step of the plain-text route: run.RichEdit loads the note's RTF
// bytes (readNote gives them, or throws when they cannot be read) and its
// trimmed text becomes a page (named from candidate) stored in *page, or
// *page stays empty when the note has no text. A load failure asks the user
// whether to go on; returns false when the user declines or the page could
// not be written, which stops the export. A page that cannot be made for
// want of memory is left out, the note named in the closing message
// (AddNoteLoss), and the export goes on.
bool WriteRichEditNotePage(TExportRun& run, const std::function<std::string()>& readNote,
                           const std::string& candidate, const std::string& title,
                           std::string* page);

// Writes text as a page; returns its path, or "" when text is blank. Throws
// ENoPageTemplate (and the file errors) when the page cannot be written.
std::string WritePlainTextPage(TExportRun& run, const std::string& candidate, std::string text,
                               const std::string& title);

// Tests only: called once a plain-text page is written, as if its writing
// had failed there (e.g. by throwing std::bad_alloc); empty for none.
void SetPlainPageFaultForTesting(std::function<void()> fault);

// The steps of the plain-text conversion, in the order the page applies them.
std::string EscapeNoteText(const std::string& text);
std::string LinkUrls(const std::string& text);
std::string MakeUrlAnchor(const std::string& linkText);
std::string KeepBlanksVisible(const std::string& text);

// Gives an item that has attachments but no page the "contents absent" page.
void WriteNoContentPage(TExportRun& run, __TTreeWebItem& item);
