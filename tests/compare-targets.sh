#!/usr/bin/env bash
# tests/compare-targets.sh NATIVE_BIN WINDOWS_BIN WORK
#
# Exports the sample notebook (examples/sample) with kyx on Linux and with
# kyx.exe under wine, the same way (--all into a fresh folder), and checks
# that both give the same website. Each target gets the notebook as its
# host keeps text: UTF-8 on Linux, the ANSI code page (windows-1252) on
# Windows, so the Windows database is built from a copy of the manifest in
# that code page. Compared are: the same file names, the same bytes for
# every file that is not a page, the same log of message boxes, dialog and
# progress (apart from the target folder's path), and the same page texts
# apart from what each target does on purpose:
#   - the declared character set (UTF-8 on Linux, the ANSI code page on
#     Windows): the Windows page is read in its code page before comparing;
#   - line ends of note texts (the rich-edit control of Windows breaks lines
#     with CR);
#   - dates in the system's short date format (picture captions).
# The Windows build's ctest runs it with the native kyx of KYX_NATIVE_BIN.
#
# Settings: the Linux run uses WORK/config (XDG_CONFIG_HOME); the Windows run
# the wine prefix of the test store when ctest gives one (KYX_E2E_STORE),
# else a prefix of its own in WORK. A user's own settings are never touched.
set -uo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 NATIVE_BIN WINDOWS_BIN WORK" >&2
  exit 2
fi
native_bin="$(cd "$1" && pwd)"
windows_bin="$(cd "$2" && pwd)"
work="$3"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"

rm -rf "$work"
mkdir -p "$work"
work="$(cd "$work" && pwd)"

if [ -z "${KYX_E2E_STORE:-}" ]; then
  export WINEPREFIX="$work/wine"
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine_run=(wine)
if [ -z "${DISPLAY:-}" ]; then wine_run=(xvfb-run -a wine); fi

# A path of this machine as wine's Z: drive names it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

fail() { echo "compare-targets: $*" >&2; exit 1; }

sample="$source_dir/examples/sample"
"$native_bin/kyx" build "$sample/manifest.json" "$work/sample.kyx" || fail "kyx build failed"
# The sources sit beside the manifest, so the Windows one gets a copy of them.
mkdir -p "$work/ansi" && cp -R "$sample/files" "$work/ansi/" &&
  iconv -f UTF-8 -t WINDOWS-1252 "$sample/manifest.json" >"$work/ansi/manifest.json" ||
  fail "cannot make the windows-1252 manifest"
"$native_bin/kyx" build "$work/ansi/manifest.json" "$work/ansi/sample.kyx" ||
  fail "kyx build of the windows-1252 manifest failed"

XDG_CONFIG_HOME="$work/config" "$native_bin/kyx" export "$work/sample.kyx" --all \
  --out "$work/linux" --log "$work/linux.log" >"$work/linux.out" 2>"$work/linux.err" ||
  fail "kyx export on Linux failed: $(cat "$work/linux.err")"

"${wine_run[@]}" "$windows_bin/kyx.exe" export "$(windows_path "$work/ansi/sample.kyx")" --all \
  --out "$(windows_path "$work/windows")" --log "$(windows_path "$work/windows.log")" \
  >"$work/windows.out" 2>"$work/windows.err" ||
  fail "kyx.exe export under wine failed: $(tr -d '\r' <"$work/windows.err")"

status=0
differs() { echo "differs: $*"; status=1; }

# The same names.
# The search index's term files and its list of them hold the words of the
# pages, short dates among them, which each system writes its own way: they
# are left out; the item table is compared with its dates named alike.
(cd "$work/linux" && ls -1 | grep -v -e '^kyx2web_st_' -e '^kyx2web_search\.js$' -e '^kyx2web_search_items\.js$' | sort) >"$work/linux.files"
(cd "$work/windows" && ls -1 | grep -v -e '^kyx2web_st_' -e '^kyx2web_search\.js$' -e '^kyx2web_search_items\.js$' | sort) >"$work/windows.files"
diff "$work/linux.files" "$work/windows.files" >"$work/files.diff" ||
  differs "file names: $(cat "$work/files.diff")"

# The same log, with the target folder's path taken out.
normal_log() { sed -E 's/"TargetFolder":"[^"]*"/"TargetFolder":"OUT"/' "$1" | tr -d '\r'; }
diff <(normal_log "$work/linux.log") <(normal_log "$work/windows.log") >"$work/log.diff" ||
  differs "logs: $(head -20 "$work/log.diff")"

# A page as text to compare: in UTF-8, with LF line ends, the character set
# and short dates named alike.
normal_page() {
  local charset
  charset="$(grep -aioE 'charset="?[a-z0-9_-]+' "$1" | head -1 | sed -E 's/charset="?//I')"
  iconv -f "${charset:-UTF-8}" -t UTF-8 "$1" |
    sed -E 's/charset="?[A-Za-z0-9_-]+"?/charset=CHARSET/I' |
    sed -E 's#\[[0-9]{1,4}[./-][0-9]{1,2}[./-][0-9]{1,4}\]#[DATE]#g' |
    sed -E 's/\r$//; s/\r/\n/g' |
    # A page in an 8-bit code page writes the characters it has no byte for
    # as references; the text is the same.
    perl -CS -pe 's/&#x([0-9A-Fa-f]+);/chr(hex($1))/ge'
}

compared=0
while read -r name; do
  [ -f "$work/windows/$name" ] || continue
  compared=$((compared + 1))
  case "$name" in
    *.html | *.htm)
      diff <(normal_page "$work/linux/$name") <(normal_page "$work/windows/$name") \
        >"$work/page.diff" || differs "$name: $(head -20 "$work/page.diff")"
      ;;
    kyx2web_sd_*.js)
      diff <(sed -E 's#\[[0-9]{1,4}[./-][0-9]{1,2}[./-][0-9]{1,4}\]#[DATE]#g' "$work/linux/$name") \
        <(sed -E 's#\[[0-9]{1,4}[./-][0-9]{1,2}[./-][0-9]{1,4}\]#[DATE]#g' "$work/windows/$name") \
        >"$work/page.diff" || differs "$name: $(head -20 "$work/page.diff")"
      ;;
    *)
      cmp -s "$work/linux/$name" "$work/windows/$name" || differs "$name (bytes)"
      ;;
  esac
done <"$work/linux.files"

[ "$compared" -gt 0 ] || fail "nothing was exported"
if [ "$status" -eq 0 ]; then
  echo "compare-targets: the same website from both targets ($compared files)"
fi
exit $status
