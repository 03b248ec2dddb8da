// Filling the website's templates: their "%Name%" placeholders replaced by
// values, in a file or in a text, the pages' charset declaration, the two
// templates every page uses (the style sheet and the headline block), and
// which template a site file is made from when the site shares one style and
// one script. Finding and reading a template is the template pack's part
// (templpack/template_files.h).
//
// The charset: the templates declare charset="utf-8"; pages must declare the
// charset their text is in (platform::PageCharset()). FillTemplatePage fills
// a copied template page and makes its declaration right in one rewrite; on
// a platform whose pages are UTF-8 it is exactly FillTemplateFile.
//
// Placeholders match without regard to ASCII letter case; every occurrence
// is replaced, left to right, and an inserted value is never searched again
// for the same placeholder (a later placeholder is searched in the result,
// values included). Texts are bytes: zero bytes and non-ASCII text pass
// through unchanged.
//
// Single-threaded: everything runs on the host's user-interface thread.
#pragma once
#include <string>
#include <vector>

#include "templpack/template_files.h"

class TExportSettings;

// InstallTemplateFile and then FillTemplateFile of the copy, with the copy
// written only once, filled: the same file, messages and result (the size
// of the unfilled copy; -1 when the template cannot be found, and then
// destination is not written).
int InstallFilledTemplateFile(const std::string& path, const std::string& destination,
                              const std::vector<std::string>& placeholders,
                              const std::vector<std::string>& values,
                              TTemplateCache* cache = nullptr);
// Rewrites file with placeholders[i] replaced by values[i], in list order.
// Lists of different lengths are a programming error (throws EMisuse).
void FillTemplateFile(const std::string& file, const std::vector<std::string>& placeholders,
                      const std::vector<std::string>& values);
// The same replacement on a text in memory.
std::string FillTemplateText(std::string text, const std::vector<std::string>& placeholders,
                             const std::vector<std::string>& values);

// The custom style sheet of the settings (the export's, else as stored now)
// when it is not empty (blanks count as a style sheet), else the text of
// "kyx2web_htmlstyle.html" (shared: of its form that refers to the site's
// shared style and script).
std::string StyleSheetText(TTemplateCache* cache = nullptr, bool shared = false,
                           TExportSettings* settings = nullptr);
// The text of "kyx2web_headline.html" (shared: of its shared form).
std::string HeadlineTemplateText(TTemplateCache* cache = nullptr, bool shared = false);

// Every placeholder (letters in any case) replaced by its value in one walk
// from left to right: an inserted value is never searched again, so a title
// that happens to hold a placeholder name stays text. Lists of different
// lengths are a programming error (throws EMisuse).
std::string FillDataPlaceholders(const std::string& text,
                                 const std::vector<std::string>& placeholders,
                                 const std::vector<std::string>& values);

// The declaration every template page carries, and the one the pages of this
// platform need.
extern const char kTemplateCharsetText[];  // charset="utf-8"
std::string PageCharsetText();             // charset="<platform::PageCharset()>"

// text with the templates' charset declaration replaced by the page one.
std::string WithPageCharset(const std::string& text);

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
// InstallTemplatePage with one more placeholder, body, that comes before the
// others and is replaced by bodyText as it is: bodyText is written between
// the template's pieces, never copied into the page in memory nor searched
// for the other placeholders (a note's own text stays as the user wrote it).
int InstallTemplatePageAround(const std::string& path, const std::string& page,
                              const std::string& body, const std::string& bodyText,
                              const std::vector<std::string>& placeholders,
                              const std::vector<std::string>& values,
                              TTemplateCache* cache = nullptr);

// The site's shared style and script. With "LoomwebSearch" on, item pages
// no longer carry the whole style sheet and the menu script themselves: they
// refer to one style file and one script file that the export installs with
// the fixed site files, and the frameset, the navigation pages and the absent
// page are made from templates that use the same two files (search box, deep
// links, the tree following the page, dark mode). With the setting off every
// template is the one of its own name, so the site is what it always was.
//
// A shared form of a template is a template file like any other (found
// beside the add-on first, then in the pack); the copy in the site keeps the
// site file's own name. Pure lookups apart from InstallSharedSiteFiles; the
// caller says whether the export shares them (TExportSettings::Search).
// The shared style and script, as the site names them.
extern const char kSharedStyleFile[];   // "kyx2web_shared.css"
extern const char kSharedScriptFile[];  // "kyx2web_shared.js"

// The template a site file or page text is made from: the shared form of
// name when shared and name has one, else name itself.
std::string SiteTemplateName(const std::string& name, bool shared);
// The other way: the site file that template name is copied to (a shared
// form gives the name of the file it stands for; any other name is itself).
std::string SiteFileOfTemplate(const std::string& templateName);

// Copies the shared style and script into the output folder; a missing one
// is reported as any missing site file is.
void InstallSharedSiteFiles(const std::string& outputFolder, TTemplateCache* cache);
