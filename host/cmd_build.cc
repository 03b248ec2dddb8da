// kyx build MANIFEST.json DB.kyx
#include "grvdll/db_writer.h"
#include "host/command.h"
#include "host/manifest.h"

namespace kyxhost {

int Cmd_build(CommandContext& ctx) {
  const std::vector<std::string>& args = ctx.Operands(2, 2);
  grv::DbWriter db;
  BuildFromManifestFile(args[0], &db);
  db.Write(args[1]);
  return 0;
}

}  // namespace kyxhost
