#include "rtf/plain_text.h"

#include <cstdint>
#include <cstring>

#include "rtf/reader.h"

namespace rtf {
namespace {

// The destinations that hold no body text, sorted for the binary search.
// Those that writers mark with \* are skipped through the \* anyway; the
// list holds those that come without it, and a few that sometimes do.
static const char* const kSkipped[] = {
    "aftncn",     "aftnsep",    "aftnsepc",   "annotation", "atnauthor",  "atndate",
    "atnicn",     "atnid",      "atnparent",  "atnref",     "atntime",    "author",
    "bkmkend",    "bkmkstart",  "buptim",     "colorschememapping",       "colortbl",
    "comment",    "creatim",    "datastore",  "docvar",     "filetbl",    "fldinst",
    "fonttbl",    "footer",     "footerf",    "footerl",    "footerr",    "footnote",
    "ftncn",      "ftnsep",     "ftnsepc",    "generator",  "header",     "headerf",
    "headerl",    "headerr",    "info",       "keywords",   "latentstyles",
    "listoverridetable",        "listtable",  "nonshppict", "objalias",   "objclass",
    "objdata",    "objname",    "objsect",    "objtime",    "operator",   "pgdsctbl",
    "pict",       "pn",         "pntext",     "pntxta",     "pntxtb",     "printim",
    "private",    "revtbl",     "revtim",     "rsidtbl",    "rxe",        "stylesheet",
    "subject",    "tc",         "template",   "themedata",  "title",      "txe",
    "userprops",  "xe",         "xmlnstbl",
};

bool IsSkipped(const char* name) {
  size_t lo = 0, hi = sizeof(kSkipped) / sizeof(kSkipped[0]);
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const int c = std::strcmp(name, kSkipped[mid]);
    if (c == 0) return true;
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return false;
}

class PlainTextSink : public Sink {
 public:
  explicit PlainTextSink(size_t sizeHint) { out_.reserve(sizeHint / 2); }
  void SetReader(Reader* reader) { reader_ = reader; }

  void Text(const std::string& utf8) override {
    out_ += utf8;
    endsWithParagraph_ = false;
  }

  WordAction Word(const ControlWord& word) override {
    if (word.starred || IsSkipped(word.name)) return WordAction::kSkipGroup;
    const char* n = word.name;
    if (!std::strcmp(n, "par") || !std::strcmp(n, "sect") || !std::strcmp(n, "page") ||
        !std::strcmp(n, "row") || !std::strcmp(n, "nestrow")) {
      Break();
      endsWithParagraph_ = true;
    } else if (!std::strcmp(n, "line")) {
      Break();
    } else if (!std::strcmp(n, "tab") || !std::strcmp(n, "cell") || !std::strcmp(n, "nestcell")) {
      reader_->FlushPendingSurrogate();
      out_ += '\t';
      endsWithParagraph_ = false;
    } else {
      return WordAction::kUnknown;  // formatting: nothing to show
    }
    return WordAction::kHandled;
  }

  std::string Result() {
    // The control keeps no empty paragraph after the last mark.
    if (endsWithParagraph_) out_.resize(out_.size() - 2);
    return SanitizeUtf8(out_);
  }

 private:
  void Break() {
    reader_->FlushPendingSurrogate();
    out_ += "\r\n";
    endsWithParagraph_ = false;
  }

  Reader* reader_ = nullptr;
  std::string out_;
  bool endsWithParagraph_ = false;
};

bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// A file that is not RTF, as the control shows it: as text in the system's
// code page, which on Linux is UTF-8. Bytes that are not UTF-8 are taken as
// 1252 (the code page such files most likely come from). NUL ends a text in
// the control, here it is only dropped.
std::string PlainFileText(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  const bool utf8 = IsValidUtf8(bytes);
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0) continue;
    if (c < 0x80 || utf8)
      text.push_back(ch);
    else
      AppendUtf8(WesternTable()[c - 0x80], &text);
  }
  return text;
}

}  // namespace

bool LooksLikeRtf(const std::string& bytes) {
  // The control takes a stream for RTF by these opening bytes and nothing else.
  return StartsWith(bytes, "{\\rtf") || StartsWith(bytes, "{\\urtf");
}

std::string RtfToPlainText(const std::string& rtf, const MultiByteDecoder* decoder) {
  if (!LooksLikeRtf(rtf)) return PlainFileText(rtf);
  PlainTextSink sink(rtf.size());
  Reader reader(rtf, &sink, decoder);
  sink.SetReader(&reader);
  reader.Read();
  return sink.Result();
}

int RtfMaxGroupDepth(const std::string& rtf) {
  int64_t depth = 0, deepest = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    switch (rtf[i]) {
      case '\\':
        ++i;  // whatever follows is escaped, a brace included
        break;
      case '{':
        if (++depth > deepest) deepest = depth;
        break;
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest > INT32_MAX ? INT32_MAX : static_cast<int>(deepest);
}

}  // namespace rtf
