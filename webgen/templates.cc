#include "webgen/templates.h"

#include <memory>

#include "base/streams.h"
#include "engine/grv_wrapper.h"
#include "options/settings.h"
#include "platform/fs.h"
#include "platform/window.h"

namespace {

const char kCorruptedMessage[] = "The plugin file was corrupted, please re-install the plugin.";
const char kStyleTemplate[] = "kyx2web_htmlstyle.html";
const char kHeadlineTemplate[] = "kyx2web_headline.html";

std::string& TemplateFolderOverride() {
  static std::string folder;
  return folder;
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
  std::string result;
  std::string::size_type from = 0;
  for (std::string::size_type at; (at = FindIgnoringCase(text, find, from)) != std::string::npos;
       from = at + find.size()) {
    result.append(text, from, at - from);
    result += value;
  }
  if (from == 0) return text;
  result.append(text, from, std::string::npos);
  return result;
}

}  // namespace

ECancelled::ECancelled() : EMyExceptionBase("Cancelled.", "", "", "") {}

std::string TemplatePath(const std::string& name) {
  const std::string& folder = TemplateFolderOverride();
  return JoinPath(folder.empty() ? ModuleFolder() : folder, name);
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
  TClearExtractedOnExit clear;
  std::string file = ResolveTemplateFile(path);
  return file.empty() ? std::string() : ReadWholeFile(file);
}

int InstallTemplateFile(const std::string& path, const std::string& destination) {
  TClearExtractedOnExit clear;
  std::string source = IsFile(path) ? path : ResolveTemplateFile(path);
  if (!source.empty() && IsFile(source)) return CopyWholeFile(source, destination);
  ShowMsgBox("Could not find template file '" + ExtractFileName(path) + "'.", kMsgError);
  return -1;
}

int CopyWholeFile(const std::string& source, const std::string& destination) {
  if (!PathExists(source)) return -1;
  TMyOpenReadFile in(source);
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
  std::string text = FillTemplateText(ReadWholeFile(file), placeholders, values);
  WriteWholeFile(file, text);
}

std::string StyleSheetText() {
  std::string custom = GetLoomwebStyleSheet();
  return custom.empty() ? ReadTemplateText(TemplatePath(kStyleTemplate)) : custom;
}

std::string HeadlineTemplateText() { return ReadTemplateText(TemplatePath(kHeadlineTemplate)); }
