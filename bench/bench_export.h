// One whole-database export, for the benchmark and for the scaling test, run
// through the add-on's export command itself (RunExportCommand, the body of
// the export a host calls): this side plays the host only. It loads the
// engine library, opens the database, stores the choices of an export of
// the entire database into the output folder (target folder and range, as
// kyx export --all --out does) and calls the command with the parameter
// block a host passes; the command binds the engine, finds and opens the
// template pack appended to the add-on's file, confirms the options (the
// dialog's batch form on Linux) and runs the generation driver. The host's
// window is the test library's fake host: message boxes are recorded and
// answered (No to the first, the final question of a run without other
// boxes, so no browser starts), progress messages counted as they come.
//
// Every other setting comes from the user's store as in a real export: run
// it with XDG_CONFIG_HOME set to a folder of its own to get the defaults
// (and to keep the target folder it stores out of the user's settings).
//
// Optionally every engine call is counted (by function) through wrappers
// put in place of the binding's functions, so that a test can see how many
// calls an export makes per item.
//
// POSIX only (the fake host is the window table of posix_host_api.h there).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct TBenchExportArgs {
  std::string engineLibrary;  // grvdll.so
  std::string addonFile;      // the packed kyx2web.so whose template pack is used
  std::string databaseFile;
  std::string outputFolder;  // created when missing
  bool countEngineCalls = false;
  // With counted calls: asked every 256 engine calls; a text it gives back
  // ends the export at once (as an error of the run), so that a run that
  // has gone far past what it should cost stops instead of running on.
  std::function<std::string()> stopWhen;
};

struct TBenchExportReport {
  std::string problem;     // why the export could not be run; empty when it ran
  bool generated = false;  // the export command completed (returned 0)
  int items = 0;           // the phase 3 range: the number of exported items
  int progressSteps = 0;
  std::vector<std::string> messageBoxes;       // texts, in order
  std::map<std::string, int64_t> engineCalls;  // by function name, when counted
  int64_t EngineCallTotal() const;
};

// Runs the export; false with report->problem when it could not be started
// (library or database missing), the command stopped (its message boxes
// are in the problem), or stopWhen ended it.
bool RunBenchExport(const TBenchExportArgs& args, TBenchExportReport* report);

// The final question of a completed export.
extern const char kBenchDoneQuestion[];
