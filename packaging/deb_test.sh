#!/usr/bin/env bash
# packaging/deb_test.sh BUILD WORK
#
# Makes the .deb of a Linux build with cpack, unpacks it into WORK/root
# (dpkg -x: nothing is installed on the machine) and checks it as a user
# gets it: the files in their places, dependencies that dpkg-shlibdeps
# computed, and the unpacked kyx, finding the add-on and the engine in its
# library folder, exporting the sample notebook (examples/sample) to the same
# site as the build's own kyx does; the manual page as man shows it.
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD WORK" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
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

dpkg -x "$deb" "$work/root" || fail "dpkg -x failed"
root="$work/root/usr"
for file in bin/kyx lib/webloom/kyx2web.so lib/webloom/grvdll.so share/doc/webloom/README.md \
            share/man/man1/kyx.1.gz share/bash-completion/completions/kyx; do
  [ -f "$root/$file" ] || fail "the package lacks /usr/$file"
done
[ -x "$root/bin/kyx" ] || fail "/usr/bin/kyx is not executable"
[ ! -e "$root/bin/kyx2web.so" ] || fail "the add-on is beside kyx, not in the library folder"

kyx="$root/bin/kyx"
if command -v man >/dev/null; then
  MANWIDTH=100 man -l "$root/share/man/man1/kyx.1.gz" 2>/dev/null | grep -q -- "--out DIR" ||
    fail "man -l of the packaged page does not show the export options"
fi
[ "$("$kyx" --version)" = "$("$build/bin/kyx" --version)" ] ||
  fail "the packaged kyx says $("$kyx" --version)"

"$kyx" build "$source_dir/examples/sample/manifest.json" "$work/sample.kyx" >/dev/null ||
  fail "kyx build of the sample failed"
export_with() {  # KYX SITE
  XDG_CONFIG_HOME="$work/config-$2" "$1" export "$work/sample.kyx" --all --out "$work/$2" \
    >"$work/$2.out" 2>"$work/$2.err" </dev/null
}
export_with "$kyx" site || fail "the packaged kyx did not export the sample: $(cat "$work/site.err")"
[ -f "$work/site/index.html" ] || fail "no index.html in the exported site"
export_with "$build/bin/kyx" site-build || fail "the build's kyx did not export the sample"
diff -r "$work/site" "$work/site-build" >"$work/site.diff" ||
  fail "the packaged kyx exported another site than the build's: $(head -20 "$work/site.diff")"
echo "deb_test: the unpacked kyx exported the sample ($(ls "$work/site" | wc -l) files)"
