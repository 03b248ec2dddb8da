// Our own RTF reader: the plain text of an RTF document, as the system's
// rich-text control gives it. It stands in for that control on Linux and is
// the fallback the Windows control uses for documents it cannot take safely.
//
// What it reads: groups, control words (with their optional numeric
// parameter and delimiting blank) and control symbols; \par, \sect, \page,
// \row and an escaped line end give a line break, \line one too; \tab and
// \cell give a tab; \'hh bytes and raw 8-bit text are characters of the
// document's code page (\ansicpg, \urtf); \uN with its fallback (\ucN, kept
// per group); destinations that hold no body text are skipped (\* groups,
// font and colour tables, stylesheet, info, pictures, headers and footers,
// list and revision tables, ...); formatting words are ignored. A final
// paragraph mark is dropped, as the control drops it. Text after the closing
// brace of the document is ignored.
//
// The result is UTF-8 on both targets (Linux pages are UTF-8; the Windows
// caller converts it to the ANSI code page). Code pages 1250, 1251, 1252 and
// 65001 are known; bytes of any other code page are read as 1252, so the text
// is always valid UTF-8 (invalid sequences of a UTF-8 document become U+FFFD).
// Font charsets (\fcharset) are not consulted.
//
// Input that does not begin with "{\rtf" or "{\urtf" is not RTF: the control
// shows such a file as plain text, and so does this reader. Its bytes pass
// through unchanged when they are valid UTF-8, otherwise they are read as
// 1252; NUL bytes are dropped; line breaks stay as they are.
//
// Outside bytes are hostile: the reader works with an explicit group stack of
// bounded size (deeper groups share the state of the deepest kept one), never
// recurses, never reads past the end, and its output is at most three bytes
// per input byte. Truncated input (unbalanced braces, a file ending in "\",
// "\'" or "\'4") gives the text read so far; so does a malformed \'hh, where
// the control stops reading too. It never throws except std::bad_alloc.
#pragma once
#include <string>

namespace platform {

// Line breaks come as "\r\n".
std::string RtfToPlainText(const std::string& rtf);

// The deepest nesting of groups in the bytes (escaped braces \{ \} do not
// count, everything else does, also after the document's end and inside
// binary data). The Windows control crashes on deep nesting, so its wrapper
// checks this before it streams a document in.
int RtfMaxGroupDepth(const std::string& rtf);

// The whole file at path (the core's 8-bit path with backslashes). Throws
// std::runtime_error naming the path when it cannot be opened or read.
std::string ReadRtfFile(const std::string& path);

}  // namespace platform
