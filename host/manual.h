// The manual page kyx(1) and the bash completion of kyx, made from the
// tables that kyx itself runs on: the command table of main.cc and the
// option table of kyx export (cmd_export.h), so that --help, the manual and
// the completion never tell different stories. The build runs the hidden
// "kyx --print-man" and "kyx --print-completion" to write them.
#pragma once
#include <string>
#include <vector>

namespace kyxhost {

struct CommandRow {
  const char* name;     // "build"
  const char* args;     // "MANIFEST.json DB.kyx"
  const char* summary;  // "create a database from a manifest"
};

// One option of kyx export as the help text lists it.
struct OptionText {
  std::string name;   // "--out"
  std::string value;  // "DIR"; empty for a flag
  std::string help;
};

// The page in man(7) markup: the commands, then kyx export with its
// description (as --help words it) and options; version is the project's.
std::string ManualPage(const std::vector<CommandRow>& commands,
                       const std::string& exportDescription,
                       const std::vector<OptionText>& exportOptions, const std::string& version);

// A bash script defining the completion of kyx: the commands, the actions of
// kyx settings, and kyx export's options with their values (folders after a
// DIR option, files after a FILE option, the words of an "a|b" value).
std::string BashCompletion(const std::vector<CommandRow>& commands,
                           const std::vector<OptionText>& exportOptions);

// Text for the body of a man page: backslashes, hyphens and the dots and
// quotes that begin a line escaped.
std::string RoffText(const std::string& text);

}  // namespace kyxhost
