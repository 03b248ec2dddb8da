// How titles and file names from the database go into the generated pages.
// They are data, never markup: each place they land in has its own rule.
//
// - A string argument of a generated script call (the tree calls, the menu
//   calls): ScriptStringText. Backslashes and double quotes get a backslash,
//   control characters are dropped, and "<" is written "\x3C", so that no
//   value can end the script block it stands in. Ordinary titles pass
//   unchanged.
// - HTML text and attribute values: HtmlEscape (notetext.h), & < > " '.
// - A link to a page of the site: only the file name part of the path (after
//   its last backslash or colon, ExtractFileName); in an attribute it is also
//   URL-encoded where a file name character would read as URL syntax
//   (PageHref).
//
// The charset: the templates declare charset="utf-8"; pages must declare the
// charset their text is in (platform::PageCharset()). FillTemplatePage fills
// a copied template page and makes its declaration right in one rewrite; on
// a platform whose pages are UTF-8 it is exactly FillTemplateFile.
//
// Pure functions; no state.
#pragma once
#include <string>
#include <vector>

#include "templpack/template_files.h"

// text as the contents of a double-quoted script string.
std::string ScriptStringText(const std::string& text);

// A page's file name as a relative URL in a double-quoted attribute: "%",
// "#" and "?" URL-encoded, then HTML-escaped.
std::string PageHref(const std::string& fileName);

// The declaration every template page carries, and the one the pages of this
// platform need.
extern const char kTemplateCharsetText[];  // charset="utf-8"
std::string PageCharsetText();             // charset="<platform::PageCharset()>"

// text with the templates' charset declaration replaced by the page one.
std::string WithPageCharset(const std::string& text);

// Every placeholder (letters in any case) replaced by its value in one walk
// from left to right: an inserted value is never searched again, so a title
// that happens to hold a placeholder name stays text. Lists of different
// lengths are a programming error (throws 1).
std::string FillDataPlaceholders(const std::string& text,
                                 const std::vector<std::string>& placeholders,
                                 const std::vector<std::string>& values);

// The generated texts (script calls, link titles) are printf formats.
std::string FormatText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// FillTemplateFile, with the charset declaration made right first, before
// any value is put in, so that no value is ever changed by it.
void FillTemplatePage(const std::string& file, const std::vector<std::string>& placeholders,
                      const std::vector<std::string>& values);
// InstallTemplateFile of the template at path to page, then FillTemplatePage
// of page, with page written once (InstallFilledTemplateFile): the same page,
// messages and result.
int InstallTemplatePage(const std::string& path, const std::string& page,
                        const std::vector<std::string>& placeholders,
                        const std::vector<std::string>& values, TTemplateCache* cache = nullptr);
