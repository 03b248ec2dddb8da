// Our own RTF reader: the plain text of an RTF document, as a rich-text
// control would give it. Groups, control words and symbols, \par \line \tab,
// \'hh bytes, \uN with its fallback, skipped destinations (\*, font and colour
// tables, stylesheet, info, pictures). Works with an explicit stack, so
// hostile nesting cannot exhaust the call stack. Line breaks come as "\r\n".
#pragma once
#include <string>

namespace platform {

std::string RtfToPlainText(const std::string& rtf);

}  // namespace platform
