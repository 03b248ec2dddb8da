#!/usr/bin/env bash
# The export beside a plain copy of what it writes, in one run: for each size
# N (default 10,000 and 100,000 items) it builds the benchmark notebook
# (bench_db.h), times `kyx export DB --all --out SITE` (wall, user and system
# time, peak memory), times `cp -r SITE COPY`, then counts the system calls
# of a second export and of a second copy with `strace -c -f`, and prints one
# line per N:
#
#   N items export_s user_s sys_s cp_r_s export/cp calls/item cp_calls/item peak_MB KB/item
#
#   bench/versus_copy.sh BUILD_DIR          a build as it is (its bin folder)
#   KYX_BENCH_SIZES="10000" bench/versus_copy.sh build/bench
#   KYX_BENCH_DIR=/some/disk bench/versus_copy.sh build/bench
#
# The load of the machine (uptime) is printed first: the times are only
# comparable between runs on a quiet machine. The scratch folder (settings,
# temporary files, databases, sites) is removed at the end; the sites of
# the timed runs are kept until the counted runs of the same size, as
# deleting many files slows the creates of the next timed export on ext4.
# Needs /usr/bin/time and strace (scripts/packages.txt).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$root/build/bench}" && pwd)/bin"
sizes="${KYX_BENCH_SIZES:-10000 100000}"
for tool in kyx make_bench_db; do
  [ -x "$bin/$tool" ] || { echo "versus_copy.sh: $bin/$tool is missing" >&2; exit 1; }
done
for tool in /usr/bin/time strace; do
  command -v "$tool" >/dev/null || { echo "versus_copy.sh: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done

work="$(mktemp -d "${KYX_BENCH_DIR:-${TMPDIR:-/tmp}}/kyx-versus.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
export TMPDIR="$work/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$TMPDIR"

# The calls strace -c counted (its "total" line).
calls() { awk '$NF == "total" { print $4 }' "$1"; }

echo "load: $(uptime | sed 's/.*load average: //')  cores: $(nproc)  disk: $(df -h "$work" | awk 'NR == 2 { print $1 }')"
printf '%7s %7s %8s %7s %7s %7s %9s %10s %10s %8s %7s\n' \
  N items export_s user_s sys_s cp_r_s export/cp calls/item cp_calls/it peak_MB KB/item
for n in $sizes; do
  db="$work/db$n.kyx"
  mkdir -p "$work/manifest$n"
  "$bin/make_bench_db" "$n" --manifest "$work/manifest$n/manifest.json" >/dev/null
  "$bin/kyx" build "$work/manifest$n/manifest.json" "$db" >/dev/null
  rm -rf "$work/manifest$n"

  sync
  /usr/bin/time -f '%e %U %S %M' -o "$work/export.time" \
    "$bin/kyx" export "$db" --all --out "$work/site$n" >/dev/null 2>"$work/export.err" || {
    echo "versus_copy.sh: kyx export of $n items failed:" >&2
    cat "$work/export.err" >&2
    exit 1
  }
  items="$(sed -n 's/^Scanning 3 \.\.\. (\([0-9]*\) steps)$/\1/p' "$work/export.err" | tail -n 1)"
  sync
  /usr/bin/time -f '%e' -o "$work/cp.time" cp -r "$work/site$n" "$work/copy$n"

  # The counted runs write sites of their own, after the timed ones; at most
  # two sites are on the disk at a time (four of 100,000 items fill a small
  # one). Only sites whose timed runs are done are removed.
  rm -rf "$work/copy$n"
  sync
  strace -c -f -o "$work/export.strace" \
    "$bin/kyx" export "$db" --all --out "$work/site$n.s" >/dev/null 2>&1
  rm -rf "$work/site$n"
  strace -c -f -o "$work/cp.strace" cp -r "$work/site$n.s" "$work/copy$n.s"

  read -r export_s user_s sys_s peak_kb <"$work/export.time"
  awk -v n="$n" -v items="${items:-0}" -v e="$export_s" -v u="$user_s" -v s="$sys_s" \
      -v c="$(cat "$work/cp.time")" -v ec="$(calls "$work/export.strace")" \
      -v cc="$(calls "$work/cp.strace")" -v kb="$peak_kb" 'BEGIN {
    per = (items > 0) ? items : n
    ratio = (c > 0) ? e / c : 0
    printf "%7d %7d %8.2f %7.2f %7.2f %7.2f %9.2f %10.1f %10.1f %8.1f %7.2f\n",
      n, items, e, u, s, c, ratio, ec / per, cc / per, kb / 1024, kb / per
  }'
done
