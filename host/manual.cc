/*
 * Turns the command and option tables into two texts, a man page and a bash completion script, by
 * appending strings. ManualPage passes table text through RoffText before setting it between fixed
 * markup. BashCompletion first gathers the tables into word lists and case arms, then pastes these
 * into a fixed script. The script needs bare words where the tables hold usage text, so two small
 * helpers pull those out. Nothing is kept between calls.
 */
#include "host/manual.h"

#include <sstream>

namespace kyxhost {
namespace {

std::string Roff(const std::string& text) { return RoffText(text); }

// The words a value placeholder offers: "ok|cancel" -> "ok cancel"; empty
// when it names no fixed words.
std::string ValueWords(const std::string& value) {
  // The bar alone decides: "DIR" gives an empty string, which BashCompletion takes as no words to
  // offer.
  if (value.find('|') == std::string::npos) return "";
  std::string words = value;
  for (char& c : words)
    if (c == '|') c = ' ';
  return words;
}

// "list | get NAME | set NAME VALUE" -> "list get set": the actions of a
// command whose arguments are alternatives.
std::string FirstWordsOfAlternatives(const std::string& args) {
  // A separator needs a blank on both sides, so "MANIFEST.json DB.kyx" or a bare "a|b" gives
  // nothing and the command gets no case arm.
  if (args.find(" | ") == std::string::npos) return "";
  std::string words;
  std::istringstream in(args);
  std::string word;
  // True at the start and after each bar. In "get NAME | set NAME VALUE" this picks get and set
  // and passes over NAME and VALUE.
  bool atStart = true;
  while (in >> word) {
    if (word == "|") {
      atStart = true;
      continue;
    }
    if (atStart) words += (words.empty() ? "" : " ") + word;
    atStart = false;
  }
  return words;
}

}  // namespace

// Example: ".kyx a-b" becomes "\&.kyx a\-b". Double quotes pass through unchanged, which matters
// where ManualPage puts the result inside a quoted macro argument.
std::string RoffText(const std::string& text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // roff reads a leading dot or quote as a request; the zero-width "\&" in front makes it plain
    // text. The first character counts as a line start even if the caller appends it mid-line,
    // where the mark prints nothing.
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

// The name and summary of a row must not be null, while null args count as empty.
// exportDescription has to end with a newline, because the ".SS" request appended right after it
// must begin a line.
std::string ManualPage(const std::vector<CommandRow>& commands,
                       const std::string& exportDescription,
                       const std::vector<OptionText>& exportOptions, const std::string& version) {
  std::string page;
  page += ".TH KYX 1 \"\" \"Webloom " + Roff(version) + "\" \"User Commands\"\n";
  page += ".SH NAME\nkyx \\- build notes databases and export them as websites through the "
          "Webloom add\\-on\n";
  page += ".SH SYNOPSIS\n.B kyx\n.I command\n.RI [ arguments ]\n.br\n.B kyx \\-\\-help\n"
          ".br\n.B kyx \\-\\-version\n";
  page += ".SH DESCRIPTION\n"
          "kyx stands in for the notes application that hosts the Webloom add\\-on: it makes\n"
          "and inspects databases (.kyx files) with the storage engine stand\\-in, and loads\n"
          "the add\\-on to export a database as a static website, answering what the add\\-on\n"
          "asks as the application and its user would.\n"
          "It finds the add\\-on (kyx2web) and the engine (grvdll) beside itself or, when\n"
          "installed, in the library folder ../lib/webloom next to its own folder.\n";
  page += ".SH COMMANDS\n";
  for (const CommandRow& c : commands) {
    // .BI sets its arguments in turn bold and italic and joins them without a space, hence the
    // blank inside the first pair of quotes. The quotes also keep args of several words together
    // as one argument.
    page += ".TP\n.BI \"kyx " + Roff(c.name) + " \" \"" + Roff(c.args ? c.args : "") + "\"\n";
    page += Roff(c.summary) + ".\n";
  }
  page += ".SH EXPORT\n.B kyx export\n.I DB.kyx\n.RI [ options ]\n.PP\n";
  page += Roff(exportDescription);
  page += ".SS Options\n";
  for (const OptionText& o : exportOptions) {
    page += ".TP\n";
    // A flag has no value to set in italics, so it takes plain .B.
    page += o.value.empty() ? ".B " + Roff(o.name) + "\n"
                            : ".BI \"" + Roff(o.name) + " \" \"" + Roff(o.value) + "\"\n";
    page += Roff(o.help) + "\n";
  }
  page += ".SH FILES\n"
          ".TP\n.I $XDG_CONFIG_HOME/zorbelsoft/kyxedit.settings\n"
          "the add\\-on's settings (XDG_CONFIG_HOME defaults to ~/.config); see\n.B kyx settings\n"
          ".TP\n.I ../lib/webloom/kyx2web.so\\fR, \\fP../lib/webloom/grvdll.so\n"
          "the add\\-on and the storage engine stand\\-in of an installed kyx, relative to its\n"
          "own folder\n";
  page += ".SH EXIT STATUS\n0 when the command succeeded, 1 when it stopped or failed, 2 on a "
          "usage error.\n";
  page += ".SH SEE ALSO\nThe README in /usr/share/doc/webloom.\n";
  return page;
}

std::string BashCompletion(const std::vector<CommandRow>& commands,
                           const std::vector<OptionText>& exportOptions) {
  std::string names, actions, options, folderOptions, fileOptions, wordCases;
  for (const CommandRow& c : commands) {
    names += std::string(names.empty() ? "" : " ") + c.name;
    const std::string words = FirstWordsOfAlternatives(c.args ? c.args : "");
    // One arm for the second word, such as "settings) ... list get set". Its return keeps the
    // script from going on to the export part.
    if (!words.empty())
      actions += std::string("    ") + c.name + ") COMPREPLY=($(compgen -W \"" + words +
                 "\" -- \"$cur\")); return ;;\n";
  }
  for (const OptionText& o : exportOptions) {
    options += (options.empty() ? "" : " ") + o.name;
    // Joined with "|" because the names become one case pattern, as in "--out|--other)". The value
    // must be exactly DIR or FILE to count.
    if (o.value == "DIR") folderOptions += (folderOptions.empty() ? "" : "|") + o.name;
    if (o.value == "FILE") fileOptions += (fileOptions.empty() ? "" : "|") + o.name;
    const std::string words = ValueWords(o.value);
    if (!words.empty())
      wordCases += "      " + o.name + ") COMPREPLY=($(compgen -W \"" + words +
                   "\" -- \"$cur\")); return ;;\n";
  }
  // Order matters in the script: the word position is tested first, then the word before the
  // cursor, and option names come last, so a value that an option expects wins over the option
  // list. With "-o default", bash falls back to file names when nothing matches, which covers the
  // database argument.
  std::string script =
      "# bash completion for kyx, made by kyx --print-completion from kyx's own tables.\n"
      "_kyx() {\n"
      "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      "  COMPREPLY=()\n"
      "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
      "    COMPREPLY=($(compgen -W \"" + names + " --help --version\" -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  if [ \"$COMP_CWORD\" -eq 2 ]; then\n"
      "    case \"${COMP_WORDS[1]}\" in\n" + actions +
      "    esac\n"
      "  fi\n"
      "  [ \"${COMP_WORDS[1]}\" = export ] || return\n"
      "  case \"$prev\" in\n";
  // Without this test an empty list would leave an arm with no pattern, a syntax error in bash.
  if (!folderOptions.empty())
    script += "    " + folderOptions + ") COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
  if (!fileOptions.empty())
    script += "    " + fileOptions + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
  script += wordCases;
  script +=
      "  esac\n"
      "  if [[ \"$cur\" == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"" + options + "\" -- \"$cur\"))\n"
      "  fi\n"
      "}\n"
      "complete -o default -F _kyx kyx\n";
  return script;
}

}  // namespace kyxhost
