// The commands of kyx, one row each: what the help, the manual page and the
// completion say about it (manual.h) and the function that runs it. main.cc
// runs the table; a command is one file cmd_NAME.cc and one row here.
#pragma once
#include <string>
#include <vector>

#include "host/command.h"
#include "host/manual.h"

namespace kyxhost {

struct CommandEntry {
  CommandDoc doc;
  int (*run)(CommandContext&);
};

// In the order of the help.
const std::vector<CommandEntry>& CommandTable();
// The row of a command; null when there is none of that name.
const CommandEntry* FindCommand(const std::string& name);
std::vector<CommandDoc> CommandDocs();

// The add-on's settings with their type, default, meaning and the export
// options that set them. Throws CommandError for a setting the table has
// no meaning for, so that the manual never leaves one out.
std::vector<SettingDoc> SettingDocs();

}  // namespace kyxhost
