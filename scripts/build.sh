#!/usr/bin/env bash
# Builds both targets: Linux into build/linux, then 32-bit Windows into
# build/win32 (which takes its build-time tools from build/linux/bin). Both
# are attempted; the exit status is nonzero when either fails. KYX_BUILD_JOBS
# sets the parallel jobs (default: the number of cores).
set -uo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
jobs="${KYX_BUILD_JOBS:-$(nproc)}"
status=0

# build DIR: builds everything it can (make keeps going past a failed target).
build() {
  local extra=()
  [ -f "$1/Makefile" ] && extra=(-- -k)
  cmake --build "$1" -j"$jobs" "${extra[@]}"
}

cmake -S "$root" -B "$root/build/linux" &&
  build "$root/build/linux" || { echo "build: Linux target failed"; status=1; }

cmake -S "$root" -B "$root/build/win32" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DKYX_NATIVE_BIN="$root/build/linux/bin" &&
  build "$root/build/win32" || { echo "build: Windows target failed"; status=1; }

exit $status
