// kyx pack RAW FILE... OUT: writes OUT, a copy of the library RAW with the
// files appended as a template pack (index text and trailer), with the same
// writer the options dialog uses. The build runs it to make the add-on
// library that a host loads.
//
// A file that cannot be read or written is a CommandError; OUT is then left
// as far as it was written, so callers that must never see a half library
// write a temporary name and rename it.
#include <string>
#include <vector>

#include "base/errors.h"
#include "host/command.h"
#include "templpack/selfextract.h"

namespace kyxhost {

int Cmd_pack(CommandContext& ctx) {
  const std::vector<std::string>& args = ctx.Operands(3, SIZE_MAX);
  std::vector<std::string> files(args.begin() + 1, args.end() - 1);
  try {
    AppendPackFiles(args.front(), files, args.back());
  } catch (const EMyLocaleException& e) {
    throw CommandError(std::string(e.what()) + " (" + e.MsgID.Text() + ")\n" + e.Parameters.Text());
  }
  return 0;
}

}  // namespace kyxhost
