#!/usr/bin/env bash
# Pictures of the options dialog as Windows shows it: runs the dialog's UI
# test that opens it under wine and captures each of its three pages, then
# turns the captures into build/screenshots/dialog-general.png,
# dialog-style.png and dialog-about.png.
#
# Needs the Windows build of the options tests (build/dlg-win by default,
# or the build folder given as the first argument), wine, Xvfb and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${1:-$root/build/dlg-win}"
exe="$build/bin/kyx_options_test.exe"
if [ ! -f "$exe" ]; then
  echo "dialog-screenshots: $exe not found; build the Windows target kyx_options_test first" >&2
  exit 1
fi
out="$root/build/screenshots"
mkdir -p "$out"

# The test writes settings: it gets a wine prefix (and so a registry) of its
# own, removed afterwards.
scratch="$(mktemp -d)"
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT

# wine shows the root of the Linux file system as drive Z:.
windows_out="Z:${out//\//\\}"
windows_style="Z:${root//\//\\}\\templates\\kyx2web_htmlstyle.html"
# Xvfb runs no window manager, so wine is told to draw the frames and
# captions itself; all of it in one X session, as wine keeps to the display
# it started on.
export KYX_SETTINGS_TEST_STORE=1 KYX_SCREENSHOT_DIR="$windows_out" KYX_TEST_EXE="$exe" \
  KYX_SCREENSHOT_STYLE="$windows_style"
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
  wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Decorated /d N /f >/dev/null 2>&1
  wineserver -w
  wine "$KYX_TEST_EXE" --gtest_filter=OptionsDialogUiTest.Screenshots
  status=$?
  wineserver -w
  exit $status'


# The test writes binary PPM files; PNG is PPM's rows behind a filter byte,
# deflated, in chunks with CRCs.
python3 - "$out" <<'EOF'
import os, struct, sys, zlib

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit(path + ": not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]

folder = sys.argv[1]
for name in ("dialog-general", "dialog-style", "dialog-about"):
    ppm = os.path.join(folder, name + ".ppm")
    width, height, rgb = read_ppm(ppm)
    stride = width * 3
    rows = b"".join(b"\0" + rgb[y * stride:(y + 1) * stride] for y in range(height))
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows, 9))
           + chunk(b"IEND", b""))
    with open(os.path.join(folder, name + ".png"), "wb") as f:
        f.write(png)
    os.remove(ppm)
    print(os.path.join(folder, name + ".png"))
EOF
