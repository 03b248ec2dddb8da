// The system calls of a whole export must grow linearly with its items: `kyx
// export` of the benchmark notebook at 2,000 and at 20,000 items, each
// counted by `strace -c -f`, compared per item. A file layer that reads the
// output folder whole again as it fills, rewrites or copies every file
// written before, or probes numbered names from 1 each time makes the larger
// export's calls per item grow about tenfold; linear work keeps them level.
// Skipped where strace is not installed (scripts/packages.txt has it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>

#include "bench/bench_db.h"
#include "grvdll/db_writer.h"
#include "testing/scratch_folder.h"

namespace {

// Quoted for sh.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct TCounted {
  int items = 0;
  double callsPerItem = 0;
  std::string problem;
};

// Writes the benchmark notebook of n items and exports it under strace with
// straceArgs (which say where its output goes); "" or what went wrong. *err
// gets the file of the export's messages.
std::string StracedExport(const kyxtest::ScratchFolder& dir, const std::string& bin, int n,
                          const std::string& straceArgs, std::string* err) {
  const std::string name = std::to_string(n);
  grv::DbWriter writer;
  bench::AddBenchItems(n, writer);
  writer.Write(dir.File("bench" + name + ".kyx"));
  const std::string config = dir.File("config" + name), temp = dir.File("tmp" + name);
  *err = dir.File("err" + name + ".txt");
  std::string command = "mkdir -p " + Quoted(config) + " " + Quoted(temp) +
                        " && XDG_CONFIG_HOME=" + Quoted(config) + " TMPDIR=" + Quoted(temp) +
                        " strace " + straceArgs + " " + Quoted(bin + "/kyx") + " export " +
                        Quoted(dir.File("bench" + name + ".kyx")) + " --all --out " +
                        Quoted(dir.File("site" + name)) + " >/dev/null 2>" + Quoted(*err);
  if (std::system(command.c_str()) != 0)
    return "the export failed: " + kyxtest::ReadWholeFile(*err);
  return "";
}

// The calls strace -c counted in its table (its "total" line); -1 when none.
long TotalCalls(const std::string& table) {
  static const std::regex total("\\n\\s*100\\.00\\s+[0-9.]+\\s+[0-9]+\\s+([0-9]+)\\s.*total");
  std::smatch m;
  return std::regex_search(table, m, total) ? std::stol(m[1].str()) : -1;
}

// The calls of `cp -r` copying the site of the export of n items.
long CountedCopy(const kyxtest::ScratchFolder& dir, int n) {
  const std::string name = std::to_string(n), counts = dir.File("cp" + name + ".txt");
  const std::string command = "strace -f -c -o " + Quoted(counts) + " cp -r " +
                              Quoted(dir.File("site" + name)) + " " +
                              Quoted(dir.File("copy" + name));
  if (std::system(command.c_str()) != 0) return -1;
  return TotalCalls(kyxtest::ReadWholeFile(counts));
}

// Exports n items under strace and counts the calls of the whole process.
TCounted CountedExport(const kyxtest::ScratchFolder& dir, const std::string& bin, int n) {
  TCounted run;
  const std::string counts = dir.File("strace" + std::to_string(n) + ".txt");
  std::string err;
  run.problem = StracedExport(dir, bin, n, "-f -c -o " + Quoted(counts), &err);
  if (!run.problem.empty()) return run;
  std::smatch m;
  const std::string progress = kyxtest::ReadWholeFile(err), table = kyxtest::ReadWholeFile(counts);
  std::string::const_iterator from = progress.begin();
  // The navigation phase's range is the number of items (its last one).
  static const std::regex steps("Scanning 3 \\.\\.\\. \\(([0-9]+) steps\\)");
  for (; std::regex_search(from, progress.end(), m, steps); from = m.suffix().first)
    run.items = std::stoi(m[1].str());
  const long calls = TotalCalls(table);
  if (run.items <= 0 || calls < 0) {
    run.problem = "no item count or no strace total:\n" + progress + table;
    return run;
  }
  run.callsPerItem = static_cast<double>(calls) / run.items;
  return run;
}

TEST(SystemCallScaling, CallsPerItemStayLevelAtTenTimesTheItems) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace is not installed";
  const char* bin = std::getenv("KYX_BIN");
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  TCounted small = CountedExport(dir, bin ? bin : ".", 2000);
  ASSERT_EQ(small.problem, "");
  TCounted large = CountedExport(dir, bin ? bin : ".", 20000);
  ASSERT_EQ(large.problem, "");
  ASSERT_EQ(small.items, 2000);
  ASSERT_EQ(large.items, 20000);
  // Every item opens, writes and closes its page at least.
  EXPECT_GT(small.callsPerItem, 3.0);
  // What every export pays once (loading, the site files) is spread over
  // ten times the items in the larger one: per item it may only fall.
  EXPECT_LT(large.callsPerItem, small.callsPerItem * 1.1)
      << "system calls per item: " << small.callsPerItem << " at 2,000 items, "
      << large.callsPerItem << " at 20,000";
  // Beside a plain copy of the site it wrote (about 33 calls per item: the
  // page, a picture and a text file each opened, read, written and closed),
  // the export may cost little more: 1.13 times when this was written, 1.25
  // before the engine's writes and the small notes' memory got cheaper.
  const long copied = CountedCopy(dir, 20000);
  ASSERT_GT(copied, 0) << "cp -r under strace failed";
  const double copyPerItem = static_cast<double>(copied) / large.items;
  EXPECT_LT(large.callsPerItem, copyPerItem * 1.18)
      << "system calls per item: " << large.callsPerItem << " for the export, " << copyPerItem
      << " for cp -r of its site";
  std::printf("system calls per item: %.1f at 2,000 items, %.1f at 20,000 (cp -r %.1f)\n",
              small.callsPerItem, large.callsPerItem, copyPerItem);
}

// Every note passes through one temporary file that the export holds open:
// the engine writes it by name, the converter takes the bytes from the
// export. No temporary file is opened for reading once per note (the
// converter opening the note by its name again would be 200 opens).
TEST(SystemCallScaling, NotesAreNotOpenedAgainForTheirConversion) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace is not installed";
  const char* bin = std::getenv("KYX_BIN");
  kyxtest::ScratchFolder dir{kyxtest::PathForm::System};
  const std::string opens = dir.File("opens.txt");
  std::string err;
  ASSERT_EQ(
      StracedExport(dir, bin ? bin : ".", 200, "-f -e trace=openat -o " + Quoted(opens), &err), "");
  const std::string trace = kyxtest::ReadWholeFile(opens);
  static const std::regex open("openat\\([^,]*, \"([^\"]*\\.tmp)\", (O_[A-Z_|]+)");
  std::map<std::string, int> reads, writes;
  for (std::sregex_iterator it(trace.begin(), trace.end(), open), end; it != end; ++it) {
    const std::string flags = (*it)[2].str();
    if (flags.find("O_RDONLY") != std::string::npos) ++reads[(*it)[1].str()];
    if (flags.find("O_WRONLY") != std::string::npos) ++writes[(*it)[1].str()];
  }
  int notesWritten = 0;
  for (const auto& file : writes) notesWritten = std::max(notesWritten, file.second);
  EXPECT_GE(notesWritten, 200) << "the engine writes every note into one file";
  for (const auto& file : reads) EXPECT_LE(file.second, 1) << file.first;
}

}  // namespace
