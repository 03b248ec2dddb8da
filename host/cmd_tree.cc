// kyx tree DB.kyx [FOLDER] [--offset N], through the engine that every
// command finds (library_folder.h).
#include "grvdll/engine_library.h"
#include "grvdll/host_layout.h"
#include "host/command.h"
#include "host/error_words.h"
#include "host/library_folder.h"
#include "host/tree_print.h"

namespace kyxhost {

int Cmd_tree(CommandContext& ctx) {
  std::string offsetText = "0";
  // Must come before Operands, which would refuse "--offset" as unknown. Without the option the
  // text stays "0".
  ctx.TakeOption("--offset", &offsetText);
  // The upper bound INT32_MAX lets the cast to int32_t below keep the value.
  int64_t offset = ParseNumber(offsetText, "--offset", 0, INT32_MAX);
  const std::vector<std::string>& args = ctx.Operands(1, 2);
  std::string folder = args.size() > 1 ? args[1] : grv::kDataRoot;

  grv::EngineLibrary engine;
  std::string error;
  const std::string enginePath = HostLibraryFile("grvdll");
  if (!engine.Load(enginePath, &error))
    throw CommandError("cannot load the engine " + enginePath + ": " +
                       LoadFailureWords(enginePath, error));
  GrvHandle db = engine.fn().grv_open_ex(args[0].c_str(), 1, 0, static_cast<int32_t>(offset));
  if (!db)
    throw CommandError("cannot open the database " + args[0] + ": " +
                       EngineReason(PendingTexts(engine)));
  // The handle is closed by hand on both ways out. The rethrow keeps the type of the error, which
  // decides the exit status, and the close must come while engine still exists, since it is a call
  // into that library.
  try {
    PrintTree(engine, db, args[0], folder, ctx.out);
  } catch (...) {
    engine.fn().grv_close(db);
    throw;
  }
  engine.fn().grv_close(db);
  return 0;
}

}  // namespace kyxhost
