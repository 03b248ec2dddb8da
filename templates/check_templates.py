#!/usr/bin/env python3
"""Self-check of the site templates and images (not part of the build).

    python3 templates/check_templates.py [--out DIR] [--screenshots DIR] [--no-browser]

1. Static checks of every template: pure ASCII; exactly the placeholders each
   template is filled with, spelt as the generator spells them, each present;
   the "<head>" and "<body" tags where the generator inserts the style text and
   the headline, and no such text where it would be found by mistake; the
   placeholders in the HTML contexts the generator escapes for; no external
   resources.
2. The GIFs: decoded by an LZW decoder of this script, sizes and transparency
   checked, and compared with what make_gifs.py draws now.
3. A sample site is written the way the generator fills the templates (titles
   HTML-escaped, script strings escaped, the head and body merge), with titles
   holding "<", "&", quotes, a backslash and non-ASCII letters.
4. When Chromium is installed, the sample site is opened in headless Chromium
   over the DevTools pipe (standard library only) and the tree, the frameset,
   the headline menus, the picture frame and the outline are exercised: text
   stays text, controls switch, menus open below their entry and close on a
   click, no script error, no failed load.

Exits with status 1 and a list of failures when anything is wrong.
"""

import argparse
import base64
import fcntl
import html
import html.parser
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # leave no cache folder among the templates
import make_gifs  # noqa: E402  (the drawing and the GIF writer)

# Template file -> the placeholders it must carry (as the generator spells them).
PLACEHOLDERS = {
    "index.html": ["%TreeOutline%", "%DefaultPage%", "%SplitHoriVert%", "%DocumentTitle%"],
    "kyx2web_absent.html": ["%DocumentTitle%"],
    "kyx2web_outline.html": ["%DocumentTitle%", "%OutlineItems%"],
    "kyx2web_outlineitem.html": ["%WebPageFile%", "%NodeText%", "%BlankSpace%", "%HrefTitle%"],
    "kyx2web_jstree.html": ["%DocumentTitle%", "%OutlineItems%"],
    "kyx2web_htmlstyle.html": [],
    "kyx2web_headline.html": ["%HeadLine%", "%MainMenu%", "%ItemLinks%", "%AttachedItems%"],
    "kyx2web_txtcontents.html": ["%NoteText%", "%DocumentTitle%"],
    "kyx2web_imageframe.html": ["%PictureFilePath%", "%PictureFileName%", "%PictureTitle%", "%PictureHint%"],
}
GIFS = {"itemlinks.gif": 16, "attachments.gif": 16, "kyxedit16.gif": 16, "plus.gif": 11, "minus.gif": 11}
# Pages that get the style text after "<head>" (and item pages the headline after "<body ...>").
MERGED_PAGES = ["kyx2web_jstree.html", "kyx2web_txtcontents.html", "kyx2web_imageframe.html"]
FULL_PAGES = ["index.html", "kyx2web_absent.html", "kyx2web_outline.html"] + MERGED_PAGES

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def expect(condition, message):
    if not condition:
        fail(message)
    return condition


def read_template(name):
    """The template as the build makes it: a "// @KYX_PIECE <file>@" line
    gives way to that file from its "@KYX_PIECE_START@" line on."""
    with open(os.path.join(HERE, name), "rb") as f:
        text = f.read()

    def piece(match):
        with open(os.path.join(HERE, match.group(1).decode("ascii")), "rb") as f:
            return f.read().split(b"@KYX_PIECE_START@\n", 1)[1]

    return re.sub(rb"[ ]*// @KYX_PIECE ([A-Za-z0-9_.]+)@\n", piece, text)


# ---------------------------------------------------------------------------
# 1. Static checks


class Structure(html.parser.HTMLParser):
    """Records, for each placeholder, the element path and the attribute it is in."""

    VOID = {"meta", "img", "br", "frame", "link", "input", "hr"}

    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.stack = []
        self.found = []  # (placeholder, where, stack copy); where: "text", "script", "attr:NAME", "attrname"
        self.tags = []

    def handle_starttag(self, tag, attrs):
        self.tags.append((tag, dict(attrs)))
        for name, value in attrs:
            for p in re.findall(r"%[A-Za-z]+%", name):
                self.found.append((p, "attrname", list(self.stack) + [(tag, dict(attrs))]))
            for p in re.findall(r"%[A-Za-z]+%", value or ""):
                self.found.append((p, "attr:" + name, list(self.stack) + [(tag, dict(attrs))]))
        if tag not in self.VOID:
            self.stack.append((tag, dict(attrs)))

    def handle_endtag(self, tag):
        for i in range(len(self.stack) - 1, -1, -1):
            if self.stack[i][0] == tag:
                del self.stack[i:]
                break

    def handle_data(self, data):
        inside = [t for t, _ in self.stack]
        where = "script" if "script" in inside else "style" if "style" in inside else "text"
        for p in re.findall(r"%[A-Za-z]+%", data):
            self.found.append((p, where, list(self.stack)))


def static_checks():
    for name, wanted in PLACEHOLDERS.items():
        path = os.path.join(HERE, name)
        if not expect(os.path.isfile(path), name + ": missing"):
            continue
        raw = read_template(name)
        expect(all(b < 128 for b in raw), name + ": not pure ASCII")
        expect(b"\0" not in raw, name + ": holds a zero byte")
        text = raw.decode("ascii", "replace")
        present = re.findall(r"%[A-Za-z]+%", text)
        for p in present:
            expect(p in wanted, "%s: unknown or misspelt placeholder %s" % (name, p))
        for p in wanted:
            expect(p in present, "%s: placeholder %s missing" % (name, p))
        lowered = text.lower()
        expect("http://" not in lowered and "https://" not in lowered and "@import" not in lowered
               and "url(" not in lowered and 'src="//' not in lowered,
               name + ": refers to something outside the site")
        if name in FULL_PAGES:
            expect('<meta charset="utf-8">' in text, name + ": no <meta charset=\"utf-8\">")
        if name in MERGED_PAGES:
            head = text.find("<head>")
            body = lowered.find("<body")
            expect(head >= 0, name + ": no <head> tag written exactly so")
            expect(lowered.find("<head>") == head, name + ": a <HEAD> in other letters comes first")
            expect(body > head, name + ": the first \"<body\" is not the body tag after <head>")
            expect(lowered.find("</head>") < body, name + ": \"<body\" found inside the head")
            expect(text.find(">", body) > body, name + ": body tag not closed")

    # Where each placeholder stands, so that the generator's escaping fits.
    def places(name):
        s = Structure()
        s.feed(read_template(name).decode("ascii"))
        s.close()
        return s

    s = places("index.html")
    frameset = [a for t, a in s.tags if t == "frameset"]
    frames = [a for t, a in s.tags if t == "frame"]
    expect(len(frameset) == 1 and frameset[0].get("%splithorivert%") == "25%,75%",
           "index.html: frameset split attribute must be %SplitHoriVert%=\"25%,75%\"")
    expect(any(f.get("src") == "%TreeOutline%" for f in frames), "index.html: no frame with src %TreeOutline%")
    expect(any(f.get("name") == "__tsq_data_pane" and f.get("src") == "%DefaultPage%" for f in frames),
           "index.html: no frame __tsq_data_pane with src %DefaultPage%")
    expect(any(t == "noframes" for t, _ in s.tags), "index.html: no noframes fallback")

    for name in PLACEHOLDERS:
        s = places(name)
        canonical = {q.lower(): q for q in PLACEHOLDERS[name]}
        for p, where, stack in s.found:
            p = canonical.get(p.lower(), p)
            tags = [t for t, _ in stack]
            if p in ("%OutlineItems%",) and name == "kyx2web_jstree.html":
                expect(where == "script" and "body" in tags, name + ": %OutlineItems% not in a script in the body")
            elif p in ("%MainMenu%", "%ItemLinks%", "%AttachedItems%"):
                expect(where == "script", "%s: %s not inside a script block" % (name, p))
            elif p in ("%SplitHoriVert%",):
                expect(where == "attrname", name + ": %SplitHoriVert% must be an attribute name")
            else:
                # Everything else is HTML text or a double-quoted attribute value.
                expect(where == "text" or where.startswith("attr:"),
                       "%s: %s stands in a %s, where HTML escaping does not fit" % (name, p, where))
        if name == "kyx2web_headline.html":
            for p, block in (("%ItemLinks%", "div1"), ("%AttachedItems%", "div2")):
                hits = [stack for q, _, stack in s.found if q == p]
                ok = bool(hits) and any(a.get("id") == block for _, a in hits[0])
                expect(ok, "headline: %s is not inside the block %s" % (p, block))
            for block in ("div1", "div2"):
                attrs = [a for t, a in s.tags if a.get("id") == block]
                expect(attrs and "display:none" in attrs[0].get("style", "").replace(" ", ""),
                       "headline: %s is not hidden initially" % block)
        if name == "kyx2web_outlineitem.html":
            links = [a for t, a in s.tags if t == "a"]
            expect(links and links[0].get("href") == "%WebPageFile%" and links[0].get("target") == "__tsq_data_pane"
                   and links[0].get("title") == "%HrefTitle%", "outline item: link attributes wrong")
            text = read_template(name).decode("ascii")
            expect(text.index("%BlankSpace%") < text.index("<a "), "outline item: %BlankSpace% not before the link")
            expect(text.lstrip().lower().startswith("<tr"), "outline item: not a table row")
        if name == "kyx2web_imageframe.html":
            imgs = [a for t, a in s.tags if t == "img"]
            expect(imgs and imgs[0].get("src") == "%PictureFilePath%" and imgs[0].get("alt") == "%PictureFileName%",
                   "image frame: img src/alt wrong")

    headline = read_template("kyx2web_headline.html").decode("ascii").lower()
    # The generator finds "<body" and "<head>" after merging the headline in.
    expect("<body" not in headline and "<head>" not in headline,
           "headline: holds \"<body\" or \"<head>\", which the merge would find")
    expect(headline.find("function zorbelsoft_add_mainmenu") < headline.find("%mainmenu%"),
           "headline: the menu functions are not defined before the generated calls")
    style = read_template("kyx2web_htmlstyle.html").decode("ascii").strip()
    expect(style.startswith("<style>") and style.endswith("</style>") and style.count("<style") == 1
           and style.count("</style>") == 1, "style: not exactly one <style>...</style> block")
    expect("<body" not in style.lower() and "<head>" not in style.lower(), "style: holds \"<body\" or \"<head>\"")
    tree = read_template("kyx2web_jstree.html").decode("ascii")
    for fn in ("zorbelsoft_divstart(level, divid, cls)", "zorbelsoft_divend()",
               "zorbelsoft_adddir(level, divid, imgid, text, link)", "zorbelsoft_addleaf(level, imgid, text, link)"):
        expect("function " + fn in tree, "tree: function %s not defined" % fn)
    for forbidden in ("document.write", "innerHTML", "insertAdjacentHTML", "eval("):
        expect(forbidden not in tree and forbidden not in headline,
               "scripts use %s: text must go into the page through the DOM" % forbidden)


# ---------------------------------------------------------------------------
# 2. GIFs


def gif_decode(data):
    """Returns (width, height, palette size, transparent index or None, pixels)."""
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        raise ValueError("no GIF signature")
    width, height, packed = data[6] | data[7] << 8, data[8] | data[9] << 8, data[10]
    pos = 13
    palette = 0
    if packed & 0x80:
        palette = 2 << (packed & 7)
        pos += 3 * palette
    transparent = None
    while True:
        kind = data[pos]
        if kind == 0x21:
            label = data[pos + 1]
            pos += 2
            if label == 0xF9 and data[pos] == 4 and data[pos + 1] & 1:
                transparent = data[pos + 4]
            while data[pos]:
                pos += data[pos] + 1
            pos += 1
        elif kind == 0x2C:
            w, h, flags = data[pos + 5] | data[pos + 6] << 8, data[pos + 7] | data[pos + 8] << 8, data[pos + 9]
            if (w, h) != (width, height) or flags & 0xC0:
                raise ValueError("unexpected image descriptor")
            pos += 10
            min_size = data[pos]
            pos += 1
            stream = bytearray()
            while data[pos]:
                stream += data[pos + 1:pos + 1 + data[pos]]
                pos += data[pos] + 1
            pos += 1
            if data[pos] != 0x3B:
                raise ValueError("no trailer after the image")
            return width, height, palette, transparent, lzw_decode(bytes(stream), min_size)
        else:
            raise ValueError("unexpected block 0x%02x" % kind)


def lzw_decode(stream, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    width = min_size + 1
    table = [bytes([i]) for i in range(clear)] + [b"", b""]
    out = bytearray()
    bitpos, previous = 0, None
    total = len(stream) * 8
    while bitpos + width <= total:
        code = 0
        for i in range(width):
            if stream[(bitpos + i) >> 3] >> ((bitpos + i) & 7) & 1:
                code |= 1 << i
        bitpos += width
        if code == clear:
            width = min_size + 1
            table = table[:clear + 2]
            previous = None
            continue
        if code == end:
            return bytes(out)
        if previous is None:
            entry = table[code]
        elif code < len(table):
            entry = table[code]
            table.append(previous + entry[:1])
        elif code == len(table):
            entry = previous + previous[:1]
            table.append(entry)
        else:
            raise ValueError("bad LZW code")
        out += entry
        previous = entry
        if len(table) == (1 << width) and width < 12:
            width += 1
    raise ValueError("LZW data without an end code")


def gif_checks():
    for name, size in GIFS.items():
        path = os.path.join(HERE, name)
        if not expect(os.path.isfile(path), name + ": missing"):
            continue
        data = open(path, "rb").read()
        try:
            width, height, palette, transparent, pixels = gif_decode(data)
        except (ValueError, IndexError) as e:
            fail("%s: does not decode: %s" % (name, e))
            continue
        expect(data[:6] == b"GIF89a", name + ": not GIF89a")
        expect((width, height) == (size, size), "%s: %dx%d, want %dx%d" % (name, width, height, size, size))
        expect(len(pixels) == width * height, name + ": wrong number of pixels")
        expect(max(pixels) < palette, name + ": pixel outside the palette")
        expect(transparent is not None, name + ": no transparent colour")
        expect(len(set(pixels)) > 2, name + ": blank image")
        size_, pal, drawn = make_gifs.IMAGES[name]()
        expect(list(pixels) == drawn, name + ": pixels differ from what make_gifs.py draws")
        expect(data == make_gifs.gif_bytes(size_, size_, pal, drawn, transparent=0),
               name + ": file is not what make_gifs.py writes now; run it again")
    # The encoder on data that fills the 12-bit table (a clear code mid-stream).
    import random
    rng = random.Random(7)
    noise = [rng.randrange(16) for _ in range(300 * 200)]
    big = make_gifs.gif_bytes(300, 200, [(i * 16, i * 16, i * 16) for i in range(16)], noise)
    expect(gif_decode(big)[4] == bytes(noise), "LZW round trip of a large noisy image fails")
    runs = [(i // 97) % 4 for i in range(300 * 200)]
    big = make_gifs.gif_bytes(300, 200, [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)], runs)
    expect(gif_decode(big)[4] == bytes(runs), "LZW round trip of long runs fails")


# ---------------------------------------------------------------------------
# 3. Sample site, filled the way the generator fills it


def fill(text, pairs):
    """Every occurrence, letter case ignored, in the order given."""
    for placeholder, value in pairs:
        text = re.sub(re.escape(placeholder), lambda m: value, text, flags=re.IGNORECASE)
    return text


def esc(value):
    return html.escape(value, quote=True)


def js(value):
    out = []
    for ch in value:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "<":
            out.append("\\x3c")
        elif ord(ch) < 32:
            out.append("\\x%02x" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def merge(page, head, body):
    """The head and body merge of the item pages."""
    low = page.lower()
    b = low.find("<body")
    if b < 0:
        return "<html>" + head + "<body>" + body + page + "</body></html>"
    close = page.find(">", b)
    if close >= 0 and close != len(page) - 1 and body:
        page = page[:close + 1] + body + page[close + 1:]
    h = page.lower().find("<head>")
    if h < 0:
        return head + page
    if len(page) - (h + 6) >= 2:
        page = page[:h + 6] + head + page[h + 6:]
    return page


NASTY = 'Caf\u00e9 <b>&amp;</b> "Gr\u00fc\u00dfe" \\ O\'Neil </script><img src=x onerror=alert(1)> \u65e5\u672c'


class Node:
    def __init__(self, title, page, children=(), links=(), attachments=()):
        self.title, self.page, self.children = title, page, list(children)
        self.links, self.attachments = list(links), list(attachments)


def sample_tree():
    old = Node("Old", "")
    evil = Node(NASTY, "evil.html")
    hashed = Node("Hash #1 and 100%", "a#b%.html")
    jslink = Node("Script link", "javascript:alert(1)")
    archive = Node("Archive", "archive.html", [old], attachments=["notes.txt"])
    news = Node("News", "news.html", links=["Home"])
    home = Node("Home", "home.html", [news, archive, evil, hashed, jslink],
                links=["News", "Old", NASTY], attachments=["notes.txt", "data#1.txt"])
    photo = Node("Photo", "photo.html")
    foreign = Node("Foreign page", "foreign.html", links=["Home", "Photo"], attachments=["notes.txt"])
    second = Node("Second", "second.html", [photo, foreign])
    return [home, second]


def script_tree(roots):
    calls = []
    counters = {"div": 0, "img": 0}

    def node(item, level, style):
        link = item.page or "kyx2web_absent.html"
        if item.children:
            calls.append('zorbelsoft_adddir(%d,"div%d","img%d","%s","%s");'
                         % (level, counters["div"], counters["img"], js(item.title), js(link)))
            calls.append('zorbelsoft_divstart(%d,"div%d","sty%d");' % (level + 1, counters["div"], style))
            counters["div"] += 1
            counters["img"] += 1
        else:
            calls.append('zorbelsoft_addleaf(%d,"img%d","%s","%s");'
                         % (level, counters["img"], js(item.title), js(link)))
        for child in item.children:
            node(child, level + 1, style + 1)
        if item.children:
            calls.append("zorbelsoft_divend();")

    for i, root in enumerate(roots):
        calls.append('zorbelsoft_divstart(0,"div%d","sty%d");' % (counters["div"], i))
        counters["div"] += 1
        node(root, 0, i + 1)
        calls.append("zorbelsoft_divend();")
    return "".join("\r\n" + c for c in calls)


def all_items(roots, level=0):
    for item in roots:
        yield item, level
        yield from all_items(item.children, level + 1)


def build_site(out):
    t = lambda name: read_template(name).decode("ascii")  # noqa: E731
    write = lambda name, text: open(os.path.join(out, name), "wb").write(text.encode("utf-8"))  # noqa: E731
    roots = sample_tree()
    items = list(all_items(roots))
    by_title = {item.title: item for item, _ in items}
    doc_title = "Site \u00bb " + NASTY
    style = t("kyx2web_htmlstyle.html")
    for name in GIFS:
        shutil.copy(os.path.join(HERE, name), out)

    write("index.html", fill(t("index.html"), [("%DocumentTitle%", esc(doc_title)),
                                               ("%TreeOutline%", "kyx2web_jstree.html"),
                                               ("%DefaultPage%", "home.html"), ("%SplitHoriVert%", "cols")]))
    write("index_outline.html", fill(t("index.html"), [("%DocumentTitle%", esc(doc_title)),
                                                       ("%TreeOutline%", "kyx2web_outline.html"),
                                                       ("%DefaultPage%", "home.html"), ("%SplitHoriVert%", "rows")]))
    write("kyx2web_absent.html", fill(t("kyx2web_absent.html"), [("%DocumentTitle%", esc(doc_title))]))
    tree = fill(t("kyx2web_jstree.html"), [("%DocumentTitle%", esc(doc_title))])
    tree = fill(tree, [("%OutlineItems%", script_tree(roots))])
    write("kyx2web_jstree.html", merge(tree, style, ""))

    rows = []
    for item, level in items:
        page = item.page if item.page and not item.page.startswith("javascript:") else "kyx2web_absent.html"
        title = item.title
        if item.links or item.attachments:
            title = "Attachments(%d), ItemLinks(%d)" % (len(item.attachments), len(item.links))
        rows.append(fill(t("kyx2web_outlineitem.html"), [("%WebPageFile%", esc(page)), ("%NodeText%", esc(item.title)),
                                                       ("%BlankSpace%", "&nbsp;&nbsp;&nbsp;" * level),
                                                       ("%HrefTitle%", esc(title))]))
    write("kyx2web_outline.html", fill(t("kyx2web_outline.html"), [("%DocumentTitle%", esc(doc_title)),
                                                                 ("%OutlineItems%", "".join(rows))]))

    for name in ("notes.txt", "data#1.txt"):
        write(name, "attachment " + name + "\n")
    pixels = [((x // 20) + (y // 20)) % 4 for y in range(200) for x in range(320)]
    open(os.path.join(out, "photo.gif"), "wb").write(make_gifs.gif_bytes(
        320, 200, [(0x3B, 0x82, 0xF6), (0x10, 0xB9, 0x81), (0xF5, 0x9E, 0x0B), (0xEF, 0x44, 0x44)], pixels))

    note = ("First line with &lt;angle&gt; &amp; ampersand<br>\r\nA link: "
            "<a href='http://example.invalid/x' target='_blank'>http://example.invalid/x</a><br>\r\n"
            "&nbsp;&nbsp;&nbsp;&nbsp;indented \u00e4\u00f6\u00fc line<br>\r\n" + "long " * 200)
    for item, _ in items:
        if not item.page or item.page.startswith("javascript:"):
            continue
        if item.page == "photo.html":
            page = fill(t("kyx2web_imageframe.html"), [("%PictureFilePath%", esc("photo.gif")),
                                                       ("%PictureFileName%", esc("photo.gif")),
                                                       ("%PictureTitle%", esc(NASTY)),
                                                       ("%PictureHint%", esc('A hint <with> "quotes" & more  [20/12/2026]'))])
        elif item.page == "foreign.html":
            page = ("<HTML><HEAD><TITLE>Foreign</TITLE><STYLE>body{margin:40px;font:12pt serif;position:relative}"
                    "h1{color:red;font-size:40px;margin:30px}a{color:green}div{padding:10px;border:1px solid red}"
                    "b{color:purple}img{width:64px}</STYLE></HEAD>\r\n<BODY lang=EN-US style='tab-interval:.5in'>"
                    "<h1>A page written elsewhere</h1><p>Its own styles must not break the headline.</p>"
                    + "<p>filler</p>" * 30 + "</BODY></HTML>")
        else:
            page = fill(t("kyx2web_txtcontents.html"), [("%NoteText%", note), ("%DocumentTitle%", esc(item.title))])
        links = "".join('zorbelsoft_add_item("%s","%s");\r\n' % (js(by_title[n].title), js(by_title[n].page))
                        for n in item.links)
        attachments = "".join('zorbelsoft_add_item("%s","%s","%s");\r\n' % (js(a), js(a), js(a))
                              for a in item.attachments)
        menu = ""
        if item.links:
            menu += ('zorbelsoft_add_mainmenu("spn1","div1","itemlinks.gif","Related Items","","Item Link List",%s);\r\n'
                     % ("false" if item.attachments else "true"))
        if item.attachments:
            menu += 'zorbelsoft_add_mainmenu("spn2","div2","attachments.gif","Attachments","","Attachment List",true);\r\n'
        headline = fill(t("kyx2web_headline.html"), [("%ItemLinks%", links), ("%AttachedItems%", attachments),
                                                     ("%MainMenu%", menu), ("%HeadLine%", esc(item.title))])
        write(item.page, merge(page, style, headline))
    return roots, doc_title


# ---------------------------------------------------------------------------
# 4. Browser checks over the DevTools pipe


class Browser:
    def __init__(self, exe, workdir):
        self.profile = tempfile.mkdtemp(prefix="zscheck-profile-")
        r_in, w_in = os.pipe()
        r_out, w_out = os.pipe()
        # Keep the pipe ends clear of 3 and 4, which the child needs for itself.
        r_in, w_in, r_out, w_out = [self._high(fd) for fd in (r_in, w_in, r_out, w_out)]

        def child_fds():
            os.dup2(r_in, 3)
            os.dup2(w_out, 4)

        self.log = open(os.path.join(workdir, "chromium.log"), "wb")
        self.proc = subprocess.Popen(
            [exe, "--headless=new", "--remote-debugging-pipe", "--no-sandbox", "--disable-gpu",
             "--no-first-run", "--no-default-browser-check", "--disable-extensions",
             "--hide-scrollbars", "--user-data-dir=" + self.profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
            preexec_fn=child_fds, close_fds=False)
        os.close(r_in)
        os.close(w_out)
        self.w, self.r = w_in, r_out
        self.buf = b""
        self.next_id = 0
        self.events = []

    @staticmethod
    def _high(fd):
        high = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
        os.close(fd)
        return high

    def close(self):
        try:
            self.send("Browser.close")
        except Exception:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.w)
        os.close(self.r)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.w, json.dumps(message).encode() + b"\0")
        return self.next_id

    def _read(self, timeout):
        ready, _, _ = select.select([self.r], [], [], timeout)
        if not ready:
            return None
        chunk = os.read(self.r, 1 << 20)
        if not chunk:
            raise RuntimeError("chromium closed the DevTools pipe")
        self.buf += chunk
        messages = []
        while b"\0" in self.buf:
            raw, self.buf = self.buf.split(b"\0", 1)
            messages.append(json.loads(raw))
        return messages

    def call(self, method, params=None, session=None, timeout=20):
        wanted = self.send(method, params, session)
        deadline = time.time() + timeout
        while time.time() < deadline:
            for message in self._read(deadline - time.time()) or []:
                if message.get("id") == wanted:
                    if "error" in message:
                        raise RuntimeError("%s: %s" % (method, message["error"]))
                    return message.get("result", {})
                if "method" in message:
                    self._event(message)
        raise RuntimeError(method + ": no answer")

    def _event(self, message):
        self.events.append(message)
        if message["method"] == "Page.javascriptDialogOpening":
            # An alert would block the page; dismiss it (problems() reports it).
            self.send("Page.handleJavaScriptDialog", {"accept": True}, message.get("sessionId"))

    def pump(self, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            for message in self._read(max(0, deadline - time.time())) or []:
                if "method" in message:
                    self._event(message)


class Tab:
    def __init__(self, browser, width=1000, height=700):
        self.b = browser
        target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.sid = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for method in ("Page.enable", "Runtime.enable", "Log.enable"):
            self.call(method)
        self.size(width, height)

    def call(self, method, params=None):
        return self.b.call(method, params, self.sid)

    def size(self, width, height):
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def mine(self):
        return [e for e in self.b.events if e.get("sessionId") == self.sid]

    def goto(self, url):
        self.b.events = [e for e in self.b.events if e.get("sessionId") != self.sid]
        self.call("Page.navigate", {"url": url})
        deadline = time.time() + 20
        while time.time() < deadline and not any(e["method"] == "Page.loadEventFired" for e in self.mine()):
            self.b.pump(0.1)
        self.b.pump(0.3)

    def contexts(self):
        """frame id -> default execution context id, from the events so far."""
        result = {}
        for e in self.mine():
            if e["method"] == "Runtime.executionContextCreated":
                c = e["params"]["context"]
                if c.get("auxData", {}).get("isDefault"):
                    result[c["auxData"]["frameId"]] = c["id"]
            elif e["method"] == "Runtime.executionContextDestroyed":
                gone = e["params"].get("executionContextId")
                result = {f: c for f, c in result.items() if c != gone}
            elif e["method"] == "Runtime.executionContextsCleared":
                result = {}
        return result

    def eval(self, expression, context=None):
        params = {"expression": expression, "returnByValue": True}
        if context:
            params["contextId"] = context
        answer = self.call("Runtime.evaluate", params)
        if "exceptionDetails" in answer:
            raise RuntimeError("evaluation failed: %s\n%s" % (answer["exceptionDetails"], expression))
        return answer["result"].get("value")

    def problems(self):
        found = []
        for e in self.mine():
            p = e["params"]
            if e["method"] == "Runtime.exceptionThrown":
                found.append("script error: " + json.dumps(p["exceptionDetails"])[:400])
            elif e["method"] == "Runtime.consoleAPICalled" and p.get("type") in ("error", "warning", "assert"):
                found.append("console %s: %s" % (p["type"], json.dumps(p.get("args"))[:300]))
            elif e["method"] == "Page.javascriptDialogOpening":
                found.append("a script opened a dialog: " + p.get("message", ""))
            elif e["method"] == "Log.entryAdded" and p["entry"].get("level") in ("error", "warning"):
                found.append("log: " + p["entry"].get("text", "") + " " + p["entry"].get("url", ""))
        return found

    def mouse(self, kind, x, y):
        params = {"type": kind, "x": x, "y": y}
        if kind in ("mousePressed", "mouseReleased"):
            params.update(button="left", clickCount=1)
        self.call("Input.dispatchMouseEvent", params)

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y)
        self.mouse("mouseReleased", x, y)
        self.b.pump(0.1)

    def rect(self, selector, context=None):
        return self.eval("(function(){var e=document.querySelector(%s); if(!e) return null;"
                         "var r=e.getBoundingClientRect(); return {x:r.left,y:r.top,w:r.width,h:r.height,"
                         "b:r.bottom,r:r.right};})()" % json.dumps(selector), context)

    def screenshot(self, path):
        if path:
            data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
            open(path, "wb").write(base64.b64decode(data))


# The text of an element without the text of its scripts.
TEXT_FN = ("function TEXT(e){var c=e.cloneNode(true),s=c.querySelectorAll('script');"
           "for(var i=0;i<s.length;i++) s[i].parentNode.removeChild(s[i]);return c.textContent;}")


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome", "chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def browser_checks(out, roots, doc_title, shots):
    exe = find_chromium()
    if not exe:
        print("note: no Chromium found; browser checks skipped")
        return
    base = "file://" + os.path.abspath(out) + "/"
    shot = (lambda name: os.path.join(shots, name)) if shots else (lambda name: None)
    browser = Browser(exe, out)
    try:
        tab = Tab(browser)
        items = list(all_items(roots))

        # -- the tree page on its own
        tab.goto(base + "kyx2web_jstree.html")
        expect(tab.eval("document.title") == doc_title, "tree: document title (charset?) %r" % tab.eval("document.title"))
        rows = tab.eval("Array.prototype.map.call(document.querySelectorAll('#zorbelsoft_tree a'),"
                        "function(a){return {text:a.textContent,title:a.title,target:a.target,"
                        "href:a.getAttribute('href'),abs:a.href};})")
        expect(len(rows) == len(items), "tree: %d links for %d items" % (len(rows), len(items)))
        for (item, _), row in zip(items, rows):
            expect(row["text"] == item.title and row["title"] == item.title,
                   "tree: link text/title %r for %r" % (row["text"], item.title))
            expect(row["target"] == "__tsq_data_pane", "tree: link target " + row["target"])
        expect(tab.eval("document.querySelectorAll('img[src=x], #zorbelsoft_tree b').length") == 0,
               "tree: a title became markup")
        js_row = [r for (item, _), r in zip(items, rows) if item.title == "Script link"][0]
        expect(not js_row["abs"].lower().startswith("javascript:"), "tree: javascript: link kept as a script link")
        hash_row = [r for (item, _), r in zip(items, rows) if item.title.startswith("Hash")][0]
        expect(hash_row["abs"] == base + "a%23b%25.html", "tree: file name with # and %% gives " + hash_row["abs"])
        expect(tab.eval("(function(){var d=document.getElementById('div0'), e=document.getElementById('div1');"
                        "return d.className==='sty0' && d.style.display!=='none' && e.className==='sty1'"
                        " && e.style.display==='none' && e.parentNode===d;})()"),
               "tree: divisions div0/div1 wrong (class, nesting or visibility)")
        classes = tab.eval("Array.prototype.map.call(document.querySelectorAll('#zorbelsoft_tree div[id^=div]'),"
                           "function(d){return d.id+':'+d.className;}).join(' ')")
        expect(classes == "div0:sty0 div1:sty1 div2:sty2 div3:sty1 div4:sty2",
               "tree: division ids and classes " + classes)
        expect(tab.eval("document.querySelectorAll('#zorbelsoft_tree img').length") == 3,
               "tree: one control image per folder expected")
        tab.screenshot(shot("tree-closed.png"))
        expect(tab.rect("#zorbelsoft_tree .zorbelsoft-link")["h"] > 0, "tree: first link not shown")
        box = tab.rect("#img0")
        tab.click(box["x"] + box["w"] / 2, box["y"] + box["h"] / 2)
        expect(tab.eval("document.getElementById('div1').style.display") == "block"
               and tab.eval("document.getElementById('img0').getAttribute('src')") == "minus.gif",
               "tree: clicking the control does not open division div1 with minus.gif")
        news = tab.rect("#div1 > .zorbelsoft-row a")
        home = tab.rect("#div0 > .zorbelsoft-row a")
        expect(news["x"] > home["x"] + 8, "tree: the leaf is not indented deeper than its folder")
        box = tab.rect("#img1")
        tab.click(box["x"] + box["w"] / 2, box["y"] + box["h"] / 2)
        old = tab.rect("#div2 .zorbelsoft-row a")
        expect(old and old["x"] > news["x"] + 8, "tree: level 2 leaf not deeper than level 1")
        tab.screenshot(shot("tree-open.png"))
        tab.click(tab.rect("#img0")["x"] + 4, tab.rect("#img0")["y"] + 4)
        expect(tab.eval("document.getElementById('div1').style.display") == "none"
               and tab.eval("document.getElementById('img0').getAttribute('src')") == "plus.gif",
               "tree: clicking the control again does not close div1")
        expect(tab.eval("Array.prototype.every.call(document.images,function(i){return i.naturalWidth>0;})"),
               "tree: an image did not load")
        for p in tab.problems():
            fail("tree: " + p)

        # -- the frameset
        tab.goto(base + "index.html")
        frames = tab.call("Page.getFrameTree")["frameTree"].get("childFrames", [])
        names = {f["frame"].get("name"): f["frame"] for f in frames}
        expect(len(frames) == 2 and "__tsq_data_pane" in names, "index: frames %s" % list(names))
        expect(tab.eval("document.title") == doc_title, "index: document title")
        if "__tsq_data_pane" in names and len(frames) == 2:
            pane = names["__tsq_data_pane"]
            nav = [f for n, f in names.items() if n != "__tsq_data_pane"][0]
            expect(pane["url"].endswith("/home.html") and nav["url"].endswith("/kyx2web_jstree.html"),
                   "index: frame sources %s %s" % (nav["url"], pane["url"]))
            nav_ctx = tab.contexts().get(nav["id"])
            tab.eval("(function(){var l=document.querySelectorAll('#zorbelsoft_tree a');"
                     "for(var i=0;i<l.length;i++) if(l[i].textContent==='News'){l[i].click();return;}})()", nav_ctx)
            tab.b.pump(1.0)
            frames = tab.call("Page.getFrameTree")["frameTree"]["childFrames"]
            urls = {f["frame"].get("name"): f["frame"]["url"] for f in frames}
            expect(urls["__tsq_data_pane"].endswith("/news.html"),
                   "index: a tree link did not open in the content frame: " + urls["__tsq_data_pane"])
            cols = tab.eval("document.querySelector('frameset').getAttribute('cols')")
            expect(cols == "25%,75%", "index: frameset cols " + repr(cols))
        tab.screenshot(shot("index.png"))
        for p in tab.problems():
            fail("index: " + p)

        # -- an item page with both menus
        def headline_checks(page, width, height, label):
            tab.size(width, height)
            tab.goto(base + page)
            first = tab.eval("document.body.firstElementChild && document.body.firstElementChild.id")
            expect(first == "zorbelsoft_headline", "%s: headline is not first in the body (%r)" % (label, first))
            expect(tab.eval("getComputedStyle(document.getElementById('div1')).display") == "none"
                   and tab.eval("getComputedStyle(document.getElementById('div2')).display") == "none",
                   label + ": menus not hidden at first")
            spn1, spn2 = tab.rect("#spn1"), tab.rect("#spn2")
            tab.mouse("mouseMoved", spn1["x"] + 10, spn1["y"] + spn1["h"] / 2)
            div1 = tab.rect("#div1")
            expect(tab.eval("getComputedStyle(document.getElementById('div1')).display") == "block",
                   label + ": pointing at Related Items does not show div1")
            expect(abs(div1["y"] - spn1["b"]) <= 6, "%s: div1 top %.1f, entry bottom %.1f" % (label, div1["y"], spn1["b"]))
            expect(div1["r"] <= width + 0.5 and div1["x"] >= 0, "%s: div1 leaves the window (%s)" % (label, div1))
            # Below the entry's left edge, or moved left just enough to stay in the window.
            expect(abs(div1["x"] - spn1["x"]) <= 1 or (div1["x"] < spn1["x"] and abs(div1["r"] - (width - 4)) <= 1),
                   "%s: div1 left %.1f, entry left %.1f" % (label, div1["x"], spn1["x"]))
            tab.screenshot(shot(label + "-div1.png"))
            tab.mouse("mouseMoved", spn2["x"] + 10, spn2["y"] + spn2["h"] / 2)
            expect(tab.eval("document.getElementById('div1').style.display") == "none"
                   and tab.eval("document.getElementById('div2').style.display") == "block",
                   label + ": pointing at Attachments does not switch to div2")
            div2 = tab.rect("#div2")
            expect(abs(div2["y"] - spn2["b"]) <= 6 and div2["r"] <= width + 0.5, label + ": div2 misplaced")
            tab.click(width / 2, height - 20)
            expect(tab.eval("document.getElementById('div2').style.display") == "none",
                   label + ": a click in the page does not hide div2")
            for p in tab.problems():
                fail(label + ": " + p)

        headline_checks("home.html", 1000, 700, "home")
        tab.size(1000, 700)
        tab.goto(base + "home.html")
        expect(tab.eval("document.title") == "Home", "home: title")
        menu = tab.eval(TEXT_FN + "(function(){var m=document.querySelector('.zorbelsoft-mainmenu');"
                        "return {text:TEXT(m), b:Array.prototype.map.call(m.querySelectorAll('b'),"
                        "function(b){return b.textContent;}), img:Array.prototype.map.call(m.querySelectorAll('img'),"
                        "function(i){return i.getAttribute('src')+':'+i.naturalWidth;})};})()")
        expect(menu["b"] == ["Related Items", "Attachments"], "home: menu titles %s" % menu["b"])
        expect(menu["img"] == ["itemlinks.gif:16", "attachments.gif:16"], "home: menu icons %s" % menu["img"])
        expect(menu["text"].strip() == "Related Items |Attachments", "home: menu text %r" % menu["text"])
        lines = tab.eval("Array.prototype.map.call(document.querySelectorAll('#div1 .zorbelsoft-menuitem'),"
                         "function(d){var a=d.querySelector('a');return {text:d.textContent,"
                         "href:a?a.getAttribute('href'):null,target:a?a.target:null};})")
        expect([l["text"] for l in lines] == ["News", "Old", NASTY], "home: related items %s" % lines)
        expect(lines[0]["href"] == "news.html" and lines[0]["target"] == "_self", "home: News link %s" % lines[0])
        expect(lines[1]["href"] is None, "home: an item without page must be plain text")
        expect(tab.eval("document.querySelectorAll('img[src=x]').length") == 0, "home: a title became markup")
        files = tab.eval("Array.prototype.map.call(document.querySelectorAll('#div2 a'),function(a){return a.href;})")
        expect(files == [base + "notes.txt", base + "data%231.txt"], "home: attachment links %s" % files)
        expect(tab.eval("document.querySelector('.zorbelsoft-headtitle').textContent") == "Home", "home: headline")
        expect("\u00e4\u00f6\u00fc" in tab.eval("document.querySelector('.zorbelsoft-note').textContent"),
               "home: non-ASCII note text garbled (charset)")
        for p in tab.problems():
            fail("home: " + p)

        # Keyboard: focus shows the panel, Escape hides it.
        tab.eval("document.getElementById('spn1').focus()")
        expect(tab.eval("document.getElementById('div1').style.display") == "block", "home: focus does not show div1")
        tab.call("Input.dispatchKeyEvent", {"type": "keyDown", "key": "Escape", "code": "Escape",
                                            "windowsVirtualKeyCode": 27})
        expect(tab.eval("document.getElementById('div1').style.display") == "none", "home: Escape does not hide div1")
        tab.eval("document.activeElement.blur()")

        # A link in a shown menu still opens its page although the click hides the menu.
        spn1 = tab.rect("#spn1")
        tab.mouse("mouseMoved", spn1["x"] + 10, spn1["y"] + spn1["h"] / 2)
        news = tab.rect("#div1 .zorbelsoft-menuitem a")
        tab.b.events = [e for e in tab.b.events if e.get("sessionId") != tab.sid]
        tab.click(news["x"] + 10, news["y"] + news["h"] / 2)
        deadline = time.time() + 10
        while time.time() < deadline and not any(e["method"] == "Page.loadEventFired" for e in tab.mine()):
            tab.b.pump(0.1)
        expect(tab.eval("location.href") == base + "news.html", "home: clicking News in the menu does not open it")

        tab.goto(base + "evil.html")
        expect(tab.eval("document.title") == NASTY, "evil: title %r" % tab.eval("document.title"))
        expect(tab.eval("document.querySelector('.zorbelsoft-headtitle').textContent") == NASTY, "evil: headline text")
        expect(tab.eval(TEXT_FN + "TEXT(document.querySelector('.zorbelsoft-mainmenu')).trim()") == "",
               "evil: an item without links has an empty menu")
        tab.screenshot(shot("evil.png"))
        for p in tab.problems():
            fail("evil: " + p)

        tab.goto(base + "news.html")
        expect(tab.eval(TEXT_FN + "TEXT(document.querySelector('.zorbelsoft-mainmenu')).trim()") == "Related Items",
               "news: links only: one entry without separator")
        for p in tab.problems():
            fail("news: " + p)

        headline_checks("home.html", 360, 640, "home-narrow")
        tab.screenshot(shot("home-narrow.png"))
        tab.size(1000, 700)
        headline_checks("foreign.html", 1000, 700, "foreign")
        tab.goto(base + "foreign.html")
        expect(tab.eval("getComputedStyle(document.querySelector('.zorbelsoft-headtitle')).color") == "rgb(17, 24, 39)",
               "foreign: the page's h1 rule reaches the headline")
        expect(tab.eval("getComputedStyle(document.querySelector('.zorbelsoft-mainmenu')).borderTopWidth") == "0px",
               "foreign: the page's div rule reaches the menu")
        expect(tab.rect(".zorbelsoft-menuicon")["w"] == 16, "foreign: the page's img rule resizes the menu icon")
        tab.screenshot(shot("foreign.png"))
        for p in tab.problems():
            fail("foreign: " + p)

        # -- picture frame
        tab.goto(base + "photo.html")
        info = tab.eval("(function(){var i=document.querySelector('.zorbelsoft-frame img');return {w:i.naturalWidth,"
                        "alt:i.alt,shown:i.getBoundingClientRect().width,hint:document.querySelector('figcaption').textContent,"
                        "title:document.querySelector('.zorbelsoft-frame-title').textContent};})()")
        expect(info["w"] == 320 and info["alt"] == "photo.gif" and info["shown"] > 0, "photo: picture %s" % info)
        expect(info["hint"] == 'A hint <with> "quotes" & more  [20/12/2026]', "photo: hint %r" % info["hint"])
        expect(info["title"] == NASTY, "photo: title %r" % info["title"])
        tab.screenshot(shot("photo.png"))
        tab.size(360, 640)
        tab.goto(base + "photo.html")
        expect(tab.rect(".zorbelsoft-frame img")["r"] <= 360, "photo: picture wider than a narrow window")
        tab.size(1000, 700)
        for p in tab.problems():
            fail("photo: " + p)

        # -- outline, absent page
        tab.goto(base + "kyx2web_outline.html")
        outline = tab.eval("Array.prototype.map.call(document.querySelectorAll('table.zorbelsoft-outline tr'),"
                           "function(r){var a=r.querySelector('a');return {text:a.textContent,title:a.title,"
                           "target:a.target,lead:r.textContent.length-a.textContent.length};})")
        expect(len(outline) == len(items), "outline: %d rows for %d items" % (len(outline), len(items)))
        for (item, level), row in zip(items, outline):
            expect(row["text"] == item.title and row["target"] == "__tsq_data_pane" and row["lead"] == 3 * level,
                   "outline: row %s for %r at level %d" % (row, item.title, level))
        tab.screenshot(shot("outline.png"))
        for p in tab.problems():
            fail("outline: " + p)
        tab.goto(base + "index_outline.html")
        expect(tab.eval("document.querySelector('frameset').getAttribute('rows')") == "25%,75%", "index rows")
        tab.screenshot(shot("index-outline.png"))
        tab.goto(base + "kyx2web_absent.html")
        expect(tab.eval("document.title") == doc_title, "absent: title")
        expect("no content" in tab.eval("document.body.textContent").lower(), "absent: does not say so")
        tab.screenshot(shot("absent.png"))
        for p in tab.problems():
            fail("absent: " + p)
    finally:
        browser.close()


def main():
    parser = argparse.ArgumentParser(description="Self-check of the site templates.")
    parser.add_argument("--out", help="folder for the sample site (default: a temporary folder, removed)")
    parser.add_argument("--screenshots", help="folder for screenshots of the sample site")
    parser.add_argument("--no-browser", action="store_true", help="skip the Chromium checks")
    args = parser.parse_args()
    static_checks()
    gif_checks()
    out = args.out or tempfile.mkdtemp(prefix="zscheck-site-")
    os.makedirs(out, exist_ok=True)
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
    try:
        roots, doc_title = build_site(out)
        if not args.no_browser:
            try:
                browser_checks(out, roots, doc_title, args.screenshots)
            except RuntimeError as e:
                fail("browser checks stopped: %s" % e)
    finally:
        if not args.out:
            shutil.rmtree(out, ignore_errors=True)
    if failures:
        print("%d template check(s) failed" % len(failures))
        return 1
    print("all template checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
