#include "bench/rtf_note.h"

#include <cstdint>
#include <cstdio>

#include "textops/hex.h"

namespace bench {
namespace {

const char kHeader[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
    "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}"
    "{\\f2\\fnil\\fcharset2 Symbol;}{\\f3\\fswiss\\fcharset161 Arial Greek;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green112\\blue192;\\red242\\green242\\blue242;}\r\n"
    "{\\stylesheet{\\s0\\f0\\fs24 Normal;}{\\s1\\outlinelevel0\\b\\fs32 heading 1;}"
    "{\\*\\cs10 Default Paragraph Font;}}\r\n"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f2}"
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'01.;}}\\listid1}}\r\n"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\r\n"
    "{\\*\\generator Bench 1.0;}\\viewkind4\\uc1\r\n";

// clang-format off
const char* const kWords[] = {
    "note",     "outline", "project", "meeting", "garden",  "letter",  "summary", "review",
    "budget",   "travel",  "recipe",  "chapter", "library", "history", "answer",  "question",
    "the",      "and",     "of",      "to",      "with",    "for",     "in",      "on",
    "tomorrow", "morning", "evening", "weekly",  "draft",   "final",   "second",  "third",
};
// clang-format on

// A small deterministic sequence (no clock, no library generator whose
// numbers could differ between builds).
class Sequence {
 public:
  // Unsigned arithmetic wraps modulo 2^32. The low bits of such a generator repeat after short
  // cycles, so the lowest eight are dropped and 24 remain.
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // n must not be zero. The result runs from 0 to n - 1.
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint32_t state_ = 12345;
};

void AppendWords(Sequence& seq, int count, std::string* out) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) *out += ' ';
    *out += kWords[seq.Below(sizeof kWords / sizeof kWords[0])];
  }
}

void AppendNumber(long value, std::string* out) { *out += std::to_string(value); }

// One paragraph of formatted prose.
void AppendProse(Sequence& seq, long paragraph, std::string* out) {
  const uint32_t kind = seq.Below(10);
  if (kind == 0) {
    *out += "\\pard\\s1\\sb240\\sa120\\qc\\b\\fs32 Heading ";
    AppendNumber(paragraph, out);
    *out += "\\b0\\fs24\\par\r\n";
    return;
  }
  if (kind == 1) {
    *out += "\\pard\\ls1\\ilvl";
    AppendNumber(seq.Below(2), out);
    *out += "\\fi-360\\li720 {\\listtext\\f2\\'b7\\tab}";
    AppendWords(seq, 6 + seq.Below(6), out);
    *out += "\\par\r\n";
    return;
  }
  *out += "\\pard\\sa200\\sl276\\slmult1\\f0\\fs24 ";
  const int runs = 4 + static_cast<int>(seq.Below(6));
  for (int r = 0; r < runs; ++r) {
    switch (seq.Below(12)) {
      case 0:
        *out += "{\\b ";
        AppendWords(seq, 2, out);
        *out += "}";
        break;
      case 1:
        *out += "{\\i ";
        AppendWords(seq, 3, out);
        *out += "}";
        break;
      case 2:
        *out += "\\ul ";
        AppendWords(seq, 2, out);
        *out += "\\ulnone ";
        break;
      case 3:
        *out += "{\\cf1 ";
        AppendWords(seq, 2, out);
        *out += "}";
        break;
      case 4:
        *out += "{\\f1\\fs28 ";
        AppendWords(seq, 3, out);
        *out += "}";
        break;
      case 5: *out += "caf\\'e9 na\\'efve \\'93quoted\\'94"; break;
      case 6: *out += "\\u8364?\\u946?\\u12354?"; break;
      case 7: *out += "{\\f3 \\'e1\\'e2\\'e3}"; break;
      case 8:
        *out += "{\\field{\\*\\fldinst{HYPERLINK \"https://www.example.com/p/";
        AppendNumber(paragraph, out);
        *out += "\"}}{\\fldrslt{\\ul\\cf2 the link}}}";
        break;
      case 9:
        if (seq.Below(4) == 0) {
          *out += "{\\super\\chftn}{\\footnote\\pard\\plain\\fs20 {\\super\\chftn} A footnote of ";
          AppendWords(seq, 4, out);
          *out += ".}";
        } else {
          *out += "{\\*\\bkmkstart b";
          AppendNumber(paragraph, out);
          *out += "}";
          AppendWords(seq, 2, out);
          *out += "{\\*\\bkmkend b";
          AppendNumber(paragraph, out);
          *out += "}";
        }
        break;
      default: AppendWords(seq, 5 + seq.Below(8), out); break;
    }
    *out += ' ';
  }
  *out += "\\par\r\n";
}

// One row of a three-column table, every seventh with merged cells.
void AppendRow(Sequence& seq, long row, std::string* out) {
  // Cell properties come before the \cellx they apply to. Row 3 joins its first two cells, and the
  // third cell of row 5 starts a vertical merge that row 6 continues. A merged row still writes
  // three \cell marks, one per \cellx.
  const bool merged = row % 7 == 3;
  *out += "\\trowd\\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10 \\trbrdrb\\brdrs\\brdrw10 ";
  if (merged) *out += "\\clmgf";
  *out += "\\clbrdrt\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 \\cellx3000";
  if (merged) *out += "\\clmrg";
  *out += "\\clcbpat3\\clbrdrt\\brdrs\\brdrw10 \\cellx6000";
  *out += (row % 5 == 0 ? "\\clvmgf" : row % 5 == 1 ? "\\clvmrg" : "");
  *out += "\\cellx9000\r\n\\pard\\intbl\\widctlpar ";
  for (int c = 0; c < 3; ++c) {
    if (c == 0) *out += "{\\b ";
    AppendWords(seq, 2 + seq.Below(4), out);
    if (c == 0) *out += "}";
    *out += "\\cell ";
  }
  *out += "\\row\r\n";
}

// A picture: the PNG signature and made-up chunk bytes in hex, as the
// converter sees them (it never decodes the image).
void AppendPicture(Sequence& seq, std::string* out) {
  *out +=
      "\\pard Picture:\\par{\\pict{\\*\\picprop}\\pngblip\\picw640\\pich480"
      "\\picwgoal4800\\pichgoal3600\r\n89504e470d0a1a0a";
  const int lines = 96;  // 3 KB of picture bytes
  for (int line = 0; line < lines; ++line) {
    for (int i = 0; i < 32; ++i) {
      textops::AppendHexByte(out, static_cast<unsigned char>(seq.Next() & 0xFF),
                             textops::HexCase::kLower);
    }
    *out += "\r\n";
  }
  *out += "}\\par\r\n";
}

// The colour table of the formats note: 255 colours after the automatic one.
std::string ManyColorsHeader() {
  std::string header =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\r\n"
      "{\\colortbl ;";
  for (int i = 1; i <= 255; ++i)
    header += "\\red" + std::to_string(i) + "\\green" + std::to_string(255 - i) + "\\blue" +
              std::to_string(i * 7 % 256) + ";";
  return header + "}\r\n\\viewkind4\\uc1\r\n";
}

// A paragraph of runs that all differ from every run before: run k has the
// size k % 3275 + 2 half points and the colour k / 3275 % 255 + 1 (a
// different pair for each of the first 835,125 runs), bold and italic in
// turn.
void AppendFormattedRuns(long* run, std::string* out) {
  *out += "\\pard ";
  for (int r = 0; r < 16; ++r, ++*run) {
    *out += "{";
    if (*run % 2) *out += "\\b";
    if (*run % 3 == 0) *out += "\\i";
    *out += "\\fs";
    AppendNumber(*run % 3275 + 2, out);
    *out += "\\cf";
    AppendNumber(*run / 3275 % 255 + 1, out);
    *out += " w";
    AppendNumber(*run % 100, out);
    *out += "}";
  }
  *out += "\\par\r\n";
}

// A paragraph of 128 one-letter runs, bold and plain in turn.
void AppendSwitchingRuns(long n, std::string* out) {
  *out += "\\pard ";
  for (int r = 0; r < 64; ++r) {
    *out += "\\b ";
    out->push_back(static_cast<char>('a' + (n + r) % 26));
    *out += "\\b0 ";
    out->push_back(static_cast<char>('a' + (n + 2 * r) % 26));
  }
  *out += "\\par\r\n";
}

}  // namespace

bool ParseNoteKind(const std::string& text, NoteKind* kind) {
  for (NoteKind k : {NoteKind::kProse, NoteKind::kTables, NoteKind::kPictures, NoteKind::kMixed,
                     NoteKind::kFormats, NoteKind::kSwitches}) {
    if (text == NoteKindName(k)) {
      *kind = k;
      return true;
    }
  }
  return false;
}

const char* NoteKindName(NoteKind kind) {
  switch (kind) {
    case NoteKind::kProse: return "prose";
    case NoteKind::kTables: return "tables";
    case NoteKind::kPictures: return "pictures";
    case NoteKind::kMixed: return "mixed";
    case NoteKind::kFormats: return "formats";
    case NoteKind::kSwitches: return "switches";
  }
  return "";
}

std::string MakeRtfNote(NoteKind kind, size_t bytes) {
  std::string out = kind == NoteKind::kFormats ? ManyColorsHeader() : std::string(kHeader);
  out.reserve(bytes + 8192);
  Sequence seq;
  long run = 0;
  for (long n = 0; out.size() < bytes; ++n) {
    NoteKind part = kind;
    if (kind == NoteKind::kMixed) {
      // A third of the bytes each: switch by position, not by count.
      const size_t third = out.size() * 3 / (bytes + 1);
      part = third == 0 ? NoteKind::kProse : third == 1 ? NoteKind::kTables : NoteKind::kPictures;
    }
    switch (part) {
      case NoteKind::kProse: AppendProse(seq, n, &out); break;
      case NoteKind::kTables: AppendRow(seq, n, &out); break;
      case NoteKind::kPictures:
        AppendPicture(seq, &out);
        AppendProse(seq, n, &out);
        break;
      case NoteKind::kFormats: AppendFormattedRuns(&run, &out); break;
      case NoteKind::kSwitches: AppendSwitchingRuns(n, &out); break;
      case NoteKind::kMixed: break;
    }
  }
  out += "\\pard\\par}\r\n";
  return out;
}

}  // namespace bench
