#include "rtf/plain_text.h"

#include <cstdint>
#include <cstring>

#include "rtf/reader.h"
#include "rtf/word_index.h"

namespace rtf {
namespace {

// What a word means for the text: a destination that holds no body text
// (those that writers mark with \* are skipped through the \* anyway; the
// table holds those that come without it, and a few that sometimes do), a
// paragraph mark, a line break or a tab.
enum class PlainWord : uint8_t { kSkip, kParagraph, kLine, kTab };

struct PlainWordEntry {
  const char* name;
  PlainWord meaning;
};

// clang-format off
static const PlainWordEntry kPlainWords[] = {
    {"aftncn", PlainWord::kSkip}, {"aftnsep", PlainWord::kSkip}, {"aftnsepc", PlainWord::kSkip},
    {"annotation", PlainWord::kSkip}, {"atnauthor", PlainWord::kSkip}, {"atndate", PlainWord::kSkip},
    {"atnicn", PlainWord::kSkip}, {"atnid", PlainWord::kSkip}, {"atnparent", PlainWord::kSkip},
    {"atnref", PlainWord::kSkip}, {"atntime", PlainWord::kSkip}, {"author", PlainWord::kSkip},
    {"bkmkend", PlainWord::kSkip}, {"bkmkstart", PlainWord::kSkip}, {"buptim", PlainWord::kSkip},
    {"colorschememapping", PlainWord::kSkip}, {"colortbl", PlainWord::kSkip},
    {"comment", PlainWord::kSkip}, {"creatim", PlainWord::kSkip}, {"datastore", PlainWord::kSkip},
    {"docvar", PlainWord::kSkip}, {"filetbl", PlainWord::kSkip}, {"fldinst", PlainWord::kSkip},
    {"fonttbl", PlainWord::kSkip}, {"footer", PlainWord::kSkip}, {"footerf", PlainWord::kSkip},
    {"footerl", PlainWord::kSkip}, {"footerr", PlainWord::kSkip}, {"footnote", PlainWord::kSkip},
    {"ftncn", PlainWord::kSkip}, {"ftnsep", PlainWord::kSkip}, {"ftnsepc", PlainWord::kSkip},
    {"generator", PlainWord::kSkip}, {"header", PlainWord::kSkip}, {"headerf", PlainWord::kSkip},
    {"headerl", PlainWord::kSkip}, {"headerr", PlainWord::kSkip}, {"info", PlainWord::kSkip},
    {"keywords", PlainWord::kSkip}, {"latentstyles", PlainWord::kSkip},
    {"listoverridetable", PlainWord::kSkip}, {"listtable", PlainWord::kSkip},
    {"nonshppict", PlainWord::kSkip}, {"objalias", PlainWord::kSkip}, {"objclass", PlainWord::kSkip},
    {"objdata", PlainWord::kSkip}, {"objname", PlainWord::kSkip}, {"objsect", PlainWord::kSkip},
    {"objtime", PlainWord::kSkip}, {"operator", PlainWord::kSkip}, {"pgdsctbl", PlainWord::kSkip},
    {"pict", PlainWord::kSkip}, {"pn", PlainWord::kSkip}, {"pntext", PlainWord::kSkip},
    {"pntxta", PlainWord::kSkip}, {"pntxtb", PlainWord::kSkip}, {"printim", PlainWord::kSkip},
    {"private", PlainWord::kSkip}, {"revtbl", PlainWord::kSkip}, {"revtim", PlainWord::kSkip},
    {"rsidtbl", PlainWord::kSkip}, {"rxe", PlainWord::kSkip}, {"stylesheet", PlainWord::kSkip},
    {"subject", PlainWord::kSkip}, {"tc", PlainWord::kSkip}, {"template", PlainWord::kSkip},
    {"themedata", PlainWord::kSkip}, {"title", PlainWord::kSkip}, {"txe", PlainWord::kSkip},
    {"userprops", PlainWord::kSkip}, {"xe", PlainWord::kSkip}, {"xmlnstbl", PlainWord::kSkip},
    {"par", PlainWord::kParagraph}, {"sect", PlainWord::kParagraph}, {"page", PlainWord::kParagraph},
    {"row", PlainWord::kParagraph}, {"nestrow", PlainWord::kParagraph}, {"line", PlainWord::kLine},
    {"tab", PlainWord::kTab}, {"cell", PlainWord::kTab}, {"nestcell", PlainWord::kTab},
};
// clang-format on

const PlainWordEntry* FindPlainWord(const ControlWord& word) {
  static const WordIndex index(kPlainWords, sizeof kPlainWords / sizeof kPlainWords[0],
                               sizeof kPlainWords[0]);
  const long i = index.Find(word.name, word.length, word.hash);
  return i < 0 ? nullptr : &kPlainWords[i];
}

class PlainTextSink : public Sink {
 public:
  PlainTextSink(size_t sizeHint, PlainTextObserver* observer) : observer_(observer) {
    out_.reserve(sizeHint / 2);
  }
  void SetReader(Reader* reader) { reader_ = reader; }

  // Raw bytes of a UTF-8 document are checked piece by piece, as the
  // reader gives them: bytes on either side of a control word are no one
  // character.
  void Text(std::string_view utf8, bool wellFormed) override {
    if (wellFormed || IsValidUtf8(utf8))
      out_ += utf8;
    else
      out_ += SanitizeUtf8(utf8);
    endsWithParagraph_ = false;
  }

  void GroupOpen() override {
    if (observer_) observer_->GroupOpen(out_.size());
  }
  void GroupClose() override {
    if (observer_) observer_->GroupClose(out_.size());
  }

  WordAction Word(const ControlWord& word) override {
    if (word.starred) return WordAction::kSkipGroup;
    if (observer_) observer_->Word(word, out_.size());
    const PlainWordEntry* entry = FindPlainWord(word);
    if (entry == nullptr) return WordAction::kUnknown;  // formatting: nothing to show
    switch (entry->meaning) {
      case PlainWord::kSkip: return WordAction::kSkipGroup;
      case PlainWord::kParagraph:
        Break();
        endsWithParagraph_ = true;
        break;
      case PlainWord::kLine: Break(); break;
      case PlainWord::kTab:
        reader_->FlushPendingSurrogate();
        out_ += '\t';
        endsWithParagraph_ = false;
        break;
    }
    return WordAction::kHandled;
  }

  std::string Result() {
    // The control keeps no empty paragraph after the last mark.
    if (endsWithParagraph_) out_.resize(out_.size() - 2);
    return std::move(out_);
  }

 private:
  void Break() {
    reader_->FlushPendingSurrogate();
    out_ += "\r\n";
    endsWithParagraph_ = false;
  }

  Reader* reader_ = nullptr;
  PlainTextObserver* observer_;
  std::string out_;
  bool endsWithParagraph_ = false;
};

bool StartsWith(std::string_view s, const char* prefix) {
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

bool LooksLikeRtf(std::string_view bytes) {
  // The control takes a stream for RTF by these opening bytes and nothing else.
  return StartsWith(bytes, "{\\rtf") || StartsWith(bytes, "{\\urtf");
}

std::string RtfToPlainText(const std::string& rtf, const MultiByteDecoder* decoder) {
  return RtfToPlainText(rtf, decoder, nullptr);
}

std::string RtfToPlainText(const std::string& rtf, const MultiByteDecoder* decoder,
                           PlainTextObserver* observer) {
  if (!LooksLikeRtf(rtf)) return PlainFileText(rtf);
  PlainTextSink sink(rtf.size(), observer);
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
      default: break;
    }
  }
  return deepest > INT32_MAX ? INT32_MAX : static_cast<int>(deepest);
}

}  // namespace rtf
