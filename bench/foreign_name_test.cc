// A name another process takes in the output folder while an export runs is
// seen by the export: the page that would have had that name (in any letter
// case) gets a numbered one, and the other process's file stays as it was.
// The other process is a real one (a shell started from the hook the export
// driver asks between engine calls), so the export learns of its file only
// through the system, as it would of a user's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/bench_db.h"
#include "bench/bench_export.h"
#include "grvdll/db_writer.h"
#include "testing/scratch_folder.h"
#include "testing/scratch_folder.h"

namespace {

// Runs `sh -c script` in a process of its own and waits for it.
int RunShell(const std::string& script) {
  pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ForeignName, ANameTakenDuringTheExportIsSeen) {
  const char* bin = std::getenv("KYX_BIN");
  const std::string binDir = bin ? bin : ".";
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  const std::string config = dir.File("config"), temp = dir.File("tmp");
  ASSERT_EQ(RunShell("mkdir -p '" + config + "' '" + temp + "'"), 0);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("TMPDIR", temp.c_str(), 1);

  // One item with its sub-items, scanned in order: "Item 299" is named last.
  const int kItems = 300;
  grv::DbWriter writer;
  bench::AddBenchItems(kItems, writer, bench::Shape::kWide);
  writer.Write(dir.File("wide.kyx"));

  struct Case {
    const char* name;
    const char* foreign;  // the other process's file
    const char* page;     // the page "Item 299" must get
  };
  const Case cases[] = {
      {"same spelling", "item_299.html", "item_299_1.html"},
      {"other letter case", "ITEM_299.Html", "item_299_1.html"},
  };
  for (const Case& c : cases) {
    const std::string out = dir.File(std::string("site-") + c.foreign);
    TBenchExportArgs args;
    args.engineLibrary = binDir + "/grvdll.so";
    args.addonFile = binDir + "/kyx2web.so";
    args.databaseFile = dir.File("wide.kyx");
    args.outputFolder = out;
    args.countEngineCalls = true;
    int asked = 0;
    bool taken = false;
    args.stopWhen = [&]() -> std::string {
      // After the first few hundred engine calls: the scan is under way,
      // the output folder's names already known.
      if (++asked == 1) taken = RunShell("printf foreign > '" + out + "/" + c.foreign + "'") == 0;
      return "";
    };
    TBenchExportReport report;
    ASSERT_TRUE(RunBenchExport(args, &report)) << c.name << ": " << report.problem;
    ASSERT_TRUE(taken) << c.name;
    ASSERT_EQ(report.items, kItems) << c.name;
    EXPECT_EQ(kyxtest::ReadWholeFile(out + "/" + c.foreign), "foreign") << c.name;
    const std::string tree = kyxtest::ReadWholeFile(out + "/kyx2web_jstree.html");
    EXPECT_NE(tree.find(std::string("\"Item 299\",\"") + c.page + "\""), std::string::npos)
        << c.name;
    EXPECT_NE(kyxtest::ReadWholeFile(out + "/" + c.page).find("Item 299"), std::string::npos)
        << c.name;
    if (std::string(c.foreign) != "item_299.html")
      EXPECT_EQ(access((out + "/item_299.html").c_str(), F_OK), -1)
          << c.name << ": a second spelling of the taken name";
  }
}

}  // namespace
