// The export's work must grow linearly with the number of items: a whole
// export of the benchmark notebook (bench_db.h) at two sizes ten times apart,
// run through the export command itself (bench_export.h), compared per item, in
// each of its shapes: the tree of fanout 10, a chain as deep as it has items
// (where a cost per level of the item's path, such as resolving or
// rebuilding the whole path level by level on every engine call, makes the
// per-item figures grow with the depth), and one item with all the others
// as its sub-items (where a cost per sibling would).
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
//
// Memory too: the heap in use is sampled while the export runs, and its
// highest rise over the start, per item, must stay level. A record that
// keeps its whole path makes a chain's heap grow with the depth squared
// (about n * n bytes); records of their own names keep it linear.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_db.h"
#include "bench/bench_export.h"
#include "grvdll/db_writer.h"
#include "testing/scratch_folder.h"
#include "platform/fs.h"

namespace {

const double kMaxPerStep = 50;
const uint64_t kMaxFolderReads = 20;

// Bytes of the heap in use (allocated, not yet freed).
size_t HeapInUse() { return mallinfo2().uordblks; }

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
  double heapBytesPerItem = 0;  // the highest rise of the heap in use
  std::string problem;
};

class ExportScalingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("KYX_BIN");
    bin_ = bin ? bin : ".";
    // The defaults of every setting, and temporary files of our own.
    std::string config = dir_.File("config"), temp = dir_.File("tmp");
    mkdir(config.c_str(), 0777);
    mkdir(temp.c_str(), 0777);
    Replace("XDG_CONFIG_HOME", config);
    Replace("TMPDIR", temp);
  }

  // The next test's scratch folder must not go into this one's, which is
  // gone by then.
  void TearDown() override {
    for (const auto& saved : saved_) {
      if (saved.second.first)
        setenv(saved.first.c_str(), saved.second.second.c_str(), 1);
      else
        unsetenv(saved.first.c_str());
    }
  }

  void Replace(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, std::make_pair(old != nullptr, std::string(old ? old : "")));
    setenv(name.c_str(), value.c_str(), 1);
  }

  // The export is stopped when it goes far past what it may cost, so that
  // a regression fails in seconds instead of running for many minutes:
  // more than kMaxPerStep existence checks or engine calls per progress
  // step so far (an item makes four steps and costs about ten of each), the
  // output folder read whole again and again, or, given budgetOf, several
  // times that run's CPU time per item.
  TRun Export(int n, bench::Shape shape, const TRun* budgetOf = nullptr) {
    TRun run;
    std::string name = std::to_string(static_cast<int>(shape)) + "_" + std::to_string(n);
    std::string db = dir_.File("bench" + name + ".kyx");
    grv::DbWriter writer;
    bench::AddBenchItems(n, writer, shape);
    writer.Write(db);

    TBenchExportArgs args;
    args.engineLibrary = bin_ + "/grvdll.so";
    args.addonFile = bin_ + "/kyx2web.so";
    args.databaseFile = db;
    args.outputFolder = dir_.File("site" + name);
    args.countEngineCalls = true;
    TBenchExportReport report;
    platform::FileLayerCounts before = platform::FileLayerWorkCounts();
    double cpu = ProcessCpuSeconds();
    const double seconds = budgetOf ? budgetOf->cpuMicrosPerItem * 1e-6 * n * 3.0 + 10.0 : 1e9;
    const size_t heapBefore = HeapInUse();
    size_t heapPeak = heapBefore;
    args.stopWhen = [&report, &heapPeak, before, cpu, seconds]() -> std::string {
      heapPeak = std::max(heapPeak, HeapInUse());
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
    run.heapBytesPerItem = double(heapPeak - heapBefore) / run.items;
    return run;
  }

  kyxtest::ScratchFolder dir_{kyxtest::PathForm::System};
  std::string bin_;
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

struct TShapeCase {
  bench::Shape shape;
  const char* name;
  int small;  // the large export has ten times as many items
};

class ExportScalingByShape : public ExportScalingTest,
                             public ::testing::WithParamInterface<TShapeCase> {};

TEST_P(ExportScalingByShape, WorkPerItemStaysLevelAtTenTimesTheItems) {
  const TShapeCase& c = GetParam();
  // A first small export warms up what every export pays once (libraries,
  // templates, caches of the system), so that it is not charged to the
  // smaller of the two measured ones.
  TRun warmUp = Export(200, c.shape);
  ASSERT_EQ(warmUp.problem, "");
  TRun small = Export(c.small, c.shape);
  ASSERT_EQ(small.problem, "");
  TRun large = Export(10 * c.small, c.shape, &small);
  ASSERT_EQ(large.problem, "");
  ASSERT_EQ(small.items, c.small);
  ASSERT_EQ(large.items, 10 * c.small);

  auto row = [&](const char* what, double a, double b) {
    return std::string(what) + ": " + std::to_string(a) + " per item at " +
           std::to_string(small.items) + ", " + std::to_string(b) + " at " +
           std::to_string(large.items);
  };
  // Every item costs the same engine calls whatever the size: a walk of the
  // tree per item would make it hundreds of times more at the larger size.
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
      << "whole-folder reads: " << small.folderReads << " at " << small.items << ", "
      << large.folderReads << " at " << large.items;
  EXPECT_LT(large.cpuMicrosPerItem, small.cpuMicrosPerItem * 2.0)
      << row("CPU microseconds", small.cpuMicrosPerItem, large.cpuMicrosPerItem);
  // The heap: a record per item, names and titles, the page texts of one
  // item at a time; a cost per level of the item's path makes the chain's
  // rise per item about ten times more at ten times the depth.
  EXPECT_GT(large.heapBytesPerItem, 0.0);
  EXPECT_LT(large.heapBytesPerItem, small.heapBytesPerItem * 2.0)
      << row("heap bytes", small.heapBytesPerItem, large.heapBytesPerItem);
  RecordProperty("cpu_us_per_item_small", std::to_string(small.cpuMicrosPerItem));
  RecordProperty("cpu_us_per_item_large", std::to_string(large.cpuMicrosPerItem));
  std::printf(
      "%s\n%s\n%s\n%s\n%s\nwhole-folder reads: %llu, %llu\n", c.name,
      row("engine calls", small.engineCallsPerItem, large.engineCallsPerItem).c_str(),
      row("existence checks", small.existenceChecksPerItem, large.existenceChecksPerItem).c_str(),
      row("CPU microseconds", small.cpuMicrosPerItem, large.cpuMicrosPerItem).c_str(),
      row("heap bytes", small.heapBytesPerItem, large.heapBytesPerItem).c_str(),
      static_cast<unsigned long long>(small.folderReads),
      static_cast<unsigned long long>(large.folderReads));
}

// The chain is measured at 1,000 and 10,000 levels: its paths add up to
// about n * n bytes, which every export has to hand to the engine.
INSTANTIATE_TEST_SUITE_P(Shapes, ExportScalingByShape,
                         ::testing::Values(TShapeCase{bench::Shape::kTree, "tree", 2000},
                                           TShapeCase{bench::Shape::kDeep, "deep", 1000},
                                           TShapeCase{bench::Shape::kWide, "wide", 2000}),
                         [](const ::testing::TestParamInfo<TShapeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
