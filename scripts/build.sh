#!/usr/bin/env bash
# Builds both targets: Linux into build/linux, then 32-bit Windows into
# build/win32 (which takes its build-time tools from build/linux/bin).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
jobs="$(nproc)"

cmake -S "$root" -B "$root/build/linux"
cmake --build "$root/build/linux" -j"$jobs"

cmake -S "$root" -B "$root/build/win32" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DKYX_NATIVE_BIN="$root/build/linux/bin"
cmake --build "$root/build/win32" -j"$jobs"
