// The document model and its page, read back from the HTML: what the RTF of
// each kind of writer turns into, what a hostile document cannot do, and
// the limits on outside bytes.
#include "rtf/html_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rtf/document.h"

namespace rtf {
namespace {

// Wraps a body in a small RTF document whose tables the cases below rely on. \deff0 makes Times
// the default font; f1 is Arial, f2 Symbol, f3 a font of charset 161 and f4 one of charset 204.
// The colour table starts with an empty entry, so \cf1 is red (#ff0000) and \cf2 or \highlight2 is
// blue (#0000ff). A body may begin with more tables (\stylesheet, \listtable, a second \fonttbl),
// since it follows directly after these.
std::string Doc(const std::string& body) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}"
         "{\\f2\\fnil\\fcharset2 Symbol;}{\\f3\\fcharset161 Greek;}{\\f4\\fcharset204 Cyr;}}"
         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}" +
         body + "}";
}

// Reads the RTF and writes its page in one step. A failed read is reported with EXPECT, since
// ASSERT cannot be used in a function that returns a value. The document ends with this call, so
// tests that look at the pictures of the page it returns read their names and not their picture
// pointers.
HtmlPage Page(const std::string& rtf, HtmlOptions options = HtmlOptions()) {
  Document doc;
  EXPECT_TRUE(ReadDocument(rtf, &doc, nullptr)) << rtf;
  // Expected picture links are spelled "note_files/...", so an options object without a folder
  // gets that one; a folder the test sets is kept.
  options.pictureFolder = options.pictureFolder.empty() ? "note_files" : options.pictureFolder;
  return WriteHtmlPage(doc, options);
}

// The part of the page between the body's wrapper and the end of the body.
std::string Body(const std::string& rtf) {
  const std::string html = Page(rtf).html;
  // The closing quote in the search string keeps it from matching the classes "zorbelsoft-rtf-box"
  // or "zorbelsoft-rtf-frame". The search for '>' from there skips whatever style the wrapper
  // carries, and the + 2 steps over the '>' and the line break after it.
  const size_t start = html.find('>', html.find("<div class=\"zorbelsoft-rtf\"")) + 2;
  // Searched from the end, because text boxes and frames inside the body close with </div> too;
  // the last such pair followed by </body> is the wrapper's own.
  const size_t end = html.rfind("</div>\n</body>");
  return html.substr(start, end - start);
}

// One row of a table-driven test. The body is RTF without the surrounding document, which
// ExpectBodies adds through Doc.
struct Case {
  const char* what;
  std::string body;
  std::string html;  // expected between the wrapper's tags
};

// Compares with EXPECT rather than ASSERT, so one failing case does not hide those after it; each
// message carries the case's name and its RTF.
void ExpectBodies(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(Body(Doc(c.body)), c.html) << c.what << "\ninput: " << c.body;
}

// The expected strings are compared byte for byte, so these cases also fix the order in which
// elements nest (strong, em, u, then the span) and the order of the properties within a style. A
// change to either in the writer shows up here even if a browser would display the same.
TEST(HtmlWriter, CharacterFormatsBecomeElementsAndStyles) {
  ExpectBodies({
      {"plain paragraphs", "one\\par two\\par", "<p>one</p>\n<p>two</p>\n"},
      {"bold, italic, underline, strike, raised and lowered",
       "{\\b b}{\\i i}{\\ul u}{\\strike s}{\\super 2}{\\sub 3}\\b0\\par",
       "<p><strong>b</strong><em>i</em><u>u</u><s>s</s><sup>2</sup><sub>3</sub></p>\n"},
      {"formats nest in a fixed order", "{\\b\\i\\ul x}\\par",
       "<p><strong><em><u>x</u></em></strong></p>\n"},
      {"underline styles", "{\\uldb d}{\\ulwave w}\\par",
       "<p><u style=\"text-decoration-style:double\">d</u><u style=\"text-decoration-style:wavy\">w</u></p>\n"},
      {"colour, size and font differ from the body", "{\\cf1 red} {\\fs40 big} {\\f1 sans}\\par",
       "<p><span style=\"color:#ff0000;\">red</span> <span style=\"font-size:20pt;\">big</span> "
       "<span style=\"font-family:'Arial',sans-serif;\">sans</span></p>\n"},
      {"highlight and caps", "{\\highlight2 hi}{\\caps c}{\\scaps sc}\\par",
       "<p><span style=\"background-color:#0000ff;\">hi</span><span "
       "style=\"text-transform:uppercase;\">c</span><span style=\"font-variant:small-caps;\">sc</span></p>\n"},
      {"\\plain ends the run's format", "\\b x\\plain y\\par", "<p><strong>x</strong>y</p>\n"},
      {"hidden text is not shown", "a{\\v secret}b\\par", "<p>ab</p>\n"},
      {"line break, tab, runs of blanks", "a\\line b\\tab c  d\\par",
       "<p>a<br>b<span style=\"white-space:pre\">\t</span>c &nbsp;d</p>\n"},
      {"an empty paragraph keeps its line", "\\par x\\par", "<p><br></p>\n<p>x</p>\n"},
      {"named characters and symbol fonts", "Body text\\emdash{\\f2 \\'b7 a}{\\f2\\u-3913 ?}\\par",
       "<p>Body text\xE2\x80\x94<span style=\"font-family:'Symbol';\">\xE2\x80\xA2 "
       "\xCE\xB1\xE2\x80\xA2</span></p>\n"},
      {"code pages of the fonts", "Body text {\\f3 \\'e1\\'e2}{\\f4 \\'c0}\\par",
       "<p>Body text <span style=\"font-family:'Greek';\">\xCE\xB1\xCE\xB2</span><span "
       "style=\"font-family:'Cyr';\">\xD0\x90</span></p>\n"},
  });
}

// A run that names a character style (\csN) gets the formats the style
// sets, over its own; words after \csN win. Only character styles do
// this: a section or table style of the same number does not.
TEST(HtmlWriter, CharacterStylesAddTheirFormats) {
  // Two character styles with different formats, cs15 (bold, red) and cs16 (italic, underlined,
  // Arial, \fs32 = 16pt), and a table style numbered 17. A sheet that stands in the body must add
  // no text of its own to the page, as the expected strings show.
  const std::string sheet =
      "{\\stylesheet{\\s0\\fs24 Normal;}{\\*\\cs15\\additive\\b\\cf1 Strong;}"
      "{\\*\\cs16\\additive\\i\\f1\\fs32\\ul Big;}{\\*\\ts17\\b Table;}}";
  // A style changes just the formats it sets: in the strike case cs16 names no colour, so the
  // run's blue from \cf2 and its strike stay, while font and size come from the style. Order
  // within the run decides the rest: \cs15\b0 first gains bold and red, then loses the bold, which
  // leaves the red span alone.
  ExpectBodies({
      {"bold and red from the style", sheet + "Body {\\cs15 strong} text\\par",
       "<p>Body <strong><span style=\"color:#ff0000;\">strong</span></strong> text</p>\n"},
      {"font, size, italic and underline from the style", sheet + "Body text {\\cs16 big}\\par",
       "<p>Body text <em><u><span style=\"font-family:'Arial',sans-serif;font-size:16pt;\">big</span></u></em></p>\n"},
      {"added to the run's own formats", sheet + "Body text {\\strike\\cf2 {\\cs16 x}}\\par",
       "<p>Body text <em><u><s><span style=\"font-family:'Arial',sans-serif;font-size:16pt;color:#0000ff;\">x"
       "</span></s></u></em></p>\n"},
      {"words after the style win", sheet + "Body text {\\cs15\\b0 red}\\par",
       "<p>Body text <span style=\"color:#ff0000;\">red</span></p>\n"},
      {"a style a run does not name, or that is no character style",
       sheet + "Body {\\cs99 a}{\\ts17 b}\\par", "<p>Body ab</p>\n"},
      {"the style's own group ends with the run's", sheet + "{\\cs15 on} off\\par",
       "<p><strong><span style=\"color:#ff0000;\">on</span></strong> off</p>\n"},
  });
}

// Covers three ways a list reaches the page: the older \pn groups that stand in the paragraph
// itself, the list table with its override table, and the \pntext or \listtext groups that hold a
// ready-made marker. The ready-made marker has to be dropped, or the page would show it beside the
// one the browser draws.
TEST(HtmlWriter, ParagraphsHeadingsAndLists) {
  // Indents and spacing are in twips, 20 to the point: \li720 is 36pt, \fi-360 is -18pt, \sb120 is
  // 6pt. \outlinelevel counts from 0, so level 1 is an h2. \sl-300 without \slmult1 is an exact
  // 15pt. With \slmult1 the value counts 240ths of a line, so 480 is two lines, which the page
  // writes as 2.30, that is 1.15 for each single line.
  ExpectBodies({
      {"alignment and indents", "\\qc\\li720\\fi-360\\sb120\\sa240 x\\par",
       "<p style=\"text-align:center;margin-left:36pt;text-indent:-18pt;margin-top:6pt;"
       "margin-bottom:12pt;\">x</p>\n"},
      {"heading by outline level", "\\outlinelevel1 T\\par\\pard x\\par", "<h2>T</h2>\n<p>x</p>\n"},
      {"line spacing in points, or in single lines with \\slmult1 whatever its sign (the rich-edit "
       "control writes double spacing as -480)",
       "\\sl-300 a\\par\\pard\\sl480\\slmult1 b\\par\\pard\\sl-480\\slmult1 c\\par",
       "<p style=\"line-height:15pt;\">a</p>\n<p style=\"line-height:2.30;\">b</p>\n"
       "<p style=\"line-height:2.30;\">c</p>\n"},
      {"WordPad bullets",
       "{\\pntext\\f2\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf2{\\pntxtb\\'b7}}\\fi-360\\li720 a\\par"
       "{\\pntext\\f2\\'b7\\tab}b\\par\\pard c\\par",
       "<ul style=\"list-style-type:disc\"><li><p>a</p></li>\n<li><p>b</p></li></ul>\n<p>c</p>\n"},
      {"another marker: a CSS string of it and a blank",
       "{\\*\\pn\\pnlvlblt\\pnf0{\\pntxtb \\'96}}x\\par",
       "<ul style=\"list-style-type:&quot;\xE2\x80\x93 &quot;\"><li><p>x</p></li></ul>\n"},
      {"legacy numbering starts where it says",
       "{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart3{\\pntxta.}}x\\par",
       "<ol type=\"I\" start=\"3\"><li><p>x</p></li></ol>\n"},
  });
  // A word processor's list table: nested levels, numbering continued after
  // a sublist, sublevels started anew under the next item.
  const std::string listTables =
      "{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}}"
      "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}}\\listid5}"
      "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f2}\\listid6}}"
      "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}{\\listoverride\\listid6\\ls2}}";
  // A paragraph's \ls number leads through the override table to a list: \ls1 to listid5 and \ls2
  // to listid6, with \ilvl choosing the level (0 when absent). A sublist has to be written inside
  // the <li> of the item above it, so that item's closing tag waits until the deeper level ends.
  // After B the inner list is a new <ol type="a"> without a start, so c is lettered a again, while
  // the outer list stays one <ol> throughout.
  EXPECT_EQ(
      Body(Doc(listTables +
               "\\pard\\ls1 {\\listtext 1.}A\\par\\pard\\ls1\\ilvl1 a\\par\\pard\\ls1\\ilvl1 b\\par"
               "\\pard\\ls1 B\\par\\pard\\ls1\\ilvl1 c\\par\\pard\\ls2 dot\\par")),
      "<ol type=\"1\"><li><p>A</p><ol type=\"a\"><li><p>a</p></li>\n<li><p>b</p></li></ol>\n"
      "</li>\n<li><p>B</p><ol type=\"a\"><li><p>c</p></li></ol>\n</li></ol>\n"
      "<ul style=\"list-style-type:disc\"><li><p>dot</p></li></ul>\n");
  // A legacy start near the largest number goes on past it when the list
  // changes its kind of numbers, as the number it is.
  EXPECT_EQ(Body(Doc("{\\*\\pn\\pnlvlbody\\pndec\\pnstart2147483647{\\pntxta.}}A\\par"
                     "{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart2147483647{\\pntxta.}}B\\par")),
            "<ol type=\"1\" start=\"2147483647\"><li><p>A</p></li></ol>\n"
            "<ol type=\"I\" start=\"2147483648\"><li><p>B</p></li></ol>\n");
  // Numbering goes on after an interruption.
  EXPECT_NE(Body(Doc(listTables + "\\pard\\ls1 A\\par\\pard x\\par\\pard\\ls1 B\\par"))
                .find("<ol type=\"1\" start=\"2\"><li><p>B</p>"),
            std::string::npos);
  // A stylesheet entry named "heading 3" makes a heading.
  EXPECT_EQ(Body(Doc("{\\stylesheet{Normal;}{\\s3 heading 3;}}\\s3 T\\par")), "<h3>T</h3>\n");
}

// What office suites and word processors write into their list tables.
TEST(HtmlWriter, ListLevelsAndTheirMarkers) {
  // \ls1: a level without a number over a numbered one; \ls2: bullets of
  // the usual symbol fonts; \ls3: bullets whose font is missing (f9).
  const std::string lists =
      "{\\*\\listtable{\\list{\\listlevel\\levelnfc255{\\leveltext\\'00;}}"
      "{\\listlevel\\levelnfc0\\levelstartat4{\\leveltext\\'02\\'01.;}}\\listid1}"
      "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f2}"
      "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3929 ?;}\\f5}"
      "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-8169 ?;}\\f1}\\listid2}"
      "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3880 ?;}\\f9}"
      "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f9}"
      "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-8185 ?;}\\f9}\\listid3}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}"
      "{\\listoverride\\listid3\\ls3}}";
  // Adds f5 to the fonts of Doc through a second font table, which must extend the first and not
  // replace it, as the Symbol bullet of f2 is still needed in the same case. Number f9 is left
  // undefined on purpose for the \ls3 list.
  const std::string wingdings = "{\\fonttbl{\\f5\\fnil\\fcharset2 Wingdings;}}";
  ExpectBodies({
      {"a heading on a level without a number is no list item",
       lists + "\\pard\\ls1\\outlinelevel0 Title\\par\\pard\\ls1\\ilvl1 Point\\par",
       "<h1>Title</h1>\n<ul style=\"list-style-type:none\"><li style=\"list-style-type:none\">"
       "<ol type=\"1\" start=\"4\"><li><p>Point</p></li></ol>\n</li></ul>\n"},
      {"a list number without a list is no list", "\\pard\\ls7 Plain\\par", "<p>Plain</p>\n"},
      {"Symbol and Wingdings bullets",
       wingdings + lists + "\\pard\\ls2 a\\par\\pard\\ls2\\ilvl1 b\\par",
       "<ul style=\"list-style-type:disc\"><li><p>a</p><ul style=\"list-style-type:square\"><li><p>b</p></li></ul>\n"
       "</li></ul>\n"},
      {"an office suite's private-use bullet", lists + "\\pard\\ls2\\ilvl2 c\\par",
       "<ul style=\"list-style-type:none\"><li style=\"list-style-type:none\"><ul style=\"list-style-type:none\">"
       "<li style=\"list-style-type:none\"><ul style=\"list-style-type:disc\"><li><p>c</p></li></ul>\n</li></ul>\n"
       "</li></ul>\n"},
      {"bullets of a font the table lacks",
       lists + "\\pard\\ls3 a\\par\\pard\\ls3\\ilvl1 b\\par\\pard\\ls3\\ilvl2 c\\par",
       "<ul style=\"list-style-type:&quot;\xE2\x9E\xA2 &quot;\"><li><p>a</p>"
       "<ul style=\"list-style-type:disc\"><li><p>b</p>"
       "<ul style=\"list-style-type:disc\"><li><p>c</p></li></ul>\n</li></ul>\n</li></ul>\n"},
  });
}

TEST(HtmlWriter, HyphensPicturesAndFieldSwitches) {
  // In the RTF the switch is written \\l, an escaped backslash, so the C++ string needs four. The
  // trailing \* MERGEFORMAT belongs to the field and must not end up in the link's target.
  ExpectBodies({
      {"an optional hyphen", "hy\\-phen\\par", "<p>hy\xC2\xADphen</p>\n"},
      {"a non-breaking hyphen and space", "non\\_stop\\~here\\par",
       "<p>non\xE2\x80\x91stop\xC2\xA0here</p>\n"},
      {"the bookmark of a link with a format switch",
       "{\\field{\\*\\fldinst HYPERLINK \\\\l \"here\" \\\\* MERGEFORMAT}{\\fldrslt x}}\\par",
       "<p><a href=\"#here\">x</a></p>\n"},
  });
  // A metafile without a goal size: \picw, \pich in hundredths of a millimetre.
  Document doc;
  // 2540 hundredths of a millimetre are 25.4 mm, one inch, which is 96 CSS pixels; 1270 are half
  // of that, 48.
  ASSERT_TRUE(
      ReadDocument(Doc("{\\pict\\emfblip\\picw2540\\pich1270 0100000000}\\par"), &doc, nullptr));
  ASSERT_EQ(doc.pictures.size(), 1u);
  EXPECT_EQ(doc.pictures[0].widthPx, 96);
  EXPECT_EQ(doc.pictures[0].heightPx, 48);
  // A bitmap's are pixels, each axis scaled by its own factor.
  ASSERT_TRUE(ReadDocument(Doc("{\\pict\\pngblip\\picw40\\pich20\\picscalex50\\picscaley200 "
                               "89504e470d0a1a0a0000}\\par"),
                           &doc, nullptr));
  // One picture again, although the same Document was read into before: a second ReadDocument
  // replaces the old content and does not add to it. The sizes below are 40 pixels at 50 percent =
  // 20 and 20 pixels at 200 percent = 40.
  ASSERT_EQ(doc.pictures.size(), 1u);
  EXPECT_EQ(doc.pictures[0].widthPx, 20);
  EXPECT_EQ(doc.pictures[0].heightPx, 40);
}

// Text boxes, frames and shapes show their text once, where they stand:
// a box that stood before the paragraph's text goes before the paragraph,
// one inside it after it.
TEST(HtmlWriter, TextBoxesAndFramesWhereTheyStand) {
  // The start of a box's opening tag, deliberately left open: each case appends the rest of the
  // style, with a width where the shape states one and without it where it does not.
  const std::string box =
      "<div class=\"zorbelsoft-rtf-box\" style=\"margin:0.5em 0;border:1px solid #808080;"
      "padding:3.6pt 7.2pt;";
  // The same text twice, as writers store it: once in \shpinst for readers that know shapes and
  // once in \shprslt for those that do not. The page must show one of them. The left and right
  // edges are 2880 twips apart, which gives the 144pt width expected below.
  const std::string shape =
      "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright2880\\shpbottom1440{\\sp{\\sn shapeType}{\\sv 202}}"
      "{\\shptxt \\pard\\plain boxed\\par}}{\\shprslt{\\*\\do\\dobxcolumn\\dptxbx\\dpxsize2880"
      "{\\dptxbxtext\\pard\\plain boxed\\par}}}}";
  // A paragraph that has already begun cannot contain a div, so a box met after its first text
  // waits until the paragraph is closed: "a", shape, "b" gives <p>ab</p> and then the box. The
  // fallback is left out because the shape had text; with an empty \shptxt it is shown instead.
  // Widths come from twips: \dpxsize1440 is 72pt, \absw2000 is 100pt. Neighbouring frame
  // paragraphs share one div while their \absw is the same, whatever their position words say.
  ExpectBodies({
      {"a shape's text after the paragraph it stands in, its fallback left out",
       "a" + shape + "b\\par",
       "<p>ab</p>\n" + box +
           "width:144pt;max-width:100%;box-sizing:border-box;\">\n<p>boxed</p>\n</div>\n"},
      {"before the paragraph when it stands before its text", "\\pard " + shape + "after\\par",
       box +
           "width:144pt;max-width:100%;box-sizing:border-box;\">\n<p>boxed</p>\n</div>\n<p>after</p>\n"},
      {"a shape whose text is empty shows its fallback",
       "{\\shp{\\*\\shpinst{\\shptxt }}{\\shprslt fallback}}\\par", "<p>fallback</p>\n"},
      {"a drawing object's text box, with and without \\*",
       "{\\*\\do\\dptxbx\\dpxsize1440{\\dptxbxtext one\\par}}{\\do\\dptxbx{\\dptxbxtext two\\par}}x\\par",
       box + "width:72pt;max-width:100%;box-sizing:border-box;\">\n<p>one</p>\n</div>\n" + box +
           "max-width:100%;box-sizing:border-box;\">\n<p>two</p>\n</div>\n<p>x</p>\n"},
      {"a text box in a table cell stays in its cell",
       "\\trowd\\cellx1000\\pard\\intbl c{\\shp{\\*\\shpinst{\\shptxt in\\par}}}\\cell\\row",
       "<table class=\"zorbelsoft-rtf-table\">\n<tr><td style=\"width:50pt;\"><p>c</p>\n" + box +
           "max-width:100%;box-sizing:border-box;\">\n<p>in</p>\n</div>\n</td></tr>\n</table>\n"},
      {"shape text outside a shape: body text, nobody's after \\*",
       "a{\\shptxt b}{\\*\\shptxt c}\\par", "<p>ab</p>\n"},
      {"frames: paragraphs of one width together, another width another frame",
       "\\pard\\pvpara\\phmrg\\posx0\\absw2000 one\\par\\pard\\pvpara\\posxr\\absw2000 two\\par"
       "\\pard\\posy0\\absw1000 three\\par\\pard after\\par",
       "<div class=\"zorbelsoft-rtf-frame\" style=\"width:100pt;max-width:100%;box-sizing:border-box;\">\n"
       "<p>one</p>\n<p>two</p>\n</div>\n"
       "<div class=\"zorbelsoft-rtf-frame\" style=\"width:50pt;max-width:100%;box-sizing:border-box;\">\n"
       "<p>three</p>\n</div>\n<p>after</p>\n"},
  });
  // A shape's picture without a goal size is as large as the shape.
  Document doc;
  // The shape is 1600 - 100 = 1500 twips wide and 750 high. At 1440 twips and 96 pixels to the
  // inch that is 100 by 50 pixels, which takes the place of the 10 by 10 of \picw and \pich.
  ASSERT_TRUE(ReadDocument(
      Doc("{\\shp{\\*\\shpinst\\shpleft100\\shptop0\\shpright1600\\shpbottom750{\\sp{\\sn pib}"
          "{\\sv {\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a00}}}}}\\par"),
      &doc, nullptr));
  ASSERT_EQ(doc.pictures.size(), 1u);
  EXPECT_EQ(doc.pictures[0].widthPx, 100);
  EXPECT_EQ(doc.pictures[0].heightPx, 50);
}

// A SYMBOL field shows the character it names, in its font and size,
// once: a result that shows one already is enough.
TEST(HtmlWriter, SymbolFieldsShowTheirCharacter) {
  // Needed for the case that asks for Wingdings by name: with f5 in the table the character gets a
  // font span, while the later case without this table gets the translated character and no span.
  const std::string wingdings = "{\\fonttbl{\\f5\\fnil\\fcharset2 Wingdings;}}";
  ExpectBodies({
      {"Symbol's bullet at its size",
       "Body a{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10 \\\\h}{\\fldrslt }}b\\par",
       "<p>Body a<span style=\"font-family:'Symbol';font-size:10pt;\">\xE2\x80\xA2</span>b</p>\n"},
      {"a private-use number of Wingdings, hexadecimal",
       wingdings +
           "Body {\\field{\\*\\fldinst SYMBOL 0xF0A7 \\\\f \"Wingdings\"}{\\fldrslt }}\\par",
       "<p>Body <span style=\"font-family:'Wingdings';\">\xE2\x96\xAA</span></p>\n"},
      {"a symbol font the table lacks", "{\\field{\\*\\fldinst SYMBOL 216 \\\\f Wingdings}}\\par",
       "<p>\xE2\x9E\xA2</p>\n"},
      {"Unicode and the document's code page",
       "{\\field{\\*\\fldinst SYMBOL 8364 \\\\u}{\\fldrslt }}"
       "{\\field{\\*\\fldinst SYMBOL 128 \\\\f \"Times\"}{\\fldrslt }}\\par",
       "<p>\xE2\x82\xAC\xE2\x82\xAC</p>\n"},
      {"a result that shows the character",
       "Body {\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt\\f2 \\'b7}}\\par",
       "<p>Body <span style=\"font-family:'Symbol';\">\xE2\x80\xA2</span></p>\n"},
      {"no number, a control, another field",
       "{\\field{\\*\\fldinst SYMBOL x}}{\\field{\\*\\fldinst SYMBOL 9}}"
       "{\\field{\\*\\fldinst SYMBOLS 65}}.\\par",
       "<p>.</p>\n"},
  });
}

// Endnotes are numbered on their own, in the document's format, and listed
// after the footnotes.
TEST(HtmlWriter, EndnotesNumberedOnTheirOwnAfterTheFootnotes) {
  // One footnote and two endnotes; \ftnalt is what turns a \footnote group into an endnote. The
  // \chftn in the body becomes the reference, and the one inside the note is dropped because the
  // list numbers its items itself. What remains of " fn" is a blank at the start of a paragraph,
  // hence the &nbsp; in the list. The last note has no \chftn inside and so no such blank.
  const std::string notes =
      "a{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} fn}"
      "b{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} en}"
      "c{\\super\\chftn}{\\footnote\\ftnalt\\pard en2}\\par";
  const std::string ref = "<sup><a class=\"zorbelsoft-rtf-fnref\" id=\"zorbelsoft-";
  // Footnotes and endnotes count separately and carry different id prefixes (fn and en), so the
  // first of each kind can both be number 1 without two elements sharing an id. Each reference and
  // its list item point at one another through these ids.
  ExpectBodies({
      {"lower roman", "\\aftnnrlc " + notes,
       "<p>a" + ref + "fnref1\" href=\"#zorbelsoft-fn1\">1</a></sup>b" + ref +
           "enref1\" href=\"#zorbelsoft-en1\">i</a></sup>c" + ref +
           "enref2\" href=\"#zorbelsoft-en2\">ii</a></sup></p>\n"
           "<ol class=\"zorbelsoft-rtf-footnotes\">\n<li id=\"zorbelsoft-fn1\"><p>&nbsp;fn</p>\n"
           "<a class=\"zorbelsoft-rtf-fnback\" href=\"#zorbelsoft-fnref1\">&#8617;</a></li>\n</ol>\n"
           "<ol class=\"zorbelsoft-rtf-footnotes zorbelsoft-rtf-endnotes\" type=\"i\">\n"
           "<li id=\"zorbelsoft-en1\"><p>&nbsp;en</p>\n"
           "<a class=\"zorbelsoft-rtf-fnback\" href=\"#zorbelsoft-enref1\">&#8617;</a></li>\n"
           "<li id=\"zorbelsoft-en2\"><p>en2</p>\n"
           "<a class=\"zorbelsoft-rtf-fnback\" href=\"#zorbelsoft-enref2\">&#8617;</a></li>\n</ol>\n"},
  });
  // Each format from its start.
  const struct {
    // Each row sets a format and a start, then gives the marks of the first and second endnote and
    // the attributes that end the list's opening tag.
    const char* words;
    const char* first;
    const char* second;
    const char* list;
    // clang-format off
  } kFormats[] = {
      {"", "1", "2", "type=\"1\">"},
      {"\\aftnnar\\aftnstart9", "9", "10", "type=\"1\" start=\"9\">"},
      {"\\aftnnauc\\aftnstart26", "Z", "AA", "type=\"A\" start=\"26\">"},
      {"\\aftnnalc\\aftnstart52", "az", "ba", "type=\"a\" start=\"52\">"},
      {"\\aftnnruc\\aftnstart1998", "MCMXCVIII", "MCMXCIX", "type=\"I\" start=\"1998\">"},
      {"\\aftnnrlc\\aftnstart3999", "mmmcmxcix", "4000", "type=\"i\" start=\"3999\">"},
  };
  // clang-format on
  for (const auto& f : kFormats) {
    // The blank ends the last control word of the row, so that the "a" of the notes is not read as
    // part of it. The rows sit at the points where a numbering changes length: letters go from Z
    // (26) to AA (27) and from az (52) to ba (53), and Roman numerals stop at 3999, after which
    // 4000 is written in digits.
    const std::string html = Body(Doc(std::string(f.words) + " " + notes));
    // The "<" closes the mark, so that an expected 1 cannot match the beginning of a 10 or an i
    // that of an ii.
    EXPECT_NE(html.find("zorbelsoft-en1\">" + std::string(f.first) + "<"), std::string::npos)
        << f.words << html;
    EXPECT_NE(html.find("zorbelsoft-en2\">" + std::string(f.second) + "<"), std::string::npos)
        << f.words << html;
    // The closing ">" is part of the expected text, so a start attribute written for a list that
    // begins at 1 would fail the first row.
    EXPECT_NE(html.find("zorbelsoft-rtf-endnotes\" " + std::string(f.list)), std::string::npos)
        << f.words << html;
  }
}

TEST(HtmlWriter, TablesWithMergedAndNestedCells) {
  // \clmgf opens a horizontal merge that the next cell joins with \clmrg, and \clvmgf opens a
  // vertical one. The merged cells still have their \cell in the text, empty, so that cells and
  // definitions keep matching up. Each \cellx is a right edge in twips: the merged cell spans 0 to
  // 2000 and is 100pt wide.
  const std::string row1 =
      "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\clvmgf\\clcbpat1\\clbrdrt\\brdrs\\cellx3000"
      "\\intbl wide\\cell\\cell tall\\cell\\row";
  // \clvmrg continues the vertical merge from the row above, so the third cell of this row is not
  // written at all; its space belongs to the cell with rowspan 2.
  const std::string row2 =
      "\\trowd\\cellx1000\\cellx2000\\clvmrg\\cellx3000\\intbl a\\cell b\\cell\\cell\\row";
  EXPECT_EQ(
      Body(Doc(row1 + row2 + "\\pard after\\par")),
      "<table class=\"zorbelsoft-rtf-table\">\n"
      "<tr><td colspan=\"2\" style=\"width:100pt;\"><p>wide</p>\n</td>"
      "<td rowspan=\"2\" style=\"width:50pt;background-color:#ff0000;border-top:1px solid #000;\">"
      "<p>tall</p>\n</td></tr>\n"
      "<tr><td style=\"width:50pt;\"><p>a</p>\n</td><td style=\"width:50pt;\"><p>b</p>\n</td></tr>\n"
      "</table>\n<p>after</p>\n");
  // A table in a cell, as word processors write it.
  const std::string nested =
      "\\trowd\\cellx4000\\pard\\intbl outer"
      "\\par\\pard\\intbl\\itap2 inner\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}"
      "{\\nonesttables\\par}\\pard\\intbl\\itap1 \\cell\\row";
  // For a nested row the definition comes after its cells, in \nesttableprops, so the inner cell's
  // text has to be held until \nestrow. \nonesttables holds a paragraph for readers without nested
  // tables and is skipped, or an empty line would appear. \itap1 then returns to the outer cell,
  // whose content is the paragraph followed by the inner table.
  const std::string html = Body(Doc(nested));
  EXPECT_EQ(
      html,
      "<table class=\"zorbelsoft-rtf-table\">\n<tr><td style=\"width:200pt;\"><p>outer</p>\n"
      "<table class=\"zorbelsoft-rtf-table\">\n<tr><td style=\"width:100pt;\"><p>inner</p>\n</td></tr>\n"
      "</table>\n</td></tr>\n</table>\n");
}

TEST(HtmlWriter, MergedCellsThatHoldTextShowIt) {
  // Merged cells hold nothing as writers write them; one that holds text
  // stands on its own, in its place.
  const std::string row1 =
      "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\clvmgf\\cellx3000\\intbl a\\cell b\\cell c\\cell\\row";
  // The same merge words as in the test before, but b and f stand in the cells that would be
  // swallowed.
  const std::string row2 =
      "\\trowd\\cellx1000\\cellx2000\\clvmrg\\cellx3000\\intbl d\\cell e\\cell f\\cell\\row";
  // Text counts for more than the merge: no colspan or rowspan is written, and each cell keeps its
  // own 50pt, because a merged cell has no element of its own in which its text could appear.
  EXPECT_EQ(Body(Doc(row1 + row2)),
            "<table class=\"zorbelsoft-rtf-table\">\n"
            "<tr><td style=\"width:50pt;\"><p>a</p>\n</td><td style=\"width:50pt;\"><p>b</p>\n</td>"
            "<td style=\"width:50pt;\"><p>c</p>\n</td></tr>\n"
            "<tr><td style=\"width:50pt;\"><p>d</p>\n</td><td style=\"width:50pt;\"><p>e</p>\n</td>"
            "<td style=\"width:50pt;\"><p>f</p>\n</td></tr>\n</table>\n");
}

TEST(HtmlWriter, ParagraphBordersAndShading) {
  // Border widths are twips: 45 are 2.25pt, 3 pixels, and 10 are less than a pixel but still drawn
  // as 1. Shading is in hundredths of a percent of the pattern colour over the background: 2500 is
  // a quarter black over white, 255 * 0.75 = 191 = bf; 5000 mixes red and blue half and half,
  // 127.5 rounded to 80 in each. A paragraph's default border is currentColor while a cell's is
  // #000, and a style word such as \brdrs applies to the side named before it, so after \pard it
  // draws nothing.
  ExpectBodies({
      {"a rule below, and the text after it in the group",
       "{\\pard\\brdrb\\brdrs\\brdrw10\\brsp20 ruled\\par\\pard after\\par}",
       "<p style=\"border-bottom:1px solid currentColor;\">ruled</p>\n<p>after</p>\n"},
      {"a box, its width and colour", "\\pard\\box\\brdrdb\\brdrw45\\brdrcf1 boxed\\par",
       "<p style=\"border-top:3px solid #ff0000;border-left:3px solid #ff0000;border-bottom:3px solid #ff0000;"
       "border-right:3px solid #ff0000;\">boxed</p>\n"},
      {"each side with a style of its own, one of them none",
       "\\pard\\brdrt\\brdrtriple\\brdrl\\brdrwavy\\brdrr\\brdrnone x\\par",
       "<p style=\"border-top:1px solid currentColor;border-left:1px solid currentColor;\">x</p>\n"},
      {"a side without a style draws nothing", "\\pard\\brdrb\\brdrw10 x\\par", "<p>x</p>\n"},
      {"\\pard ends the borders", "\\pard\\brdrb\\brdrs a\\par\\pard\\brdrs b\\par",
       "<p style=\"border-bottom:1px solid currentColor;\">a</p>\n<p>b</p>\n"},
      {"a background colour", "\\pard\\cbpat2 x\\par",
       "<p style=\"background-color:#0000ff;\">x</p>\n"},
      {"a shading of black over white", "\\pard\\shading2500 x\\par",
       "<p style=\"background-color:#bfbfbf;\">x</p>\n"},
      {"a shading of a colour over a colour", "\\pard\\cfpat1\\cbpat2\\shading5000 x\\par",
       "<p style=\"background-color:#800080;\">x</p>\n"},
      {"a cell's borders stay the cell's",
       "\\trowd\\clbrdrb\\brdrs\\cellx1000\\pard\\intbl c\\cell\\row",
       "<table class=\"zorbelsoft-rtf-table\">\n<tr><td style=\"width:50pt;border-bottom:1px solid #000;\"><p>c</p>\n"
       "</td></tr>\n</table>\n"},
  });
}

// Words after \\* are skipped unless the reader knows them as destinations
// that hold text; words that are destinations only in a table are none
// elsewhere, and picture groups hold pictures.
TEST(HtmlWriter, WhichGroupsHoldText) {
  // The same word can hold text or not, depending on where it stands. \listlevel outside a list
  // table is an unknown word whose text is shown, and \nesttableprops is skipped with \* before it
  // and shown without. Losing a note's text is the risk on one side, showing a writer's internal
  // data the risk on the other, so both outcomes are fixed here.
  ExpectBodies({
      {"a formatting word after \\*", "a{\\*\\b hidden}b\\par", "<p>ab</p>\n"},
      {"a character style outside the style sheet", "a{\\*\\cs5 hidden}b\\par", "<p>ab</p>\n"},
      {"list table words in the body", "{\\list x}{\\listlevel y}{\\leveltext z}\\par",
       "<p>xyz</p>\n"},
      {"a font's alternative name in the body", "{\\falt shown}\\par", "<p>shown</p>\n"},
      {"text of a picture group", "a{\\*\\shppict b}{\\nonshppict c}d\\par", "<p>ad</p>\n"},
      {"endnote separators and annotation parts", "a{\\aftnsep x}{\\atndate y}{\\objtime z}b\\par",
       "<p>ab</p>\n"},
      {"nested table properties", "a{\\*\\nesttableprops x}{\\nesttableprops y}b\\par",
       "<p>ayb</p>\n"},
  });
}

// Detection works on typed text alone. A hyperlink field's result already lies inside an <a>, and
// a second one within it would be invalid HTML; other fields' results are left as they are.
TEST(HtmlWriter, AddressesTypedIntoTheTextBecomeLinks) {
  // A link ends before a comma or a blank, and the bracket or quote around it stays outside. The
  // target keeps the case it was typed in (HTTPS), and its & is escaped in the attribute as well
  // as in the text. The link goes inside the run's own elements, so the bold and the colour still
  // apply to it.
  const struct {
    const char* what;
    std::string body;
    bool detect;
    std::string html;
    // clang-format off
  } kCases[] = {
      {"www. gets its scheme", "see www.example.org now\\par", true,
       "<p>see <a href=\"http://www.example.org\">www.example.org</a> now</p>\n"},
      {"the link keeps the run's look", "{\\b\\cf1 http://a.example/x}\\par", true,
       "<p><strong><span style=\"color:#ff0000;\"><a href=\"http://a.example/x\">http://a.example/x</a>"
       "</span></strong></p>\n"},
      {"where an address ends", "(mailto:a@b.example, HTTPS://C.example/p?q=1&r=2 'x')\\par", true,
       "<p>(<a href=\"mailto:a@b.example\">mailto:a@b.example</a>, "
       "<a href=\"HTTPS://C.example/p?q=1&amp;r=2\">HTTPS://C.example/p?q=1&amp;r=2</a> &#39;x&#39;)</p>\n"},
      {"a scheme a page may not link stays text", "telnet://host\\par", true, "<p>telnet://host</p>\n"},
      {"a hyperlink field is linked once",
       "{\\field{\\*\\fldinst HYPERLINK \"http://f.example\"}{\\fldrslt www.shown.example}}\\par", true,
       "<p><a href=\"http://f.example\">www.shown.example</a></p>\n"},
      {"another field's result is not typed text",
       "{\\field{\\*\\fldinst QUOTE}{\\fldrslt www.quoted.example}}\\par", true, "<p>www.quoted.example</p>\n"},
      {"without detection", "see www.example.org\\par", false, "<p>see www.example.org</p>\n"},
  };
  // clang-format on
  for (const auto& c : kCases) {
    // The body is cut out here as Body does it, since Body has no way to pass the detectLinks
    // option.
    Document doc;
    ASSERT_TRUE(ReadDocument(Doc(c.body), &doc, nullptr)) << c.what;
    HtmlOptions options;
    options.detectLinks = c.detect;
    const std::string html = WriteHtmlPage(doc, options).html;
    const size_t start = html.find('>', html.find("<div class=\"zorbelsoft-rtf\"")) + 2;
    EXPECT_EQ(html.substr(start, html.rfind("</div>\n</body>") - start), c.html) << c.what;
  }
}

TEST(HtmlWriter, LinksBookmarksFootnotesAndPictures) {
  // 1500 twips of \picwgoal are 100 pixels at 96 to the inch. A bookmark's id keeps the blank of
  // its name while the link to it writes %20; a browser decodes the fragment before it looks for
  // the id, so the two still meet. The reference needs its <sup> once, from the run's own \super.
  // The fallback WMF of a \shppict is neither shown nor counted, whereas a WMF that stands alone
  // becomes a link, as browsers cannot draw it.
  ExpectBodies({
      {"hyperlink field",
       "{\\field{\\*\\fldinst{HYPERLINK \"https://x.org/a?b=1&c=2\"}}{\\fldrslt{\\ul go}}}\\par",
       "<p><a href=\"https://x.org/a?b=1&amp;c=2\"><u>go</u></a></p>\n"},
      {"bookmark link and bookmark",
       "{\\field{\\*\\fldinst HYPERLINK \\\\l \"sec 1\"}{\\fldrslt to}} {\\*\\bkmkstart sec 1}here\\par",
       "<p><a href=\"#sec%201\">to</a> <a id=\"sec 1\"></a>here</p>\n"},
      {"other fields show their result only", "{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}\\par",
       "<p>7</p>\n"},
      {"footnote: a numbered reference, the text at the end",
       "x{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} note}\\par",
       "<p>x<sup><a class=\"zorbelsoft-rtf-fnref\" id=\"zorbelsoft-fnref1\" href=\"#zorbelsoft-fn1\">1</a>"
       "</sup></p>\n<ol class=\"zorbelsoft-rtf-footnotes\">\n<li id=\"zorbelsoft-fn1\"><p>&nbsp;note</p>\n"
       "<a class=\"zorbelsoft-rtf-fnback\" href=\"#zorbelsoft-fnref1\">&#8617;</a></li>\n</ol>\n"},
      {"a PNG at its display size, the WMF fallback dropped",
       "{\\*\\shppict{\\pict\\pngblip\\picwgoal1500\\pichgoal750 89504e470d0a1a0a00}}"
       "{\\nonshppict{\\pict\\wmetafile8 0100}}\\par",
       "<p><img src=\"note_files/image001.png\" width=\"100\" height=\"50\" alt=\"\"></p>\n"},
      {"a WMF alone is kept and linked", "{\\pict\\wmetafile8\\picw10\\pich10 01000900}\\par",
       "<p><a class=\"zorbelsoft-rtf-picture\" href=\"note_files/image001.wmf\">[WMF picture]</a></p>\n"},
  });
}

TEST(HtmlWriter, NothingInANoteAddsMarkupOrScript) {
  // Each case aims at a different context: element text, a link's target, a quoted attribute and a
  // quoted name within a style. In the first and third, escaping is enough. A font name is
  // filtered instead: the quote, the brace and the angle brackets of X'}<b> are dropped and Xb
  // remains, because a quote would end the CSS string even when written as a character reference.
  ExpectBodies({
      {"markup in text", "<script>alert('x')</script> & \"q\"\\par",
       "<p>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;</p>\n"},
      {"script link stays text",
       "{\\field{\\*\\fldinst HYPERLINK \"javascript:alert(1)\"}{\\fldrslt evil}}\\par",
       "<p>evil</p>\n"},
      {"a bookmark name cannot leave its attribute", "{\\*\\bkmkstart a\"><b>}x\\par",
       "<p><a id=\"a&quot;&gt;&lt;b&gt;\"></a>x</p>\n"},
      {"a font name cannot leave its style", "{\\fonttbl{\\f9 X'\\}<b>;}}Body {\\f9 t}\\par",
       "<p>Body <span style=\"font-family:'Xb';\">t</span></p>\n"},
  });
  // The title of the document is text too.
  EXPECT_NE(Page(Doc("{\\info{\\title </title><script>}}x"))
                .html.find("<title>&lt;/title&gt;&lt;script&gt;</title>"),
            std::string::npos);
  // Every picture file is named by the writer, in the folder it was given.
  const HtmlPage page =
      Page(Doc("{\\pict\\jpegblip ffd8ffe000}{\\pict\\pngblip 89504e470d0a1a0a}"));
  // ASSERT, as the lines below index the list. The number runs on over formats, so the PNG after
  // the JPEG is 002 and a name is not used twice.
  ASSERT_EQ(page.pictures.size(), 2u);
  EXPECT_EQ(page.pictures[0].name, "image001.jpg");
  EXPECT_EQ(page.pictures[1].name, "image002.png");
}

// Text is escaped eight bytes at a time where it can be: a markup
// character or a run of blanks at every place of a longer text, checked
// against the rules said simply (blanks after a blank, and at the start of
// a paragraph, are kept as no-break spaces).
TEST(HtmlWriter, EscapesAtEveryPlaceOfALongText) {
  // The slow, plain version of the writer's escaping, used as the reference. Keep it character by
  // character: a shortcut shared with the writer would let both be wrong in the same way.
  const auto shown = [](const std::string& text) {
    std::string out;
    // Starts as true because a browser drops a blank at the start of a paragraph, so that one must
    // be a no-break space too. "a  b" gives "a &nbsp;b", and "  a" at the start gives
    // "&nbsp;&nbsp;a".
    bool afterBlank = true;
    for (char c : text) {
      if (c == ' ') {
        out += afterBlank ? "&nbsp;" : " ";
        afterBlank = true;
        continue;
      }
      afterBlank = false;
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
      }
    }
    return out;
  };
  // 24 letters are three groups of eight bytes, so an insert falls at each position within a
  // group, across the border of two groups and after the last one.
  const std::string base = "abcdefghijklmnopqrstuvwx";
  // The RTF and the text it stands for differ in the last row alone: \'e9 is one character in the
  // code page and two bytes in UTF-8, which puts bytes above 127 through the same path.
  const struct {
    const char* rtf;
    const char* text;
  } inserts[] = {{"<", "<"},   {"&", "&"},     {">", ">"},     {"\"", "\""},           {"'", "'"},
                 {"  ", "  "}, {"   ", "   "}, {" a ", " a "}, {"\\'e9 ", "\xC3\xA9 "}};
  for (const auto& insert : inserts) {
    // Runs up to and including the size, so the insert also stands behind the last letter, where
    // fewer than eight bytes may be left.
    for (size_t at = 0; at <= base.size(); ++at) {
      const std::string rtf = base.substr(0, at) + insert.rtf + base.substr(at) + "\\par";
      const std::string text = base.substr(0, at) + insert.text + base.substr(at);
      EXPECT_EQ(Body(Doc(rtf)), "<p>" + shown(text) + "</p>\n") << "input: " << rtf;
    }
  }
}

TEST(SafeLinkTarget, OnlyTheSafeSchemesAndRelativeLinks) {
  // The target has to be cleaned before its scheme is judged: browsers drop the tab in
  // "java\tscript:", so a check of the raw text would miss it. Schemes compare without regard to
  // case, but the link keeps the spelling given. Backslashes of a relative path turn into slashes.
  // "c:\windows" is refused because c reads as a scheme that is not on the list, and "//host"
  // because it leads to another site without naming a scheme.
  const struct {
    const char* target;
    const char* link;
    // clang-format off
  } cases[] = {
      {"http://a.b/c", "http://a.b/c"},
      {"HTTPS://a.b", "HTTPS://a.b"},
      {"mailto:me@x.org", "mailto:me@x.org"},
      {"ftp://f", "ftp://f"},
      {"file:///C:/x.txt", "file:///C:/x.txt"},
      {"news:comp.lang", "news:comp.lang"},
      {"#top", "#top"},
      {"pages/other page.html", "pages/other%20page.html"},
      {"sub\\file.htm", "sub/file.htm"},
      {"  http://x  ", "http://x"},
      {"http://x/\xC3\xA9", "http://x/%C3%A9"},
      {"javascript:alert(1)", ""},
      {"JavaScript:alert(1)", ""},
      {" java\tscript:alert(1)", ""},
      {"vbscript:x", ""},
      {"data:text/html,<b>", ""},
      {"//evil.example/x", ""},
      {"c:\\windows", ""},
      {"", ""},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(SafeLinkTarget(c.target), c.link) << c.target;
}

TEST(ReadDocument, PicturesByTheirBytes) {
  Document doc;
  // A device-independent bitmap gets the file header of a BMP: 40-byte
  // header, 1 bit per pixel, two palette entries.
  std::string dib =
      "28000000"
      "01000000"
      "01000000"
      "0100"
      "0100"
      "00000000"
      "04000000"
      "00000000"
      "00000000"
      "00000000"
      "00000000"
      "00000000"
      "ffffff00"
      "80000000";
  // The bitmap is 40 bytes of header, two palette entries of 4 and one row of pixels padded to 4,
  // 52 bytes in all, written as 104 hex digits.
  ASSERT_TRUE(ReadDocument(Doc("{\\pict\\dibitmap0\\picw1\\pich1 " + dib + "}"), &doc, nullptr));
  ASSERT_EQ(doc.pictures.size(), 1u);
  const Picture& bmp = doc.pictures[0];
  EXPECT_EQ(bmp.format, Picture::kBmp);
  // A BMP file header is 14 bytes, so 66 are expected; two hex digits make one byte, hence the
  // division.
  ASSERT_EQ(bmp.bytes.size(), 14u + dib.size() / 2);
  EXPECT_EQ(bmp.bytes.substr(0, 2), "BM");
  // The pixel offset starts at byte 10, low byte first. It depends on the size of the palette, so
  // a fixed 54 would be wrong here: 14 + 40 + 8 = 62, which fits in the one byte compared.
  EXPECT_EQ(static_cast<unsigned char>(bmp.bytes[10]), 14 + 40 + 8) << "offset of the pixels";
  EXPECT_EQ(bmp.widthPx, 1);

  // The expected count says whether the picture is kept and the width what size it gets. Bytes
  // that are not a picture drop it, but an impossible size does not: the picture stays with width
  // 0. The \bin row gives its length, 29, as 20 characters of RTF, 8 bytes of data and the closing
  // brace.
  const struct {
    const char* what;
    std::string pict;
    size_t pictures;
    int width;
    // clang-format off
  } cases[] = {
      {"broken hex", "{\\pict\\pngblip 89504e47zz0d0a1a0a}", 0, 0},
      {"announced PNG that is not one", "{\\pict\\pngblip 00112233}", 0, 0},
      {"binary data", std::string("{\\pict\\pngblip\\bin8 \x89PNG\r\n\x1a\n}", 29), 1, 0},
      {"a 2 GB \\bin in a small file", "{\\pict\\pngblip\\bin2000000000 89}", 0, 0},
      {"0 x 0 announced", "{\\pict\\pngblip\\picwgoal0\\pichgoal0 89504e470d0a1a0a}", 1, 0},
      {"100,000 x 100,000 announced",
       "{\\pict\\pngblip\\picw100000\\pich100000\\picwgoal1500000000\\pichgoal1500000000 "
       "89504e470d0a1a0a}",
       1, 0},
      {"GIF by its bytes", "{\\pict\\wmetafile8 474946383961}", 1, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    ASSERT_TRUE(ReadDocument(Doc(c.pict), &doc, nullptr)) << c.what;
    ASSERT_EQ(doc.pictures.size(), c.pictures) << c.what;
    if (c.pictures) EXPECT_EQ(doc.pictures[0].widthPx, c.width) << c.what;
  }
  // Reads what the last row left in doc, so the GIF row has to stay last. It is announced as a
  // WMF, and the bytes decide.
  EXPECT_EQ(doc.pictures[0].format, Picture::kGif);
}

// Outside bytes: deep nesting, many tables and footnotes in footnotes,
// random mutations of a document with a bit of everything, all in bounded
// time and memory, and always a page.
TEST(ReadDocument, HostileInputGivesABoundedPage) {
  // Nesting this deep would exhaust the stack of a reader that calls itself for each group, so
  // both the reader and the writer have to bound their depth.
  const std::string open(100000, '{'), close(100000, '}');
  // clang-format off
  const std::string cases[] = {
      Doc(open + "\\b deep" + close),
      Doc(open + "deep"),
      Doc("\\itap100000\\intbl x\\nestcell\\nestrow\\cell\\row"),
      Doc(std::string(20000, '{') + "\\footnote" + std::string(20000, '{') + "\\footnote x"),
      Doc("\\trowd" + std::string(100000 / 6, 'x') + "\\clvmgf\\cellx1\\intbl a\\cell\\row"),
  };
  // clang-format on
  for (const std::string& rtf : cases) {
    const auto start = std::chrono::steady_clock::now();
    // Page also expects ReadDocument to succeed, so the input with 100,000 groups left open must
    // still count as a document.
    const std::string html = Page(rtf).html;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(html.find("</html>"), std::string::npos);
    // The page may grow with its input but not faster than in proportion; the fixed 4096 leaves
    // room for the head and the style rules, which a short input would not cover.
    EXPECT_LT(html.size(), 100 * rtf.size() + 4096);
  }
}

TEST(ReadDocument, RandomMutationsReadSafely) {
  // The sample is looked for below the directory in KYX_SOURCE, or below the parent of the working
  // directory when the variable is not set.
  const char* source = std::getenv("KYX_SOURCE");
  std::ifstream in(std::string(source ? source : "..") + "/testdata/rtf_html/must_show.rtf",
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string sample = bytes.str();
  // A missing file also reads as empty. Stopping here keeps the remainder by input.size() below
  // from dividing by zero.
  ASSERT_FALSE(sample.empty());
  // Characters with a meaning in RTF, so that insertions tend to make or break groups, control
  // words and numbers instead of merely adding text.
  static const char kAlphabet[] = "{}\\\\'*0123456789abcdefilnprstux \r\n";
  // A new seed each run covers new inputs over time. It is printed with every failure: putting
  // that number in its place repeats the same sequence of mutations.
  const unsigned seed =
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::mt19937 rng(seed);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int runs = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string input = sample;
    for (int m = 1 + rng() % 16; m > 0; --m) {
      const size_t at = rng() % input.size();
      switch (rng() % 3) {
        case 0: input[at] = static_cast<char>(rng()); break;
        // Erasing takes up to eight bytes, which could empty an input of eight; the check after
        // the switch restores the sample below that size, so the next remainder has a divisor.
        case 1: input.erase(at, 1 + rng() % 8); break;
        default: input.insert(at, 1, kAlphabet[rng() % (sizeof kAlphabet - 1)]); break;
      }
      if (input.size() < 8) input = sample;
    }
    Document doc;
    // The result is ignored on purpose: even when the reader refuses the input, the document it
    // leaves must be one the writer can turn into a page.
    ReadDocument(input, &doc, nullptr);
    const HtmlPage page = WriteHtmlPage(doc, HtmlOptions());
    ASSERT_EQ(page.html.find("<script"), std::string::npos) << "seed " << seed;
    ASSERT_EQ(page.html.find("=\"javascript:"), std::string::npos) << "seed " << seed;
    for (const PictureFile& f : page.pictures)
      ASSERT_EQ(f.name.find_first_of("/\\"), std::string::npos) << "seed " << seed;
    ++runs;
  }
  // Guards against a test that passes because it hardly ran: more than 100 inputs in 1.5 seconds
  // means about 15 ms each at the most on average.
  EXPECT_GT(runs, 100) << "seed " << seed;
}

}  // namespace
}  // namespace rtf

namespace rtf {
namespace {

// Keeps what the writer hands over, block by block; refuses after
// `refuseAfter` blocks.
class BlockCollector : public PageOutput {
 public:
  // With the default the collector never refuses, as no test hands over that many blocks.
  explicit BlockCollector(size_t refuseAfter = SIZE_MAX) : refuseAfter_(refuseAfter) {}
  bool Write(const char* bytes, size_t n) override {
    // Counted before the refusal, so sizes also holds the refused block. That is how a test can
    // see whether the writer called again after a false.
    sizes.push_back(n);
    if (sizes.size() > refuseAfter_) return false;
    page.append(bytes, n);
    return true;
  }
  std::string page;
  std::vector<size_t> sizes;

 private:
  size_t refuseAfter_;
};

// A note of some megabytes: paragraphs, a bullet list, table rows and a
// picture in turn.
std::string LargeNote() {
  // Each of the 6000 rounds ends with \pard, so the list and the table do not run on into the next
  // paragraph. A picture comes in every thousandth round, six in all, enough to compare the order
  // of the picture list.
  std::string body;
  for (int i = 0; i < 6000; ++i) {
    body += "\\pard {\\b bold " + std::to_string(i) + "} plain <text> & {\\i italic}\\par\n";
    body +=
        "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li720 item\\par\\pard\n";
    body += "\\trowd\\cellx2000\\cellx4000\\intbl one\\cell two\\cell\\row\\pard\n";
    if (i % 1000 == 0) body += "{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a0000}\\par\n";
  }
  return Doc(body);
}

TEST(HtmlWriterOutput, HandsOverThePageInBlocksWithTheWholePagesBytes) {
  Document doc;
  ASSERT_TRUE(ReadDocument(LargeNote(), &doc, nullptr));
  HtmlOptions options;
  options.pictureFolder = "note_files";
  const HtmlPage whole = WriteHtmlPage(doc, options);
  // Makes sure the note is long enough to need several blocks; if it shrank, the checks on block
  // sizes below would prove nothing.
  ASSERT_GT(whole.html.size(), 4 * kPageBlockBytes);

  BlockCollector out;
  std::vector<PictureFile> pictures;
  ASSERT_TRUE(WriteHtmlPage(doc, options, &out, &pictures));
  EXPECT_EQ(out.page, whole.html);
  ASSERT_EQ(pictures.size(), whole.pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i].name, whole.pictures[i].name);
    // Both calls got the same document, so the pointers themselves must be equal and not just the
    // pictures behind them.
    EXPECT_EQ(pictures[i].picture, whole.pictures[i].picture);
  }
  // Blocks of about kPageBlockBytes (a paragraph more), never the whole page.
  ASSERT_GT(out.sizes.size(), 4u);
  // Leaves out the last block, which holds the rest of the page and may be of any size. The others
  // are handed over at the first paragraph end after the limit is reached, so they are never
  // smaller than it and larger by a paragraph at most, for which 4096 is ample here.
  for (size_t i = 0; i + 1 < out.sizes.size(); ++i) {
    EXPECT_GE(out.sizes[i], kPageBlockBytes) << "block " << i;
    EXPECT_LT(out.sizes[i], kPageBlockBytes + 4096) << "block " << i;
  }
}

// Formats by the thousand (more than the writer keeps the tags of), each
// used twice: every run gets its own tags both times, and so does every
// paragraph of indents of its own.
TEST(HtmlWriter, ThousandsOfFormatsEachGetTheirTagsEveryTime) {
  // The RTF and its expected HTML come from the same n through two plain functions; lambdas
  // without captures convert to such pointers.
  struct Many {
    const char* what;
    int count;
    std::string (*rtf)(int n);   // the n-th run or paragraph
    std::string (*html)(int n);  // what it becomes
  };
  // clang-format off
  const Many kinds[] = {
      {"bold runs of a size each (in whole points, up to the largest)", 1600,
       [](int n) { return "{\\b\\fs" + std::to_string(2 * (n + 13)) + " w}"; },
       [](int n) { return "<strong><span style=\"font-size:" + std::to_string(n + 13) + "pt;\">w</span></strong>"; }},
      {"paragraphs of indents of their own (in whole points)", 6000,
       [](int n) {
         // Gives each n its own pair: the left indent runs through 1 to 1500 points and the space
         // below goes up by one after each round of them, so 6000 paragraphs have 1500 * 4
         // different formats. The factor 20 turns points into twips.
         return "\\pard\\li" + std::to_string(20 * (n % 1500 + 1)) + "\\sa" + std::to_string(20 * (n / 1500 + 1)) +
                " p\\par";
       },
       [](int n) {
         return "<p style=\"margin-left:" + std::to_string(n % 1500 + 1) + "pt;margin-bottom:" +
                std::to_string(n / 1500 + 1) + "pt;\">p</p>\n";
       }},
  };
  // clang-format on
  for (const Many& kind : kinds) {
    // A paragraph of the body's size that outweighs the others.
    const std::string text(50000, 'b');
    // At \fs24 this text makes 12pt the body's size. The run sizes start at 13pt, so none of them
    // equals it and loses its span.
    std::string rtf = "\\fs24 " + text + "\\par ", html = "<p>" + text + "</p>\n";
    // The second round asks again for formats whose tags the writer may have let go in the
    // meantime, or replaced by those of another format.
    for (int round = 0; round < 2; ++round) {
      std::string rtfRuns, htmlRuns;
      for (int n = 0; n < kind.count; ++n) {
        rtfRuns += kind.rtf(n);
        htmlRuns += kind.html(n);
      }
      // Runs need one paragraph around them, while the paragraphs of the other kind bring their
      // own \par; the first character tells the two apart.
      const bool runs = rtfRuns[0] == '{';
      rtf += runs ? "\\pard " + rtfRuns + "\\par " : rtfRuns;
      html += runs ? "<p>" + htmlRuns + "</p>\n" : htmlRuns;
    }
    const std::string body = Body(Doc(rtf));
    // The four-iterator form stops at the end of the shorter string, so the offset is valid in
    // both for the extracts below. Together with EXPECT_TRUE it keeps a failure from printing two
    // long pages in full.
    const size_t at =
        std::mismatch(body.begin(), body.end(), html.begin(), html.end()).first - body.begin();
    EXPECT_TRUE(body == html) << kind.what << ": the page differs from byte " << at << " on:\n"
                              << body.substr(at, 80) << "\nexpected:\n"
                              << html.substr(at, 80);
  }
}

// A page whose pictures cannot be written leaves them out and names none.
TEST(HtmlWriter, APageWithoutPicturesLeavesThemOut) {
  HtmlOptions options;
  options.pictures = false;
  const HtmlPage page = Page(Doc("{\\b a}{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a0000}"
                                 "{\\pict\\wmetafile8 0100}b\\par"),
                             options);
  EXPECT_NE(page.html.find("<p><strong>a</strong>b</p>"), std::string::npos) << page.html;
  // Page sets the folder to "note_files" even here, so its absence shows that no link was written
  // and not that the folder had no name.
  EXPECT_EQ(page.html.find("note_files"), std::string::npos) << page.html;
  EXPECT_TRUE(page.pictures.empty());
}

TEST(HtmlWriterOutput, AnOutputThatRefusesBytesStopsTheWriting) {
  Document doc;
  ASSERT_TRUE(ReadDocument(LargeNote(), &doc, nullptr));
  // Takes two blocks and refuses the third. The note is known from the test of whole blocks to
  // fill more than four, so there would be more to hand over after the refusal.
  BlockCollector out(2);
  std::vector<PictureFile> pictures;
  EXPECT_FALSE(WriteHtmlPage(doc, HtmlOptions(), &out, &pictures));
  EXPECT_EQ(out.sizes.size(), 3u) << "blocks were handed over after the refusal";
}

// A text longer than one run holds is read as several runs of its format;
// the page shows it as one text, as it would a short one.
TEST(HtmlWriter, ATextLongerThanARunIsOneTextOnThePage) {
  // A hundred characters over the limit, so the text takes exactly two runs, as inlineCount shows.
  // Both have the same format, and the writer must keep the <strong> open from one to the next;
  // closing and reopening it would split the text on the page.
  const std::string text(kMaxRunLength + 100, 'a');
  Document doc;
  ASSERT_TRUE(ReadDocument(Doc("{\\b " + text + "}\\par"), &doc, nullptr));
  ASSERT_EQ(doc.blocks.size(), 1u);
  EXPECT_EQ(doc.blocks[0].paragraph.inlineCount, 2u);
  EXPECT_EQ(Body(Doc("{\\b " + text + "}\\par")), "<p><strong>" + text + "</strong></p>\n");
}

}  // namespace
}  // namespace rtf
