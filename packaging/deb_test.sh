#!/usr/bin/env bash
# packaging/deb_test.sh BUILD WORK DEBUG
#
# Makes the .deb of a Linux build with cpack, unpacks it into WORK/root
# (dpkg -x: nothing is installed on the machine) and checks it as a user
# gets it: the files in their places, the copyright file and the changelog,
# no maintainer scripts, dependencies that dpkg-shlibdeps computed, the
# libraries stripped with their debug information in DEBUG (not in the
# package) and linked from them, lintian (when installed) without an error
# or a warning; then every command that the unpacked kyx's help lists, run
# from the unpacked tree, which finds the add-on and the engine in its
# library folder: its help, and its work (export: the sample notebook, to
# the same site as the build's own kyx makes).
set -uo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 BUILD WORK DEBUG" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
debug="$3"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
test_name=deb_test
source "$source_dir/packaging/package_test_lib.sh"
make_package "$build" "$2" deb
work="$(cd "$2" && pwd)"
deb="$package"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "deb_test: Depends: $depends"
for library in libc6 libstdc++6; do
  [[ "$depends" == *"$library "* ]] || fail "Depends lacks $library (not computed?): '$depends'"
done
scripts="$(dpkg-deb -I "$deb" | grep -E '^ +[0-9]+ bytes.* (preinst|postinst|prerm|postrm) ' || true)"
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"

dpkg -x "$deb" "$work/root" || fail "dpkg -x failed"
root="$work/root/usr"
for file in bin/kyx lib/webloom/kyx2web.so lib/webloom/grvdll.so share/doc/webloom/README.md \
            share/doc/webloom/copyright share/doc/webloom/changelog.gz \
            share/man/man1/kyx.1.gz share/bash-completion/completions/kyx; do
  [ -f "$root/$file" ] || fail "the package lacks /usr/$file"
done
[ -x "$root/bin/kyx" ] || fail "/usr/bin/kyx is not executable"
[ ! -e "$root/bin/kyx2web.so" ] || fail "the add-on is beside kyx, not in the library folder"
zcat "$root/share/doc/webloom/changelog.gz" | head -1 | grep -q "^webloom ($(dpkg-deb -f "$deb" Version))" ||
  fail "the changelog does not begin with this version"

# Stripped, the debug information beside the build and named by each file.
for file in bin/kyx lib/webloom/kyx2web.so lib/webloom/grvdll.so; do
  name="$(basename "$file")"
  sections="$(readelf -S -W "$root/$file")" || fail "readelf cannot read /usr/$file"
  ! grep -q '\.debug_info' <<<"$sections" || fail "/usr/$file still holds debug information"
  grep -q '\.debug_info' < <(readelf -S -W "$debug/$name.debug") ||
    fail "no debug information in $debug/$name.debug"
  readelf -p .gnu_debuglink "$root/$file" | grep -q "$name.debug" ||
    fail "/usr/$file does not link $name.debug"
done
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
  ! grep -E '^[EW]: ' "$work/lintian.txt" || fail "lintian: $(grep -E '^[EW]: ' "$work/lintian.txt")"
  echo "deb_test: lintian has no error and no warning"
fi

kyx="$root/bin/kyx"
if command -v man >/dev/null; then
  MANWIDTH=100 man -l "$root/share/man/man1/kyx.1.gz" 2>/dev/null | grep -q -- "--out DIR" ||
    fail "man -l of the packaged page does not show the export options"
fi
[ "$("$kyx" --version)" = "$("$build/bin/kyx" --version)" ] ||
  fail "the packaged kyx says $("$kyx" --version)"

export XDG_CONFIG_HOME="$work/config"
# run NAME ARGS...: the unpacked kyx; its output in WORK/NAME.out and .err.
run() {
  local name="$1"
  shift
  "$kyx" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null ||
    fail "kyx $* failed: $(cat "$work/$name.err")"
}
mkdir -p "$work/notes/Home" && echo "Hello" >"$work/notes/Home/notes.txt"
printf 'p { color: red }\n' >"$work/style.css"
# What each command does from the unpacked tree, with what shows it worked.
declare -A works=(
  [build]="run build build $source_dir/examples/sample/manifest.json $work/sample.kyx"
  [import]="run import import $work/notes $work/notes.kyx"
  [tree]="run tree tree $work/sample.kyx"
  [pack]="run pack pack $root/lib/webloom/grvdll.so $work/style.css $work/packed.so"
  [settings]="run settings-set settings set LoomwebAboveBelow 1"
  [about]="run about about"
  [export]="run export export $work/sample.kyx --all --cols --out $work/site"
  [help]="run help help export"
)
commands="$("$kyx" --help | sed -n 's/^  kyx \([a-z]*\) .*/\1/p')"
[ -n "$commands" ] || fail "kyx --help lists no commands"
for command in $commands; do
  [ -n "${works[$command]:-}" ] || fail "the test does not run the command $command"
  run "help-$command" "$command" --help
  grep -q "^usage: kyx $command" "$work/help-$command.out" || fail "kyx $command --help: no usage"
  ${works[$command]}
done
grep -q 'Organizer' "$work/tree.out" || fail "kyx tree printed no tree"
grep -q "imported 1 items" "$work/import.out" || fail "kyx import: $(cat "$work/import.out")"
[ -s "$work/packed.so" ] || fail "kyx pack wrote nothing"
[ "$("$kyx" settings get LoomwebAboveBelow)" = 1 ] || fail "kyx settings set did not store"
grep -q "^version: $("$kyx" --version | sed 's/.* //')" "$work/about.out" ||
  fail "kyx about found no add-on of this version: $(cat "$work/about.out")"
[ -f "$work/site/index.html" ] || fail "no index.html in the exported site"
# The export's --cols applied to it only: the stored value is back.
[ "$("$kyx" settings get LoomwebAboveBelow)" = 1 ] || fail "the export changed the stored settings"
grep -q 'frameset cols=' "$work/site/index.html" || fail "the export did not take --cols"

XDG_CONFIG_HOME="$work/config-build" "$build/bin/kyx" export "$work/sample.kyx" --all --cols \
  --out "$work/site-build" >/dev/null 2>"$work/site-build.err" </dev/null ||
  fail "the build's kyx did not export the sample: $(cat "$work/site-build.err")"
diff -r "$work/site" "$work/site-build" >"$work/site.diff" ||
  fail "the packaged kyx exported another site than the build's: $(head -20 "$work/site.diff")"
echo "deb_test: the unpacked kyx ran $(wc -w <<<"$commands") commands and exported the sample" \
     "($(ls "$work/site" | wc -l) files)"
