// Peak memory of an export with one large note: `kyx export` of a
// one-item database, run as a user runs it (kyx.exe under wine in the
// Windows build, in the 32-bit address space the add-on has in a host),
// its peak resident memory written by kyx itself (KYX_PEAK_MEMORY_FILE).
// What the process needs whatever the note (libraries, templates, the site
// files) is measured by the same export of a tiny note and taken off; the
// rest must stay within three times the note's size, so that a 32-bit
// host, which has 2 GB, can export notes of hundreds of megabytes.
//
// Not run under the sanitizers, whose shadow memory is several times what
// the program itself uses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/rtf_note.h"
#include "grvdll/db_writer.h"
#include "grvdll/host_layout.h"
#include "host/testing/run_kyx.h"
#include "testing/scratch_folder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KYX_NOTE_MEMORY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KYX_NOTE_MEMORY_SANITIZED 1
#endif

namespace {

const size_t kNoteBytes = 6u << 20;
// The note of all-different formats that ran a 32-bit host out of address
// space when every format cost kilobytes.
const size_t kFormatsNoteBytes = 9200u << 10;

// The environment of the test's own process, which kyx inherits.
void SetEnvironment(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

// KYX_NOTE_MEMORY_MB and KYX_NOTE_MEMORY_KIND (prose, tables, pictures,
// mixed, formats, switches) measure the formatted route with another note, e.g. 100 MB of
// pictures; the figures are printed.
size_t FormattedNoteBytes() {
  const char* mb = std::getenv("KYX_NOTE_MEMORY_MB");
  return mb && std::atoi(mb) > 0 ? static_cast<size_t>(std::atoi(mb)) << 20 : kNoteBytes;
}
bench::NoteKind FormattedNoteKind() {
  bench::NoteKind kind = bench::NoteKind::kMixed;
  const char* name = std::getenv("KYX_NOTE_MEMORY_KIND");
  if (name && !bench::ParseNoteKind(name, &kind)) ADD_FAILURE() << "unknown note kind " << name;
  return kind;
}

class NoteMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(KYX_NOTE_MEMORY_SANITIZED)
    GTEST_SKIP() << "sanitizer build: its shadow memory would be measured";
#endif
    ASSERT_TRUE(dir_.ok());
#if !defined(_WIN32)
    // The defaults of every setting, and temporary files of our own.
    mkdir(dir_.File("config").c_str(), 0777);
    mkdir(dir_.File("tmp").c_str(), 0777);
#endif
  }

  // A database of one item, "Home", whose note is rtf.
  std::string Database(const std::string& name, const std::string& rtf) {
    grv::DbWriter writer;
    grv::EntryInfo info;
    info.hint = "Home";
    grv::DbWriter::Id home = writer.AddFolder(writer.MakeFolders(grv::kDataRoot), "Home", info);
    writer.AddFile(home, grv::kNoteFileName, rtf);
    std::string db = dir_.File(name + ".kyx");
    writer.Write(db);
    return db;
  }

  // Peak resident memory of `kyx export db --all --out SITE option
  // --no-search` (with the search index when search), in bytes; 0 when the
  // export failed.
  double ExportPeak(const std::string& db, const std::string& option, const std::string& site,
                    bool search = false) {
    const std::string peakFile = dir_.File(site + ".peak");
    SetEnvironment("KYX_PEAK_MEMORY_FILE", peakFile);
#if defined(_WIN32)
    const std::string prefix;  // settings in the test's own registry (WINEPREFIX)
#else
    const std::string prefix = "XDG_CONFIG_HOME=" + kyxtest::Quoted(dir_.File("config")) +
                               " TMPDIR=" + kyxtest::Quoted(dir_.File("tmp")) + " ";
#endif
    std::vector<std::string> args = {"export", db, "--all", "--out", dir_.File(site)};
    if (!search) args.push_back("--no-search");
    // Formatted notes through the built-in converter, as the setting may
    // have been left otherwise.
    if (option == "--builtin-converter") args.push_back("--word");
    args.push_back(option);
    kyxtest::KyxResult r = kyxtest::RunKyx(args, dir_, prefix);
    SetEnvironment("KYX_PEAK_MEMORY_FILE", "");
    EXPECT_EQ(r.status, 0) << option << "\n" << r.err;
    if (r.status != 0) return 0;
    std::ifstream in(peakFile);
    double bytes = 0;
    in >> bytes;
    EXPECT_GT(bytes, 0) << "no figure from kyx in " << peakFile;
    return bytes;
  }

  // The increase of a large note's export over a tiny one's, checked to be
  // at most three times the note; the page must hold at
  // least minPageShare of the note's bytes.
  void ExpectAtMost(const std::string& option, bench::NoteKind kind, size_t bytes,
                    double minPageShare) {
    const std::string tiny = bench::MakeRtfNote(kind, 1000);
    const std::string large = bench::MakeRtfNote(kind, bytes);
    std::string tinyDb = Database("tiny", tiny), largeDb = Database("large", large);

    double baseline = ExportPeak(tinyDb, option, "tiny-site");
    double peak = ExportPeak(largeDb, option, "large-site");
    ASSERT_GT(baseline, 0);
    ASSERT_GT(peak, 0);
    struct stat page;
    ASSERT_EQ(stat(dir_.File("large-site/home.html").c_str(), &page), 0) << "no page written";
    EXPECT_GT(static_cast<double>(page.st_size), large.size() * minPageShare)
        << "the page lacks the text";

    const double increase = peak - baseline;
    std::printf(
        "%s, %s note %zu bytes: baseline %.1f MB, peak %.1f MB, increase %.2f times the note\n",
        option.c_str(), bench::NoteKindName(kind), large.size(), baseline / 1e6, peak / 1e6,
        increase / large.size());
    EXPECT_LE(increase, 3.0 * large.size())
        << "baseline " << baseline << " bytes, peak " << peak << " bytes, note " << large.size();
  }

  kyxtest::ScratchFolder dir_{kyxtest::PathForm::System};
};

// Plain-text pages (the rich-edit step): the note's bytes, its text and the
// page are each held once, moved from step to step. (On Windows a note of
// megabytes is read by our own reader, not by the system's control.)
TEST_F(NoteMemoryTest, APlainTextNotePageNeedsAtMostThreeTimesTheNote) {
  ExpectAtMost("--no-word", bench::NoteKind::kProse, kNoteBytes, 0.25);
}

// Formatted pages through the built-in converter: a note with formatted
// prose, lists, tables and pictures. The page is written to its file as it
// is made and the pictures as they are read, so the peak is the model and
// what is not yet read of the note's bytes.
TEST_F(NoteMemoryTest, AFormattedNotePageNeedsAtMostThreeTimesTheNote) {
  const bench::NoteKind kind = FormattedNoteKind();
  const double pageShare = kind == bench::NoteKind::kPictures ? 0.001 : 0.1;
  ExpectAtMost("--builtin-converter", kind, FormattedNoteBytes(), pageShare);
}

// A note whose runs each have a format of their own (about 20 bytes of RTF
// a run): the model holds each run (8 bytes) and its format (8 bytes, its
// numbers packed), and the note's bytes are given back as they are read;
// what the converter keeps per format is a number and, for the first
// formats only, their tags. A converter that keeps kilobytes per format
// needs hundreds of times the note.
TEST_F(NoteMemoryTest, ANoteOfAllDifferentFormatsNeedsAtMostThreeTimesTheNote) {
  ExpectAtMost("--builtin-converter", bench::NoteKind::kFormats, kFormatsNoteBytes, 0.5);
}

// A note whose runs switch format every 4.5 bytes (`\b x\b0 y`): the model
// holds a 64-bit word a run and its one-letter text: the runs alone are
// about twice the note.
TEST_F(NoteMemoryTest, ANoteOfShortRunsNeedsAtMostThreeTimesTheNote) {
  ExpectAtMost("--builtin-converter", bench::NoteKind::kSwitches, kFormatsNoteBytes, 0.5);
}

// The search index of a note of many distinct words (2 million in 13 MB):
// the page's text gives at most a fixed number of them, so the index adds
// at most half of what the export needs without it.
TEST_F(NoteMemoryTest, TheSearchIndexOfAManyWordsNoteAddsAtMostHalf) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  const int words = 2000000;
  rtf.reserve(13u << 20);
  for (int i = 0; i < words; ++i) {
    for (int n = i, k = 0; k < 5; ++k, n /= 26) rtf += static_cast<char>('a' + n % 26);
    rtf += i % 12 == 11 ? "\\par " : " ";
  }
  rtf += "}";
  const std::string db = Database("words", rtf);
  const double with = ExportPeak(db, "--no-word", "words-searched", true);
  const double without = ExportPeak(db, "--no-word", "words-plain");
  ASSERT_GT(without, 0);
  ASSERT_GT(with, 0);
  struct stat list;
  ASSERT_EQ(stat(dir_.File("words-searched/kyx2web_search.js").c_str(), &list), 0)
      << "no index written";
  std::printf(
      "note of %d distinct words, %zu bytes: peak %.1f MB without the index, %.1f MB with it (%.2f times)\n",
      words, rtf.size(), without / 1e6, with / 1e6, with / without);
  EXPECT_LE(with, 1.5 * without) << "without " << without << " bytes, with " << with << " bytes";
}

}  // namespace
