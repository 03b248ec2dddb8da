#!/usr/bin/env bash
# How soon an exported site can be used in the browser: for each size N
# (default 10,000 and 100,000 items) it exports the benchmark notebook
# (bench_db.h) with the script tree and the search index (the defaults) and
# runs bench/open_timing.mjs on it in headless Chromium: the time from
# opening index.html until the tree can be used, and until the first search
# result shows (median and worst of KYX_BENCH_ROUNDS, default 5).
#
#   bench/open_timing.sh BUILD_DIR            a build as it is (its bin folder)
#   KYX_BENCH_SIZES="10000" bench/open_timing.sh build/bench
#   KYX_BENCH_QUERY=item bench/open_timing.sh build/bench
#
# Uses tests/browser's playwright-core and Debian's chromium (tests/browser/
# run.sh installs both).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$root/build/bench}" && pwd)/bin"
sizes="${KYX_BENCH_SIZES:-10000 100000}"
[ -d "$root/tests/browser/node_modules/playwright-core" ] ||
  (cd "$root/tests/browser" && npm ci --no-audit --no-fund >/dev/null)
work="$(mktemp -d "${KYX_BENCH_DIR:-${TMPDIR:-/tmp}}/kyx-open.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$TMPDIR"
echo "load: $(uptime | sed 's/.*load average: //')"
for n in $sizes; do
  "$bin/make_bench_db" "$n" "$work/db$n.kyx" >/dev/null
  "$bin/kyx" export "$work/db$n.kyx" --all --out "$work/site$n" >/dev/null 2>&1
  echo "N=$n"
  node "$root/bench/open_timing.mjs" "$work/site$n/index.html" "${KYX_BENCH_QUERY:-bold}" \
    "${KYX_BENCH_ROUNDS:-5}" | sed 's/^/  /'
done
