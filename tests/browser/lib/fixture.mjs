// The database the browser tests export: every kind of item a site holds,
// described once here. The manifest for `kyx build` and everything the tests
// expect (titles, nesting, which items are folders, which have pages, links,
// attachments) come from the same tree, so a test never spells a result out
// twice.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// ---- Small PNG writer (truecolour, no alpha), for pictures we draw ourselves.
const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

// pixel(x, y) -> [r, g, b]
export function makePng(width, height, pixel) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  let o = 0;
  for (let y = 0; y < height; y++) {
    raw[o++] = 0;
    for (let x = 0; x < width; x++) {
      const [r, g, b] = pixel(x, y);
      raw[o++] = r;
      raw[o++] = g;
      raw[o++] = b;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // truecolour
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const mix = (a, b, t) => Math.round(a + (b - a) * t);

// An evening sky over a lake, with a sun: a picture worth framing.
function sunset(width, height) {
  const horizon = Math.round(height * 0.62);
  const sun = { x: width * 0.64, y: horizon - height * 0.12, r: height * 0.13 };
  return makePng(width, height, (x, y) => {
    const d = Math.hypot(x - sun.x, y - sun.y);
    if (y < horizon) {
      if (d < sun.r) return [255, 236, 170];
      const t = y / horizon;
      const glow = Math.max(0, 1 - d / (height * 0.6)) * 0.5;
      return [mix(72, 250, t) + 0, mix(61, 150, t + glow * 0.3), mix(140, 96, t)].map((v) =>
        Math.min(255, Math.round(v + glow * 40)));
    }
    const t = (y - horizon) / (height - horizon);
    const ripple = (Math.sin(y * 1.7) + 1) * 6;
    const onPath = Math.abs(x - sun.x) < sun.r * (0.6 + t) && Math.sin(y * 2.3 + x * 0.1) > -0.2;
    if (onPath) return [mix(250, 170, t), mix(200, 110, t), mix(140, 90, t)];
    return [mix(70, 25, t) + ripple, mix(70, 40, t) + ripple, mix(120, 70, t) + ripple];
  });
}

function chart(width, height) {
  const bars = [0.35, 0.6, 0.45, 0.8, 0.7];
  const bw = width / bars.length;
  return makePng(width, height, (x, y) => {
    const i = Math.floor(x / bw);
    const inBar = x % bw > bw * 0.2 && x % bw < bw * 0.8 && y > height * (1 - bars[i]);
    return inBar ? [37, 99, 235] : [248, 250, 252];
  });
}

// ---- RTF notes.
// The text of a plain-text note as the reader gives it, written as RTF
// (\par for a line break, \tab, \'xx for cp1252 letters).
function rtfEscape(text) {
  let out = '';
  for (const ch of text) {
    const code = ch.codePointAt(0);
    if (ch === '\n') out += '\\par\n';
    else if (ch === '\t') out += '\\tab ';
    else if (ch === '\\' || ch === '{' || ch === '}') out += '\\' + ch;
    else if (code < 128) out += ch;
    else if (code < 256) out += "\\'" + code.toString(16).padStart(2, '0');
    else out += `\\u${code}?`;
  }
  return out;
}

export function rtf(text) {
  return `{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\n${rtfEscape(text)}\\par\n}`;
}

// ---- The tree.
// Each item: key (its folder name), title (the item's hint, which the host
// shows as its title), note (plain text, stored as RTF), files, items.
// Files: name, and text or bytes; hint and time optional.
export const HOSTILE_TITLE = '<img src=x onerror=window.__pwned=1>';
export const SCRIPT_TITLE = '</script><script>window.__pwned=2</script>';

export function buildFixture(workDir) {
  // A file on disk outside any site, for a file:// link in a note: clicking
  // it opens a new window and stays on the disk.
  const outsideFile = path.join(workDir, 'outside-note.txt');
  fs.writeFileSync(outsideFile, 'A file beside the database, reached through a file:// link.\n');
  const outsideUrl = 'file://' + outsideFile;

  const noteText = [
    'First line of the note: 1 < 2 & 3 > 2, <b>not bold</b>.',
    'Second line with    four blanks and\ta tab.',
    '',
    'After an empty line: see http://example.com/docs/page, www.example.org and mailto:team@example.com',
    `A local file: ${outsideUrl}`,
    'Grüße aus Zürich, naïve café.',
  ].join('\n');
  // The addresses in the note as a reader sees them: the text shown, and
  // where it leads (a "www." address gets "http://" in front).
  const noteLinks = [
    { text: 'http://example.com/docs/page', href: 'http://example.com/docs/page' },
    { text: 'www.example.org', href: 'http://www.example.org' },
    { text: 'mailto:team@example.com', href: 'mailto:team@example.com' },
    { text: outsideUrl, href: outsideUrl },
  ];

  const pictures = {
    sunset: { bytes: sunset(360, 220), width: 360, height: 220 },
    photo: { bytes: sunset(160, 100), width: 160, height: 100 },
    chart: { bytes: chart(120, 80), width: 120, height: 80 },
  };

  const webPage = `<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Reading corner</title>
<style>body { font-family: serif; } p.intro { color: #333; }</style>
</head>
<body>
<p class="intro"><img id="photo" src="photo.png" alt="A photo" width="160" height="100"> A page written elsewhere, with its own picture.</p>
<ul><li>First book</li><li>Second book</li></ul>
</body>
</html>
`;

  const tree = [
    {
      key: 'Welcome',
      title: 'Welcome: Tom & Jerry\'s "Notes" <draft>',
      note: noteText,
      files: [
        { name: 'report.txt', text: 'Quarterly report\nAll figures are in the chart.\n', hint: 'The report' },
        { name: 'chart.png', bytes: pictures.chart.bytes },
      ],
      items: [
        {
          key: 'Deep',
          title: 'Über Straße',
          note: 'Level one below the welcome page.',
          items: [
            {
              key: 'Deeper',
              title: 'Ça va — niño',
              items: [
                {
                  key: 'Deepest',
                  title: 'Ελληνικά & 日本語',
                  note: 'Three levels down.',
                  items: [
                    { key: 'Bottom', title: 'Bottom of the well', note: 'Four levels down.' },
                  ],
                },
              ],
            },
          ],
        },
        {
          key: 'Picture',
          title: 'Sunset & "Glow" <lake>',
          files: [
            { name: 'sunset.png', bytes: pictures.sunset.bytes, hint: 'Evening light over the lake', time: '2024-07-14' },
          ],
        },
        {
          key: 'Web',
          title: 'Books & “more” to read',
          files: [
            { name: 'page.html', text: webPage },
            { name: 'photo.png', bytes: pictures.photo.bytes, usedByPage: true },
          ],
        },
        { key: 'Empty', title: 'Nothing <em>here</em> yet & "soon"' },
        {
          key: 'Downloads',
          title: 'Downloads only',
          files: [{ name: 'manual.pdf', text: '%PDF-1.4 (a stand-in)\n' }],
        },
        {
          key: 'Todo',
          title: 'To do (a text file)',
          files: [{ name: 'todo.txt', text: 'Buy tomatoes.\nWater the garden.\n' }],
        },
      ],
    },
    {
      key: 'Hostile',
      title: HOSTILE_TITLE,
      note: 'A title that looks like markup.',
      items: [
        { key: 'Script', title: SCRIPT_TITLE, note: 'A title that tries to close the script.' },
        { key: 'Backslash', title: 'C:\\Users\\me & "you"', note: 'Backslashes and quotes.' },
      ],
    },
  ];

  // Links: pairs of keys paths (a/b/c), in stored order.
  const links = [
    ['Welcome', 'Welcome/Web'],
    ['Welcome/Picture', 'Welcome'],
    ['Welcome', 'Hostile'],
    ['Welcome', 'Welcome/Empty'],
    ['Hostile/Script', 'Welcome/Deep'],
  ];

  return { tree, links, pictures, noteText, noteLinks, outsideUrl, webPage };
}

// ---- Derived views.
const enginePath = (keyPath) => '\\Organizer\\data\\' + keyPath.split('/').join('\\');

function toManifestItem(item, sources, dir) {
  const m = { name: item.key, hint: item.title };
  const files = [];
  if (item.note !== undefined) {
    files.push({ name: '_~_~_notes.rtf', text: rtf(item.note), time: '2024-05-01' });
  }
  for (const f of item.files || []) {
    const entry = { name: f.name };
    if (f.bytes) {
      const source = `${sources.length}-${f.name}`;
      sources.push(source);
      fs.writeFileSync(path.join(dir, source), f.bytes);
      entry.source = source;
    } else {
      entry.text = f.text;
    }
    if (f.hint) entry.hint = f.hint;
    entry.time = f.time || '2024-05-01';
    files.push(entry);
  }
  if (files.length) m.files = files;
  if (item.items) m.items = item.items.map((c) => toManifestItem(c, sources, dir));
  return m;
}

// Writes manifest.json and the binary sources into dir; returns its path.
export function writeManifest(fixture, dir) {
  fs.mkdirSync(dir, { recursive: true });
  const sources = [];
  const manifest = {
    items: fixture.tree.map((i) => toManifestItem(i, sources, dir)),
    links: fixture.links.map(([a, b]) => [enginePath(a), enginePath(b)]),
  };
  const file = path.join(dir, 'manifest.json');
  fs.writeFileSync(file, JSON.stringify(manifest, null, 2));
  return file;
}

// The web content choice with the default list of extensions: the first
// extension of the list that one of the files has picks the file.
const WEB_EXTS = ['.html', '.htm', '.shtml', '.mht', '.eml', '.gif', '.jpg', '.png', '.txt', '.xml'];
const extOf = (name) => (name.includes('.') ? name.slice(name.lastIndexOf('.')).toLowerCase() : '');

// Every item in depth-first order with its level, key path, whether it is a
// folder (has sub-items), what kind of page it gets (note, web, picture,
// file: the file itself, files-only: a page for its attachments, none) and
// its attachments.
export function flatten(fixture) {
  const out = [];
  const walk = (items, level, prefix) => {
    for (const item of items) {
      const keyPath = prefix ? `${prefix}/${item.key}` : item.key;
      const files = item.files || [];
      let content = null;
      if (item.note === undefined) {
        for (const ext of WEB_EXTS) {
          content = files.find((f) => extOf(f.name) === ext);
          if (content) break;
        }
      }
      let kind = 'none';
      if (item.note !== undefined) kind = 'note';
      else if (content && ['.html', '.htm', '.shtml'].includes(extOf(content.name))) kind = 'web';
      else if (content && ['.gif', '.jpg', '.png'].includes(extOf(content.name))) kind = 'picture';
      else if (content) kind = 'file';
      else if (files.length) kind = 'files-only';
      const attachments = files
        .filter((f) => f !== content && !(kind === 'web' && f.usedByPage))
        .map((f) => f.name);
      out.push({
        item,
        keyPath,
        level,
        title: item.title,
        folder: Boolean(item.items && item.items.length),
        kind,
        content: content && content.name,
        attachments,
      });
      if (item.items) walk(item.items, level + 1, keyPath);
    }
  };
  walk(fixture.tree, 0, '');
  return out;
}

// The titles of the items linked to the item at keyPath, in stored order,
// for the items that have a record in the export.
export function linkedTitles(fixture, keyPath) {
  const byKey = new Map(flatten(fixture).map((e) => [e.keyPath, e]));
  const out = [];
  for (const [a, b] of fixture.links) {
    const other = a === keyPath ? b : b === keyPath ? a : null;
    if (other && byKey.has(other)) out.push(byKey.get(other).title);
  }
  return out;
}
