// The RTF reader: one tokenizer and group state machine under every reader
// of RTF here (the plain-text reader and the document model). It reads
// groups, control words (with their optional numeric parameter and
// delimiting blank), control symbols and text, and does the character work
// itself: \'hh and raw 8-bit text in the code page in force (\ansicpg, \urtf,
// or the font code page the sink sets for a group), \uN with its fallback
// (\ucN, kept per group: text, \'hh and \{ \} \\ count as fallback, a brace
// or another control ends it), the named characters (\emdash, \bullet,
// \~, ...), \bin data, \* destinations. Everything else goes to the sink:
// runs of decoded text (UTF-8), control words, group boundaries.
//
// The sink decides what a word means, and whether the rest of a group is
// skipped (a destination it does not show) or read raw (the hex of a
// picture). Inside a skipped group the sink hears nothing, not even its
// inner groups; it does hear the close of the group it skipped, so its own
// group stack stays in step.
//
// Outside bytes are hostile: the reader never recurses, keeps its group
// stack bounded (groups beyond kMaxKeptGroups levels share the state of the
// deepest kept one; skipping and raw reading are exact at any depth), never
// reads past the end, and gives at most three bytes of text per input byte
// (four for a character beyond the BMP, which takes two \u words). \binN
// with N beyond the end takes what is there. A malformed \'hh ends the
// reading, as the system's control does. Text after the document's closing
// brace is ignored. Nothing is thrown but std::bad_alloc.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtf/codepages.h"
#include "textops/utf8.h"

namespace rtf {

struct ControlWord {
  const char* name;  // letters only, at most 32, then zeros up to the next multiple of 8 bytes
  bool hasParam;
  int32_t param;    // saturated to 32 bits; 0 without one
  bool starred;     // the word came right after \*
  uint32_t length;  // of the name
  uint32_t hash;    // WordIndex::Hash of the name, for the sinks' lookups (word_index.h)
};

enum class WordAction {
  kHandled,    // the sink knows the word
  kUnknown,    // the sink does not: after \* the rest of the group is skipped
  kSkipGroup,  // the rest of the group holds nothing the sink shows
  kReadRaw,    // the rest of the group's text bytes are data (RawBytes, Binary)
};

class Reader;

// Told by the reader, now and then, that it will not look at the bytes
// before upTo again: a large note may give them back as it is read.
class InputRelease {
 public:
  virtual ~InputRelease() = default;
  virtual void Before(const char* upTo) = 0;
};

class Sink {
 public:
  virtual ~Sink() = default;
  // A run of body text, never empty, valid only during the call.
  // wellFormed: UTF-8 the reader made itself; false when raw bytes of a
  // UTF-8 document (\urtf) are among it, which may be malformed.
  virtual void Text(std::string_view utf8, bool wellFormed) = 0;
  // Also the reader's own line breaks (\u10, \u13) come as "line", an
  // escaped line end as "par" and an optional hyphen (\-) as "shy".
  virtual WordAction Word(const ControlWord& word) = 0;
  virtual void GroupOpen() {}
  virtual void GroupClose() {}
  // In a raw group: its text bytes as they are (hex digits, blanks, line ends).
  virtual void RawBytes(const char* bytes, size_t n) {}
  // In a raw group: the data of a \bin word.
  virtual void Binary(const char* bytes, size_t n) {}
  // The character a non-breaking hyphen (\_) is read as: the plain text's
  // hyphen, unless the sink keeps it as such (U+2011).
  virtual uint32_t NonBreakingHyphen() const { return '-'; }
};

class Reader {
 public:
  // The decoder may be null: double-byte code pages then read as 1252.
  // The release may be null; it is told at least every kReleaseStep bytes.
  Reader(std::string_view rtf, Sink* sink, const MultiByteDecoder* decoder = nullptr,
         InputRelease* release = nullptr);
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Reads to the end of the document (or of the bytes).
  void Read();

  // For the sink, while it handles an event:
  // The code page of the text of the current group and the groups inside it
  // (a font's), or 0 for the document's.
  void SetGroupCodePage(int codePage);
  // A \uN high surrogate that waits for its pair becomes U+FFFD now (the
  // sink is about to put something between them).
  void FlushPendingSurrogate();
  // Number of open groups, the document's included.
  size_t Depth() const { return depth_; }
  // The document's code page as its header has set it so far (\ansicpg,
  // \urtf, \mac, ...).
  int DocumentCodePage() const { return codePage_; }

  static constexpr size_t kMaxKeptGroups = 4096;
  static constexpr size_t kReleaseStep = size_t{1} << 20;

 private:
  struct GroupState {
    int unicodeSkip;
    int codePage;  // 0: the document's
  };

  bool Skipping() const { return skipFrom_ != 0; }
  bool Raw() const { return rawFrom_ != 0; }
  void OpenGroup();
  void CloseGroup();
  void ReadControl();
  void SkipToSpecial();
  void ReadHexByte();
  void ReadControlWord();
  void ApplyWord(const ControlWord& word);
  void AfterStar();
  void DocumentByte(unsigned char c);
  bool ConsumeFallback();
  void UnicodeChar(int32_t n);
  void Emit(uint32_t cp);
  void EmitRawUtf8Byte(unsigned char c);
  void PendingChar(uint32_t cp);
  std::string& PendingText();
  void Flush();
  void Release();
  int TextCodePage() const;
  WordAction CallWord(const ControlWord& word);

  const unsigned char* p_;
  const unsigned char* const end_;
  Sink* sink_;
  const MultiByteDecoder* decoder_;
  InputRelease* release_;
  const unsigned char* nextRelease_;
  size_t depth_ = 0;
  size_t skipFrom_ = 0;  // depth of the skipped group, 0 when none
  size_t rawFrom_ = 0;   // depth of the raw group, 0 when none
  std::vector<GroupState> groups_;
  bool done_ = false;
  bool starPending_ = false;  // \* seen, its word not yet
  int codePage_ = 1252;
  int pendingFallback_ = 0;
  unsigned char leadByte_ = 0;  // first byte of a double-byte character
  uint32_t highSurrogate_ = 0;
  // Decoded text not yet given to the sink: a run of ASCII text in the
  // input itself (the common case: no copy), or text_.
  const char* plainRun_ = nullptr;
  size_t plainRunLength_ = 0;
  std::string text_;
  bool textWellFormed_ = true;
};

// UTF-8 of one code point: the text layer's.
using textops::AppendUtf8;

// Every byte that does not start a well-formed UTF-8 sequence becomes U+FFFD.
std::string SanitizeUtf8(std::string_view s);
bool IsValidUtf8(std::string_view s);

}  // namespace rtf
