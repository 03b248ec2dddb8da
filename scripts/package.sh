#!/usr/bin/env bash
# Builds both targets (scripts/build.sh) and makes their packages into
# build/packages/: the Linux .deb (kyx in /usr/bin, the add-on and the engine
# stand-in in /usr/lib/webloom, the manual page, bash completion, README,
# copyright and changelog) and the Windows ZIP (one folder: kyx2web.dll ready
# for the host's add-on folder, kyx.exe and grvdll.dll beside it, README and
# ADDON.txt). What they hold is stripped; the debug information of each
# target goes beside the packages, as webloom-VERSION-TARGET-debug.tar.xz
# (FILE.debug for every shipped FILE, which a debugger finds by the link in
# FILE). Checks the .deb with lintian and prints what it made, with sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

scripts/setup.sh
scripts/build.sh

out="$root/build/packages"
mkdir -p "$out"
version="$(sed -n 's/^project(webloom VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
for target in linux win32; do
  log="$root/build/$target/packages.log"
  cpack --config "$root/build/$target/CPackConfig.cmake" -B "$root/build/$target/packages" \
    >"$log" 2>&1 || { cat "$log"; exit 1; }
  find "$root/build/$target/packages" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \) \
    -exec cp {} "$out/" \;
  tar -C "$root/build/$target/debug" -cJf "$out/webloom-$version-$target-debug.tar.xz" .
done
echo "lintian of the .deb (no output: nothing to say):"
lintian --tag-display-limit 0 "$out"/webloom_"$version"_*.deb 2>&1 | grep -v 'running with root privileges' || true
echo "packages in $out:"
ls -l "$out"
