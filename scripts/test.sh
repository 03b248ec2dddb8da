#!/usr/bin/env bash
# The whole check, as CI runs it: setup, build, then the Linux suite, the
# Linux unit suites under the sanitizers (scripts/sanitize.sh) and the
# Windows suite (under wine, in a fresh wine prefix inside build/, so its
# registry starts clean). Ends with the totals; exits nonzero on any failure.
# KYX_TEST_JOBS sets how many tests ctest runs at once (default 1),
# KYX_TEST_TIMEOUT the seconds one test may take (default 900).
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

# A test that hangs fails after this many seconds instead of holding the run.
timeout="${KYX_TEST_TIMEOUT:-900}"
run_suite linux ctest --test-dir "$root/build/linux" --output-on-failure \
  --parallel "$jobs" --timeout "$timeout"
run_suite browser "$root/tests/browser/run.sh"
# The unit suites again, under AddressSanitizer and UndefinedBehaviorSanitizer
# in a build of their own (about two minutes on top).
run_suite sanitize "$root/scripts/sanitize.sh" --timeout "$timeout"

# The Windows suite gets a wine prefix of its own (a clean registry, and no
# clash with another run), removed at the end.
export WINEPREFIX="$root/build/wine-prefix.$$"
export WINEDEBUG=-all
# No prompts to fetch the .NET and HTML engines of wine.
export WINEDLLOVERRIDES="mscoree=;mshtml="
trap 'rm -rf "$WINEPREFIX"' EXIT
# Inside one X server: a wine server that stays up for the whole suite and
# the prefix made first, both detached from any output pipe, so that no test
# inherits a wine service that keeps its output open.
run_suite win32 xvfb-run -a bash -c '
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot -i </dev/null >/dev/null 2>&1
  ctest --test-dir "$1" --output-on-failure --parallel "$2" --timeout "$3"
  rc=$?
  wineserver -k >/dev/null 2>&1
  exit $rc' suite "$root/build/win32" "$jobs" "$timeout"

printf '%s\n' "${summary[@]}"
echo "total: $total_passed passed, $total_failed failed"
exit $status
