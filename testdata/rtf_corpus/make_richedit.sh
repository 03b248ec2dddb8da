#!/usr/bin/env bash
# Regenerates richedit_wine.rtf: the rich-edit control itself, under wine,
# streams out (EM_STREAMOUT SF_RTF) a note that sources/richedit_writer.cc
# typed and formatted through the control's own messages. Run it by hand
# after changing the writer; needs the mingw cross compiler, wine and
# xvfb-run (all in the project's setup). No test needs it: the tests read
# the committed sample. Then check the page and write it anew:
#   KYX_UPDATE_GOLDEN=1 build/linux/bin/kyx_rtf_test --gtest_filter='Corpus*'
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

i686-w64-mingw32-g++-posix -std=c++17 -O2 -Wall -Wextra -static \
  -o "$work/richedit_writer.exe" "$here/sources/richedit_writer.cc"

# A wine prefix of its own (made fresh: about 20 s), quiet, and no prompts to
# fetch wine's .NET and HTML engines; the control needs a display.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
xvfb-run -a bash -c '
  wineboot -i </dev/null >/dev/null 2>&1
  wine "$1/richedit_writer.exe" "$1/richedit_wine.rtf" </dev/null
  rc=$?
  wineserver -k >/dev/null 2>&1
  exit $rc' writer "$work"
mv "$work/richedit_wine.rtf" "$here/richedit_wine.rtf"
echo "written: richedit_wine.rtf"
