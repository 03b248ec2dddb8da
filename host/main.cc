// kyx, the host stand-in: the database tools (build, import, tree), the
// add-on's pack and settings (pack, settings), and the commands that load
// the add-on as a host does (about, export). The commands are the rows of
// commands.h; here the command line is read the way command-line
// tools read theirs (-h/--help, -V/--version, -q/--quiet, -v/--verbose
// before the command or among its arguments) and every failure becomes one
// line on standard error and an exit status: 0 done, 1 failed, 2 usage.
#include <exception>
#include <iostream>

#include "grvdll/engine_error.h"
#include "host/command.h"
#include "host/commands.h"
#include "host/error_words.h"
#include "host/manual.h"
#include "webloom_version.h"

namespace kyxhost {
namespace {

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

// Takes -q/--quiet and -v/--verbose out of args (up to a "--"); the last
// one given wins.
void TakeVerbosity(std::vector<std::string>& args, Verbosity* verbosity) {
  for (auto it = args.begin(); it != args.end() && *it != "--";) {
    if (*it == "-q" || *it == "--quiet") {
      *verbosity = Verbosity::kQuiet;
    } else if (*it == "-v" || *it == "--verbose") {
      *verbosity = Verbosity::kVerbose;
    } else {
      ++it;
      continue;
    }
    it = args.erase(it);
  }
}

// Help asked for among the arguments (up to a "--").
bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (IsHelp(a)) return true;
  }
  return false;
}

int RunCommand(const CommandEntry& command, std::vector<std::string> args, Verbosity verbosity,
               std::ostream& out, std::ostream& err) {
  const std::string& name = command.doc.name;
  // The values of kyx settings may look like options ("-1"); only a help
  // asked for first, or the words of verbosity before the action, count.
  if (name == "settings") {
    if (!args.empty() && IsHelp(args[0])) {
      out << CommandHelp(command.doc);
      return 0;
    }
    std::vector<std::string> leading;
    while (!args.empty() && args[0].size() > 1 && args[0][0] == '-') {
      leading.push_back(args[0]);
      args.erase(args.begin());
    }
    TakeVerbosity(leading, &verbosity);
    args.insert(args.begin(), leading.begin(), leading.end());
  } else {
    TakeVerbosity(args, &verbosity);
    if (AsksForHelp(args)) {
      out << CommandHelp(command.doc);
      return 0;
    }
  }
  CommandContext ctx{name, std::move(args), out, err, verbosity};
  try {
    return command.run(ctx);
  } catch (const UnknownCommand& e) {
    err << "kyx: " << e.what() << "; try 'kyx --help'\n";
    return 2;
  } catch (const UsageError& e) {
    err << "kyx: " << name << ": " << e.what() << "; try 'kyx " << name << " --help'\n";
    return 2;
  } catch (const CommandError& e) {
    err << "kyx: " << e.what() << "\n";
  } catch (const grv::Error& e) {
    err << "kyx: " << EngineErrorLine(e.texts()) << "\n";
  } catch (const std::exception& e) {
    err << "kyx: " << name << ": " << e.what() << "\n";
  }
  return 1;
}

int Run(std::vector<std::string> argv, std::ostream& out, std::ostream& err) {
  Verbosity verbosity = Verbosity::kNormal;
  // The options before the command.
  while (!argv.empty() && argv[0].size() > 1 && argv[0][0] == '-') {
    const std::string option = argv[0];
    argv.erase(argv.begin());
    if (IsHelp(option)) {
      out << GeneralHelp(CommandDocs());
      return 0;
    }
    if (option == "--version" || option == "-V") {
      out << "kyx (" WEBLOOM_PRODUCT_NAME ") " WEBLOOM_VERSION "\n";
      return 0;
    }
    // Hidden: what the build makes the manual page and the completion from.
    if (option == "--print-man" || option == "--print-completion") {
      try {
        out << (option == "--print-man" ? ManualPage(CommandDocs(), SettingDocs(), WEBLOOM_VERSION)
                                        : BashCompletion(CommandDocs()));
        return 0;
      } catch (const std::exception& e) {
        err << "kyx: cannot write the manual: " << e.what() << "\n";
        return 1;
      }
    }
    if (option == "-q" || option == "--quiet") {
      verbosity = Verbosity::kQuiet;
    } else if (option == "-v" || option == "--verbose") {
      verbosity = Verbosity::kVerbose;
    } else {
      err << "kyx: unknown option '" << option << "'; try 'kyx --help'\n";
      return 2;
    }
  }
  if (argv.empty()) {
    err << "kyx: missing the command; try 'kyx --help'\n";
    return 2;
  }
  const CommandEntry* command = FindCommand(argv[0]);
  if (!command) {
    err << "kyx: unknown command '" << argv[0] << "'; try 'kyx --help'\n";
    return 2;
  }
  return RunCommand(*command, std::vector<std::string>(argv.begin() + 1, argv.end()), verbosity,
                    out, err);
}

}  // namespace
}  // namespace kyxhost

int main(int argc, char** argv) {
  int status = kyxhost::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  std::cout.flush();
  return status;
}
