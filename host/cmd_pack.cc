// kyx pack RAW FILE... OUT: writes OUT, a copy of the library RAW with the
// files appended as a template pack (index text and trailer), with the same
// writer the options dialog uses. The build runs it to make the add-on
// library that a host loads.
//
// Exit code 0, 1 on a usage error, 2 when a file cannot be read or written
// (OUT is then left as far as it was written: callers that must never see a
// half library write a temporary name and rename it).
#include <cstdio>
#include <string>
#include <vector>

#include "base/errors.h"
#include "templpack/selfextract.h"

int CmdPack(const std::vector<std::string>& args) {
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: kyx pack RAW FILE... OUT\n");
    return 1;
  }
  const std::string& raw = args.front();
  const std::string& out = args.back();
  std::vector<std::string> files(args.begin() + 1, args.end() - 1);
  try {
    AppendPackFiles(raw, files, out);
    return 0;
  } catch (const EMyLocaleException& e) {
    std::fprintf(stderr, "kyx pack: %s (%s)\n%s\n", e.what(), e.MsgID.Text(), e.Parameters.Text());
  } catch (...) {
    std::fprintf(stderr, "kyx pack: failed\n");
  }
  return 2;
}
