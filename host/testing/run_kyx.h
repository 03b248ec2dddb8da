// Runs the kyx executable (beside the test executable) as a user would,
// for end-to-end tests: arguments quoted for the system's shell, standard
// output and error captured through files in a folder of the test (with
// the CR LF line ends of Windows read as LF).
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "grvdll/sys.h"
#include "testing/scratch_folder.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace kyxtest {

struct KyxResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string Quoted(const std::string& arg) {
#if defined(_WIN32)
  return "\"" + arg + "\"";  // test arguments hold no double quotes
#else
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
#endif
}

// Windows consoles end lines with CR LF; the tests compare lines.
inline std::string WithoutCarriageReturns(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  }
  return out;
}

// shellPrefix (POSIX) goes before the command in the shell's line, e.g. a
// "ulimit -f N;" that the run inherits.
inline KyxResult RunKyx(const std::vector<std::string>& args, const kyxtest::ScratchFolder& dir,
                        const std::string& shellPrefix = "") {
  std::string outFile = dir.File("kyx-stdout.txt"), errFile = dir.File("kyx-stderr.txt");
  std::string command = shellPrefix + Quoted(grv::sys::ExecutableFolder() + grv::sys::kSeparator +
                                             "kyx" + grv::sys::kExecutableSuffix);
  for (const std::string& a : args) command += " " + Quoted(a);
  command += " >" + Quoted(outFile) + " 2>" + Quoted(errFile);
  KyxResult r;
#if defined(_WIN32)
  // cmd /c drops the first and the last quote of its line; give it a pair.
  r.status = std::system(("\"" + command + "\"").c_str());
#else
  int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  r.out = WithoutCarriageReturns(kyxtest::ReadWholeFile(outFile));
  r.err = WithoutCarriageReturns(kyxtest::ReadWholeFile(errFile));
  return r;
}

}  // namespace kyxtest
