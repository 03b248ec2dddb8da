// The check that the built-in converter loses no visible text: the page of
// a document (html_writer.h) is read back to the characters a reader sees,
// and compared with what the plain-text reader (plain_text.h), which sees
// every visible character, gives of the same RTF. Blanks and line breaks
// do not count (the two routes break lines differently); every other
// character must be there, in the same order.
//
// What the two routes show differently on purpose, and so is left out of
// the comparison (the one list of such differences):
//   - list markers: the plain text has the writer's \listtext, the page
//     makes its own markers;
//   - footnotes: the plain text has none, the page lists them at its end
//     (and their reference numbers in the text);
//   - hidden text (\v): in the plain text, not on the page;
//   - \nonesttables: the plain text shows it beside the nested tables it
//     stands for, the page shows the tables only;
//   - symbol fonts and fonts of another code page than the document's:
//     the plain text reads their bytes in the document's code page, the
//     page as the font says;
//   - shapes and drawing objects: the plain text shows a shape's
//     \shprslt, the fallback for readers without shapes, and none of its
//     text box (\shptxt) or of a drawing object's marked with \* (without
//     the \*, what they hold where it stands); the page shows the shape's
//     picture or its text box, beside the paragraph, and the fallback only
//     when there is neither;
//   - SYMBOL fields: the plain text shows their result, the page the
//     character the field names where the result is empty;
//   - the non-breaking hyphen: the plain text has a hyphen, the page U+2011;
//   - pictures the browser cannot show: the page links them with a word.
// The plain text's pieces of these kinds may be on the page or not; the
// page's runs in other fonts, its SYMBOL characters and its text boxes are
// passed over. Fonts and hidden text come from the words and from the
// styles of the style sheet.
// Everything else that differs is a fault of the converter (or of the
// plain-text reader).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "rtf/document.h"

namespace rtf {

struct TextComparison {
  bool same = true;
  // Where the two part (byte offsets into the compared texts, without
  // blanks), and a few characters of each from there.
  size_t plainAt = 0, pageAt = 0;
  std::string plainNext, pageNext;
  // Blank-separated words of each whole text (the differences above
  // included), as a reader counts them.
  size_t plainWords = 0, pageWords = 0;
  // Runs of the page in other fonts, SYMBOL characters and text boxes,
  // which the comparison passes over where it can tell their place (in a
  // hostile document it may not).
  size_t otherFontRuns = 0;
};

// The characters a reader sees on a converter page: the body's text with
// markup removed and character references decoded; blocks (paragraphs,
// cells, list items, line breaks) separated by a line break. Without the
// footnotes, their reference numbers and the links of pictures a browser
// cannot show.
std::string PageVisibleText(std::string_view html);

// Compares the page made of `doc` (read from `rtf`) with the plain-text
// reader's text of `rtf`.
TextComparison CompareWithPlainText(const std::string& rtf, const Document& doc,
                                    std::string_view html);

}  // namespace rtf
