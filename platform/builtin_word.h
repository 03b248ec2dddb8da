// The built-in word processor: an automation object that answers what the
// note conversion asks of a word processor ("Documents" and its "Open",
// "ActiveDocument", the document's "SaveAs" with the HTML format 8 and
// "Close"; "Visible" and "Quit" of the application), with our own RTF
// reader and HTML writer (rtf/) behind it. Every installation has it: the
// driver holds it where no word processor is registered, or where the user
// asked for it.
//
// "Open" fails (false) for a file that cannot be read, is not RTF or needs
// more memory than there is, so the note takes the plain-text route.
// "SaveAs" writes the page in the code page pages are declared in (UTF-8 on
// Linux; on Windows the ANSI code page, with every other character as a
// character reference) and the pictures into a folder beside it named after
// the page ("<page base>_files", made free like every other name of the
// export: "_files2", ... when taken); picture files are named by the
// converter. When the folder cannot be made or a picture cannot be written,
// the page is written without its pictures (and SaveAs succeeds); it fails
// only when the page itself cannot be written. Nothing is written anywhere
// else. One document is open at a time; the object is used on one thread.
//
// What Open or SaveAs could not do is their result, a string ("it is not
// rich text", "its pictures were left out: ..."): Open's when it fails,
// SaveAs's also when it wrote the page. A word processor of the system gives
// no such string.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/automation.h"

namespace platform {

struct BuiltinWordOptions {
  // Addresses typed into a note become links (the export's "URLDetect").
  bool detectLinks = false;
  // The title of the page SaveAs writes, asked for each page: the item's
  // title (in the engine's code page), as the export's other pages have
  // it. Unset or "": the note's own title, else the page's file name.
  std::function<std::string()> pageTitle;
  // Where Open takes a note's bytes from when the caller holds them already
  // (the export's note buffer): asked first with the path Open was given; it
  // says true with the bytes in *bytes, or false to have the file read by
  // name. Throwing counts as a file that could not be read.
  std::function<bool(const std::string& path, std::string* bytes)> noteBytes;
};

std::shared_ptr<AutoObject> CreateBuiltinWordProcessor(const BuiltinWordOptions& options = {});

}  // namespace platform
