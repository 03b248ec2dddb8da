#!/usr/bin/env bash
# The main job on a fresh Debian machine: exports the sample notebook
# (examples/sample) as a website and prints where its index.html is.
#
#   1. scripts/setup.sh installs what is missing (apt-get, as root or sudo);
#   2. the Linux target is configured in build/linux and only what the export
#      needs is built: kyx, the engine stand-in and the packed add-on (the
#      full build of both targets is scripts/build.sh);
#   3. kyx build makes build/sample.kyx from examples/sample/manifest.json;
#   4. kyx export exports the entire database into build/sample-site, which
#      is emptied first (an export into a folder that still holds the last
#      site gives its pages new names beside the old ones).
#
# The add-on's settings of this run (target folder, scope) are kept in
# build/sample-config (XDG_CONFIG_HOME), so your own settings are untouched.
# Extra arguments go to kyx export (for example --rows, --outline, --open).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

scripts/setup.sh

build="$root/build/linux"
cmake -S "$root" -B "$build"
cmake --build "$build" -j"$(nproc)" --target kyx grvdll kyx2web_packed
bin="$build/bin"

"$bin/kyx" build "$root/examples/sample/manifest.json" "$root/build/sample.kyx"

rm -rf "$root/build/sample-site"
XDG_CONFIG_HOME="$root/build/sample-config" "$bin/kyx" export "$root/build/sample.kyx" \
  --all --out "$root/build/sample-site" "$@"
