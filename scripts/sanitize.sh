#!/usr/bin/env bash
# The Linux unit suites under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build of their own (build/sanitize), so that the ordinary build keeps
# its flags. Any finding stops the test it is in, so that the test fails.
# KYX_BUILD_JOBS sets the parallel build jobs (default: the number of
# cores), KYX_TEST_JOBS the tests run at once (default 1); arguments after
# the script's name go to ctest (-R NAME picks suites).
set -uo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build/sanitize"
jobs="${KYX_BUILD_JOBS:-$(nproc)}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined" \
  -DKYX_FUZZ_WORKS=FALSE || exit 1
cmake --build "$build" -j"$jobs" || { echo "sanitize: the build failed"; exit 1; }

# The unit suites are the GoogleTest programs of the folders; the end-to-end
# runs, packages, fuzzing and benchmarks are left to the ordinary suite.
# Leaks of the process are reported at exit and fail the test as well.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure --parallel "${KYX_TEST_JOBS:-1}" \
  -L unit "$@"
