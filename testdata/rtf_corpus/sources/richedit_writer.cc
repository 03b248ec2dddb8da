// richedit_writer OUT.rtf
//
// Writes a corpus sample the way the rich-edit control itself writes a
// note: a hidden rich-edit window gets text paragraph by paragraph, each
// range is formatted through the control's own messages (EM_SETCHARFORMAT,
// EM_SETPARAFORMAT), and the whole document is streamed out with
// EM_STREAMOUT SF_RTF into OUT.rtf. The RTF is the control's, not ours.
// Windows only (built by the Windows build, run under wine by
// make_richedit.sh). Exit status 0, 1 when the control cannot be made or the
// file not written, 2 on a usage error.
#include <windows.h>
#include <richedit.h>

#include <cstdio>
#include <cstring>

namespace {

HWND g_edit = nullptr;

// The note's default font.
const wchar_t kBaseFace[] = L"Arial";
const LONG kBaseHeight = 20 * 10;

// Character formats of the sample, each a set of CHARFORMAT2 changes.
struct CharStyle {
  DWORD mask;
  DWORD effects;
  LONG heightTwips;      // CFM_SIZE
  COLORREF color;        // CFM_COLOR
  const wchar_t* face;   // CFM_FACE
  BYTE charset;          // CFM_CHARSET
  BYTE pitchAndFamily;   // with CFM_FACE
};

const CharStyle kPlain = {0, 0, 0, 0, nullptr, 0, 0};
const CharStyle kBold = {CFM_BOLD, CFE_BOLD, 0, 0, nullptr, 0, 0};
const CharStyle kItalic = {CFM_ITALIC, CFE_ITALIC, 0, 0, nullptr, 0, 0};
const CharStyle kUnderline = {CFM_UNDERLINE, CFE_UNDERLINE, 0, 0, nullptr, 0, 0};
const CharStyle kStrike = {CFM_STRIKEOUT, CFE_STRIKEOUT, 0, 0, nullptr, 0, 0};
const CharStyle kRed = {CFM_COLOR, 0, 0, RGB(192, 0, 0), nullptr, 0, 0};
const CharStyle kLarge = {CFM_SIZE, 0, 20 * 24, 0, nullptr, 0, 0};
const CharStyle kSuper = {CFM_SUPERSCRIPT, CFE_SUPERSCRIPT, 0, 0, nullptr, 0, 0};
const CharStyle kMono = {CFM_FACE | CFM_CHARSET, 0, 0, 0, L"Courier New", ANSI_CHARSET, FIXED_PITCH | FF_MODERN};
const CharStyle kHeading = {CFM_BOLD | CFM_SIZE, CFE_BOLD, 20 * 16, 0, nullptr, 0, 0};
const CharStyle kGreek = {CFM_FACE | CFM_CHARSET, 0, 0, 0, L"Arial", GREEK_CHARSET, VARIABLE_PITCH | FF_SWISS};
const CharStyle kCyrillic = {CFM_FACE | CFM_CHARSET, 0, 0, 0, L"Arial", RUSSIAN_CHARSET, VARIABLE_PITCH | FF_SWISS};

// Paragraph formats: alignment, indents (twips), list numbering and line
// spacing.
struct ParaStyle {
  WORD alignment;
  LONG startIndent;      // of the first line
  LONG rightIndent;
  LONG offset;           // of the lines after the first, from startIndent
  WORD numbering;        // 0, PFN_BULLET or PFN_ARABIC
  WORD numberingStart;
  WORD numberingStyle;
  BYTE lineSpacingRule;  // 0 single, 1 one and a half, 2 double
};

const ParaStyle kLeft = {PFA_LEFT, 0, 0, 0, 0, 0, 0, 0};
const ParaStyle kCentre = {PFA_CENTER, 0, 0, 0, 0, 0, 0, 0};
const ParaStyle kRight = {PFA_RIGHT, 0, 0, 0, 0, 0, 0, 0};
const ParaStyle kIndented = {PFA_LEFT, 720, 720, 0, 0, 0, 0, 0};
const ParaStyle kDoubleSpaced = {PFA_LEFT, 0, 0, 0, 0, 0, 0, 2};
const ParaStyle kBullet = {PFA_LEFT, 360, 0, 360, PFN_BULLET, 0, 0, 0};
const ParaStyle kNumbered = {PFA_LEFT, 360, 0, 360, PFN_ARABIC, 1, PFNS_PERIOD, 0};

LONG End() {
  CHARRANGE all = {-1, -1};
  SendMessageW(g_edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
  CHARRANGE at = {0, 0};
  SendMessageW(g_edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&at));
  return at.cpMin;
}

// Text typed at the end takes the format of the text before it, so every
// piece gets the whole format: the note's default with its style's changes.
void FormatChars(LONG from, LONG to, const CharStyle& style) {
  SendMessageW(g_edit, EM_SETSEL, from, to);
  CHARFORMAT2W cf;
  std::memset(&cf, 0, sizeof cf);
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SUPERSCRIPT | CFM_COLOR |
              CFM_SIZE | CFM_FACE | CFM_CHARSET;
  cf.dwEffects = style.effects;
  cf.yHeight = (style.mask & CFM_SIZE) ? style.heightTwips : kBaseHeight;
  cf.crTextColor = (style.mask & CFM_COLOR) ? style.color : RGB(0, 0, 0);
  const bool ownFace = (style.mask & CFM_FACE) != 0;
  cf.bCharSet = ownFace ? style.charset : ANSI_CHARSET;
  cf.bPitchAndFamily = ownFace ? style.pitchAndFamily : VARIABLE_PITCH | FF_SWISS;
  lstrcpynW(cf.szFaceName, ownFace ? style.face : kBaseFace, LF_FACESIZE);
  SendMessageW(g_edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

void FormatPara(LONG from, LONG to, const ParaStyle& style) {
  SendMessageW(g_edit, EM_SETSEL, from, to);
  PARAFORMAT2 pf;
  std::memset(&pf, 0, sizeof pf);
  pf.cbSize = sizeof pf;
  pf.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_NUMBERING | PFM_LINESPACING;
  pf.bLineSpacingRule = style.lineSpacingRule;
  pf.wAlignment = style.alignment;
  pf.dxStartIndent = style.startIndent;
  pf.dxRightIndent = style.rightIndent;
  pf.dxOffset = style.offset;
  pf.wNumbering = style.numbering;
  if (style.numbering == PFN_ARABIC) {
    pf.dwMask |= PFM_NUMBERINGSTART | PFM_NUMBERINGSTYLE;
    pf.wNumberingStart = style.numberingStart;
    pf.wNumberingStyle = style.numberingStyle;
  }
  SendMessageW(g_edit, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
}

// One piece of a paragraph and its character format.
struct Piece {
  const wchar_t* text;
  const CharStyle* style;
};

// Appends a paragraph of pieces (a paragraph break before it unless it is
// the first), then formats each piece and the paragraph.
void Paragraph(const ParaStyle& para, const Piece* pieces, size_t count) {
  LONG start = End();
  if (start > 0) {
    SendMessageW(g_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"\r"));
    start = End();
  }
  for (size_t i = 0; i < count; ++i) {
    const LONG from = End();
    SendMessageW(g_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(pieces[i].text));
    FormatChars(from, End(), *pieces[i].style);
  }
  FormatPara(start, End(), para);
}

template <size_t N>
void Paragraph(const ParaStyle& para, const Piece (&pieces)[N]) {
  Paragraph(para, pieces, N);
}

void WriteNote() {
  Paragraph(kCentre, {{L"Rich edit heading", &kHeading}});
  Paragraph(kLeft, {{L"A note with ", &kPlain}, {L"bold words", &kBold}, {L", ", &kPlain},
                    {L"italic words", &kItalic}, {L", ", &kPlain}, {L"underlined words", &kUnderline},
                    {L", ", &kPlain}, {L"struck words", &kStrike}, {L", ", &kPlain},
                    {L"red words", &kRed}, {L", ", &kPlain}, {L"large words", &kLarge},
                    {L" and ", &kPlain}, {L"typewriter words", &kMono}, {L".", &kPlain}});
  Paragraph(kLeft, {{L"Energy: E = mc", &kPlain}, {L"2", &kSuper}, {L".", &kPlain}});
  Paragraph(kRight, {{L"A line on the right.", &kPlain}});
  Paragraph(kIndented, {{L"An indented paragraph, kept in from both sides of the page.", &kPlain}});
  Paragraph(kDoubleSpaced, {{L"A double-spaced paragraph.", &kPlain}});
  Paragraph(kBullet, {{L"First point", &kPlain}});
  Paragraph(kBullet, {{L"Second point", &kPlain}});
  Paragraph(kNumbered, {{L"Step one", &kPlain}});
  Paragraph(kNumbered, {{L"Step two", &kPlain}});
  Paragraph(kLeft, {{L"Greek: ", &kPlain}, {L"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1", &kGreek}});
  Paragraph(kLeft, {{L"Cyrillic: ", &kPlain}, {L"\u041f\u0440\u0438\u0432\u0435\u0442", &kCyrillic}});
  Paragraph(kLeft, {{L"Code: a < b && c > d, caf\u00e9 \u20ac", &kPlain}});
}

DWORD CALLBACK ToFile(DWORD_PTR cookie, LPBYTE bytes, LONG count, LONG* written) {
  DWORD done = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(cookie), bytes, static_cast<DWORD>(count), &done, nullptr)) return 1;
  *written = static_cast<LONG>(done);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: richedit_writer OUT.rtf\n");
    return 2;
  }
  // The newer control where it is there, the 2.0 one otherwise.
  const wchar_t* windowClass = MSFTEDIT_CLASS;
  if (!LoadLibraryW(L"msftedit.dll")) {
    windowClass = RICHEDIT_CLASSW;
    if (!LoadLibraryW(L"riched20.dll")) {
      std::fprintf(stderr, "richedit_writer: no rich-edit control\n");
      return 1;
    }
  }
  g_edit = CreateWindowExW(0, windowClass, L"", WS_POPUP | ES_MULTILINE, 0, 0, 400, 300,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!g_edit) {
    std::fprintf(stderr, "richedit_writer: CreateWindowEx failed (%lu)\n", GetLastError());
    return 1;
  }
  // The default format, which the last paragraph mark keeps.
  CHARFORMAT2W base;
  std::memset(&base, 0, sizeof base);
  base.cbSize = sizeof base;
  base.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_COLOR | CFM_BOLD;
  base.yHeight = kBaseHeight;
  base.bCharSet = ANSI_CHARSET;
  base.bPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  lstrcpynW(base.szFaceName, kBaseFace, LF_FACESIZE);
  SendMessageW(g_edit, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&base));
  WriteNote();

  HANDLE out = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "richedit_writer: cannot write %s\n", argv[1]);
    return 1;
  }
  EDITSTREAM stream;
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(out);
  stream.dwError = 0;
  stream.pfnCallback = ToFile;
  SendMessageW(g_edit, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  CloseHandle(out);
  DestroyWindow(g_edit);
  if (stream.dwError != 0) {
    std::fprintf(stderr, "richedit_writer: EM_STREAMOUT failed (%lu)\n", static_cast<unsigned long>(stream.dwError));
    return 1;
  }
  return 0;
}
