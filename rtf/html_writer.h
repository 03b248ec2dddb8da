// The HTML page of a document model (document.h): an HTML5 page with a
// head and a body, so that the site's head and headline merge finds its
// places, and the site's style sheet applies beside the page's own few
// rules (all under the class "zorbelsoft-rtf"). Semantic elements where
// there are some (strong, em, u, s, sup, sub, h1-h6, ul/ol, table; a div
// for a text box or frame; footnotes, then endnotes, as lists), inline
// styles for fonts, sizes, colours, alignment and indents; the body's font
// and size are those of most of the document's text.
//
// Every text of the document is escaped: nothing in a note adds markup or
// script. Links are written only for targets of the schemes http, https,
// mailto, ftp, file and news, relative paths and #bookmarks; any other
// target (javascript:, data:, ...) leaves its text as text. Pictures are
// named here, never from the document ("image001.png", ...), and linked in
// the picture folder the caller names; the caller writes their bytes.
// PNG, JPEG, GIF and BMP pictures are shown at their display size; WMF and
// EMF pictures, which a browser cannot show, are linked.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "rtf/document.h"

namespace rtf {

struct HtmlOptions {
  std::string charset = "utf-8";  // declared by the page
  // Non-ASCII characters as character references, for a page declared in
  // an 8-bit code page; otherwise the text is UTF-8.
  bool asciiOnly = false;
  // The folder beside the page that holds its pictures, a plain name; links
  // to it are URL-encoded here.
  std::string pictureFolder;
  // The page's title: the item's, as its other pages have it; without one
  // the document's own (\title), else `title`.
  std::string itemTitle;
  std::string title;
  // False: the pictures are left out of the page (nothing in their place)
  // and none is named, for a page whose pictures cannot be written.
  bool pictures = true;
  // Addresses typed into the text outside fields become links, as on the
  // plain-text route (textops/links.h).
  bool detectLinks = false;
};

struct PictureFile {
  std::string name;  // the file's name in the picture folder
  const Picture* picture;
};

struct HtmlPage {
  std::string html;
  std::vector<PictureFile> pictures;  // every picture the page links, in order
};

HtmlPage WriteHtmlPage(const Document& doc, const HtmlOptions& options);

// Where a page goes as it is made.
class PageOutput {
 public:
  virtual ~PageOutput() = default;
  // The page's next bytes; false when they could not be kept (the writer
  // then hands over nothing more).
  virtual bool Write(const char* bytes, size_t n) = 0;
};

// About this many bytes of the page are handed over at a time (at the end
// of a paragraph), and only that much of it is held.
constexpr size_t kPageBlockBytes = 256 * 1024;

// The same page, handed to `output` in blocks as it is made instead of held
// whole; the same bytes in the same order. False when the output refused
// some.
bool WriteHtmlPage(const Document& doc, const HtmlOptions& options, PageOutput* output,
                   std::vector<PictureFile>* pictures);

// The target as a page may link it, or "" when it may not (see above).
// Tabs and line breaks are dropped and blanks at either end trimmed, as
// browsers do; what is left outside the URL characters is percent-encoded.
std::string SafeLinkTarget(const std::string& target);

}  // namespace rtf
