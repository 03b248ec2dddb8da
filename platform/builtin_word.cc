#include "platform/builtin_word.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/codepage.h"
#include "platform/fs.h"
#include "platform/read_once_buffer.h"
#include "platform/text.h"
#include "rtf/document.h"
#include "rtf/html_writer.h"
#include "rtf/reader.h"
#include "textops/ascii.h"

namespace platform {
namespace {

constexpr int kHtmlFormat = 8;
// Picture folders "<base>_files", "<base>_files2", ... up to this number.
constexpr int kMaxFolderNumber = 1000;

bool Is(const std::string& name, const char* expected) {
  return textops::AsciiEqualNoCase(name, expected);
}

// A file written as its bytes come: the page, block by block, and each
// picture.
class OutputFile : public rtf::PageOutput {
 public:
  explicit OutputFile(const std::string& path) {
    OpenFlags flags;
    flags.write = true;
    flags.createAlways = true;
    h_ = OpenFile(path, flags);
  }
  ~OutputFile() override { Close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Write(const char* bytes, size_t n) override {
    if (h_ == kInvalidFile) return false;
    for (size_t done = 0; done < n;) {
      const size_t chunk = n - done < (1u << 30) ? n - done : (1u << 30);
      const int written = WriteFile(h_, bytes + done, static_cast<int>(chunk));
      if (written <= 0) return false;
      done += static_cast<size_t>(written);
    }
    return true;
  }
  // True when the file was opened; what was written is kept.
  bool Close() {
    if (h_ == kInvalidFile) return false;
    CloseFile(h_);
    h_ = kInvalidFile;
    return true;
  }

 private:
  FileHandle h_ = kInvalidFile;
};

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  OutputFile file(path);
  return file.Write(bytes.data(), bytes.size()) && file.Close();
}

// The note's RTF, read into memory of its size that gives its front back
// as the model is built from it: a note may be hundreds of megabytes, and
// the model is built beside it. False when the file cannot be read or is
// larger than a note can be; std::bad_alloc when there is no room for it.
bool ReadNoteFile(const std::string& path, ReadOnceBuffer* bytes, size_t* length) {
  constexpr int64_t kMaxNoteBytes = 256 * 1024 * 1024;
  constexpr int kChunk = 1 << 20;
  OpenFlags flags;
  flags.read = true;
  flags.shareRead = true;
  flags.shareWrite = true;
  const FileHandle h = OpenFile(path, flags);
  if (h == kInvalidFile) return false;
  int64_t size = 0;
  bool ok = GetFileSize(h, &size) && size <= kMaxNoteBytes;
  size_t done = 0;
  try {
    if (ok && !bytes->Allocate(static_cast<size_t>(size))) throw std::bad_alloc();
    while (ok && done < bytes->size()) {
      const size_t room = bytes->size() - done;
      const int n =
          ReadFile(h, bytes->data() + done, static_cast<int>(room < kChunk ? room : kChunk));
      ok = n >= 0;
      if (n <= 0) break;  // cut short since its size was asked: what is there
      done += static_cast<size_t>(n);
    }
    // Grown since: read on, into more room, up to the limit.
    char more[65536];
    for (int n; ok && (n = ReadFile(h, more, sizeof more)) != 0;) {
      ok = n > 0 && static_cast<int64_t>(done) + n <= kMaxNoteBytes;
      if (!ok) break;
      if (done + n > bytes->size()) {
        ReadOnceBuffer larger;
        const size_t want = std::max(done + n, 2 * bytes->size());
        if (!larger.Allocate(std::min(want, static_cast<size_t>(kMaxNoteBytes))))
          throw std::bad_alloc();
        if (done > 0) std::memcpy(larger.data(), bytes->data(), done);
        bytes->swap(larger);
      }
      std::memcpy(bytes->data() + done, more, static_cast<size_t>(n));
      done += static_cast<size_t>(n);
    }
  } catch (...) {
    CloseFile(h);
    throw;
  }
  CloseFile(h);
  *length = done;
  return ok;
}

// Gives the note's bytes back as the reader passes them.
class NoteRelease : public rtf::InputRelease {
 public:
  explicit NoteRelease(ReadOnceBuffer* bytes) : bytes_(bytes) {}
  void Before(const char* upTo) override { bytes_->ReleaseBefore(upTo); }

 private:
  ReadOnceBuffer* bytes_;
};

// A system error's text as a problem quotes it: without the line end and
// full stop the system may give it.
std::string TrimmedErrorText(int code) {
  std::string text = SystemErrorText(code);
  while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
    text.pop_back();
  return text.empty() ? "error " + std::to_string(code) : text;
}

// The page's folder and its base name (file name without extension).
void SplitPagePath(const std::string& page, std::string* folder, std::string* base) {
  const size_t slash = page.find_last_of("\\/");
  *folder = slash == std::string::npos ? "" : page.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? page : page.substr(slash + 1);
  const size_t dot = name.rfind('.');
  *base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

class BuiltinDocument : public AutoObject {
 public:
  BuiltinDocument(rtf::Document doc, const BuiltinWordOptions& options)
      : doc_(std::move(doc)), options_(options) {}

  bool GetProperty(const std::string&, AutoValue*) override { return false; }
  bool PutProperty(const std::string&, const AutoValue&) override { return false; }

  bool CallMethod(const std::string& name, const std::vector<AutoValue>& args,
                  AutoValue* result) override {
    if (result) *result = AutoValue();
    if (Is(name, "SaveAs")) {
      if (args.size() < 2 || args[0].kind != AutoValue::String || args[1].kind != AutoValue::Int ||
          args[1].i != kHtmlFormat || closed_)
        return false;
      bool saved;
      try {
        saved = SaveAsHtml(args[0].s);
      } catch (const std::bad_alloc&) {
        DeleteFile(args[0].s);
        saved = Fail("there was not enough memory to write its page");
      }
      if (result && !problem_.empty()) *result = AutoValue::FromString(problem_);
      return saved;
    }
    if (Is(name, "Close")) {
      // The model of a large note is several times its size: it goes now,
      // not when the application opens the next note or quits.
      // (Moved out to a model that goes at once: assigning an empty model
      // would keep the text's buffer, as a string's move assignment of a
      // short string does.)
      closed_ = true;
      { const rtf::Document gone = std::move(doc_); }
      doc_ = rtf::Document();
      return true;
    }
    return false;
  }

  bool closed() const { return closed_; }

 private:
  // The page goes to its file as it is made: only a block of it is held.
  // Its pictures go into a folder beside it. When the folder cannot be made
  // or a picture cannot be written, the page is written again without its
  // pictures (formatting without them is better than a plain-text page),
  // and the problem says so. False when the page itself cannot be written.
  bool SaveAsHtml(const std::string& pagePath) {
    problem_.clear();
    std::string folder, base;
    SplitPagePath(pagePath, &folder, &base);
    if (base.empty()) return Fail("its page has no name");
    rtf::HtmlOptions options;
    options.charset = PageCharset();
    options.asciiOnly = !textops::AsciiEqualNoCase(options.charset, "utf-8");
    options.title = base;
    if (options_.pageTitle) options.itemTitle = AnsiToUtf8(options_.pageTitle());
    options.pictures = false;
    options.detectLinks = options_.detectLinks;
    std::string pictures;  // the picture folder's path, once made
    if (!doc_.pictures.empty()) {
      const std::string name = FreeFolderName(folder, base + "_files");
      if (name.empty()) {
        problem_ =
            "its pictures were left out: every name for their folder '" + base + "_files' is taken";
      } else if (!CreateDirectory(folder + name)) {
        problem_ = "its pictures were left out: their folder '" + name + "' could not be made (" +
                   TrimmedErrorText(LastError()) + ")";
      } else {
        pictures = folder + name;
        options.pictureFolder = name;
        options.pictures = true;
      }
    }
    std::vector<rtf::PictureFile> linked;
    if (!WritePage(pagePath, options, &linked)) {
      const std::string why =
          "its page could not be written (" + TrimmedErrorText(LastError()) + ")";
      if (!pictures.empty()) RemoveDirectory(pictures);
      return Fail(why);
    }
    if (pictures.empty()) return true;
    size_t written = 0;
    while (written < linked.size() &&
           WriteWholeFile(pictures + "\\" + linked[written].name, linked[written].picture->bytes))
      ++written;
    if (written == linked.size()) return true;
    problem_ = "its pictures were left out: '" + linked[written].name + "' could not be written (" +
               TrimmedErrorText(LastError()) + ")";
    for (size_t i = 0; i <= written; ++i) DeleteFile(pictures + "\\" + linked[i].name);
    RemoveDirectory(pictures);
    options.pictures = false;
    options.pictureFolder.clear();
    if (WritePage(pagePath, options, &linked)) return true;
    return Fail("its page could not be written (" + TrimmedErrorText(LastError()) + ")");
  }

  bool WritePage(const std::string& pagePath, const rtf::HtmlOptions& options,
                 std::vector<rtf::PictureFile>* linked) {
    bool ok;
    {
      OutputFile page(pagePath);
      ok = rtf::WriteHtmlPage(doc_, options, &page, linked);
      ok = page.Close() && ok;
    }
    if (!ok) {
      const int error = LastError();
      DeleteFile(pagePath);
      SetLastError(error);
    }
    return ok;
  }

  bool Fail(const std::string& why) {
    problem_ = why;
    return false;
  }

  static std::string FreeFolderName(const std::string& folder, const std::string& name) {
    for (int n = 1; n <= kMaxFolderNumber; ++n) {
      const std::string candidate = n == 1 ? name : name + std::to_string(n);
      if (GetFileAttributes(folder + candidate) == kInvalidAttributes) return candidate;
    }
    return "";
  }

  rtf::Document doc_;
  const BuiltinWordOptions options_;
  bool closed_ = false;
  std::string problem_;  // of the last SaveAs
};

class BuiltinApplication;

class BuiltinDocuments : public AutoObject {
 public:
  explicit BuiltinDocuments(BuiltinApplication* app) : app_(app) {}
  bool GetProperty(const std::string&, AutoValue*) override { return false; }
  bool PutProperty(const std::string&, const AutoValue&) override { return false; }
  bool CallMethod(const std::string& name, const std::vector<AutoValue>& args,
                  AutoValue* result) override;

 private:
  BuiltinApplication* app_;  // owns this object
};

class BuiltinApplication : public AutoObject {
 public:
  explicit BuiltinApplication(const BuiltinWordOptions& options)
      : options_(options), documents_(std::make_shared<BuiltinDocuments>(this)) {}

  bool GetProperty(const std::string& name, AutoValue* result) override {
    *result = AutoValue();
    if (Is(name, "Documents")) {
      result->kind = AutoValue::Object;
      result->obj = documents_;
      return true;
    }
    if (Is(name, "ActiveDocument")) {
      if (!active_ || active_->closed()) return false;
      result->kind = AutoValue::Object;
      result->obj = active_;
      return true;
    }
    if (Is(name, "Visible")) {
      *result = AutoValue::FromBool(false);
      return true;
    }
    return false;
  }

  bool PutProperty(const std::string& name, const AutoValue&) override {
    return Is(name, "Visible");  // there is no window to show
  }

  bool CallMethod(const std::string& name, const std::vector<AutoValue>&,
                  AutoValue* result) override {
    if (result) *result = AutoValue();
    if (Is(name, "Quit")) {
      active_.reset();
      return true;
    }
    return false;
  }

  bool Open(const std::string& path, AutoValue* result) {
    active_.reset();
    rtf::Document doc;
    const char* problem = nullptr;
    try {
      ReadOnceBuffer bytes;
      size_t length = 0;
      NoteRelease release(&bytes);
      if (!ReadNote(path, &bytes, &length))
        problem = "its file could not be read";
      else if (!rtf::ReadDocument(std::string_view(bytes.data(), length), &doc,
                                  &SystemCodePageDecoder(), &release))
        problem = "it is not rich text";
    } catch (const std::bad_alloc&) {
      problem = "there was not enough memory to read it";
    }
    if (problem) {
      if (result) *result = AutoValue::FromString(problem);
      return false;
    }
    active_ = std::make_shared<BuiltinDocument>(std::move(doc), options_);
    if (result) {
      result->kind = AutoValue::Object;
      result->obj = active_;
    }
    return true;
  }

 private:
  // The note's bytes from the caller's source when it has them, else from
  // the file.
  // Bytes the caller holds are copied into memory that is given back as
  // the reader passes it, and let go of before the model is built.
  bool ReadNote(const std::string& path, ReadOnceBuffer* bytes, size_t* length) {
    if (options_.noteBytes) {
      std::string held;
      bool answered = false;
      try {
        answered = options_.noteBytes(path, &held);
      } catch (const std::bad_alloc&) {
        throw;
      } catch (...) {
        return false;
      }
      if (answered) {
        if (!held.empty() && !bytes->Allocate(held.size())) throw std::bad_alloc();
        if (!held.empty()) std::memcpy(bytes->data(), held.data(), held.size());
        *length = held.size();
        return true;
      }
    }
    return ReadNoteFile(path, bytes, length);
  }

  const BuiltinWordOptions options_;
  std::shared_ptr<BuiltinDocuments> documents_;
  std::shared_ptr<BuiltinDocument> active_;
};

bool BuiltinDocuments::CallMethod(const std::string& name, const std::vector<AutoValue>& args,
                                  AutoValue* result) {
  if (result) *result = AutoValue();
  if (!Is(name, "Open") || args.empty() || args[0].kind != AutoValue::String) return false;
  return app_->Open(args[0].s, result);
}

}  // namespace

std::shared_ptr<AutoObject> CreateBuiltinWordProcessor(const BuiltinWordOptions& options) {
  return std::make_shared<BuiltinApplication>(options);
}

}  // namespace platform
