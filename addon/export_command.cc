#include "addon/export_command.h"

#include "addon/host_texts.h"
#include "addon/param_block.h"

int RunExportCommand(const char* params, char* result) {
  RecordParamBlock(params);
  WriteExportResult(result);
  if (params == nullptr) return -1;
  // The rest of the command is not here yet: stop as after an early check.
  return -1;
}
