// The system's code pages: the converter for the double-byte code pages of
// RTF text (932, 936, 949, 950), which the RTF reader asks for
// (rtf/codepages.h), and the Unicode form of the texts the engine and the
// file system hand the add-on. Windows: MultiByteToWideChar. Linux: iconv
// of the C library. One object for the process, made at first use;
// thread-safe.
#pragma once
#include <string>

#include "rtf/codepages.h"

namespace platform {

const rtf::MultiByteDecoder& SystemCodePageDecoder();

// A text of the engine or a file name (on Windows in the ANSI code page,
// on Linux UTF-8 already) as UTF-8, the form links and the search index
// need; a byte the code page does not map becomes U+FFFD. Linux: the text
// as it is.
std::string AnsiToUtf8(const std::string& text);
// The other way, for a host that stores texts as Windows hosts do: UTF-8
// in the ANSI code page; false (out untouched) when a character has no
// place in it. Linux: the text as it is.
bool Utf8ToAnsi(const std::string& text, std::string* out);

}  // namespace platform
