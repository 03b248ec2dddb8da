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
#pragma once
#include <string>

class TTemplateCache;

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
