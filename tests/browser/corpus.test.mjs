// The corpus of testdata/rtf_corpus (notes as the rich-edit control, also
// the control itself under wine, a word processor, a text editor, an office
// suite and a document converter write them) exported by `kyx export` with the default settings, each page
// opened from disk, and what a reader sees read from the computed styles.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { fileUrl, launch, newRecordedContext } from './lib/browser.mjs';
import { cellFacts, listFacts, pictureFacts, wordFacts } from './lib/rich_note.mjs';
import { KYX, REPO, buildDatabase, makeWorkDir } from './lib/site.mjs';

const CORPUS = path.join(REPO, 'testdata', 'rtf_corpus');

const bold = (s) => s.weight >= 700;
const italic = (s) => s.style === 'italic';
const underlined = (s) => s.decorations.includes('underline');
const struck = (s) => s.decorations.includes('line-through');
const red = (s) => /^rgb\((2[0-5]\d|19\d), [0-9], [0-9]\)$/.test(s.color) || s.color === 'rgb(192, 0, 0)';
const enlarged = (s) => s.size > s.bodySize * 1.4;
const raised = (s) => s.verticalAlign === 'super';
const lowered = (s) => s.verticalAlign === 'sub';
const heading = (level) => (s) => s.block === `H${level}`;
const centred = (s) => s.align === 'center';
const linkTo = (href) => (s) => s.link === href;
const plain = (s) => !bold(s) && !italic(s) && s.decorations.trim().split(/\s+/).every((d) => d === 'none') &&
  !enlarged(s) && s.color === 'rgb(0, 0, 0)';
const typewriter = (s) => /^["']?Courier New["']?$/.test(s.family);
const rightAligned = (s) => s.align === 'right';
const spacedBy = (from, to) => (s) => (s.lineHeight ?? 1.2 * s.size) >= from * s.size && (s.lineHeight ?? 1.2 * s.size) < to * s.size;
// First line, left and right indents in px (72pt = 96px).
const indented = (first, left, right) => (s) => s.indents?.join() === [first, left, right].join();

// In a text box (drawn with a line) or a frame (none), about this wide in px.
const inTextBox = (width) => (s) => s.box !== null && s.box.border > 0 && Math.abs(s.box.width - width) < 2;
const inFrame = (width) => (s) => s.box !== null && s.box.border === 0 && Math.abs(s.box.width - width) < 2;
const outsideBoxes = (s) => s.box === null;

// Per sample: its words and what a reader sees of them, its list items, its
// table's cells and its pictures.
const SAMPLES = {
  wordpad: {
    words: [['bold', bold], ['italic', italic], ['underlined', underlined], ['struck', struck],
      ['red', red], ['large', enlarged], ['https://example.org/wordpad', linkTo('https://example.org/wordpad')]],
    lists: [['Bullet one', 'disc', 0, 1], ['Bullet two', 'disc', 0, 2], ['Step one', 'decimal', 0, 1], ['Step two', 'decimal', 0, 2]],
    pictures: [['wordpad_files/image002.png', 40, 20]],
    texts: ['Code: a < b && c > d', 'café naïve €', '[WMF picture]'],
  },
  word_processor: {
    words: [['Processor heading', heading(1)], ['bold', bold], ['italic', italic], ['underlined', underlined],
      ['struck', struck], ['dark red', red], ['large', enlarged], ['2', lowered], ['Lists', heading(2)],
      ['A quotation that names only its style.', (s) => italic(s) && centred(s)],
      ['the processor page', linkTo('https://example.org/processor')], ['back to the heading', linkTo('#intro')]],
    lists: [['Bullet one', 'disc', 0, 1], ['Circle inner', 'circle', 1, 1], ['Number one', 'decimal', 0, 1],
      ['Letter a', 'lower-alpha', 1, 1], ['Roman i', 'lower-roman', 2, 1], ['Roman ii', 'lower-roman', 2, 2],
      ['Number two', 'decimal', 0, 2]],
    cells: [['Joined across', 2, 1], ['Joined down', 1, 2], ['Outer A', 1, 1], ['Inner 1', 1, 1], ['Inner 2', 1, 1], ['Cell B', 1, 1]],
    pictures: [['word_processor_files/image001.png', 40, 20], ['word_processor_files/image002.jpg', 60, 30]],
    texts: ['Привет', 'A footnote of the processor.'],
  },
  text_editor: {
    words: [['Editor heading', (s) => bold(s) && centred(s) && enlarged(s)], ['bold words', bold], ['italic words', italic],
      ['underlined words', underlined], ['struck words', struck], ['red words', red], ['large words', enlarged],
      ['the editor page', linkTo('https://example.org/editor')]],
    lists: [['First point', 'disc', 0, 1], ['Second point', 'disc', 0, 2], ['Step one', 'decimal', 0, 1], ['Step two', 'decimal', 0, 2]],
    pictures: [],
    texts: ['Code: a < b && c > d', 'café € При.'],
  },
  office_suite: {
    words: [['Office heading', (s) => heading(1)(s) && centred(s)], ['bold words', bold], ['italic words', italic],
      ['underlined words', underlined], ['struck words', struck], ['red words', red], ['large words', enlarged],
      ['2', raised], ['Second level', heading(2)], ['the office page', linkTo('https://example.org/office')]],
    lists: [['First point', 'disc', 0, 1], ['Second point', 'disc', 0, 2], ['Inner one', 'decimal', 1, 1], ['Inner two', 'decimal', 1, 2]],
    cells: [['Joined across', 2, 1], ['Joined down', 1, 2], ['Cell A', 1, 1], ['Cell B', 1, 1]],
    pictures: [['office_suite_files/image001.png', 80, 40]],
    texts: ['Καλημέρα', 'Markup as text: <b>not bold</b>.'],
  },
  richedit_wine: {
    words: [['Rich edit heading', (s) => bold(s) && centred(s) && enlarged(s)], ['A note with', plain],
      ['bold words', bold], ['italic words', italic], ['underlined words', underlined], ['struck words', struck],
      ['red words', red], ['large words', enlarged], ['typewriter words', typewriter], ['2', raised],
      ['A line on the right.', (s) => rightAligned(s) && spacedBy(1, 1.5)(s)],
      ['A double-spaced paragraph.', spacedBy(2, 2.5)],
      ['An indented paragraph, kept in from both sides of the page.', indented(48, 0, 48)]],
    lists: [['First point', 'disc', 0, 1], ['Second point', 'disc', 0, 2], ['Step one', 'decimal', 0, 1], ['Step two', 'decimal', 0, 2]],
    pictures: [],
    texts: ['Greek: Καλημέρα', 'Cyrillic: Привет', 'Code: a < b && c > d, café €'],
  },
  office_textbox: {
    words: [['Delivery note: the boxes come on Monday morning.', inTextBox(188.8)], ['Ring twice.', inTextBox(188.8)],
      ['Checklist: lamps, plants, bicycle.', inTextBox(226.7)], ['That is all for now.', outsideBoxes],
      ['i', linkTo('#zorbelsoft-en1')], ['ii', linkTo('#zorbelsoft-en2')], ['1', linkTo('#zorbelsoft-fn1')]],
    lists: [],
    pictures: [],
    texts: ['the self\u2011service meter', 'Mrs Alder, ground floor.', 'Number kept: 0161\u2011496\u20110000.'],
  },
  word_processor_boxes: {
    words: [['Shopping list', (s) => bold(s) && inTextBox(192)(s)], ['Twelve planks, a box of screws and roofing felt.', inTextBox(192)],
      ['Ask the neighbours before the roof goes on.', (s) => italic(s) && inFrame(192)(s)],
      ['\u2714', (s) => /Wingdings/.test(s.family)], ['I', linkTo('#zorbelsoft-en1')], ['II', linkTo('#zorbelsoft-en2')]],
    lists: [],
    pictures: [],
    texts: ['Before the roof: \u2714 walls up, \u2022 window in, \u20ac80 for the felt.', 'Slabs of 60\u2011by\u201160 cm',
      'Price of March, with delivery.'],
  },
  old_word_processor: {
    words: [['Date:', (s) => bold(s) && inTextBox(216)(s)], ['the church hall', inTextBox(216)],
      ['Cut out and keep this notice.', (s) => italic(s) && inFrame(192)(s)], ['a', linkTo('#zorbelsoft-en1')],
      ['b', linkTo('#zorbelsoft-en2')]],
    lists: [["the treasurer's report;", 'disc', 0, 1], ['the summer outingb;', 'disc', 0, 2], ['any other business.', 'disc', 0, 3]],
    pictures: [],
    texts: ['Members who cannot come may send a proxy.', 'By coach, if twenty members sign up.'],
  },
  pandoc: {
    words: [['Converter heading', heading(1)], ['bold words', bold], ['italic words', italic], ['struck words', struck],
      ['2', raised], ['Second level', heading(2)], ['the converter page', linkTo('https://example.org/converter')]],
    lists: [],
    pictures: [],
    texts: ['Markup as text: <b>not bold</b> and é à ü.'],
  },
};

let browser;
let context;
let record;
let site;

before(async () => {
  const work = makeWorkDir('corpus');
  const items = Object.keys(SAMPLES).map((name) => ({
    name, hint: name.replace(/_/g, ' '),
    files: [{ name: '_~_~_notes.rtf', source: path.join(CORPUS, `${name}.rtf`), time: '2024-05-01' }],
  }));
  const manifest = path.join(work, 'manifest.json');
  fs.writeFileSync(manifest, JSON.stringify({ items }));
  const db = buildDatabase(manifest, path.join(work, 'corpus.kyx'));
  site = path.join(work, 'site');
  const env = { ...process.env, XDG_CONFIG_HOME: path.join(work, 'config') };
  execFileSync(KYX, ['export', db, '--all', '--out', site], { env, encoding: 'utf8' });
  browser = await launch();
  ({ context, record } = await newRecordedContext(browser));
});

after(async () => {
  await browser?.close();
});

describe('notes of several writers exported with the default settings', () => {
  for (const [name, sample] of Object.entries(SAMPLES)) {
    it(`${name}: words, lists, cells, pictures and text as the note has them`, async () => {
      const page = await context.newPage();
      await page.goto(fileUrl(path.join(site, `${name}.html`)), { waitUntil: 'load' });
      for (const [words, holds] of sample.words) {
        const facts = await page.evaluate(wordFacts, words);
        assert.ok(facts && holds(facts), `${name}: "${words}": ${JSON.stringify(facts)}`);
      }
      assert.deepEqual((await page.evaluate(listFacts)).map((l) => [l.text, l.marker, l.depth, l.number]), sample.lists, name);
      if (sample.cells) {
        assert.deepEqual((await page.evaluate(cellFacts)).map((c) => [c.text, c.colSpan, c.rowSpan]), sample.cells, name);
      }
      assert.deepEqual((await page.evaluate(pictureFacts)).map((p) => [p.src, p.loaded, p.width, p.height]),
        sample.pictures.map(([src, width, height]) => [src, true, width, height]), name);
      const text = await page.evaluate(() => document.querySelector('.zorbelsoft-rtf').innerText);
      for (const words of sample.texts) assert.ok(text.includes(words), `${name}: ${words}`);
      assert.equal(await page.evaluate(() => document.querySelector('.zorbelsoft-rtf script, .zorbelsoft-rtf b')), null);
      await page.close();
    });
  }

  it('loads nothing that is not on the disk, and no page has a script error', () => {
    assert.deepEqual(record.trouble, []);
  });
});
