#!/usr/bin/env bash
# Builds both targets (scripts/build.sh) and makes their packages into
# build/packages/: the Linux .deb (kyx in /usr/bin, the add-on and the engine
# stand-in in /usr/lib/webloom, the manual page, bash completion, README) and
# the Windows ZIP (one folder: kyx2web.dll ready for the host's add-on folder,
# kyx.exe and grvdll.dll beside it, README and ADDON.txt). Prints what it made.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

scripts/setup.sh
scripts/build.sh

out="$root/build/packages"
mkdir -p "$out"
for target in linux win32; do
  cpack --config "$root/build/$target/CPackConfig.cmake" -B "$root/build/$target/packages" >/dev/null
  find "$root/build/$target/packages" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \) \
    -exec cp {} "$out/" \;
done
echo "packages in $out:"
ls -l "$out"
