// bench_export DB.kyx OUTDIR: exports the whole database as the export
// command does (bench_export.h), with the engine and the packed add-on of
// this executable's folder, and prints one line:
//   items=N files=F generated=1 boxes=B
// Message boxes other than the final question are printed to standard
// error. Exit status 0 when the export ran and completed.
#include <dirent.h>

#include <iostream>
#include <string>

#include "bench/bench_export.h"
#include "grvdll/sys.h"

namespace {

// The entries of a folder, without "." and "..".
long CountFiles(const std::string& folder) {
  long n = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") ++n;
    }
    closedir(dir);
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bench_export DB.kyx OUTDIR\n";
    return 2;
  }
  std::string bin = grv::sys::ExecutableFolder();
  TBenchExportArgs args;
  args.engineLibrary = bin + "/grvdll.so";
  args.addonFile = bin + "/kyx2web.so";
  args.databaseFile = argv[1];
  args.outputFolder = argv[2];
  TBenchExportReport report;
  if (!RunBenchExport(args, &report)) {
    std::cerr << "bench_export: " << report.problem << "\n";
    return 1;
  }
  int boxes = 0;
  for (const std::string& text : report.messageBoxes) {
    if (text == kBenchDoneQuestion) continue;
    std::cerr << "bench_export: message box: " << text << "\n";
    ++boxes;
  }
  std::cout << "items=" << report.items << " files=" << CountFiles(args.outputFolder)
            << " generated=" << (report.generated ? 1 : 0) << " boxes=" << boxes << "\n";
  return report.generated ? 0 : 1;
}
