// kyx, the host stand-in: the database tools (build, import, tree), the
// add-on's pack and settings (pack, settings), and the commands that load
// the add-on as a host does (about, export). Every command is one file
// cmd_NAME.cc and one line of the table below: name, arguments, what it
// does; "kyx help" prints the table.
#include <exception>
#include <iostream>

#include "grvdll/engine_error.h"
#include "host/export_options.h"
#include "host/command.h"
#include "host/manual.h"
#include "webloom_version.h"

// Expanded twice below, once to declare the functions and once to fill the table, so the two
// cannot disagree. A new row also needs a Cmd_ function of that name, or the program does not
// link. The order of the rows is the order of the help text.
#define KYX_COMMANDS(X)                                                                            \
  X(build, "MANIFEST.json DB.kyx", "create a database from a manifest")                            \
  X(import, "FOLDER DB.kyx", "create a database from a folder tree of notes")                      \
  X(tree, "DB.kyx [FOLDER] [--offset N]", "print the item tree with titles, files and attributes") \
  X(pack, "RAW FILE... OUT", "append files to a library as its template pack")                     \
  X(settings, "list | get NAME | set NAME VALUE | set-string NAME VALUE | unset NAME",             \
    "read and change the add-on's settings")                                                       \
  X(about, "ADDON", "load an add-on and print its description and menu registration")              \
  X(export, "DB.kyx [--out DIR] [--all] [--item PATH] ... (kyx export --help)",                    \
    "export the database as a website through the add-on, as a host runs it")

namespace kyxhost {

// Declared outside the unnamed namespace that follows: inside it the functions would be local to
// this file and could not be defined in another one.
#define KYX_DECLARE(name, args, summary) int Cmd_##name(CommandContext& ctx);
KYX_COMMANDS(KYX_DECLARE)
#undef KYX_DECLARE

namespace {

struct Command {
  const char* name;
  const char* args;
  const char* summary;
  int (*run)(CommandContext&);
};

// The row "build" becomes {"build", its arguments, its summary, Cmd_build}: the word typed by the
// user and the function name come from the same token.
const Command kCommands[] = {
#define KYX_ENTRY(name, args, summary) {#name, args, summary, Cmd_##name},
    KYX_COMMANDS(KYX_ENTRY)
#undef KYX_ENTRY
};

// The caller picks the stream: standard output when help was asked for, standard error after a
// mistake. The --version lines are written by hand because that option has no row in the table.
void PrintUsage(std::ostream& out) {
  out << "usage: kyx COMMAND ARGUMENTS\n\ncommands:\n";
  for (const Command& c : kCommands) {
    out << "  kyx " << c.name << " " << c.args << "\n      " << c.summary << "\n";
  }
  out << "  kyx --version\n      print the version\n";
  out << "\nNumbers are decimal, or hexadecimal with 0x.\n";
}

// argv starts at the command, without the program name. The result is the exit status: 0 for the
// built-in options, 2 for a missing or unknown command or wrong usage, 1 for a command that threw
// another error, otherwise what the command returned. The built-in words are tested before the
// table, so a command of the same name would never run.
int Run(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  if (argv.empty()) {
    PrintUsage(err);
    return 2;
  }
  if (argv[0] == "help" || argv[0] == "--help" || argv[0] == "-h") {
    PrintUsage(out);
    return 0;
  }
  // Hidden: what the build makes the manual page and the completion from.
  if (argv[0] == "--print-man" || argv[0] == "--print-completion") {
    std::vector<CommandRow> rows;
    for (const Command& c : kCommands) rows.push_back({c.name, c.args, c.summary});
    std::vector<OptionText> options;
    for (size_t i = 0; i < kExportOptionCount; ++i) {
      const ExportOption& o = kExportOptions[i];
      // An option that takes no argument has a null pointer here, which is passed on as an empty
      // string.
      options.push_back({o.name, o.argument ? o.argument : "", o.help});
    }
    out << (argv[0] == "--print-man"
                ? ManualPage(rows, ExportDescription(), options, WEBLOOM_VERSION)
                : BashCompletion(rows, options));
    return 0;
  }
  if (argv[0] == "--version") {
    out << "kyx (" WEBLOOM_PRODUCT_NAME ") " WEBLOOM_VERSION "\n";
    return 0;
  }
  for (const Command& c : kCommands) {
    if (argv[0] != c.name) continue;
    // For "kyx tree a.kyx" the command gets the name "tree" and the single argument "a.kyx".
    CommandContext ctx{c.name, std::vector<std::string>(argv.begin() + 1, argv.end()), out, err};
    std::string prefix = std::string("kyx ") + c.name + ": ";
    // Handlers are tried in order, so the general std::exception has to stay last. Only a usage
    // error returns from its handler, with the command's own usage line; the others print one
    // message and go on to the return of 1.
    try {
      return c.run(ctx);
    } catch (const UsageError& e) {
      err << prefix << e.what() << "\nusage: kyx " << c.name << " " << c.args << "\n";
      return 2;
    } catch (const grv::Error& e) {
      err << prefix << grv::OneLine(e.texts()) << "\n";
    } catch (const std::exception& e) {
      err << prefix << e.what() << "\n";
    }
    return 1;
  }
  err << "kyx: unknown command '" << argv[0] << "'\n";
  PrintUsage(err);
  return 2;
}

}  // namespace
}  // namespace kyxhost

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = kyxhost::Run(args, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
