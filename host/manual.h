// What kyx says about itself: the help of each command (kyx CMD --help,
// kyx help CMD), the general help, the manual page kyx(1) and the bash
// completion of kyx, all made from the one table of commands that kyx runs
// on (commands.h), with kyx export's options from its option table
// (export_options.h) and the add-on's settings with their defaults, so that
// --help, the manual and the completion never tell different stories. The
// build runs the hidden "kyx --print-man" and "kyx --print-completion" to
// write the page and the completion.
#pragma once
#include <string>
#include <vector>

namespace kyxhost {

// One option of a command as its help lists it.
struct OptionText {
  std::string name;   // "--out"
  std::string value;  // "DIR"; empty for a flag
  std::string help;
};

struct ExampleText {
  std::string command;  // "kyx tree notes.kyx"
  std::string what;     // what it does, one sentence
};

// Everything the help and the manual say about one command.
struct CommandDoc {
  std::string name;         // "build"
  std::string args;         // "MANIFEST.json DB.kyx"
  std::string summary;      // "create a database from a manifest"
  std::string description;  // lines ending in "\n"; may be empty
  std::vector<OptionText> options;
  std::vector<ExampleText> examples;
};

// One value of the add-on's settings store.
struct SettingDoc {
  std::string name;          // "LoomwebAboveBelow"
  std::string type;          // "string", "integer", "flag"
  std::string defaultValue;  // as kyx settings list shows it
  std::string meaning;
  std::string options;  // the kyx export options that set it; may be empty
};

// kyx CMD --help: usage, description, options (help wrapped at 80
// columns), the options every command takes, examples.
std::string CommandHelp(const CommandDoc& command);
// kyx --help: every command with its arguments and summary, the global
// options.
std::string GeneralHelp(const std::vector<CommandDoc>& commands);

// The page in man(7) markup: a section per command with its options and
// examples, the manifest format of kyx build, the settings with their
// meaning and defaults; version is the project's.
std::string ManualPage(const std::vector<CommandDoc>& commands,
                       const std::vector<SettingDoc>& settings, const std::string& version);

// A bash script defining the completion of kyx: the commands, the actions of
// kyx settings, each command's options and their values (folders after a
// DIR option, files after a FILE option, the words of an "a|b" value).
std::string BashCompletion(const std::vector<CommandDoc>& commands);

// Text for the body of a man page: backslashes, hyphens and the dots and
// quotes that begin a line escaped.
std::string RoffText(const std::string& text);

}  // namespace kyxhost
