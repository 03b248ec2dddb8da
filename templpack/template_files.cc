#include "templpack/template_files.h"

#include <memory>

#include "base/streams.h"
#include "engine/grv_wrapper.h"
#include "platform/fs.h"
#include "platform/window.h"
#include "templpack/temp_folder.h"

namespace {

const char kCorruptedMessage[] = "The plugin file was corrupted, please re-install the plugin.";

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

// Why path is no file to read a template from: the system's reason, or that
// a folder has the name.
std::string NoFileReason(const std::string& path) {
  uint32_t attributes = platform::GetFileAttributes(path);
  if (attributes == platform::kInvalidAttributes) {
    std::string system = SystemErrorLine(platform::LastError());
    return system.empty() ? "not there" : system;
  }
  return (attributes & platform::kAttrDirectory) ? "a folder of that name" : "cannot be read";
}

// The engine's pending error in one or two lines: its message, the
// parameters it names and the system's text of their error code.
std::string EngineFailureLines(const TGRV_DllWrapper& engine) {
  std::string lines;
  const char* engineError = engine._error_getmsg ? engine._error_getmsg() : nullptr;
  const char* engineParameters =
      engine._error_getparameters ? engine._error_getparameters() : nullptr;
  if (engineError && *engineError) lines += ":\n" + std::string(engineError);
  if (engineParameters && *engineParameters) {
    lines += "\n" + std::string(engineParameters);
    std::string system = SystemErrorLineOf(engineParameters);
    if (!system.empty()) lines += "\n" + system;
  }
  return lines;
}

void CountFailure(TTemplateCache* cache) {
  if (cache) cache->CountFailure();
}

// The template's source for a copy, or "" with the message said (and
// counted in cache).
std::string SourceForCopy(const std::string& path, TTemplateCache* cache) {
  std::string whyNot;
  std::string source = ResolveTemplateFile(path, &whyNot, cache);
  if (!source.empty() && !IsFile(source)) {
    whyNot = "The extracted copy " + source + " is gone (" + NoFileReason(source) + ")";
    source.clear();
  }
  if (source.empty()) {
    CountFailure(cache);
    ShowMsgBox(TemplateNotFoundMessage(ExtractFileName(path), whyNot), kMsgError);
  }
  return source;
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

void SetTemplateFolderForTesting(const std::string& folder) { TemplateFolderOverride() = folder; }

TObjList<TAutoRemoveFile*>& ExtractedTemplateFiles() {
  static TObjList<TAutoRemoveFile*> files(nullptr, true, 32);
  return files;
}

void ClearExtractedTemplateFiles() { ExtractedTemplateFiles().Clear(); }

std::string TemplateNotFoundMessage(const std::string& name, const std::string& reason) {
  std::string text = "Could not find template file '" + name + "'.";
  return reason.empty() ? text : text + "\n\n" + reason;
}

std::string ResolveTemplateFile(const std::string& path, std::string* whyNot,
                                TTemplateCache* cache) {
  if (IsFile(path)) return path;
  std::string notBeside = "Not beside the add-on: " + path + " (" + NoFileReason(path) + ")";
  std::string packPath = JoinPath(kPackFolder, ExtractFileName(path));
  if (whyNot) *whyNot = notBeside + "\nNot in the template pack: " + packPath;
  TGRV_DllWrapper* engine = CurrentGrvBinding();
  GrvHandle pack = CurrentTemplPackHandle();
  if (engine == nullptr || pack == 0) {
    if (whyNot) *whyNot += " (no template pack is open)";
    return std::string();
  }

  std::string extracted = TTempFile().MakeName();
  int nameError = extracted.empty() ? platform::LastError() : 0;
  TObjList<TAutoRemoveFile*>& files = ExtractedTemplateFiles();
  files.Add(new TAutoRemoveFile(extracted, true));
  if (!extracted.empty() && engine->grv_export_file(pack, packPath.c_str(), extracted.c_str()) > 0)
    return extracted;

  // What the engine left behind is of no use to anybody: remove it now
  // rather than at the next clearing, which a cancelled export never reaches.
  files.Delete(files.Count() - 1);
  std::string reason;
  if (extracted.empty()) {
    reason = "\n\nNo temporary file for '" + packPath + "' could be made";
    if (nameError != 0) reason += ": " + SystemErrorLine(nameError);
  } else {
    reason = "\n\nCould not extract '" + packPath + "' to '" + extracted + "'" +
             EngineFailureLines(*engine);
  }
  // A full temporary folder fails every copy that follows: the export stops
  // with that as its one message.
  RaiseIfTempFolderFull();
  if (whyNot) *whyNot = notBeside + "\nNot in the template pack:" + reason.substr(1);
  CountFailure(cache);
  if (ShowMsgBox(kCorruptedMessage + reason, kMsgErrorOkCancel) != platform::kIdOk)
    throw ECancelled();
  return std::string();
}

std::string ReadTemplateText(const std::string& path, TTemplateCache* cache) {
  TTemplateCache* keep = CacheFor(path, cache);
  if (keep)
    if (const std::string* kept = keep->Find(path)) return *kept;
  TClearExtractedOnExit clear;
  std::string file = ResolveTemplateFile(path, nullptr, cache);
  if (file.empty()) return std::string();
  std::string text = ReadWholeFile(file);
  if (keep) keep->Keep(path, text);
  return text;
}

bool ReadTemplateForCopy(const std::string& path, TTemplateCache* cache, std::string* bytes) {
  TTemplateCache* keep = CacheFor(path, cache);
  if (keep) {
    if (const std::string* kept = keep->Find(path)) {
      *bytes = *kept;
      return true;
    }
  }
  TClearExtractedOnExit clear;
  std::string source = SourceForCopy(path, cache);
  if (source.empty()) return false;
  *bytes = ReadWholeFile(source);
  if (keep) keep->Keep(path, *bytes);
  return true;
}

int InstallTemplateFile(const std::string& path, const std::string& destination,
                        TTemplateCache* cache) {
  if (CacheFor(path, cache)) {
    std::string bytes;
    return ReadTemplateForCopy(path, cache, &bytes) ? WriteTemplateCopy(bytes, destination) : -1;
  }
  TClearExtractedOnExit clear;
  std::string source = SourceForCopy(path, cache);
  return source.empty() ? -1 : CopyWholeFile(source, destination);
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
