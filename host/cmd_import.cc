// kyx import FOLDER DB.kyx
#include "grvdll/db_writer.h"
#include "host/command.h"
#include "host/folder_import.h"

namespace kyxhost {

int Cmd_import(CommandContext& ctx) {
  const std::vector<std::string>& args = ctx.Operands(2, 2);
  grv::DbWriter db;
  ImportReport report = ImportFolder(args[0], &db);
  // Warnings go to the error stream only: the database is still written and the status stays 0.
  for (const std::string& warning : report.warnings) ctx.err << "kyx import: " << warning << "\n";
  // Runs after the import has returned, so an exception from ImportFolder skips the write.
  db.Write(args[1]);
  ctx.out << "imported " << report.items << " items and " << report.files << " attachments into "
          << args[1] << "\n";
  return 0;
}

}  // namespace kyxhost
