// kyx build MANIFEST.json DB.kyx
#include "grvdll/db_writer.h"
#include "grvdll/sys.h"
#include "host/command.h"
#include "host/manifest.h"

namespace kyxhost {

int Cmd_build(CommandContext& ctx) {
  const std::vector<std::string>& args = ctx.Operands(2, 2);
  // The database would replace the manifest (the source files are the
  // writer's to check).
  if (grv::sys::SameFile(grv::sys::ToNativePath(args[0]), grv::sys::ToNativePath(args[1])))
    throw CommandError("cannot write the database " + args[1] +
                       ": it is the manifest; nothing written");
  grv::DbWriter db;
  BuildFromManifestFile(args[0], &db);
  db.Write(args[1]);
  return 0;
}

}  // namespace kyxhost
