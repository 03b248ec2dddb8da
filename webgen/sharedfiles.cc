/*
 * Looks names up in one fixed table, read forwards to pick a template and backwards to recover the
 * site file's name, and copies the shared style and script into the site.
 */
#include "webgen/sharedfiles.h"

#include "base/files.h"
#include "textops/ascii.h"
#include "webgen/templates.h"

const char kSharedStyleFile[] = "kyx2web_shared.css";
const char kSharedScriptFile[] = "kyx2web_shared.js";

namespace {

struct TSharedForm {
  const char* name;        // the site file or page text
  const char* sharedForm;  // its template when the files are shared
};
// Names in each column must stay distinct, as the first match wins in both directions. The pairs
// are spelled out because no prefix rule yields them all: kyx2web_htmlstyle.html goes with
// kyx2web_shared_style.html.
const TSharedForm kSharedForms[] = {
    {"index.html", "kyx2web_shared_index.html"},
    {"kyx2web_absent.html", "kyx2web_shared_absent.html"},
    {"kyx2web_jstree.html", "kyx2web_shared_jstree.html"},
    {"kyx2web_outline.html", "kyx2web_shared_outline.html"},
    {"kyx2web_htmlstyle.html", "kyx2web_shared_style.html"},
    {"kyx2web_headline.html", "kyx2web_shared_headline.html"},
};

}  // namespace

std::string SiteTemplateName(const std::string& name, bool shared) {
  if (!shared) return name;
  // Case is ignored and the table's spelling returned, so "INDEX.HTML" gives
  // "kyx2web_shared_index.html"; an unmatched name keeps the caller's spelling.
  for (const TSharedForm& form : kSharedForms)
    if (textops::AsciiEqualNoCase(name, form.name)) return form.sharedForm;
  return name;
}

std::string SiteFileOfTemplate(const std::string& templateName) {
  // No shared flag is needed here, since a plain template name matches no shared form and falls
  // through unchanged.
  for (const TSharedForm& form : kSharedForms)
    if (textops::AsciiEqualNoCase(templateName, form.sharedForm)) return form.name;
  return templateName;
}

void InstallSharedSiteFiles(const std::string& outputFolder, TTemplateCache* cache) {
  for (const char* name : {kSharedStyleFile, kSharedScriptFile})
    InstallTemplateFile(TemplatePath(name, cache), JoinPath(outputFolder, name), cache);
}
