#!/usr/bin/env bash
# The export benchmark: for each size N (default 1000, 10000 and 100000
# items) it builds the benchmark notebook (bench_db.h), times the whole
# export `kyx export DB --all --out SITE` with wall time and peak memory, then
# times `cp -r SITE COPY` of the produced site, and prints one line per N.
#
#   bench/run.sh                        sets up, builds build/bench (Release), runs
#   bench/run.sh BUILD_DIR              uses that build as it is
#   KYX_BENCH_SIZES="1000 5000" bench/run.sh
#   KYX_BENCH_SHAPE=deep bench/run.sh   a chain N levels deep; "wide": one
#                                       item with N - 1 sub-items (bench_db.h)
#   KYX_BENCH_DIR=/some/disk bench/run.sh   where the scratch folder goes
#   KYX_BENCH_EXPORT_ARGS=--no-word bench/run.sh   more options of kyx export
#                                       (notes as plain text, to compare)
#
# Every run works in a scratch folder of its own, removed at the end: the
# add-on's settings (XDG_CONFIG_HOME) and the temporary folder (TMPDIR) are
# there too, so a run never sees the user's settings nor other programs'
# temporary files. Needs /usr/bin/time (Debian package "time", which
# scripts/setup.sh installs).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
sizes="${KYX_BENCH_SIZES:-1000 10000 100000}"
shape="${KYX_BENCH_SHAPE:-tree}"
if [ $# -ge 1 ]; then
  build="$1"
else
  build="$root/build/bench"
  "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" --target kyx grvdll kyx2web_packed make_bench_db >/dev/null
fi
bin="$build/bin"

for tool in kyx make_bench_db; do
  if [ ! -x "$bin/$tool" ]; then
    echo "run.sh: $bin/$tool is missing; build first:" >&2
    echo "  cmake -S $root -B $build -DCMAKE_BUILD_TYPE=Release && cmake --build $build -j8" >&2
    exit 1
  fi
done
if [ ! -x /usr/bin/time ]; then
  echo "run.sh: /usr/bin/time is missing (apt-get install time)" >&2
  exit 1
fi

work="$(mktemp -d "${KYX_BENCH_DIR:-${TMPDIR:-/tmp}}/kyx-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
export TMPDIR="$work/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$TMPDIR"

# seconds with 3 decimals from /usr/bin/time's %e (2 decimals) is enough;
# awk does the arithmetic.
printf '%8s %8s %8s %10s %10s %10s %9s %9s\n' \
  N items files export_s us/item peak_MB cp_r_s export/cp
for n in $sizes; do
  round=$((${round:-0} + 1))
  db="$work/db$round-$n.kyx" site="$work/site$round-$n" copy="$work/copy$round-$n"
  if [ "$shape" = deep ]; then
    # A manifest cannot nest that deep: the database is written directly.
    "$bin/make_bench_db" "$n" "$db" --shape deep
  else
    # The notebook as a manifest (pictures beside it), made into a database
    # by kyx build, as a user's import would.
    mkdir -p "$work/manifest$n"
    "$bin/make_bench_db" "$n" --manifest "$work/manifest$n/manifest.json" --shape "$shape"
    "$bin/kyx" build "$work/manifest$n/manifest.json" "$db" >/dev/null
    rm -rf "$work/manifest$n"
  fi
  # Both timings start with nothing left to write back from earlier steps.
  sync
  /usr/bin/time -f '%e %M' -o "$work/export.time" \
    "$bin/kyx" export "$db" --all --out "$site" ${KYX_BENCH_EXPORT_ARGS:-} >"$work/export.out" 2>"$work/export.err" || {
    echo "run.sh: kyx export of $n items failed:" >&2
    cat "$work/export.err" >&2
    exit 1
  }
  # The number of items: the steps of the navigation phase.
  items="$(sed -n 's/^Scanning 3 \.\.\. (\([0-9]*\) steps)$/\1/p' "$work/export.err" | tail -n 1)"
  files="$(find "$site" -mindepth 1 -maxdepth 1 | wc -l)"
  sync
  /usr/bin/time -f '%e' -o "$work/cp.time" cp -r "$site" "$copy"
  read -r export_s peak_kb <"$work/export.time"
  cp_s="$(cat "$work/cp.time")"
  awk -v n="$n" -v items="${items:-?}" -v files="$files" -v e="$export_s" -v kb="$peak_kb" \
      -v c="$cp_s" 'BEGIN {
    per = (items + 0 > 0) ? e * 1e6 / items : 0;
    ratio = (c + 0 > 0) ? e / c : 0;
    printf "%8d %8s %8d %10.2f %10.1f %10.1f %9.2f %9.2f\n", n, items, files, e, per, kb / 1024, c, ratio
  }'
  # Kept until the end: files deleted now would slow the creates of the
  # next export (ext4 passes over recently freed inodes for minutes), and
  # not those of its copy.
done
