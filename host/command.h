// What every kyx command gets and may throw. main.cc runs the command table
// (commands.h) and turns the errors below into one line on the error
// stream and an exit status: UsageError 2 ("kyx: CMD: message; try 'kyx CMD
// --help'"), CommandError 1 ("kyx: message", the message saying what failed
// and why), grv::Error 1 (error_words.h).
//
// A command is one file, cmd_NAME.cc, defining
//   int kyxhost::Cmd_NAME(kyxhost::CommandContext& ctx);
// plus its line in the table of main.cc.
#pragma once
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kyxhost {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command name that is not in the table (kyx help NAME).
class UnknownCommand : public UsageError {
 public:
  explicit UnknownCommand(const std::string& name)
      : UsageError("unknown command '" + name + "'"), name_(name) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How much a command says besides its result: errors only (-q), what
// matters (the default), everything it sees (-v).
enum class Verbosity { kQuiet, kNormal, kVerbose };

struct CommandContext {
  std::string name;               // "build"
  std::vector<std::string> args;  // after the command name
  std::ostream& out;
  std::ostream& err;
  Verbosity verbosity = Verbosity::kNormal;

  // Removes "--flag" from args; true when it was there.
  bool TakeFlag(const std::string& flag);
  // Removes "--option VALUE" (or "--option=VALUE"); true when it was there.
  bool TakeOption(const std::string& option, std::string* value);
  // After the options are taken: the operands, between min and max of them,
  // none of them an unknown option. Throws UsageError otherwise.
  const std::vector<std::string>& Operands(size_t min, size_t max);
};

// Numbers on the command line: decimal with an optional sign, or
// hexadecimal with "0x" / "0X". Throws UsageError naming what the number
// was for when text is no such number or lies outside [min, max].
int64_t ParseNumber(const std::string& text, const std::string& what, int64_t min, int64_t max);

}  // namespace kyxhost
