#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine, with apt-get,
# and only what is missing: the toolchains, GoogleTest's sources, wine for
# the Windows tests, Xvfb for anything that makes a window, and every package
# named in scripts/packages.txt. Runs as root or through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

packages=(cmake g++ make googletest g++-mingw-w64-i686 wine wine32:i386 xvfb xauth)
# packages.txt: one Debian package a line; "#" starts a comment.
if [ -f scripts/packages.txt ]; then
  while read -r line; do
    line="${line%%#*}"
    line="$(echo "$line" | xargs)"
    [ -n "$line" ] && packages+=("$line")
  done < scripts/packages.txt
fi

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
   ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
