#!/usr/bin/env bash
# packaging/zip_test.sh BUILD NATIVE_BIN WORK OBJDUMP
#
# Makes the ZIP of a Windows build with cpack, unpacks it into WORK and
# checks it as a user gets it: one folder with exactly the add-on, kyx.exe,
# grvdll.dll and the two texts, the three stripped of their debug
# information (OBJDUMP lists their sections), and kyx.exe from that folder
# exporting the sample notebook (examples/sample) under wine to the same files as the
# native kyx of NATIVE_BIN. The database is built by the native kyx, from a
# windows-1252 copy of the manifest (the text a Windows host keeps), so that
# both exports name their pages alike.
#
# wine runs in WORK.wine (kept between runs: a new prefix takes a while),
# inside xvfb-run when there is no display.
set -uo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 BUILD NATIVE_BIN WORK OBJDUMP" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
native_bin="$(cd "$2" && pwd)"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
test_name=zip_test
source "$source_dir/packaging/package_test_lib.sh"
make_package "$build" "$3" zip
work="$(cd "$3" && pwd)"
zip="$package"

export WINEPREFIX="$work.wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine_run=(wine)
if [ -z "${DISPLAY:-}" ]; then wine_run=(xvfb-run -a wine); fi
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

mkdir -p "$work/unpacked" && (cd "$work/unpacked" && cmake -E tar xf "$zip") ||
  fail "cannot unpack $zip"
folder="$work/unpacked/$(basename "$zip" .zip)"
[ -d "$folder" ] || fail "the ZIP has no folder $(basename "$folder"): $(ls "$work/unpacked")"
listing="$(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')"
expected="$(for f in ADDON.txt README.md grvdll.dll kyx.exe kyx2web.dll; do
  printf './%s/%s ' "$(basename "$folder")" "$f"; done)"
[ "$listing" = "$expected" ] || fail "the ZIP holds: $listing; expected: $expected"
grep -q "kyx2web.dll" "$folder/ADDON.txt" || fail "ADDON.txt does not say where the add-on goes"
for file in kyx2web.dll grvdll.dll kyx.exe; do
  sections="$("$4" -h "$folder/$file")" || fail "$4 cannot read $file"
  ! grep -q '\.debug_info' <<<"$sections" || fail "$file in the ZIP holds debug information"
done

# The database, as a Windows host keeps its text.
mkdir -p "$work/ansi" && cp -R "$source_dir/examples/sample/files" "$work/ansi/" &&
  iconv -f UTF-8 -t WINDOWS-1252 "$source_dir/examples/sample/manifest.json" \
    >"$work/ansi/manifest.json" || fail "cannot make the windows-1252 manifest"
"$native_bin/kyx" build "$work/ansi/manifest.json" "$work/sample.kyx" >/dev/null ||
  fail "kyx build of the sample failed"

export_sample() {
  "${wine_run[@]}" "$folder/kyx.exe" export "$(windows_path "$work/sample.kyx")" --all \
    --out "$(windows_path "$work/site")" >"$work/site.out" 2>"$work/site.err" </dev/null
}
# A kept prefix that wine can no longer start from (a run stopped while it
# was being made) is made again, once.
exported=0
export_sample && exported=1
if [ $exported = 0 ] && grep -q 'could not load kernel32.dll' "$work/site.err"; then
  rm -rf "$WINEPREFIX" "$work/site"
  export_sample && exported=1
fi
[ $exported = 1 ] ||
  fail "kyx.exe of the ZIP did not export the sample: $(tr -d '\r' <"$work/site.err")"
[ -f "$work/site/index.html" ] || fail "no index.html in the exported site"

XDG_CONFIG_HOME="$work/config" "$native_bin/kyx" export "$work/sample.kyx" --all \
  --out "$work/site-native" >/dev/null 2>"$work/site-native.err" </dev/null ||
  fail "the native kyx did not export the sample: $(cat "$work/site-native.err")"
# The search index's term files hold the pages' words, short dates among
# them, which each system writes its own way: they are left out.
site_files() { (cd "$1" && ls -1 | grep -v -e '^kyx2web_st_'); }
diff <(site_files "$work/site") <(site_files "$work/site-native") >"$work/files.diff" ||
  fail "kyx.exe wrote other files than the native kyx: $(head -20 "$work/files.diff")"
echo "zip_test: kyx.exe of the ZIP exported the sample ($(ls "$work/site" | wc -l) files)"
