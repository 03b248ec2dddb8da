// Finding the website's templates: a template path, the file that holds the
// template, its text, a copy of it.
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
// The lookups take an optional TTemplateCache, the memory of one export: the
// generator passes its run's, the options dialog none. The cache also counts
// the templates that could not be had while it was given.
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

// The templates of one export, each read once: the first ReadTemplateText or
// InstallTemplateFile of a template path (a name joined to the template
// folder, as TemplatePath makes it) given the cache keeps the template's
// bytes, and later calls for the same path use them instead of finding,
// extracting and reading the template again; a copy is then written from
// those bytes, so it holds exactly what a copy of the file would.
// TemplatePath also keeps the add-on folder it found first. A template that
// could not be found is not kept: every later call looks for it again, with
// the same messages as without a cache, and counts again.
class TTemplateCache {
 public:
  TTemplateCache() = default;
  TTemplateCache(const TTemplateCache&) = delete;
  TTemplateCache& operator=(const TTemplateCache&) = delete;

  // The kept bytes of the template at path, or nullptr.
  const std::string* Find(const std::string& path) const;
  void Keep(const std::string& path, const std::string& bytes);
  // The add-on folder, found once.
  const std::string& AddOnFolder();
  // How many times a template could not be had (each time said in a
  // message box) by a lookup given this cache.
  int Failures() const { return FFailures; }
  void CountFailure() { ++FFailures; }

 private:
  std::vector<std::pair<std::string, std::string>> FTemplates;  // path, bytes
  int FFailures = 0;
  std::string FAddOnFolder;
  bool FHaveAddOnFolder = false;
};

// The primary path of a template: JoinPath(ModuleFolder(), name).
std::string TemplatePath(const std::string& name, TTemplateCache* cache = nullptr);
// Tests cannot put files beside their own executable's module: a non-empty
// folder replaces ModuleFolder() in TemplatePath until it is reset with an
// empty one (process-wide, for the tests only).
void SetTemplateFolderForTesting(const std::string& folder);

// A readable file holding the template, or "" when it cannot be found. When
// the pack entry cannot be exported, shows "The plugin file was corrupted,
// please re-install the plugin." (error icon, OK and Cancel) with the pack
// entry, the temporary file and the engine's reason: OK gives "", anything
// else raises ECancelled. The failed temporary file is removed at once.
// whyNot, when given, gets for "" the places looked in, one line each (the
// file beside the add-on, the pack entry) with the reason for each. A failure
// to extract is counted in cache when one is given.
std::string ResolveTemplateFile(const std::string& path, std::string* whyNot = nullptr,
                                TTemplateCache* cache = nullptr);
// "Could not find template file '<name>'." and, below a blank line, the
// reason when there is one.
std::string TemplateNotFoundMessage(const std::string& name, const std::string& reason);
// The template's whole text; "" when it cannot be found. Read errors raise
// the stream error.
std::string ReadTemplateText(const std::string& path, TTemplateCache* cache = nullptr);
// Copies the template to destination and returns the bytes written; when it
// cannot be found, shows "Could not find template file '<name>'." with the
// places looked in and why it is not there (error icon) and returns -1
// without creating destination.
int InstallTemplateFile(const std::string& path, const std::string& destination,
                        TTemplateCache* cache = nullptr);
// The bytes InstallTemplateFile would copy into *bytes; false, after the same
// "Could not find" message, when the template cannot be found.
bool ReadTemplateForCopy(const std::string& path, TTemplateCache* cache, std::string* bytes);
// The size of destination after copying source over it; -1 when source does
// not exist. Open, create and copy failures raise the stream errors; a file
// at destination is replaced only by a complete copy (TMyReplaceFile).
int CopyWholeFile(const std::string& source, const std::string& destination);

// The module-wide list of extracted template files; it owns its entries and
// deletes their files when cleared or when the module is unloaded. It is
// empty between operations (see above); a list of the module's, not of a
// run's, because the options dialog extracts templates too, outside any run.
TObjList<TAutoRemoveFile*>& ExtractedTemplateFiles();
void ClearExtractedTemplateFiles();
