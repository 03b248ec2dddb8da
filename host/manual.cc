/*
 * Builds the texts kyx prints about itself from the command, setting and option tables: plain
 * help, the roff source of the manual page, and a bash completion script. Each public function
 * assembles one string and changes no shared state. Table texts are plain, so the manual passes
 * them through RoffText, while the two prepared sections are roff already and are appended
 * unchanged. The completion reads its words out of the argument and value placeholders of the same
 * tables, so the wording of a placeholder matters there.
 */
#include "host/manual.h"

#include <sstream>

#include "textops/ascii.h"

namespace kyxhost {
namespace {

std::string Roff(const std::string& text) { return RoffText(text); }

// The options every command takes besides its own.
// clang-format off
const OptionText kGlobalOptions[] = {
    {"-h, --help", "", "print the help of the command and exit (kyx help COMMAND does too)"},
    {"-q, --quiet", "", "print errors only"},
    {"-v, --verbose", "", "print everything kyx sees (kyx export: the options dialog's fields "
                          "and every message box with its answer)"},
};
// clang-format on

// clang-format off
const OptionText kTopOptions[] = {
    {"-h, --help", "", "print the help of the command and exit (kyx help COMMAND does too)"},
    {"-V, --version", "", "print the version"},
    {"-q, --quiet", "", "print errors only"},
    {"-v, --verbose", "", "print everything kyx sees (kyx export: the options dialog's fields "
                          "and every message box with its answer)"},
};
// clang-format on

// The words of text filled into lines of at most width columns, each
// beginning with indent.
std::string Wrapped(const std::string& text, const std::string& indent, size_t width = 80) {
  // The line starts as the bare indent, so comparing its length with the indent's tells whether it
  // holds a word yet. Reading with >> drops the spacing and line breaks of the text.
  std::string out, line = indent;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    // The 1 is the space before the word: at width 80 a line of 74 takes a word of 5 (74 + 1 + 5 =
    // 80) but not one of 6. A line without a word is not broken, so a word longer than the width
    // gets a line of its own, unsplit.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + word;
  }
  return out + line + "\n";
}

// Takes a pointer range so that both the constant arrays and a command's vector of options can be
// listed.
std::string OptionList(const OptionText* begin, const OptionText* end) {
  std::string text;
  for (const OptionText* o = begin; o != end; ++o)
    text += "  " + o->name + (o->value.empty() ? "" : " " + o->value) + "\n" +
            Wrapped(o->help, "      ");
  return text;
}

// The words a value placeholder offers: "ok|cancel" -> "ok cancel"; empty
// when it names no fixed words.
std::string ValueWords(const std::string& value) {
  // Placeholders such as DIR and FILE have no bar and give nothing here; BashCompletion handles
  // those two itself.
  if (value.find('|') == std::string::npos) return "";
  std::string words = value;
  for (char& c : words)
    if (c == '|') c = ' ';
  return words;
}

// "list | get NAME | set NAME VALUE" -> "list get set": the actions of a
// command whose arguments are alternatives.
std::string FirstWordsOfAlternatives(const std::string& args) {
  // The bar must have spaces around it: one inside a word, as in ok|cancel, separates the values
  // of one argument and does not make alternatives.
  if (args.find(" | ") == std::string::npos) return "";
  std::string words;
  std::istringstream in(args);
  std::string word;
  bool atStart = true;
  while (in >> word) {
    if (word == "|") {
      atStart = true;
      continue;
    }
    // Only the first word of all or the one right after a bar is taken: from "get NAME" comes get,
    // and NAME is passed over because atStart is false by then.
    if (atStart) words += (words.empty() ? "" : " ") + word;
    atStart = false;
  }
  return words;
}

// Paragraphs of plain text (blank lines between) as man(7) paragraphs.
std::string RoffParagraphs(const std::string& text) {
  std::string out, paragraph;
  std::istringstream in(text);
  std::string line;
  // Doing nothing for an empty paragraph keeps repeated or trailing blank lines from producing a
  // .PP without text.
  auto flush = [&] {
    if (!paragraph.empty()) out += ".PP\n" + Roff(paragraph);
    paragraph.clear();
  };
  while (std::getline(in, line)) {
    if (line.empty()) {
      flush();
      continue;
    }
    // The line break is kept so that the macro after the paragraph starts a line, as roff
    // requires.
    paragraph += line + "\n";
  }
  // The last paragraph may have no blank line after it that would write it out.
  flush();
  return out;
}

std::string RoffOption(const OptionText& o) {
  // .TP takes the next line as the tag and what follows as the indented body, so the option must
  // come first, on one line.
  std::string text = ".TP\n";
  // .BI sets its arguments in bold and italic by turns and joins them without a space, hence the
  // space inside the first quotes: --x with the value DIR gives .BI "\-\-x " "DIR".
  text += o.value.empty() ? ".B " + Roff(o.name) + "\n"
                          : ".BI \"" + Roff(o.name) + " \" \"" + Roff(o.value) + "\"\n";
  return text + Roff(o.help) + "\n";
}

// How kyx build reads a manifest, for the manual page.
const char kManifestFormat[] = R"(.SH MANIFEST FORMAT
A manifest is a JSON file that describes a database for
.BR "kyx build" .
Its top level is an object with these keys, each optional:
.TP
.B items
the top\-level items, an array of item objects, in the order the tree shows them.
.TP
.B links
the item links, an array of pairs of item paths:
.RB [ \(dq\e\eOrganizer\e\edata\e\eHome\(dq ,
.BR \(dq\e\eOrganizer\e\edata\e\eTravel\(dq ]
links Home to Travel (in JSON a backslash is written twice). The add\-on shows the
items an item is linked to in the Related Items menu of its page.
.TP
.B linksText
the raw text of the item\-links file instead of
.BR links :
one link a line, two item paths separated by
.BR <::> .
.TP
.B locked
.B true
for a database that is locked; the add\-on does not export it.
.SS Items
An item object has these keys:
.TP
.B name
the name of the item's folder in the database (required). It is not shown; it
forms the item's path: a top\-level item Home is \(dq\eOrganizer\edata\eHome\(dq,
its sub\-item Projects \(dq\eOrganizer\edata\eHome\eProjects\(dq. Names must not
be empty, \(dq.\(dq or \(dq..\(dq, must not hold slashes or backslashes, and the
names in one folder must differ in more than letter case.
.TP
.B hint
the title of the item: what the tree, the outline and the headline of the page
show. An item without a hint is shown as \(dqUntitled\(dq.
.TP
.B items
the sub\-items, an array of item objects, in order.
.TP
.B files
the item's files, an array of file objects, in order.
.TP
.BR attr ", " appattr
the entry's attribute bits and application attributes (numbers, default 0).
An item or a file whose
.B attr
is exactly 4 is hidden: it is not exported and does not count as a sub\-item.
.TP
.B time
the time of the entry: \(dqYYYY\-MM\-DD\(dq, optionally followed by
\(dq HH:MM\(dq or \(dq HH:MM:SS\(dq (or with a \(dqT\(dq between); default the
time of the build.
.SS Files
A file object has a
.B name
(required) and either a
.B source
(a path relative to the manifest's folder, whose bytes the database takes) or
.B text
(the file's bytes inline); besides those
.BR hint ,
.BR attr ,
.B appattr
and
.B time
as for items (a file's time defaults to its source's modification time).
What a file is to the add\-on follows from its name:
.TP
.B notes
the file named
.B _~_~_notes.rtf
is the item's note, in RTF; the item's page is the note, with its formatting
(the setting LoomwebKeepRTFFormatting, \-\-word) or as plain text with its web
addresses made links (\-\-no\-word).
.TP
.B web pages and pictures
an item without a note whose files include one with an extension of the setting
BrowseWebFileExts (.html, .htm, .jpg, .gif, .png and more; the first extension of
that list that any file has wins, then the first such file) is a web page or
picture item: a web page is the item's page, and the pictures and other files it
refers to (src, href and background attributes) go beside it; a picture
(a .jpg, .gif or .png file) gets a picture\-frame page that shows it under the item's title with
the file's hint (the setting PhotoFrameEnabled). A file with
bit 0 of
.B appattr
set is kept in the database only: the item gets no page from it.
.TP
.B attachments
every other file is an attachment: it is copied into the site, and the
Attachments menu of the item's page links it.
.SS Example
.nf
{ "items": [
    { "name": "Home", "hint": "Home",
      "files": [ { "name": "_~_~_notes.rtf", "source": "home.rtf" },
                 { "name": "plan.txt", "text": "1. dig" } ],
      "items": [
        { "name": "Photos", "hint": "Tomato harvest",
          "files": [ { "name": "tomato.png", "source": "tomato.png",
                       "hint": "Tomatoes in July" } ] } ] } ],
  "links": [ ["\e\eOrganizer\e\edata\e\eHome",
              "\e\eOrganizer\e\edata\e\eHome\e\ePhotos"] ] }
.fi
)";

}  // namespace

// Escapes plain text character by character: a backslash becomes \e, which prints one, and a
// hyphen becomes \-, which prints a minus sign. Text that is already roff must not go through
// here, since its own escapes would then be printed as text.
std::string RoffText(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // A line beginning with a dot or an apostrophe is a request to roff; the zero-width \& in
    // front makes it text. The start of the string counts as a line start, and the \& prints
    // nothing if the caller puts the text in mid-line.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    lineStart = c == '\n';
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// The summary is stored without its full stop, which is added here. The description is printed as
// it stands, not wrapped, so it has to bring its own line breaks, the last one included. Empty
// sections are left out together with their headings.
std::string CommandHelp(const CommandDoc& c) {
  std::string text = "usage: kyx " + c.name + (c.args.empty() ? "" : " " + c.args) + "\n\n" +
                     Wrapped(c.summary + ".", "");
  if (!c.description.empty()) text += "\n" + c.description;
  if (!c.options.empty())
    text += "\noptions:\n" + OptionList(c.options.data(), c.options.data() + c.options.size());
  text += "\noptions of every command:\n" +
          OptionList(std::begin(kGlobalOptions), std::end(kGlobalOptions));
  if (!c.examples.empty()) {
    text += "\nexamples:\n";
    for (const ExampleText& e : c.examples)
      text += "  " + e.command + "\n" + Wrapped(e.what, "      ");
  }
  return text;
}

std::string GeneralHelp(const std::vector<CommandDoc>& commands) {
  std::string text = "usage: kyx [options] COMMAND ARGUMENTS\n\ncommands:\n";
  // The summary is not wrapped here: after six columns of indent, one longer than 74 characters
  // runs past column 80.
  for (const CommandDoc& c : commands)
    text += "  kyx " + c.name + " " + c.args + "\n      " + c.summary + "\n";
  text += "\noptions:\n" + OptionList(std::begin(kTopOptions), std::end(kTopOptions));
  text +=
      "\n'kyx help COMMAND' or 'kyx COMMAND --help' prints the help of a command; the\n"
      "manual page kyx(1) has all of it. Numbers are decimal, or hexadecimal with 0x.\n"
      "Exit status: 0 done, 1 failed or stopped, 2 usage error.\n";
  return text;
}

// What names become on disk and in links, and what a database written in
// another encoding gives.
const char kNamesInTheSite[] = R"(.SH "NAMES IN THE SITE"
The site's own files (index.html, the fixed pictures, every name beginning with
kyx2web_) are named first; an item's page, picture or attachment that would take
one gets the next free name. Attachments keep their names for the reader: the
Attachments menu shows the name the file has in the item and a saved copy gets
it back, also where the file had to be written under a name of its own.
.PP
On Linux the database's texts are taken as UTF\-8. On Windows they are text of the
system's ANSI code page, as the host stores them; files are created under the
Unicode form of their names and linked as percent\-encoded UTF\-8, and the search
finds title words of every script the code page holds. A database whose texts
were written in another encoding (on a machine with another code page, or as
UTF\-8 on Windows) is read as if it were in this machine's code page: names show
other letters (a UTF\-8 accented letter shows as two letters under windows\-1252)
and the files are created under those letters, but files and links still agree
and nothing is lost. Export on a machine whose code page the texts are in to get
the right names.
)";

std::string ManualPage(const std::vector<CommandDoc>& commands,
                       const std::vector<SettingDoc>& settings, const std::string& version) {
  // Macros count only at the start of a line, so each piece appended here ends in a line break.
  // Literal roff has its escapes written in place; what comes from the tables goes through Roff.
  std::string page;
  // The date is given as empty quotes so that the arguments after it keep their places.
  page += ".TH KYX 1 \"\" \"Webloom " + Roff(version) + "\" \"User Commands\"\n";
  page +=
      ".SH NAME\nkyx \\- build notes databases and export them as websites through the "
      "Webloom add\\-on\n";
  page +=
      ".SH SYNOPSIS\n.B kyx\n.RI [ options ]\n.I command\n.RI [ arguments ]\n.br\n"
      ".B kyx help\n.RI [ command ]\n.br\n.B kyx \\-\\-version\n";
  page +=
      ".SH DESCRIPTION\n"
      "kyx stands in for the notes application that hosts the Webloom add\\-on: it makes\n"
      "and inspects databases (.kyx files) with the storage engine stand\\-in, and loads\n"
      "the add\\-on to export a database as a static website, answering what the add\\-on\n"
      "asks as the application and its user would.\n"
      "Every command finds the add\\-on (kyx2web) and the engine (grvdll) beside kyx or,\n"
      "when installed, in the library folder ../lib/webloom next to its own folder.\n"
      ".PP\nErrors are one line on standard error, \\(lqkyx: what failed: why\\(rq, with\n"
      "the file and the system's words; a usage error says which help to read.\n";
  page +=
      ".SH OPTIONS\nThese go before the command; \\-h, \\-q and \\-v also among its arguments.\n";
  for (const OptionText& o : kTopOptions) page += RoffOption(o);
  page += ".SH COMMANDS\n";
  for (const CommandDoc& c : commands)
    page += ".TP\n.BI \"kyx " + Roff(c.name) + " \" \"" + Roff(c.args) + "\"\n" + Roff(c.summary) +
            ".\n";
  for (const CommandDoc& c : commands) {
    std::string heading = "KYX " + c.name;
    // Upper case has to come before Roff: done afterwards, it would turn an escape such as \e into
    // \E, a different one.
    for (char& ch : heading) ch = textops::AsciiUpper(ch);
    page += ".SH \"" + Roff(heading) + "\"\n.B kyx " + Roff(c.name) + "\n";
    if (!c.args.empty()) page += ".I \"" + Roff(c.args) + "\"\n";
    page += ".PP\n" + Roff(c.summary) + ".\n" + RoffParagraphs(c.description);
    if (!c.options.empty()) {
      page += ".SS Options\n";
      for (const OptionText& o : c.options) page += RoffOption(o);
    }
    if (!c.examples.empty()) {
      page += ".SS Examples\n";
      for (const ExampleText& e : c.examples)
        page += ".TP\n.B \"" + Roff(e.command) + "\"\n" + Roff(e.what) + "\n";
    }
  }
  // This is roff with its own headings; Roff would turn its macros into printed text.
  page += kManifestFormat;
  // The \e written by hand prints the backslash after the registry root, and Roff does the same
  // for those in the key. The closing bracket continues that line, so the dot after it is printed
  // and not read as a request.
  page +=
      ".SH SETTINGS\n"
      "The add\\-on keeps its choices between exports in the current user's settings\n"
      "store (on Linux the file below, on Windows the registry key\n"
      "HKEY_CURRENT_USER\\e" +
      Roff("SOFTWARE\\ZORBELSOFT\\KYXEDIT") +
      ").\n"
      ".B kyx settings list\nshows what is stored;\n.B kyx export\n"
      "options set them for one export (with \\-\\-save for later ones too). Flags are\n"
      "the integers 1 (on) and 0 (off).\n";
  // The meaning is stored without a full stop, and the kyx export option is added in brackets only
  // for a setting that has one.
  for (const SettingDoc& s : settings) {
    page += ".TP\n.B " + Roff(s.name) + "\n" + Roff(s.type) + ", default " + Roff(s.defaultValue) +
            ": " + Roff(s.meaning) +
            (s.options.empty() ? "" : " (kyx export " + Roff(s.options) + ")") + ".\n";
  }
  page += kNamesInTheSite;
  // In the line with the two libraries, \fR sets the comma upright and \fP goes back to the
  // italics of .I.
  page +=
      ".SH FILES\n"
      ".TP\n.I $XDG_CONFIG_HOME/zorbelsoft/kyxedit.settings\n"
      "the add\\-on's settings (XDG_CONFIG_HOME defaults to ~/.config); see\n.B kyx settings\n"
      ".TP\n.I ../lib/webloom/kyx2web.so\\fR, \\fP../lib/webloom/grvdll.so\n"
      "the add\\-on and the storage engine stand\\-in of an installed kyx, relative to its\n"
      "own folder\n";
  page +=
      ".SH EXIT STATUS\n0 when the command succeeded, 1 when it stopped or failed, 2 on a "
      "usage error.\n";
  page += ".SH SEE ALSO\nThe README in /usr/share/doc/webloom.\n";
  return page;
}

std::string BashCompletion(const std::vector<CommandDoc>& commands) {
  // One pass over the commands fills these pieces, which are word lists, shell patterns or
  // finished branches of a case statement; the script below puts each in its place.
  std::string names, actions, optionCases, folderOptions, fileOptions, wordCases;
  for (const CommandDoc& c : commands) {
    names += (names.empty() ? "" : " ") + c.name;
    const std::string words = FirstWordsOfAlternatives(c.args);
    // Only a command whose arguments are alternatives gets a branch for the second word: "list |
    // get NAME" offers list and get.
    if (!words.empty())
      actions += "    " + c.name + ") COMPREPLY=($(compgen -W \"" + words +
                 "\" -- \"$cur\")); return ;;\n";
    // The list starts with --help because every command takes it; the loop skips an entry of that
    // name so that it is not listed twice.
    std::string options = "--help";
    for (const OptionText& o : c.options) {
      if (o.name == "--help") continue;
      options += " " + o.name;
      // Option names are joined with bars into one shell pattern, such as --a|--b, and an option
      // that several commands share is entered once.
      if (o.value == "DIR" && folderOptions.find(o.name) == std::string::npos)
        folderOptions += (folderOptions.empty() ? "" : "|") + o.name;
      if (o.value == "FILE" && fileOptions.find(o.name) == std::string::npos)
        fileOptions += (fileOptions.empty() ? "" : "|") + o.name;
      const std::string values = ValueWords(o.value);
      if (!values.empty())
        wordCases += "    " + o.name + ") COMPREPLY=($(compgen -W \"" + values +
                     "\" -- \"$cur\")); return ;;\n";
    }
    // This branch sets the shell variable that the end of the script reads when the word being
    // typed begins with a dash.
    optionCases += "    " + c.name + ") options=\"" + options + "\" ;;\n";
  }
  // Position decides first: word 1 completes to a command, word 2 to an action where the command
  // has them. Then the previous word is tried, so an option's value is completed before option
  // names are considered. When COMPREPLY stays empty, complete -o default falls back to the
  // shell's own completion of file names.
  std::string script =
      "# bash completion for kyx, made by kyx --print-completion from kyx's own tables.\n"
      "_kyx() {\n"
      "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\" options=\n"
      "  COMPREPLY=()\n"
      "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
      "    COMPREPLY=($(compgen -W \"" +
      names +
      " --help --version\" -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  if [ \"$COMP_CWORD\" -eq 2 ]; then\n"
      "    case \"${COMP_WORDS[1]}\" in\n" +
      actions + "    help) COMPREPLY=($(compgen -W \"" + names +
      "\" -- \"$cur\")); return ;;\n"
      "    esac\n"
      "  fi\n"
      "  case \"$prev\" in\n";
  // With no such option the branch would have an empty pattern, which the shell rejects as a
  // syntax error.
  if (!folderOptions.empty())
    script += "    " + folderOptions + ") COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
  if (!fileOptions.empty())
    script += "    " + fileOptions + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
  script += wordCases;
  script +=
      "  esac\n"
      "  case \"${COMP_WORDS[1]}\" in\n" +
      optionCases +
      "  esac\n"
      "  if [[ \"$cur\" == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$options --quiet --verbose\" -- \"$cur\"))\n"
      "  fi\n"
      "}\n"
      "complete -o default -F _kyx kyx\n";
  return script;
}

}  // namespace kyxhost
