// The site in the system's light and dark theme, in a 390 px window, on an
// emulated phone and in print: text contrast measured on every kind of page
// (at least 4.5:1), notes without colours of their own following the
// scheme and notes with their own keeping their paper, no sideways
// scrolling, legible text and a reachable pane on a phone, a printed item
// page without menus but with its lists, and the frameset printing the page;
// screenshots of each for people to look at.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { fileUrl, launch, makeEveryRow, navigates, newRecordedContext, openSite, withSite } from './lib/browser.mjs';
import { makePng, writeManifest } from './lib/fixture.mjs';
import { SCREENSHOTS, buildDatabase, exportSite, makeWorkDir } from './lib/site.mjs';

const PAPER = '<html><head><title>Paper</title></head><body><h2 style="color:#1a1a1a">On paper</h2>' +
  '<p style="color:#333333">A note whose dark text assumes white paper, as a word processor writes it.</p></body></html>';

// A web page without colours of its own, wider than a phone: a table of
// many columns, a picture, a link out of the site.
const WIDE = '<html><head><title>Wide</title></head><body><p>Seed list, see <a href="https://example.org/seeds">the seed guide</a>.</p>' +
  '<table border="1"><tr>' + Array.from({ length: 14 }, (_, i) => `<td>Column${i}&nbsp;of&nbsp;seeds</td>`).join('') + '</tr></table>' +
  '<p><img src="field.png" width="900" height="60" alt="The field"></p></body></html>';
// A formatted note that sets its own colours (red text on yellow).
const COLOURED = '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red160\\green0\\blue0;\\red255\\green255\\blue180;}\n' +
  '\\cf1\\highlight2 Red words on yellow.\\cf0\\highlight0  And plain words after.\\par\n}';

const NOTEBOOK = {
  tree: [
    { key: 'Garden', title: 'Garden', note: 'Beans and peas grow best in spring.\nSee the plan.', files: [{ name: 'plan.txt', text: 'rows' }, { name: 'seeds-2024.csv', text: 'a,b' }], items: [
      { key: 'Picture', title: 'Picture', files: [{ name: 'bed.png', bytes: makePng(40, 30, (x, y) => [40 + x, 120 + y, 60]), hint: 'The bed in May' }] },
      { key: 'Paper', title: 'Converted note', files: [{ name: 'paper.html', text: PAPER }] },
      { key: 'Empty', title: 'Nothing here' },
      { key: 'Wide', title: 'Wide page', files: [{ name: 'wide.html', text: WIDE },
        { name: 'field.png', bytes: makePng(900, 60, (x) => [90, 140 + (x % 60), 70]), usedByPage: true }] },
      { key: 'Coloured', title: 'Coloured note', files: [{ name: '_~_~_notes.rtf', text: COLOURED, time: '2024-05-01' }] },
    ] },
    { key: 'Kitchen', title: 'Kitchen', note: 'Peas soup with mint.' },
  ],
  links: [['Garden', 'Kitchen']],
};

let browser;
let work;
let site;
let formatted;

before(async () => {
  work = makeWorkDir('look');
  const db = buildDatabase(writeManifest(NOTEBOOK, path.join(work, 'db')), path.join(work, 'Garden notes.kyx'));
  site = exportSite(db, work, { nav: 'tree', split: 'cols' });
  formatted = exportSite(db, work, { nav: 'tree', split: 'rows', word: true });
  fs.mkdirSync(SCREENSHOTS, { recursive: true });
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (work && !process.env.KYX_KEEP) fs.rmSync(work, { recursive: true, force: true });
});

// Text whose contrast with what is behind it is below 4.5:1 (WCAG), and
// whether the page scrolls sideways. Runs in a frame.
function lookFacts() {
  const parse = (c) => {
    const m = /rgba?\(([^)]+)\)/.exec(c || '');
    if (!m) return null;
    const p = m[1].split(',').map(Number);
    return { r: p[0], g: p[1], b: p[2], a: p.length > 3 ? p[3] : 1 };
  };
  const over = (c, base) => ({ r: c.r * c.a + base.r * (1 - c.a), g: c.g * c.a + base.g * (1 - c.a), b: c.b * c.a + base.b * (1 - c.a) });
  const lum = ({ r, g, b }) => {
    const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
  };
  const behind = (el) => {
    const layers = [];
    for (let n = el; n; n = n.parentElement) {
      const c = parse(getComputedStyle(n).backgroundColor);
      if (c && c.a > 0) { layers.push(c); if (c.a >= 1) break; }
    }
    let base = { r: 255, g: 255, b: 255 };
    for (let i = layers.length - 1; i >= 0; i--) base = over(layers[i], base);
    return base;
  };
  const low = [];
  let checked = 0;
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const el = n.parentElement;
    if (!n.nodeValue.trim() || !el || ['SCRIPT', 'STYLE'].includes(el.nodeName) || !el.getClientRects().length) continue;
    const s = getComputedStyle(el);
    if (s.visibility === 'hidden' || s.display === 'none') continue;
    const bg = behind(el);
    const fg = over(parse(s.color), bg);
    const [a, b] = [lum(fg), lum(bg)].sort((x, y) => y - x);
    const ratio = (a + 0.05) / (b + 0.05);
    checked++;
    if (ratio < 4.5) low.push(`${n.nodeValue.trim().slice(0, 30)}: ${ratio.toFixed(2)} (${s.color} on rgb(${bg.r},${bg.g},${bg.b}))`);
  }
  return { low, checked, sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth };
}

async function pageOf(nav, title) {
  await makeEveryRow(nav);
  return nav.evaluate((t) => Array.from(document.querySelectorAll('a[target="__tsq_data_pane"]'))
    .find((x) => x.textContent === t).getAttribute('href'), title);
}

async function openItem(s, title) {
  await makeEveryRow(s.nav);
  await navigates(s.page, s.content, () => s.nav.evaluate((t) => Array.from(document.querySelectorAll('a[target="__tsq_data_pane"]'))
    .find((x) => x.textContent === t).click(), title));
}

for (const scheme of ['light', 'dark']) {
  describe(`${scheme} theme`, () => {
    it('every page keeps its text readable, and the screenshots are taken', async () => {
      const { context, record } = await newRecordedContext(browser, { colorScheme: scheme });
      try {
        const s = await openSite(context, site.index);
        const checkFrame = async (frame, label) => {
          const facts = await frame.evaluate(lookFacts);
          assert.ok(facts.checked > 0, `${label}: text to measure`);
          assert.deepEqual(facts.low, [], `${label} in the ${scheme} theme`);
        };
        await checkFrame(s.nav, 'the tree');
        for (const title of ['Garden', 'Picture', 'Converted note', 'Nothing here', 'Wide page', 'Coloured note', 'Kitchen']) {
          await openItem(s, title);
          if (title === 'Garden') {
            await s.content.hover('#spn1');
            await checkFrame(s.content, `${title} with its menu open`);
            await s.page.screenshot({ path: path.join(SCREENSHOTS, `${scheme}-item.png`) });
            await s.content.evaluate(() => zorbelsoft_menu.hide());
          }
          await checkFrame(s.content, title);
          if (title === 'Converted note') await s.page.screenshot({ path: path.join(SCREENSHOTS, `${scheme}-note.png`) });
        }
        if (scheme === 'dark') {
          // The note keeps its own paper; the headline above it turns dark.
          const paper = await s.content.evaluate(() => [getComputedStyle(document.body).backgroundColor,
            getComputedStyle(document.getElementById('zorbelsoft_headline')).backgroundColor]);
          assert.notEqual(paper[0], paper[1]);
        }
        await s.nav.click('#zorbelsoft_query');
        await s.page.keyboard.type('peas');
        await s.nav.waitForFunction(() => document.getElementById('zorbelsoft_results').getAttribute('data-query') === 'peas');
        await checkFrame(s.nav, 'the search results');
        await s.page.screenshot({ path: path.join(SCREENSHOTS, `${scheme}-search.png`) });
        await s.page.keyboard.press('Escape');
        await s.page.screenshot({ path: path.join(SCREENSHOTS, `${scheme}-tree.png`) });

        // The static outline, the absent page and the frameset's own.
        const outline = exportSite(buildDatabase(writeManifest(NOTEBOOK, path.join(work, `db-${scheme}`)),
          path.join(work, `Outline ${scheme}.kyx`)), work, { nav: 'outline', split: scheme === 'dark' ? 'rows' : 'cols' });
        const o = await openSite(context, outline.index);
        await checkFrame(o.nav, 'the outline');
        assert.deepEqual(record.trouble, []);
      } finally {
        await context.close();
      }
    });

    it('a 390 px window keeps the pane reachable and scrolls nothing sideways', async () => {
      const { context, record } = await newRecordedContext(browser, { colorScheme: scheme, viewport: { width: 390, height: 844 } });
      try {
        const s = await openSite(context, site.index);
        await openItem(s, 'Garden');
        for (const [frame, label] of [[s.nav, 'pane'], [s.content, 'page']]) {
          const facts = await frame.evaluate(lookFacts);
          assert.equal(facts.sideways, false, `the ${label} scrolls sideways`);
        }
        const box = await s.nav.evaluate(() => {
          const r = document.getElementById('zorbelsoft_query').getBoundingClientRect();
          return { left: r.left, right: r.right, top: r.top, width: innerWidth, height: innerHeight };
        });
        assert.ok(box.left >= 0 && box.right <= box.width && box.top >= 0 && box.top < box.height, 'the search box is in view');
        const frames = await s.page.evaluate(() => Array.from(document.querySelectorAll('frame')).map((f) => f.getBoundingClientRect().width));
        assert.ok(frames.every((w) => w >= 380), `both frames take the window's width: ${frames}`);
        await s.nav.click('#zorbelsoft_query');
        await s.page.keyboard.type('peas');
        await s.nav.waitForFunction(() => document.getElementById('zorbelsoft_results').getAttribute('data-query') === 'peas');
        await s.page.screenshot({ path: path.join(SCREENSHOTS, `${scheme}-narrow.png`) });
        assert.deepEqual(record.trouble, []);
      } finally {
        await context.close();
      }
    });
  });
}

describe('print', () => {
  it('prints an item page without its menus', async () => {
    const { context, record } = await newRecordedContext(browser);
    try {
      const s = await openSite(context, site.index);
      const garden = await pageOf(s.nav, 'Garden');
      const page = await context.newPage();
      await page.goto(fileUrl(path.join(site.dir, garden)), { waitUntil: 'load' });
      await page.emulateMedia({ media: 'print' });
      const facts = await page.evaluate(() => ({
        menu: getComputedStyle(document.querySelector('.zorbelsoft-mainmenu')).display,
        title: getComputedStyle(document.querySelector('.zorbelsoft-headtitle')).display,
        note: document.querySelector('.zorbelsoft-note').innerText,
      }));
      assert.equal(facts.menu, 'none');
      assert.notEqual(facts.title, 'none');
      assert.match(facts.note, /Beans and peas/);
      assert.deepEqual(record.trouble, []);
    } finally {
      await context.close();
    }
  });
});

// The paper behind a page's text: the luminance of the page's own
// background (body, else html; a clear one is the white of the canvas).
function paperFacts() {
  const parse = (c) => (/rgba?\(([^)]+)\)/.exec(c) || [null, '255,255,255,0'])[1].split(',').map(Number);
  const lum = (p) => {
    const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * f(p[0]) + 0.7152 * f(p[1]) + 0.0722 * f(p[2]);
  };
  const layer = (el) => { const p = parse(getComputedStyle(el).backgroundColor); return p.length > 3 && p[3] === 0 ? null : p; };
  const body = layer(document.body);
  const html = layer(document.documentElement);
  return { body: body ? lum(body) : null, html: html ? lum(html) : 1 };
}

describe('dark mode through the note', () => {
  it('notes without colours follow the scheme; a note with its own keeps a light sheet', async () => {
    const cases = [
      // [site, title, follows the scheme]
      [() => site, 'Kitchen', true],            // plain-text note
      [() => formatted, 'Kitchen', true],       // formatted note without colours
      [() => site, 'Wide page', true],          // web content without colours
      [() => formatted, 'Coloured note', false],
      [() => site, 'Converted note', false],    // web content with its own colours
    ];
    for (const scheme of ['dark', 'light']) {
      const { context, record } = await newRecordedContext(browser, { colorScheme: scheme });
      try {
        const opened = new Map();
        for (const [which, title, follows] of cases) {
          const label = `${title} of the ${which() === site ? 'plain' : 'formatted'} site, ${scheme}`;
          if (!opened.has(which())) opened.set(which(), await openSite(context, which().index));
          const s = opened.get(which());
          await openItem(s, title);
          const paper = await s.content.evaluate(paperFacts);
          const facts = await s.content.evaluate(lookFacts);
          assert.deepEqual(facts.low, [], label);
          const behind = paper.body ?? paper.html;
          if (scheme === 'light' || !follows) assert.ok(behind > 0.8, `${label}: light paper (${behind})`);
          else assert.ok(behind < 0.05, `${label}: dark paper (${behind})`);
          // A sheet of its own: the page around it is dark.
          if (scheme === 'dark' && !follows) assert.ok(paper.html < 0.05, `${label}: dark around the sheet`);
          if (scheme === 'dark' && title === 'Coloured note') await s.page.screenshot({ path: path.join(SCREENSHOTS, 'dark-sheet.png') });
        }
        assert.deepEqual(record.trouble, []);
      } finally {
        await context.close();
      }
    }
  });
});

describe('phone', () => {
  for (const scheme of ['light', 'dark']) {
    it(`a phone (390 px, touch, scale 3) stacks the frames, reads without zoom, scrolls nothing sideways, ${scheme}`, async () => {
      const phone = { colorScheme: scheme, viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
      await withSite(browser, site.index, phone, async (s) => {
        const frames = await s.page.evaluate(() => Array.from(document.querySelectorAll('frame')).map((f) => {
          const r = f.getBoundingClientRect();
          return { top: r.top, bottom: r.bottom, width: r.width };
        }));
        assert.ok(frames.every((f) => f.width >= 380), `frames take the width: ${JSON.stringify(frames)}`);
        assert.ok(frames[1].top >= frames[0].bottom - 1, `one above the other: ${JSON.stringify(frames)}`);
        // Text at least 12 CSS px at scale 1, in a viewport as wide as the phone.
        const legible = () => {
          const small = [];
          const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
          for (let n = walker.nextNode(); n; n = walker.nextNode()) {
            const el = n.parentElement;
            if (!n.nodeValue.trim() || !el || !el.getClientRects().length || ['SCRIPT', 'STYLE'].includes(el.nodeName)) continue;
            if (parseFloat(getComputedStyle(el).fontSize) < 12) small.push(n.nodeValue.trim().slice(0, 20));
          }
          const meta = document.querySelector('meta[name=viewport]');
          return { small, viewport: meta && meta.getAttribute('content'), width: innerWidth,
            sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth };
        };
        const want = { small: [], viewport: 'width=device-width, initial-scale=1', width: 390, sideways: false };
        assert.deepEqual(await s.nav.evaluate(legible), { ...want, width: (await s.nav.evaluate(() => innerWidth)) }, 'the pane');
        assert.equal(await s.page.evaluate(() => document.querySelector('meta[name=viewport]')?.getAttribute('content')), want.viewport);
        for (const title of ['Garden', 'Picture', 'Converted note', 'Nothing here', 'Coloured note', 'Wide page']) {
          await openItem(s, title);
          const facts = await s.content.evaluate(legible);
          assert.deepEqual({ ...facts, width: 390 }, want, title);
          assert.ok(facts.width >= 380, `${title}: laid out at the phone's width (${facts.width})`);
        }
        // The wide page's table and picture scroll inside their own box.
        const boxes = await s.content.evaluate(() => ['table', 'img'].map((tag) => {
          const box = document.querySelector(tag);
          return { tag, right: box.getBoundingClientRect().right, scrolls: box.scrollWidth > box.clientWidth, width: innerWidth };
        }));
        assert.ok(boxes[0].scrolls && boxes[0].right <= boxes[0].width, `the table scrolls in its box: ${JSON.stringify(boxes[0])}`);
        assert.ok(boxes[1].right <= boxes[1].width, `the picture fits: ${JSON.stringify(boxes[1])}`);
        await openItem(s, 'Garden');
        await s.page.screenshot({ path: path.join(SCREENSHOTS, `phone-${scheme}.png`) });
      });
    });
  }
});

// The text of a PDF, as pdftotext reads it.
function pdfText(file) {
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
}

describe('paper', () => {
  it('an item page prints its note, then its attachments and related items, and outside addresses', async () => {
    await withSite(browser, site.index, {}, async (s) => {
    const page = await s.context.newPage();
    for (const [title, wanted, unwanted] of [
      ['Garden', [/Beans and peas/, /Attachments\s+.*plan\.txt\s+.*seeds-2024\.csv/s, /Related Items\s+.*Kitchen/s], [/Item Link List/]],
      ['Wide page', [/the seed guide <https:\/\/example\.org\/seeds>/], []],
    ]) {
      await page.goto(fileUrl(path.join(site.dir, await pageOf(s.nav, title))), { waitUntil: 'load' });
      const pdf = path.join(work, `print-${title}.pdf`);
      await page.pdf({ path: pdf, format: 'A4' });
      const text = pdfText(pdf);
      for (const w of wanted) assert.match(text, w, title);
      for (const u of unwanted) assert.doesNotMatch(text, u, title);
      // The note comes before the lists.
      if (title === 'Garden') assert.ok(text.indexOf('Beans') < text.indexOf('plan.txt'), text);
      if (title === 'Garden') {
        execFileSync('pdftoppm', ['-png', '-r', '70', '-f', '1', '-l', '1', '-singlefile', pdf, path.join(SCREENSHOTS, 'print-page')]);
      }
    }
    });
  });

  it('printing from the frameset prints the page of the content frame alone', async () => {
    await withSite(browser, site.index, {}, async (s) => {
    await openItem(s, 'Kitchen');
    const pdf = path.join(work, 'print-frameset.pdf');
    await s.page.pdf({ path: pdf, format: 'A4' });
    const text = pdfText(pdf);
    assert.match(text, /Peas soup with mint/);
    assert.doesNotMatch(text, /Nothing here/, 'the tree is not printed');
    // On screen again, both frames.
    const widths = await s.page.evaluate(() => Array.from(document.querySelectorAll('frame')).map((f) => f.getBoundingClientRect().width));
    assert.ok(widths.every((w) => w > 100), `both frames back: ${widths}`);
    // Ctrl+P in the pane prints the page (its print, not the pane's).
    await s.content.evaluate(() => { window.print = () => { window.__printed = (window.__printed || 0) + 1; }; });
    await s.nav.focus('#zorbelsoft_query');
    await s.page.keyboard.press('Control+p');
    await s.content.waitForFunction(() => window.__printed === 1, null, { timeout: 3000 });
    });
  });
});
