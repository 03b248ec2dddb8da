// The language tags of pages: the Windows language identifiers (LCID) that
// RTF gives (\lang, \deflang) as BCP 47 tags ("en-US" for 1033, "de-DE" for
// 1031), the way an HTML page's lang attribute names a language.
#pragma once
#include <string_view>

namespace rtf {

// The tag of a language identifier; empty for one this table does not
// know, and for 1024 (\lang1024: no language, text not to be checked).
std::string_view LanguageTag(int lcid);

}  // namespace rtf
