// kyx export DB.kyx [options]: one export, as a user starts it in the host.
// kyx opens the database with the engine stand-in beside it, makes its main
// window (host_window.h), writes the options given on the command line into
// the add-on's settings (the rest come from what is stored), fills the
// parameter block, loads the add-on and calls its export command; the
// session (host_session.h) answers what the add-on shows. The exit status
// is 0 when the command returned 0, 1 when it returned -1 (or kyx itself
// failed), 2 on a usage error.
//
// Its parts: the options and their help (export_options.h), the paths it
// hands on (host_paths.h), the libraries and the database it holds
// (host_library.h) and the parameter block (parameter_block.h).
#pragma once
#include "host/command.h"

namespace kyxhost {

int Cmd_export(CommandContext& ctx);

}  // namespace kyxhost
