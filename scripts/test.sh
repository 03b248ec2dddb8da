#!/usr/bin/env bash
# The whole check, as CI runs it: setup, build, then the Linux suite and the
# Windows suite (under wine, in a fresh wine prefix inside build/, so its
# registry starts clean). Ends with the totals; exits nonzero on any failure.
# KYX_TEST_JOBS sets how many tests ctest runs at once (default 1).
set -uo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

scripts/setup.sh || { echo "setup failed"; exit 1; }
status=0
# A failed build still runs the suites, so the log shows what does work;
# whatever could not be built fails there as "Not Run".
scripts/build.sh || { echo "build failed"; status=1; }

jobs="${KYX_TEST_JOBS:-1}"
summary=()
total_passed=0
total_failed=0

# run_suite NAME COMMAND...: runs ctest, records "NAME: P passed, F failed".
run_suite() {
  local name="$1"; shift
  local log="$root/build/ctest-$name.log"
  "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local line passed=0 failed=0
  line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)"
  if [ -n "$line" ]; then
    failed="$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')"
    local all
    all="$(echo "$line" | sed -E 's/.* out of ([0-9]+).*/\1/')"
    passed=$((all - failed))
  elif [ "$rc" -ne 0 ]; then
    failed=1  # ctest itself failed before it counted anything
  fi
  [ "$rc" -eq 0 ] || status=1
  summary+=("$name: $passed passed, $failed failed")
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
}

run_suite linux ctest --test-dir "$root/build/linux" --output-on-failure --parallel "$jobs"

export WINEPREFIX="$root/build/wine-prefix"
export WINEDEBUG=-all
# No prompts to fetch the .NET and HTML engines of wine.
export WINEDLLOVERRIDES="mscoree=;mshtml="
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
run_suite win32 xvfb-run -a ctest --test-dir "$root/build/win32" --output-on-failure --parallel "$jobs"
wineserver -k >/dev/null 2>&1 || true

printf '%s\n' "${summary[@]}"
echo "total: $total_passed passed, $total_failed failed"
exit $status
