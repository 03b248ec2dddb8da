#!/usr/bin/env bash
# Lays out every C++ file of the tree as .clang-format says (tables stand
# between "clang-format off" and "on" marks and keep their own layout).
#   scripts/format.sh          rewrites the files
#   scripts/format.sh --check  lists the files that differ, exit 1 if any
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cc' '*.h' | grep -v '^testdata/')
if [ "${1:-}" = "--check" ]; then
  differ=0
  for f in "${files[@]}"; do
    clang-format "$f" | cmp -s - "$f" || { echo "$f"; differ=1; }
  done
  exit $differ
fi
clang-format -i "${files[@]}"
