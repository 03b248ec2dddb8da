#include "templpack/template_files.h"

#include <memory>

#include "base/streams.h"
#include "engine/grv_wrapper.h"
#include "platform/fs.h"
#include "platform/window.h"

namespace {

const char kCorruptedMessage[] = "The plugin file was corrupted, please re-install the plugin.";

int& TemplateFailures() {
  static int failures = 0;
  return failures;
}

std::string& TemplateFolderOverride() {
  static std::string folder;
  return folder;
}

// cache, when path names a template of the template folder (only those are
// kept, not the temporary copies that some callers pass).
TTemplateCache* CacheFor(const std::string& path, TTemplateCache* cache) {
  return cache && path == TemplatePath(ExtractFileName(path), cache) ? cache : nullptr;
}

// A copy of a template as CopyWholeFile makes it, from the kept bytes.
int WriteTemplateCopy(const std::string& bytes, const std::string& destination) {
  TMyReplaceFile out(destination);
  out.write(bytes);
  int size = out.GetSize();
  out.Commit();
  return size;
}

bool IsFile(const std::string& path) {
  return PathExists(path) && (GetAttributes(path) & platform::kAttrDirectory) == 0;
}

// Clears the extracted template files when the operation ends, however it
// ends.
class TClearExtractedOnExit {
 public:
  TClearExtractedOnExit() = default;
  ~TClearExtractedOnExit() { ClearExtractedTemplateFiles(); }
  TClearExtractedOnExit(const TClearExtractedOnExit&) = delete;
  TClearExtractedOnExit& operator=(const TClearExtractedOnExit&) = delete;
};

}  // namespace

ECancelled::ECancelled() : EMyExceptionBase("Cancelled.", "", "", "") {}

// A handful of templates per export: a list is all it takes.
const std::string* TTemplateCache::Find(const std::string& path) const {
  for (const auto& kept : FTemplates)
    if (kept.first == path) return &kept.second;
  return nullptr;
}

void TTemplateCache::Keep(const std::string& path, const std::string& bytes) {
  if (!Find(path)) FTemplates.emplace_back(path, bytes);
}

const std::string& TTemplateCache::AddOnFolder() {
  if (!FHaveAddOnFolder) FAddOnFolder = ModuleFolder(), FHaveAddOnFolder = true;
  return FAddOnFolder;
}

std::string TemplatePath(const std::string& name, TTemplateCache* cache) {
  const std::string& folder = TemplateFolderOverride();
  if (!folder.empty()) return JoinPath(folder, name);
  return JoinPath(cache ? cache->AddOnFolder() : ModuleFolder(), name);
}

int TemplateFailureCount() { return TemplateFailures(); }

void SetTemplateFolderForTesting(const std::string& folder) { TemplateFolderOverride() = folder; }

TObjList<TAutoRemoveFile*>& ExtractedTemplateFiles() {
  static TObjList<TAutoRemoveFile*> files(nullptr, true, 32);
  return files;
}

void ClearExtractedTemplateFiles() { ExtractedTemplateFiles().Clear(); }

std::string ResolveTemplateFile(const std::string& path) {
  if (IsFile(path)) return path;
  TGRV_DllWrapper* engine = CurrentGrvBinding();
  GrvHandle pack = CurrentTemplPackHandle();
  if (engine == nullptr || pack == 0) return std::string();

  std::string packPath = JoinPath(kPackFolder, ExtractFileName(path));
  std::string extracted = TTempFile().MakeName();
  TObjList<TAutoRemoveFile*>& files = ExtractedTemplateFiles();
  files.Add(new TAutoRemoveFile(extracted, true));
  if (!extracted.empty() && engine->grv_export_file(pack, packPath.c_str(), extracted.c_str()) > 0)
    return extracted;

  // What the engine left behind is of no use to anybody: remove it now
  // rather than at the next clearing, which a cancelled export never reaches.
  files.Delete(files.Count() - 1);
  std::string reason = "\n\nCould not extract '" + packPath + "' to '" + extracted + "'";
  const char* engineError = engine->_error_getmsg ? engine->_error_getmsg() : nullptr;
  const char* engineParameters = engine->_error_getparameters ? engine->_error_getparameters() : nullptr;
  if (engineError && *engineError) reason += ":\n" + std::string(engineError);
  if (engineParameters && *engineParameters) {
    reason += "\n" + std::string(engineParameters);
    std::string system = SystemErrorLineOf(engineParameters);
    if (!system.empty()) reason += "\n" + system;
  }
  ++TemplateFailures();
  if (ShowMsgBox(kCorruptedMessage + reason, kMsgErrorOkCancel) != platform::kIdOk)
    throw ECancelled();
  return std::string();
}

std::string ReadTemplateText(const std::string& path, TTemplateCache* cache) {
  cache = CacheFor(path, cache);
  if (cache)
    if (const std::string* kept = cache->Find(path)) return *kept;
  TClearExtractedOnExit clear;
  std::string file = ResolveTemplateFile(path);
  if (file.empty()) return std::string();
  std::string text = ReadWholeFile(file);
  if (cache) cache->Keep(path, text);
  return text;
}

bool ReadTemplateForCopy(const std::string& path, TTemplateCache* cache, std::string* bytes) {
  cache = CacheFor(path, cache);
  if (cache) {
    if (const std::string* kept = cache->Find(path)) {
      *bytes = *kept;
      return true;
    }
  }
  TClearExtractedOnExit clear;
  std::string source = IsFile(path) ? path : ResolveTemplateFile(path);
  if (source.empty() || !IsFile(source)) {
    ++TemplateFailures();
    ShowMsgBox("Could not find template file '" + ExtractFileName(path) + "'.", kMsgError);
    return false;
  }
  *bytes = ReadWholeFile(source);
  if (cache) cache->Keep(path, *bytes);
  return true;
}

int InstallTemplateFile(const std::string& path, const std::string& destination,
                        TTemplateCache* cache) {
  if (CacheFor(path, cache)) {
    std::string bytes;
    return ReadTemplateForCopy(path, cache, &bytes) ? WriteTemplateCopy(bytes, destination) : -1;
  }
  TClearExtractedOnExit clear;
  std::string source = IsFile(path) ? path : ResolveTemplateFile(path);
  if (!source.empty() && IsFile(source)) return CopyWholeFile(source, destination);
  ++TemplateFailures();
  ShowMsgBox("Could not find template file '" + ExtractFileName(path) + "'.", kMsgError);
  return -1;
}

int CopyWholeFile(const std::string& source, const std::string& destination) {
  // Opened straight away: only when that fails is it asked whether the
  // source is there at all (the one case that gives -1).
  std::unique_ptr<TMyOpenReadFile> opened;
  try {
    opened.reset(new TMyOpenReadFile(source));
  } catch (...) {
    if (!PathExists(source)) return -1;
    throw;
  }
  TMyOpenReadFile& in = *opened;
  TMyReplaceFile out(destination);
  out.CopyFrom(in, -1);
  int size = out.GetSize();
  out.Commit();
  return size;
}
