#!/usr/bin/env bash
# The search index at scale: for each size N (default 10000 and 100000) it
# builds the benchmark notebook, exports it with the index (the default) and
# without it (--no-search), and prints the export times, the sites' sizes,
# the index's size beside the note text of the pages, and the time from a
# key to the results in headless Chromium (tests/browser/search_timing.mjs)
# for a few queries typed one key at a time, each first on a fresh pane;
# before that the peak memory of exporting one large note with and without
# the index.
#
#   bench/search.sh BUILD_DIR            a build as it is (its bin folder)
#   KYX_BENCH_SIZES="10000" bench/search.sh build/linux
#   KYX_BENCH_SIZES="" bench/search.sh      only the large note's memory
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$root/build/linux}" && pwd)/bin"
sizes="${KYX_BENCH_SIZES-10000 100000}"
work="$(mktemp -d "${KYX_BENCH_DIR:-${TMPDIR:-/tmp}}/kyx-search.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

# The text a reader sees in the item pages, headline and scripts left out.
note_text_bytes() {
  python3 - "$1" <<'PY'
import html, os, re, sys
total = 0
for name in os.listdir(sys.argv[1]):
    if not name.endswith('.html') or name.startswith('kyx2web_') or name == 'index.html':
        continue
    page = open(os.path.join(sys.argv[1], name), encoding='utf-8', errors='replace').read()
    page = re.sub(r'(?s)<div id="zorbelsoft_headline".*?</script></div>\s*</div>', ' ', page)
    page = re.sub(r'(?is)<(script|style|head)\b.*?</\1>', ' ', page)
    text = html.unescape(re.sub(r'<[^>]*>', ' ', page))
    total += len(' '.join(text.split()).encode('utf-8'))
print(total)
PY
}

# Peak memory of an export of one item whose note is a large rich text
# (KYX_BENCH_NOTE_MB, default 10; 0 leaves it out), with the index and
# without: what the index adds while it reads a large note.
note_mb="${KYX_BENCH_NOTE_MB:-10}"
if [ "$note_mb" != 0 ]; then
  python3 - "$work/large" "$note_mb" <<'PY'
import json, os, random, sys
folder, mb = sys.argv[1], float(sys.argv[2])
os.makedirs(folder, exist_ok=True)
rng = random.Random(16)
syllables = ['ka', 'lo', 'mi', 'ne', 'ru', 'sa', 'ti', 'vo', 'ze', 'bri', 'dan', 'fel', 'gor', 'hus', 'jin']
words = [''.join(rng.choice(syllables) for _ in range(rng.randint(1, 4))) for _ in range(60000)]
parts, size = [r'{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\f0\fs20 '], 0
while size < mb * 1e6:
    line = ' '.join(rng.choice(words) if rng.random() < 0.9 else str(rng.randint(0, 99999)) for _ in range(12))
    piece = (r'{\b ' + line + r'}\par ') if rng.random() < 0.1 else line + r'\par '
    parts.append(piece)
    size += len(piece)
parts.append('}')
open(os.path.join(folder, 'note.rtf'), 'w').write(''.join(parts))
json.dump({'items': [{'name': 'Large', 'hint': 'Large note',
                      'files': [{'name': '_~_~_notes.rtf', 'source': 'note.rtf'}]}]},
          open(os.path.join(folder, 'large.json'), 'w'))
PY
  "$bin/kyx" build "$work/large/large.json" "$work/large.kyx" >/dev/null
  for mode in search no-search; do
    flag=""
    [ "$mode" = no-search ] && flag="--no-search"
    export XDG_CONFIG_HOME="$work/config-large-$mode"
    /usr/bin/time -v "$bin/kyx" export "$work/large.kyx" --all --out "$work/large-$mode" $flag \
      >/dev/null 2>"$work/large-$mode.time" || true
    eval "peak_${mode//-/_}=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/large-$mode.time")"
  done
  page=$(find "$work/large-search" -maxdepth 1 -name '*.html' ! -name 'kyx2web_*' ! -name index.html -printf '%s\n' |
         awk '{ t += $1 } END { print t }')
  awk -v s="$peak_search" -v o="$peak_no_search" -v n="$(stat -c %s "$work/large/note.rtf")" -v p="$page" 'BEGIN {
    printf "large note %.1f MB (page %.1f MB): peak memory %.1f MB with the index, %.1f MB without: +%.1f MB (%.2f x the note)\n",
      n / 1e6, p / 1e6, s / 1024, o / 1024, (s - o) / 1024, (s - o) * 1024 / n }'
  rm -rf "$work/large-search" "$work/large-no-search"
fi

for n in $sizes; do
  db="$work/bench$n.kyx"
  "$bin/make_bench_db" "$n" "$db" >/dev/null
  for mode in search no-search; do
    site="$work/site-$mode-$n"
    export XDG_CONFIG_HOME="$work/config-$mode"
    flag=""
    [ "$mode" = no-search ] && flag="--no-search"
    sync
    start=$(date +%s.%N)
    "$bin/kyx" export "$db" --all --out "$site" $flag >/dev/null 2>&1
    end=$(date +%s.%N)
    sync
    cp_start=$(date +%s.%N)
    cp -r "$site" "$site.copy"
    cp_end=$(date +%s.%N)
    rm -rf "$site.copy"
    bytes=$(du -sb "$site" | cut -f1)
    files=$(find "$site" -maxdepth 1 -type f | wc -l)
    awk -v n="$n" -v m="$mode" -v s="$start" -v e="$end" -v cs="$cp_start" -v ce="$cp_end" \
        -v b="$bytes" -v f="$files" 'BEGIN {
      printf "N=%d %-10s export %6.2f s  cp -r %5.2f s  site %7.1f MB in %d files\n", n, m, e - s, ce - cs, b / 1e6, f }'
  done
  site="$work/site-search-$n"
  # The index's files (stored snippets only where pages cannot give theirs).
  index=$(find "$site" -maxdepth 1 \( -name 'kyx2web_search*.js' -o -name 'kyx2web_st_*.js' -o -name 'kyx2web_sd_*.js' \) \
          -printf '%s\n' | awk '{ t += $1 } END { print t + 0 }')
  text=$(note_text_bytes "$site")
  pages=$(find "$site" -maxdepth 1 -name '*.html' ! -name 'kyx2web_*' ! -name index.html -printf '%s\n' |
          awk '{ t += $1 } END { print t }')
  awk -v i="$index" -v t="$text" -v p="$pages" 'BEGIN {
    printf "  index %.2f MB: %.0f %% of the pages'"'"' note text (%.2f MB), %.0f %% of the item pages (%.2f MB)\n",
      i / 1e6, 100 * i / t, t / 1e6, 100 * i / p, p / 1e6 }'
  KYX_BIN="$bin" node "$root/tests/browser/search_timing.mjs" "$site/index.html" \
    "bold" "item 4711" "4711" "today" "grusse" "zzzz" | sed 's/^/  /'
  rm -rf "$work/site-no-search-$n"
done
