// The export's work must grow linearly with the number of items: a whole
// export of the benchmark notebook (bench_db.h) at 2,000 and at 20,000 items,
// run through the export command itself (bench_export.h), compared per item.
//
// What is compared: the storage engine calls (through counting wrappers on
// the binding), the existence checks and whole-folder reads of the file
// layer (its work counters), and the CPU time of the process. A lookup by
// linear scan (of the items, the links, the script tree's enumeration),
// probing numbered page names from 1 each time, a file layer that reads a
// large output folder again, or an engine that answers in more than
// constant or logarithmic time makes the per-item figures of the larger
// export grow about tenfold; linear work keeps them level. The limits leave
// room for what legitimately grows (longer paths, deeper trees) and for a
// busy machine (CPU time, not wall time, and a ratio of 2).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_db.h"
#include "bench/bench_export.h"
#include "grvdll/db_writer.h"
#include "grvdll/testing/temp_dir.h"
#include "platform/fs.h"

namespace {

const double kMaxPerStep = 50;
const uint64_t kMaxFolderReads = 20;

double ProcessCpuSeconds() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec * 1e-6;
}

// One export's figures, per item where it says so.
struct TRun {
  int items = 0;
  double engineCallsPerItem = 0;
  double existenceChecksPerItem = 0;
  uint64_t folderReads = 0;
  double cpuMicrosPerItem = 0;
  std::string problem;
};

class ExportScalingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("KYX_BIN");
    bin_ = bin ? bin : ".";
    // The defaults of every setting, and temporary files of our own.
    std::string config = dir_ / "config", temp = dir_ / "tmp";
    mkdir(config.c_str(), 0777);
    mkdir(temp.c_str(), 0777);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("TMPDIR", temp.c_str(), 1);
  }

  // The export is stopped when it goes far past what it may cost, so that
  // a regression fails in seconds instead of running for many minutes:
  // more than kMaxPerStep existence checks or engine calls per progress
  // step so far (an item makes four steps and costs about ten of each), the
  // output folder read whole again and again, or, given budgetOf, several
  // times that run's CPU time per item.
  TRun Export(int n, const TRun* budgetOf = nullptr) {
    TRun run;
    std::string db = dir_ / ("bench" + std::to_string(n) + ".kyx");
    grv::DbWriter writer;
    bench::AddBenchItems(n, writer);
    writer.Write(db);

    TBenchExportArgs args;
    args.engineLibrary = bin_ + "/grvdll.so";
    args.addonFile = bin_ + "/kyx2web.so";
    args.databaseFile = db;
    args.outputFolder = dir_ / ("site" + std::to_string(n));
    args.countEngineCalls = true;
    TBenchExportReport report;
    platform::FileLayerCounts before = platform::FileLayerWorkCounts();
    double cpu = ProcessCpuSeconds();
    const double seconds =
        budgetOf ? budgetOf->cpuMicrosPerItem * 1e-6 * n * 3.0 + 10.0 : 1e9;
    args.stopWhen = [&report, before, cpu, seconds]() -> std::string {
      platform::FileLayerCounts now = platform::FileLayerWorkCounts();
      double allowed = kMaxPerStep * (report.progressSteps + 100.0);
      if (double(now.attributeQueries - before.attributeQueries) > allowed)
        return "stopped: far more existence checks than items";
      if (double(report.EngineCallTotal()) > allowed)
        return "stopped: far more engine calls than items";
      if (now.folderReads - before.folderReads > kMaxFolderReads)
        return "stopped: the output folder is read whole again and again";
      if (ProcessCpuSeconds() - cpu > seconds)
        return "stopped: several times the CPU time per item";
      return "";
    };
    bool ran = RunBenchExport(args, &report);
    cpu = ProcessCpuSeconds() - cpu;
    platform::FileLayerCounts after = platform::FileLayerWorkCounts();
    if (!ran) {
      run.problem = report.problem;
      return run;
    }
    if (!report.generated) run.problem = "the export did not complete";
    for (const std::string& box : report.messageBoxes)
      if (box != kBenchDoneQuestion) run.problem += "message box: " + box + "\n";
    run.items = report.items;
    if (run.items <= 0) return run;
    run.engineCallsPerItem = double(report.EngineCallTotal()) / run.items;
    run.existenceChecksPerItem =
        double(after.attributeQueries - before.attributeQueries) / run.items;
    run.folderReads = after.folderReads - before.folderReads;
    run.cpuMicrosPerItem = cpu * 1e6 / run.items;
    return run;
  }

  grvtest::TempDir dir_;
  std::string bin_;
};

TEST_F(ExportScalingTest, WorkPerItemStaysLevelFromTwoToTwentyThousandItems) {
  // A first small export warms up what every export pays once (libraries,
  // templates, caches of the system), so that it is not charged to the
  // smaller of the two measured ones.
  TRun warmUp = Export(200);
  ASSERT_EQ(warmUp.problem, "");
  TRun small = Export(2000);
  ASSERT_EQ(small.problem, "");
  TRun large = Export(20000, &small);
  ASSERT_EQ(small.problem, "");
  ASSERT_EQ(large.problem, "");
  ASSERT_EQ(small.items, 2000);
  ASSERT_EQ(large.items, 20000);

  auto row = [](const char* what, double a, double b) {
    return std::string(what) + ": " + std::to_string(a) + " per item at 2,000, " +
           std::to_string(b) + " at 20,000";
  };
  // Every item costs the same engine calls whatever the size: a walk of the
  // tree per item would make it hundreds of times more at 20,000.
  EXPECT_GT(small.engineCallsPerItem, 5.0);
  EXPECT_LT(large.engineCallsPerItem, small.engineCallsPerItem * 1.1)
      << row("engine calls", small.engineCallsPerItem, large.engineCallsPerItem);
  // Existence checks: each page name costs a few, not one per namesake
  // written before (a tenth of the items are "Untitled", every picture is
  // "picture.png").
  EXPECT_GT(small.existenceChecksPerItem, 1.0);
  EXPECT_LT(large.existenceChecksPerItem, small.existenceChecksPerItem * 1.1)
      << row("existence checks", small.existenceChecksPerItem, large.existenceChecksPerItem);
  // The output folder is read whole once, not again after every file the
  // engine writes into it.
  EXPECT_LT(large.folderReads, small.folderReads + 10)
      << "whole-folder reads: " << small.folderReads << " at 2,000, " << large.folderReads
      << " at 20,000";
  EXPECT_LT(large.cpuMicrosPerItem, small.cpuMicrosPerItem * 2.0)
      << row("CPU microseconds", small.cpuMicrosPerItem, large.cpuMicrosPerItem);
  RecordProperty("cpu_us_per_item_2000", std::to_string(small.cpuMicrosPerItem));
  RecordProperty("cpu_us_per_item_20000", std::to_string(large.cpuMicrosPerItem));
  std::printf("%s\n%s\n%s\nwhole-folder reads: %llu, %llu\n",
              row("engine calls", small.engineCallsPerItem, large.engineCallsPerItem).c_str(),
              row("existence checks", small.existenceChecksPerItem,
                  large.existenceChecksPerItem)
                  .c_str(),
              row("CPU microseconds", small.cpuMicrosPerItem, large.cpuMicrosPerItem).c_str(),
              static_cast<unsigned long long>(small.folderReads),
              static_cast<unsigned long long>(large.folderReads));
}

}  // namespace
