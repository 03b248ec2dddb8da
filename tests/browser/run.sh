#!/usr/bin/env bash
# Browser tests: sites exported with `kyx export` opened from disk in
# headless Chromium (the system's, driven by playwright-core). Installs what
# is missing (Debian's chromium, Node.js and npm through apt-get; the npm
# packages of package-lock.json), then runs every *.test.mjs with Node's test
# runner. Ends with "N% tests passed, F tests failed out of T", the line
# scripts/test.sh counts.
#
#   KYX_BIN          folder of kyx, kyx2web.so and grvdll.so (default build/linux/bin)
#   KYX_SCREENSHOTS  where the screenshots go (default KYX_BIN/../screenshots)
#   CHROMIUM         the browser (default: chromium on PATH)
#   KYX_KEEP=1       keep the exported sites (in the system's temporary folder)
#   tests/browser/run.sh [FILE.test.mjs...]   runs only those files
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export KYX_BIN="${KYX_BIN:-$root/build/linux/bin}"
export KYX_SCREENSHOTS="${KYX_SCREENSHOTS:-$(dirname "$KYX_BIN")/screenshots}"

summary() {  # summary PASSED FAILED
  local total=$(($1 + $2)) percent=0
  [ "$total" -gt 0 ] && percent=$((100 * $1 / total))
  echo "$percent% tests passed, $2 tests failed out of $total"
}
fail_setup() { echo "browser tests: $*"; summary 0 1; exit 1; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=()
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null; then missing+=(chromium); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "browser tests: installing ${missing[*]}"
  $sudo apt-get update &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" ||
    fail_setup "could not install ${missing[*]}"
fi

# The npm packages, exactly as locked; never a browser download.
cd "$here" || fail_setup "no $here"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund || fail_setup "npm ci failed"
fi

[ -x "$KYX_BIN/kyx" ] || fail_setup "no kyx in $KYX_BIN (build first, or set KYX_BIN)"
mkdir -p "$KYX_SCREENSHOTS"

files=("$@")
[ ${#files[@]} -gt 0 ] || files=(*.test.mjs)
tap="$(mktemp)"
trap 'rm -f "$tap"' EXIT
node --test --test-concurrency=1 --test-timeout=120000 \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$tap" \
  "${files[@]}"
rc=$?

passed="$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$tap" | tail -n 1)"
failed="$(sed -n 's/^# fail \([0-9]*\)$/\1/p' "$tap" | tail -n 1)"
cancelled="$(sed -n 's/^# cancelled \([0-9]*\)$/\1/p' "$tap" | tail -n 1)"
passed="${passed:-0}"
failed=$((${failed:-0} + ${cancelled:-0}))
[ "$rc" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1  # the runner failed before counting
echo "screenshots: $KYX_SCREENSHOTS"
summary "$passed" "$failed"
exit "$rc"
