// How titles and file names from the database go into the generated pages.
// They are data, never markup: each place they land in has its own rule,
// and each rule is one byte table (a byte is kept, dropped or written as
// its replacement), applied in one pass.
//
// - HTML text and attribute values: HtmlEscape, & < > " ' as entities (the
//   same five in both places: a value in single or double quotes, or text),
//   the text layer's rule (textops/escape.h) that the note converter uses.
// - A string argument of a generated script call (the tree calls, the menu
//   calls): ScriptStringText. Backslashes and double quotes get a backslash,
//   control characters are dropped, and "<" is written "\x3C", so that no
//   value can end the script block it stands in. Ordinary titles pass
//   unchanged.
// - A link to a page of the site: only the file name part of the path (after
//   its last backslash or colon, ExtractFileName); in an attribute it is
//   URL-encoded where a file name character would read as URL syntax, its
//   Unicode form (on Windows the name is in the ANSI code page) written as
//   percent-encoded UTF-8, then HTML-escaped (PageHref).
//
// No state; FileUrl reads the system's code page.
#pragma once
#include <string>

// text made safe for HTML text and attribute values.
std::string HtmlEscape(const std::string& text);

// text as the contents of a double-quoted script string.
std::string ScriptStringText(const std::string& text);

// fileName with "%", "#" and "?" URL-encoded and its characters beyond
// ASCII as percent-encoded UTF-8: a relative URL of the file.
std::string FileUrl(const std::string& fileName);

// A page's file name as a relative URL in a double-quoted attribute:
// HtmlEscape(FileUrl(fileName)).
std::string PageHref(const std::string& fileName);
