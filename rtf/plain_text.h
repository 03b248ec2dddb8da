// The plain text of an RTF document, as the system's rich-text control gives
// it: the stand-in for that control on Linux, the fallback the Windows
// control uses for documents it cannot take safely, and what the test word
// processor reads.
//
// On top of the reader (reader.h): \par, \sect, \page, \row, \nestrow and an
// escaped line end are paragraph marks, \line a line break; \tab, \cell and
// \nestcell give a tab; destinations that hold no body text are skipped (\*
// groups, font and colour tables, stylesheet, info, pictures, headers and
// footers, footnotes, list and revision tables, field instructions, object
// data, ...); formatting words are ignored, font charsets too. The final
// paragraph mark is dropped, as the control drops it.
//
// The result is UTF-8. Code pages with a table in codepages.h are known; the
// double-byte ones need the decoder; bytes of any other code page are read
// as 1252, so the text is always valid UTF-8 (invalid sequences of a UTF-8
// document become U+FFFD).
//
// Input that does not begin with "{\rtf" or "{\urtf" is not RTF: the control
// shows such a file as plain text, and so does this reader. Its bytes pass
// through unchanged when they are valid UTF-8, otherwise they are read as
// 1252; NUL bytes are dropped; line breaks stay as they are.
#pragma once
#include <string>

#include "rtf/codepages.h"
#include "rtf/reader.h"

namespace rtf {

// Line breaks come as "\r\n".
std::string RtfToPlainText(const std::string& rtf, const MultiByteDecoder* decoder = nullptr);

// Hears what the plain-text reader reads, with the length of the text it
// has made so far: the words it does not skip and the groups around them,
// so that a caller can tell which of the text stood where (the check of the
// converter against this reader does). Text is only ever appended.
class PlainTextObserver {
 public:
  virtual ~PlainTextObserver() = default;
  virtual void Word(const ControlWord& word, size_t textLength) = 0;
  virtual void GroupOpen(size_t textLength) = 0;
  virtual void GroupClose(size_t textLength) = 0;
};
std::string RtfToPlainText(const std::string& rtf, const MultiByteDecoder* decoder,
                           PlainTextObserver* observer);

// The deepest nesting of groups in the bytes (escaped braces \{ \} do not
// count, everything else does, also after the document's end and inside
// binary data). wine's RichEdit control crashes on deep nesting, so the
// Windows wrapper checks this before it streams a document in.
int RtfMaxGroupDepth(const std::string& rtf);

// Whether the bytes open an RTF document ("{\rtf" or "{\urtf").
bool LooksLikeRtf(std::string_view bytes);

}  // namespace rtf
