// Templates of the website: finding a template file, reading its text,
// copying it into the output folder and filling its "%Name%" placeholders.
//
// A template is looked up first as a file of its name in the folder of the
// add-on's own library file (so a user can replace any template by dropping
// a file there), then in the template pack that the export command opened
// through the storage engine (the current binding and the current pack
// handle of engine/grv_wrapper.h). A packed template is exported into a
// temporary "~zq" file that ExtractedTemplateFiles owns; every operation that
// resolves a template clears that list before it returns, also when an error
// passes, so no extracted copy outlives the operation that needed it.
// ResolveTemplateFile alone leaves its copy listed: the caller reads it and
// then clears the list.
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
#include <utility>
#include <vector>

#include "base/containers.h"
#include "base/errors.h"
#include "base/files.h"

// The folder inside the template pack whose file entries are the templates.
const char* const kPackFolder = "\\Organizer\\data\\loomweb0\\";

// Raised when the user cancels after a packed template could not be
// extracted; it ends the export like any other failure.
class ECancelled : public EMyExceptionBase {
 public:
  ECancelled();
};

// The primary path of a template: JoinPath(ModuleFolder(), name).
std::string TemplatePath(const std::string& name);
// Tests cannot put files beside their own executable's module: a non-empty
// folder replaces ModuleFolder() in TemplatePath until it is reset with an
// empty one.
void SetTemplateFolderForTesting(const std::string& folder);

// A readable file holding the template, or "" when it cannot be found. When
// the pack entry cannot be exported, shows "The plugin file was corrupted,
// please re-install the plugin." (error icon, OK and Cancel): OK gives "",
// anything else raises ECancelled. The failed temporary file is removed at
// once.
std::string ResolveTemplateFile(const std::string& path);
// The template's whole text; "" when it cannot be found. Read errors raise
// the stream error.
std::string ReadTemplateText(const std::string& path);
// Copies the template to destination and returns the bytes written; when it
// cannot be found, shows "Could not find template file '<name>'." (error
// icon) and returns -1 without creating destination.
int InstallTemplateFile(const std::string& path, const std::string& destination);
// InstallTemplateFile and then FillTemplateFile of the copy, with the copy
// written only once, filled: the same file, messages and result (the size
// of the unfilled copy; -1 when the template cannot be found, and then
// destination is not written).
int InstallFilledTemplateFile(const std::string& path, const std::string& destination,
                              const std::vector<std::string>& placeholders,
                              const std::vector<std::string>& values);
// The size of destination after copying source over it; -1 when source does
// not exist. Open, create and copy failures raise the stream errors.
int CopyWholeFile(const std::string& source, const std::string& destination);
// Rewrites file with placeholders[i] replaced by values[i], in list order.
// Lists of different lengths are a programming error (throws 1).
void FillTemplateFile(const std::string& file, const std::vector<std::string>& placeholders,
                      const std::vector<std::string>& values);
// The same replacement on a text in memory.
std::string FillTemplateText(std::string text, const std::vector<std::string>& placeholders,
                             const std::vector<std::string>& values);

// The custom style sheet of the settings when it is not empty (blanks count
// as a style sheet), else the text of "kyx2web_htmlstyle.html".
std::string StyleSheetText();
// The text of "kyx2web_headline.html".
std::string HeadlineTemplateText();

// While one lives (the driver holds one for each export), every template is
// read once for that export: the first ReadTemplateText or
// InstallTemplateFile of a template path (a name joined to the template
// folder, as TemplatePath makes it) keeps the template's bytes, and later
// calls for the same path use them instead of finding, extracting and
// reading the template again; a copy is then written from those bytes, so
// it holds exactly what a copy of the file would. TemplatePath also keeps
// the add-on folder it found first. A template that could not be found is
// not kept: every later call looks for it again, with the same messages as
// without a cache. Nothing survives the cache; caches nest, the innermost
// is used. Not thread-safe.
class TTemplateCache {
 public:
  TTemplateCache();
  ~TTemplateCache();
  TTemplateCache(const TTemplateCache&) = delete;
  TTemplateCache& operator=(const TTemplateCache&) = delete;

  static TTemplateCache* Current();
  // The kept bytes of the template at path, or nullptr.
  const std::string* Find(const std::string& path) const;
  void Keep(const std::string& path, const std::string& bytes);
  // The add-on folder, found once.
  const std::string& AddOnFolder();

 private:
  std::vector<std::pair<std::string, std::string>> FTemplates;  // path, bytes
  std::string FAddOnFolder;
  bool FHaveAddOnFolder = false;
  TTemplateCache* FPrevious;
};

// The module-wide list of extracted template files; it owns its entries and
// deletes their files when cleared or when the module is unloaded.
TObjList<TAutoRemoveFile*>& ExtractedTemplateFiles();
void ClearExtractedTemplateFiles();
