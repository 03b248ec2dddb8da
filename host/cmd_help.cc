// kyx help [COMMAND]: the list of commands, or the help of one.
#include "host/commands.h"

namespace kyxhost {

int Cmd_help(CommandContext& ctx) {
  const std::vector<std::string>& args = ctx.Operands(0, 1);
  if (args.empty()) {
    ctx.out << GeneralHelp(CommandDocs());
    return 0;
  }
  const CommandEntry* command = FindCommand(args[0]);
  if (!command) throw UnknownCommand(args[0]);
  ctx.out << CommandHelp(command->doc);
  return 0;
}

}  // namespace kyxhost
