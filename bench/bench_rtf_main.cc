// bench_rtf [--mb N] [--repeat R] [--only model|page|plain] [KIND...]
//
// The converter's speed: for each kind of note (rtf_note.h; default all
// four) a generated note of N MB (default 64) is read R times (default 5)
// by the document model alone, by the model and the HTML writer together
// (what the built-in word processor does for a note), and by the plain-text
// reader; the best time of each gives megabytes of RTF per second (MB =
// 10^6 bytes). --only runs one of the three (for a profiler; the others
// print 0). One line per kind:
//
//   kind  MB  model_MB/s  page_MB/s  plain_MB/s  html_MB
//
// Exit status 0; 2 on a usage error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/rtf_note.h"
#include "rtf/document.h"
#include "rtf/html_writer.h"
#include "rtf/plain_text.h"

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: bench_rtf [--mb N] [--repeat R] [--only model|page|plain] [prose|tables|pictures|mixed|formats...]\n");
  return 2;
}

// The best of `repeat` runs, in seconds; 0 when not run.
double Best(int repeat, const std::function<void()>& run) {
  if (repeat == 0) return 0;
  double best = 1e30;
  for (int i = 0; i < repeat; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

bool PositiveNumber(const char* text, long max, long* value) {
  char* end = nullptr;
  *value = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && *value > 0 && *value <= max;
}

}  // namespace

int main(int argc, char** argv) {
  long mb = 64, repeat = 5;
  std::vector<bench::NoteKind> kinds;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    bench::NoteKind kind;
    if (arg == "--mb" && i + 1 < argc) {
      if (!PositiveNumber(argv[++i], 4000, &mb)) return Usage();
    } else if (arg == "--repeat" && i + 1 < argc) {
      if (!PositiveNumber(argv[++i], 1000, &repeat)) return Usage();
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
      if (only != "model" && only != "page" && only != "plain") return Usage();
    } else if (bench::ParseNoteKind(arg, &kind)) {
      kinds.push_back(kind);
    } else {
      return Usage();
    }
  }
  if (kinds.empty())
    kinds = {bench::NoteKind::kProse, bench::NoteKind::kTables, bench::NoteKind::kPictures,
             bench::NoteKind::kMixed};

  std::printf("%-9s %6s %11s %10s %11s %8s\n", "kind", "MB", "model_MB/s", "page_MB/s",
              "plain_MB/s", "html_MB");
  for (bench::NoteKind kind : kinds) {
    const std::string rtf = bench::MakeRtfNote(kind, static_cast<size_t>(mb) * 1000000);
    const double megabytes = rtf.size() / 1e6;
    size_t htmlBytes = 0, plainBytes = 0;
    const auto times = [&](const char* what) {
      return only.empty() || only == what ? static_cast<int>(repeat) : 0;
    };
    const double model = Best(times("model"), [&] {
      rtf::Document doc;
      rtf::ReadDocument(rtf, &doc, nullptr);
    });
    const double page = Best(times("page"), [&] {
      rtf::Document doc;
      rtf::ReadDocument(rtf, &doc, nullptr);
      rtf::HtmlOptions options;
      options.pictureFolder = "note_files";
      htmlBytes = rtf::WriteHtmlPage(doc, options).html.size();
    });
    const double plain =
        Best(times("plain"), [&] { plainBytes = rtf::RtfToPlainText(rtf).size(); });
    const auto rate = [&](double seconds) { return seconds > 0 ? megabytes / seconds : 0.0; };
    std::printf("%-9s %6.1f %11.1f %10.1f %11.1f %8.1f\n", bench::NoteKindName(kind), megabytes,
                rate(model), rate(page), rate(plain), htmlBytes / 1e6);
    if (plainBytes == 0 && times("plain") > 0)
      std::fprintf(stderr, "bench_rtf: the %s note has no text\n", bench::NoteKindName(kind));
  }
  return 0;
}
