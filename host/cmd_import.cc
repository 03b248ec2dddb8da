// kyx import FOLDER DB.kyx
#include "grvdll/db_writer.h"
#include "host/command.h"
#include "host/folder_import.h"

namespace kyxhost {

int Cmd_import(CommandContext& ctx) {
  const std::vector<std::string>& args = ctx.Operands(2, 2);
  grv::DbWriter db;
  ImportReport report = ImportFolder(args[0], &db);
  // Warnings go to the error stream even with -q, and before the check for items, so that a run
  // that then fails still tells what was skipped.
  for (const std::string& warning : report.warnings) ctx.err << "kyx: import: " << warning << "\n";
  if (report.items == 0)
    throw CommandError("nothing to import from " + args[0] +
                       ": it holds no sub-folder (each sub-folder is an item; files directly in "
                       "it belong to none); nothing written");
  // Reached only with at least one item. The path is first used here, so the error above leaves a
  // database already there as it was.
  db.Write(args[1]);
  if (ctx.verbosity != Verbosity::kQuiet)
    ctx.out << "imported " << report.items << " items and " << report.files << " attachments into "
            << args[1] << "\n";
  return 0;
}

}  // namespace kyxhost
