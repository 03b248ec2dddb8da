#!/usr/bin/env bash
# A second opinion on the RTF converter, for a person to read: each sample
# of testdata/rtf_corpus (or the NAMEs given) is converted by `kyx export`
# (a database with one item per sample, default settings) and by each
# independent converter that is installed, and the visible text of each
# pair (words in order, after stripping tags) is compared. Prints, per
# sample and converter, the word counts and where the words differ; for the
# converters that write HTML also the bold and italic words, the headings,
# the list items and the table cells, where they differ.
#
# Optional: no test runs or needs it, and it always exits 0 once it has
# run (2 on a usage error); the differences are for judging by eye.
#
#   unrtf     Debian package unrtf (scripts/packages.txt installs it)
#   soffice   Debian package libreoffice-writer-nogui (its headless text export)
#
#   KYX_BIN   folder of kyx, kyx2web.so and grvdll.so (default build/linux/bin)
#   KYX_KEEP=1  keep the work folder (the pages of every converter)
#   tests/second_opinion.sh [NAME...]
#
# List markers ("•", "1.", "a)") are left out on both sides: our pages draw
# them with the list's style, the other converters write them as text.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
corpus="$root/testdata/rtf_corpus"
bin="${KYX_BIN:-$root/build/linux/bin}"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$corpus"/*.rtf; do names+=("$(basename "$f" .rtf)"); done
fi
for name in "${names[@]}"; do
  [ -f "$corpus/$name.rtf" ] || { echo "second opinion: no sample $corpus/$name.rtf" >&2; exit 2; }
done

converters=()
command -v unrtf >/dev/null && converters+=(unrtf)
command -v soffice >/dev/null && converters+=(soffice)
if [ ${#converters[@]} -eq 0 ]; then
  echo "second opinion: skipped, no independent converter installed" \
       "(apt-get install unrtf, or libreoffice-writer-nogui for soffice)"
  exit 0
fi
command -v python3 >/dev/null || { echo "second opinion: skipped, needs python3"; exit 0; }
[ -x "$bin/kyx" ] || { echo "second opinion: no $bin/kyx (build first, or set KYX_BIN)" >&2; exit 2; }

work="$(mktemp -d)"
if [ -n "${KYX_KEEP:-}" ]; then
  echo "second opinion: work folder kept in $work"
else
  trap 'rm -rf "$work"' EXIT
fi

# Ours: one export of a database that has each sample as an item's note.
python3 - "$corpus" "$work/manifest.json" "${names[@]}" <<'PY'
import json, os, sys
corpus, manifest, names = sys.argv[1], sys.argv[2], sys.argv[3:]
# The title (hint) names the page: "word processor" gives word_processor.html.
items = [{"name": n, "hint": n.replace("_", " "), "files": [{"name": "_~_~_notes.rtf", "source": os.path.join(corpus, n + ".rtf"),
                                "time": "2024-05-01"}]} for n in names]
json.dump({"items": items}, open(manifest, "w"))
PY
mkdir -p "$work/config" "$work/ours" "$work/unrtf" "$work/soffice"
XDG_CONFIG_HOME="$work/config" "$bin/kyx" build "$work/manifest.json" "$work/corpus.kyx" >"$work/kyx.log" 2>&1 &&
  XDG_CONFIG_HOME="$work/config" "$bin/kyx" export "$work/corpus.kyx" --all --out "$work/ours" >>"$work/kyx.log" 2>&1 ||
  { cat "$work/kyx.log" >&2; echo "second opinion: kyx export failed" >&2; exit 2; }

# Theirs.
for name in "${names[@]}"; do
  case " ${converters[*]} " in *" unrtf "*)
    # It writes the pictures into the current folder.
    (cd "$work/unrtf" && unrtf --html "$corpus/$name.rtf" >"$name.html" 2>/dev/null) ;;
  esac
done
case " ${converters[*]} " in *" soffice "*)
  files=()
  for name in "${names[@]}"; do files+=("$corpus/$name.rtf"); done
  # Its own profile, so that a user's settings do not change the output.
  soffice -env:UserInstallation=file://"$work/profile" --headless \
    --convert-to "txt:Text (encoded):UTF8" --outdir "$work/soffice" "${files[@]}" >/dev/null 2>&1 ;;
esac

python3 - "$work" "${converters[*]}" "${names[@]}" <<'PY'
import difflib, html.parser, os, re, sys

work, converters, names = sys.argv[1], sys.argv[2].split(), sys.argv[3:]
MARKER = re.compile(r"^([\u2022\u00b7\u25cf\u25cb\u25aa\u25a0\u25e6\u2013\u2014\uf0b7o-]|[0-9]+(\.[0-9]+)*[.)]|[a-zA-Z][.)]|[ivxlcIVXLC]+[.)])$")


# Tags that break the text (words on either side are not joined); all
# others (strong, span, font, a, sup...) are inline.
BREAKS = {"address", "blockquote", "br", "center", "dd", "div", "dl", "dt", "h1", "h2", "h3", "h4", "h5",
          "h6", "hr", "img", "li", "ol", "p", "pre", "table", "td", "th", "tr", "ul"}
VOID = {"br", "hr", "img", "meta", "link", "input", "col"}


# What a reader tells apart besides the words: the words that are bold or
# italic, and those of headings, list items and table cells, each kind in
# the order of the page.
KINDS = ("bold", "italic", "headings", "list items", "table cells")
KIND_TAGS = {"b": "bold", "strong": "bold", "i": "italic", "em": "italic", "li": "list items",
             "td": "table cells", "th": "table cells", **{f"h{n}": "headings" for n in range(1, 7)}}


class Text(html.parser.HTMLParser):
    """The text a reader sees: everything outside <head>, <style> and <script>;
    with inside_class, only what lies inside the element of that class. Also
    the text of each kind in KINDS (a style's bold or italic counts too)."""

    def __init__(self, inside_class=None):
        super().__init__(convert_charrefs=True)
        self.inside_class, self.depth, self.skip, self.parts = inside_class, 0, 0, []
        self.open = []  # the kinds each open element gives its text
        self.kinds = {k: [] for k in KINDS}

    def separate(self):
        self.parts.append(" ")
        for _, kinds in self.open:
            for k in kinds:
                self.kinds[k].append(" ")

    def handle_starttag(self, tag, attrs):
        if tag in BREAKS:
            self.separate()
        if tag in VOID:
            return
        if tag in ("head", "style", "script", "title"):
            self.skip += 1
        if self.depth:
            self.depth += 1
        elif self.inside_class and self.inside_class in (dict(attrs).get("class") or "").split():
            self.depth = 1
        style = (dict(attrs).get("style") or "").replace(" ", "").lower()
        kinds = {KIND_TAGS[tag]} if tag in KIND_TAGS else set()
        if re.search(r"font-weight:(bold|[6-9]00)", style):
            kinds.add("bold")
        if "font-style:italic" in style:
            kinds.add("italic")
        self.open.append((tag, kinds))

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if tag in ("head", "style", "script", "title"):
            self.skip = max(0, self.skip - 1)
        if self.depth:
            self.depth -= 1
        if tag in BREAKS:
            self.separate()
        # Closes the element and any left open inside it.
        for i in range(len(self.open) - 1, -1, -1):
            if self.open[i][0] == tag:
                for _, kinds in self.open[i:]:
                    for k in kinds:
                        self.kinds[k].append(" ")
                del self.open[i:]
                break

    def handle_data(self, data):
        if not self.skip and (self.depth or not self.inside_class):
            self.parts.append(data)
            for k in set().union(*(kinds for _, kinds in self.open)) if self.open else ():
                self.kinds[k].append(data)


def words(text):
    return [w for w in text.split() if not MARKER.match(w)]


def page_words(path, inside_class=None, kinds=False):
    parser = Text(inside_class)
    with open(path, encoding="utf-8", errors="replace") as f:
        parser.feed(f.read())
    if kinds:
        return {k: words("".join(parts)) for k, parts in parser.kinds.items()}
    return words("".join(parser.parts))


def theirs(converter, name):
    if converter == "unrtf":
        path = os.path.join(work, "unrtf", name + ".html")
        return page_words(path) if os.path.getsize(path) else None
    path = os.path.join(work, "soffice", name + ".txt")
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8-sig", errors="replace") as f:
        return words(f.read())


def show(ws, limit=12):
    text = " ".join(ws[:limit]) + (" …" if len(ws) > limit else "")
    return '"' + text + '"' if ws else "(nothing)"


for name in names:
    ours_path = os.path.join(work, "ours", name + ".html")
    if not os.path.exists(ours_path):
        print(f"== {name}: no page from kyx export")
        continue
    ours = page_words(ours_path, "zorbelsoft-rtf")
    for converter in converters:
        other = theirs(converter, name)
        if other is None:
            print(f"== {name} / {converter}: {converter} gave nothing")
            continue
        ops = [op for op in difflib.SequenceMatcher(None, ours, other, autojunk=False).get_opcodes() if op[0] != "equal"]
        differing = sum(max(i2 - i1, j2 - j1) for _, i1, i2, j1, j2 in ops)
        if not ops:
            verdict = "same words"
        elif len(ops) == 1:
            verdict = f"1 place differs ({differing} words)"
        else:
            verdict = f"{len(ops)} places differ ({differing} words)"
        print(f"== {name} / {converter}: {len(ours)} words ours, {len(other)} theirs, {verdict}")
        for _, i1, i2, j1, j2 in ops:
            print(f"   at word {i1 + 1}: ours {show(ours[i1:i2])}  {converter} {show(other[j1:j2])}")
        if converter != "unrtf":
            continue  # the office suite's text export has no formats
        our_kinds = page_words(ours_path, "zorbelsoft-rtf", kinds=True)
        their_kinds = page_words(os.path.join(work, "unrtf", name + ".html"), kinds=True)
        for kind in KINDS:
            a, b = our_kinds[kind], their_kinds[kind]
            if a == b:
                continue
            ops = [op for op in difflib.SequenceMatcher(None, a, b, autojunk=False).get_opcodes() if op[0] != "equal"]
            print(f"   {kind}: {len(a)} words ours, {len(b)} theirs")
            for _, i1, i2, j1, j2 in ops[:4]:
                print(f"      ours {show(a[i1:i2], 8)}  {converter} {show(b[j1:j2], 8)}")
PY
exit 0
