// The site in the system's light and dark theme, in a 390 px window and in
// print: text contrast measured on every kind of page (at least 4.5:1), no
// sideways scrolling and a reachable pane when narrow, a printed item page
// without menus; screenshots of each for people to look at.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { fileUrl, launch, navigates, newRecordedContext, openSite } from './lib/browser.mjs';
import { makePng, writeManifest } from './lib/fixture.mjs';
import { SCREENSHOTS, buildDatabase, exportSite, makeWorkDir } from './lib/site.mjs';

const PAPER = '<html><head><title>Paper</title></head><body><h2 style="color:#1a1a1a">On paper</h2>' +
  '<p style="color:#333333">A note whose dark text assumes white paper, as a word processor writes it.</p></body></html>';

const NOTEBOOK = {
  tree: [
    { key: 'Garden', title: 'Garden', note: 'Beans and peas grow best in spring.\nSee the plan.', files: [{ name: 'plan.txt', text: 'rows' }], items: [
      { key: 'Picture', title: 'Picture', files: [{ name: 'bed.png', bytes: makePng(40, 30, (x, y) => [40 + x, 120 + y, 60]), hint: 'The bed in May' }] },
      { key: 'Paper', title: 'Converted note', files: [{ name: 'paper.html', text: PAPER }] },
      { key: 'Empty', title: 'Nothing here' },
    ] },
    { key: 'Kitchen', title: 'Kitchen', note: 'Peas soup with mint.' },
  ],
  links: [['Garden', 'Kitchen']],
};

let browser;
let work;
let site;

before(async () => {
  work = makeWorkDir('look');
  const db = buildDatabase(writeManifest(NOTEBOOK, path.join(work, 'db')), path.join(work, 'Garden notes.kyx'));
  site = exportSite(db, work, { nav: 'tree', split: 'cols' });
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
  return nav.evaluate((t) => Array.from(document.querySelectorAll('a[target="__tsq_data_pane"]'))
    .find((x) => x.textContent === t).getAttribute('href'), title);
}

async function openItem(s, title) {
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
        for (const title of ['Garden', 'Picture', 'Converted note', 'Nothing here', 'Kitchen']) {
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
