// Formatted notes: the RTF notes of testdata/rtf_html exported by `kyx
// export` with the default settings (formatting kept; on Linux the built-in
// converter writes the pages), each page opened from disk, and what a
// reader sees read from the computed styles: the marked words bold,
// italic, underlined, struck, raised, coloured and sized as in the note;
// the heading; list markers and numbers, nested; the table's merged cells;
// the links' addresses; each picture loaded at its display size; the text
// of other code pages; markup of the note shown as text, never run.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { fileUrl, launch, newRecordedContext } from './lib/browser.mjs';
import { listFacts, pictureFacts, wordFacts } from './lib/rich_note.mjs';
import { KYX, REPO, buildDatabase, makeWorkDir } from './lib/site.mjs';

const CORPUS = path.join(REPO, 'testdata', 'rtf_html');

let browser;
let site;
let page;
let record;

before(async () => {
  const work = makeWorkDir('notes');
  const items = [{
    name: 'MustShow', hint: 'Must show',
    files: [{ name: '_~_~_notes.rtf', source: path.join(CORPUS, 'must_show.rtf'), time: '2024-05-01' }],
  }];
  const manifest = path.join(work, 'manifest.json');
  fs.writeFileSync(manifest, JSON.stringify({ items }));
  const db = buildDatabase(manifest, path.join(work, 'notes.kyx'));
  site = path.join(work, 'site');
  const env = { ...process.env, XDG_CONFIG_HOME: path.join(work, 'config') };
  execFileSync(KYX, ['export', db, '--all', '--out', site], { env, encoding: 'utf8' });
  browser = await launch();
  const recorded = await newRecordedContext(browser);
  record = recorded.record;
  page = await recorded.context.newPage();
  await page.goto(fileUrl(path.join(site, 'must_show.html')), { waitUntil: 'load' });
});

after(async () => {
  await browser?.close();
});

// The computed style of the element whose own text is exactly the words.
const styleOf = (words) => page.evaluate(wordFacts, words);

describe('a formatted note exported with the default settings', () => {
  it('marks its words as the note does', async () => {
    const cases = [
      ['bold', (s) => s.weight >= 700],
      ['italic', (s) => s.style === 'italic'],
      ['underlined', (s) => s.decorations.includes('underline')],
      ['struck', (s) => s.decorations.includes('line-through')],
      ['red', (s) => s.color === 'rgb(255, 0, 0)'],
      ['enlarged', (s) => s.size > s.bodySize * 1.5],
      ['2', (s) => s.verticalAlign === 'super'],
    ];
    for (const [words, holds] of cases) {
      const s = await styleOf(words);
      assert.ok(s && holds(s), `${words}: ${JSON.stringify(s)}`);
    }
    const heading = await styleOf('Centred heading');
    assert.equal(await page.evaluate(() => document.querySelector('.zorbelsoft-rtf h1')?.textContent), 'Centred heading');
    assert.equal(heading.align, 'center');
  });

  it('shows its lists with their markers and nested numbers', async () => {
    const lists = await page.evaluate(listFacts);
    assert.deepEqual(lists, [
      { text: 'First bullet', marker: 'disc', depth: 0, number: 1 },
      { text: 'Second bullet', marker: 'disc', depth: 0, number: 2 },
      { text: 'Number one', marker: 'decimal', depth: 0, number: 1 },
      { text: 'Nested a', marker: 'lower-alpha', depth: 1, number: 1 },
      { text: 'Nested b', marker: 'lower-alpha', depth: 1, number: 2 },
      { text: 'Number two', marker: 'decimal', depth: 0, number: 2 },
    ]);
  });

  it('keeps the table with its merged cells', async () => {
    const cells = await page.evaluate(() => [...document.querySelectorAll('td')].map((td) => ({
      text: td.textContent.trim(), colSpan: td.colSpan, rowSpan: td.rowSpan,
      border: getComputedStyle(td).borderTopStyle,
    })));
    assert.deepEqual(cells, [
      { text: 'Wide cell', colSpan: 2, rowSpan: 1, border: 'solid' },
      { text: 'Tall cell', colSpan: 1, rowSpan: 2, border: 'solid' },
      { text: 'A2', colSpan: 1, rowSpan: 1, border: 'solid' },
      { text: 'B2', colSpan: 1, rowSpan: 1, border: 'solid' },
    ]);
  });

  it('links the web address, the bookmark and the footnote both ways', async () => {
    assert.equal((await styleOf('example')).link, 'https://example.org/page?a=1&b=2');
    assert.equal((await styleOf('to the bookmark')).link, '#target');
    const targets = await page.evaluate(() => ({
      bookmark: Boolean(document.getElementById('target')),
      note: document.querySelector(document.querySelector('.zorbelsoft-rtf-fnref').getAttribute('href'))?.textContent,
      back: Boolean(document.querySelector(document.querySelector('.zorbelsoft-rtf-fnback').getAttribute('href'))),
    }));
    assert.deepEqual({ ...targets, note: targets.note?.includes('The footnote text.') },
      { bookmark: true, note: true, back: true });
  });

  it('loads each picture from its folder at its display size', async () => {
    const pictures = await page.evaluate(pictureFacts);
    assert.deepEqual(pictures, [
      { src: 'must_show_files/image001.png', loaded: true, width: 40, height: 20 },
      { src: 'must_show_files/image002.jpg', loaded: true, width: 60, height: 30 },
    ]);
    assert.deepEqual(fs.readdirSync(path.join(site, 'must_show_files')).sort(),
      ['image001.png', 'image002.jpg']);
  });

  it('shows the text of other code pages, and markup and script links as text', async () => {
    const text = await page.evaluate(() => document.querySelector('.zorbelsoft-rtf').innerText);
    for (const words of ['Καλημέρα', 'Привет', '日本語', 'Markup <b>not bold</b> &']) {
      assert.ok(text.includes(words), words);
    }
    assert.equal(await page.evaluate(() => [...document.querySelectorAll('.zorbelsoft-rtf a')]
      .some((a) => a.textContent.includes('evil'))), false);
    assert.equal(await page.evaluate(() => document.querySelector('.zorbelsoft-rtf b')), null);
    assert.deepEqual(record.trouble, []);
  });
});
