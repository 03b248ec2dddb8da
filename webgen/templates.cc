#include "webgen/templates.h"

#include <memory>

#include "base/streams.h"
#include "engine/grv_wrapper.h"
#include "options/settings.h"
#include "platform/fs.h"
#include "platform/window.h"
#include "webgen/sharedfiles.h"

namespace {

const char kCorruptedMessage[] = "The plugin file was corrupted, please re-install the plugin.";
const char kStyleTemplate[] = "kyx2web_htmlstyle.html";
const char kHeadlineTemplate[] = "kyx2web_headline.html";

std::string& TemplateFolderOverride() {
  static std::string folder;
  return folder;
}

TTemplateCache* g_templateCache = nullptr;

// The cache of the running export, when path names a template of the
// template folder (only those are kept, not the temporary copies that
// some callers pass).
TTemplateCache* CacheFor(const std::string& path) {
  TTemplateCache* cache = TTemplateCache::Current();
  return cache && path == TemplatePath(ExtractFileName(path)) ? cache : nullptr;
}

// A copy of a template as CopyWholeFile makes it, from the kept bytes.
int WriteTemplateCopy(const std::string& bytes, const std::string& destination) {
  TMyCreateFile out(destination);
  out.write(bytes);
  return out.GetSize();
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

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of find in text at or after start, ASCII case ignored; npos when
// none.
std::string::size_type FindIgnoringCase(const std::string& text, const std::string& find,
                                        std::string::size_type start) {
  if (find.empty() || text.size() < find.size()) return std::string::npos;
  for (std::string::size_type at = start; at + find.size() <= text.size(); ++at) {
    std::string::size_type i = 0;
    while (i < find.size() && LowerAscii(text[at + i]) == LowerAscii(find[i])) ++i;
    if (i == find.size()) return at;
  }
  return std::string::npos;
}

std::string ReplaceAllIgnoringCase(const std::string& text, const std::string& find,
                                   const std::string& value) {
  // The places first, so that the result is made at its size once (a value
  // such as the navigation tree's script can be megabytes).
  std::vector<std::string::size_type> places;
  for (std::string::size_type at = FindIgnoringCase(text, find, 0); at != std::string::npos;
       at = FindIgnoringCase(text, find, at + find.size()))
    places.push_back(at);
  if (places.empty()) return text;
  std::string result;
  result.reserve(text.size() - places.size() * find.size() + places.size() * value.size());
  std::string::size_type from = 0;
  for (std::string::size_type at : places) {
    result.append(text, from, at - from);
    result += value;
    from = at + find.size();
  }
  result.append(text, from, std::string::npos);
  return result;
}

}  // namespace

ECancelled::ECancelled() : EMyExceptionBase("Cancelled.", "", "", "") {}

TTemplateCache::TTemplateCache() : FPrevious(g_templateCache) { g_templateCache = this; }

TTemplateCache::~TTemplateCache() { g_templateCache = FPrevious; }

TTemplateCache* TTemplateCache::Current() { return g_templateCache; }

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

std::string TemplatePath(const std::string& name) {
  const std::string& folder = TemplateFolderOverride();
  if (!folder.empty()) return JoinPath(folder, name);
  TTemplateCache* cache = TTemplateCache::Current();
  return JoinPath(cache ? cache->AddOnFolder() : ModuleFolder(), name);
}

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
  if (ShowMsgBox(kCorruptedMessage, kMsgErrorOkCancel) != platform::kIdOk) throw ECancelled();
  return std::string();
}

std::string ReadTemplateText(const std::string& path) {
  TTemplateCache* cache = CacheFor(path);
  if (cache)
    if (const std::string* kept = cache->Find(path)) return *kept;
  TClearExtractedOnExit clear;
  std::string file = ResolveTemplateFile(path);
  if (file.empty()) return std::string();
  std::string text = ReadWholeFile(file);
  if (cache) cache->Keep(path, text);
  return text;
}

namespace {

// The bytes of the template at path for a copy: the cache's, or read (and
// kept when there is a cache); false after the "Could not find" message.
bool ReadTemplateForCopy(const std::string& path, std::string* bytes) {
  TTemplateCache* cache = CacheFor(path);
  if (cache) {
    if (const std::string* kept = cache->Find(path)) {
      *bytes = *kept;
      return true;
    }
  }
  TClearExtractedOnExit clear;
  std::string source = IsFile(path) ? path : ResolveTemplateFile(path);
  if (source.empty() || !IsFile(source)) {
    ShowMsgBox("Could not find template file '" + ExtractFileName(path) + "'.", kMsgError);
    return false;
  }
  *bytes = ReadWholeFile(source);
  if (cache) cache->Keep(path, *bytes);
  return true;
}

}  // namespace

int InstallTemplateFile(const std::string& path, const std::string& destination) {
  if (CacheFor(path)) {
    std::string bytes;
    return ReadTemplateForCopy(path, &bytes) ? WriteTemplateCopy(bytes, destination) : -1;
  }
  TClearExtractedOnExit clear;
  std::string source = IsFile(path) ? path : ResolveTemplateFile(path);
  if (!source.empty() && IsFile(source)) return CopyWholeFile(source, destination);
  ShowMsgBox("Could not find template file '" + ExtractFileName(path) + "'.", kMsgError);
  return -1;
}

int InstallFilledTemplateFile(const std::string& path, const std::string& destination,
                              const std::vector<std::string>& placeholders,
                              const std::vector<std::string>& values) {
  if (placeholders.size() != values.size()) throw 1;
  std::string bytes;
  if (!ReadTemplateForCopy(path, &bytes)) return -1;
  std::string filled = FillTemplateText(bytes, placeholders, values);
  TMyCreateFile out(destination);
  out.write(filled);
  return static_cast<int>(bytes.size());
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
  TMyCreateFile out(destination);
  out.CopyFrom(in, -1);
  return out.GetSize();
}

std::string FillTemplateText(std::string text, const std::vector<std::string>& placeholders,
                             const std::vector<std::string>& values) {
  if (placeholders.size() != values.size()) throw 1;
  for (size_t i = 0; i < placeholders.size(); ++i)
    text = ReplaceAllIgnoringCase(text, placeholders[i], values[i]);
  return text;
}

void FillTemplateFile(const std::string& file, const std::vector<std::string>& placeholders,
                      const std::vector<std::string>& values) {
  ChangeWholeFile(file, [&](const std::string& text) {
    return FillTemplateText(text, placeholders, values);
  });
}

std::string StyleSheetText() {
  std::string custom = GetLoomwebStyleSheet();
  return custom.empty() ? ReadTemplateText(TemplatePath(SiteTemplateName(kStyleTemplate))) : custom;
}

std::string HeadlineTemplateText() {
  return ReadTemplateText(TemplatePath(SiteTemplateName(kHeadlineTemplate)));
}
