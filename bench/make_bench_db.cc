// make_bench_db N OUT.kyx            writes the benchmark's notebook of N items
// make_bench_db N --manifest OUT.json writes it as a manifest for `kyx build`
//                                     (pictures in a folder "pictures" beside it)
// --shape tree|deep|wide at the end   the tree of fanout 10 (default), a chain
//                                     N levels deep, or one item with N - 1
//                                     sub-items
// See bench_db.h for what the notebook holds.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "bench/bench_db.h"
#include "grvdll/engine_error.h"

namespace {

int Usage() {
  std::cerr << "usage: make_bench_db N OUT.kyx [--shape tree|deep|wide]\n"
               "       make_bench_db N --manifest OUT.json [--shape tree|deep|wide]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Shape shape = bench::Shape::kTree;
  if (argc >= 5 && std::string(argv[argc - 2]) == "--shape") {
    if (!bench::ParseShape(argv[argc - 1], &shape)) return Usage();
    argc -= 2;
  }
  if (argc != 3 && argc != 4) return Usage();
  char* end = nullptr;
  long n = std::strtol(argv[1], &end, 10);
  if (*argv[1] == 0 || *end != 0 || n < 0 || n > 10000000) return Usage();
  try {
    if (argc == 4) {
      if (std::string(argv[2]) != "--manifest") return Usage();
      if (shape == bench::Shape::kDeep && n > bench::kMaxManifestChain) {
        std::cerr << "make_bench_db: kyx build reads a chain of at most "
                  << bench::kMaxManifestChain << " items; write the database directly\n";
        return 1;
      }
      if (!bench::WriteBenchManifest(static_cast<int>(n), argv[3], shape)) {
        std::cerr << "make_bench_db: cannot write " << argv[3] << "\n";
        return 1;
      }
      return 0;
    }
    grv::DbWriter db;
    bench::AddBenchItems(static_cast<int>(n), db, shape);
    db.Write(argv[2]);
  } catch (const grv::Error& e) {
    std::cerr << "make_bench_db: " << grv::OneLine(e.texts()) << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "make_bench_db: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
