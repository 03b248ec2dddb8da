// Our own RTF reader: the plain text of an RTF document, as the system's
// rich-text control gives it. It stands in for that control on Linux and is
// the fallback the Windows control uses for documents it cannot take safely.
// The functions are pure apart from ReadRtfFile; the caller owns all text.
//
// What it reads: groups, control words (with their optional numeric
// parameter and delimiting blank) and control symbols; \par, \sect, \page,
// \row and an escaped line end are paragraph marks, \line a line break;
// \tab and \cell give a tab; \'hh bytes and raw 8-bit text are characters
// of the document's code page (\ansicpg, \urtf), control bytes among them
// included except NUL, CR and LF; \uN with its fallback (\ucN, kept per
// group; text, \'hh and \{ \} \\ count as fallback, a brace or another
// control ends it); destinations that hold no body text are skipped (\*
// groups, font and colour tables, stylesheet, info, pictures, headers and
// footers, footnotes, list and revision tables, field instructions, object
// data, ...); formatting words are ignored. The final paragraph mark is
// dropped, as the control drops it. Text after the document's closing brace
// is ignored.
//
// The result is UTF-8 on both targets (Linux pages are UTF-8; on Windows the
// system control gives the text and this reader is only its fallback). Code
// pages 1250, 1251, 1252 and 65001 are known; bytes of any other code page
// are read as 1252, so the text is always valid UTF-8 (invalid sequences of
// a UTF-8 document become U+FFFD). Font charsets (\fcharset) are not
// consulted.
//
// Input that does not begin with "{\rtf" or "{\urtf" is not RTF: the control
// shows such a file as plain text, and so does this reader. Its bytes pass
// through unchanged when they are valid UTF-8, otherwise they are read as
// 1252; NUL bytes are dropped; line breaks stay as they are.
//
// Outside bytes are hostile: the reader never recurses and keeps its group
// stack bounded (skipped destinations are exact at any depth; groups beyond
// a few thousand levels share the \ucN of the deepest kept one), never reads
// past the end, and its output is at most three bytes per input byte.
// Truncated input (unbalanced braces, a file ending in "\", "\'" or "\'4")
// gives the text read so far; so does a malformed \'hh, where the control
// stops reading too. Nothing is thrown but std::bad_alloc.
#pragma once
#include <string>

namespace platform {

// Line breaks come as "\r\n".
std::string RtfToPlainText(const std::string& rtf);

// The deepest nesting of groups in the bytes (escaped braces \{ \} do not
// count, everything else does, also after the document's end and inside
// binary data). wine's RichEdit control crashes on deep nesting, so the
// Windows wrapper checks this before it streams a document in.
int RtfMaxGroupDepth(const std::string& rtf);

// The whole file at path (the core's 8-bit path with backslashes). Throws
// std::runtime_error naming the path when it cannot be opened or read.
std::string ReadRtfFile(const std::string& path);

}  // namespace platform
