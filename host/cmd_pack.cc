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
namespace {

// The reason of a foundation error on one line: "Failed to open file!",
// "File: X", "No such file or directory (error 2)" -> "failed to open file
// X: No such file or directory (error 2)".
std::string ReasonLine(const std::exception& e) {
  const std::string reason = FailureReason(e);
  std::string line;
  size_t start = 0;
  for (size_t end; start <= reason.size(); start = end + 1) {
    end = reason.find('\n', start);
    if (end == std::string::npos) end = reason.size();
    std::string part = reason.substr(start, end - start);
    if (part.rfind("File: ", 0) == 0) {
      line += " " + part.substr(6);
      continue;
    }
    if (line.empty()) {
      while (!part.empty() && part.back() == '!') part.pop_back();
      if (!part.empty() && part[0] >= 'A' && part[0] <= 'Z') part[0] = char(part[0] - 'A' + 'a');
    }
    if (!part.empty()) line += (line.empty() ? "" : ": ") + part;
  }
  return line;
}

}  // namespace

int Cmd_pack(CommandContext& ctx) {
  const std::vector<std::string>& args = ctx.Operands(3, SIZE_MAX);
  std::vector<std::string> files(args.begin() + 1, args.end() - 1);
  try {
    AppendPackFiles(args.front(), files, args.back());
  } catch (const EMyLocaleException& e) {
    throw CommandError("cannot pack " + args.front() + " into " + args.back() + ": " +
                       ReasonLine(e));
  }
  return 0;
}

}  // namespace kyxhost
