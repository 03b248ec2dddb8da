#!/usr/bin/env bash
# The Linux unit suites under AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build of their own (build/sanitize), so that the ordinary build keeps
# its flags. Any finding stops the test it is in, so that the test fails.
# KYX_BUILD_JOBS sets the parallel build jobs (default: the number of
# cores), KYX_TEST_JOBS the tests run at once (default 1), KYX_SANITIZE_LEAKS=1
# turns leak reports on; arguments go to ctest (-R NAME picks suites).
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
# Leak reports are off unless KYX_SANITIZE_LEAKS=1: what the add-on keeps
# for the host's session by design (the engine binding it leaves current,
# the databases the engine stand-in holds open until it is unloaded) is
# still there at exit and would be reported as leaked.
export ASAN_OPTIONS="detect_leaks=${KYX_SANITIZE_LEAKS:-0}:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure --parallel "${KYX_TEST_JOBS:-1}" \
  -L unit "$@"
