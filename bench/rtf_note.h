// Large generated RTF notes for the converter's benchmark (bench_rtf): the
// kinds of RTF a user's notes hold, made to any size. Each is a pure
// function of its size, so a run measures the same bytes every time.
//
// - kProse: a word processor's note (font, colour and style tables, a list
//   table) with paragraphs of formatted words: bold, italic, underlined,
//   coloured, resized runs, \'hh and \u characters, hyperlink fields,
//   bookmarks, list items and an occasional footnote.
// - kTables: the same header, then rows of a table with merged and shaded
//   cells, as a word processor writes them (\trowd, \cellx, \intbl, \cell).
// - kPictures: the rich-edit control's note: short paragraphs between PNG
//   pictures in hex, 64 digits a line.
// - kMixed: the three in turn, a third of the bytes each.
// - kFormats: short runs each of a format of its own (size, colour of a
//   table of 255, bold, italic), the most tags a note's bytes can ask for.
// - kSwitches: one-letter runs that switch bold on and off (`\b x\b0 y`),
//   a run every 4.5 bytes: the most runs a note's bytes can ask for.
#pragma once
#include <cstddef>
#include <string>

namespace bench {

enum class NoteKind { kProse, kTables, kPictures, kMixed, kFormats, kSwitches };

// "prose", "tables", "pictures", "mixed", "formats" or "switches"; false
// for any other text.
bool ParseNoteKind(const std::string& text, NoteKind* kind);
const char* NoteKindName(NoteKind kind);

// A whole RTF document of at least `bytes` bytes (a paragraph or a row
// more), closed and well formed.
std::string MakeRtfNote(NoteKind kind, size_t bytes);

}  // namespace bench
