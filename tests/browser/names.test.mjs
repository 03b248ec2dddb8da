// Names that survive the export, as a reader meets them: web pages saved
// together (a manual's "Next:" and "Up:" links by file name) lead to each
// other's item pages; items that each attach a file of the same name show
// it under that name, each link opening its own item's file and saving it
// under the name it has in the item; an item page named like the frameset
// does not replace it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { launch, navigates, newRecordedContext, openSite } from './lib/browser.mjs';
import { menuFacts, pageFacts } from './lib/page_facts.mjs';
import { buildDatabase, exportSite, makeWorkDir } from './lib/site.mjs';

const READMES = ['One', 'Two', 'Three'];
const page = (body) => `<html><head><title>saved</title></head><body>${body}</body></html>`;

function manifest() {
  return {
    items: [
      { name: 'Manual', hint: 'Manual',
        files: [{ name: 'Index.html', text: page('<p>Manual start</p><a href="Arrays-Unions-Enums.html">Start</a>') }],
        items: [
          { name: 'Arrays', hint: 'Arrays',
            files: [{ name: 'Arrays-Unions-Enums.html',
              text: page('<p>Arrays text</p><a href="Next-Page.html#top">Next:</a> <a href="index.html">Up:</a>') }] },
          { name: 'Next', hint: 'Next',
            files: [{ name: 'Next-Page.html',
              text: page('<p id="top">Next text</p><a href="arrays-unions-enums.html">Prev</a>') }] },
        ] },
      ...READMES.map((title) => ({
        name: title, hint: title,
        files: [{ name: '_~_~_notes.rtf', text: `{\\rtf1\\ansi Note ${title}.\\par}` },
          { name: 'README', text: `read me of ${title}\n` }],
      })),
    ],
  };
}

let browser;
let work;
let site;

before(async () => {
  work = makeWorkDir('names');
  const file = path.join(work, 'names.json');
  fs.writeFileSync(file, JSON.stringify(manifest(), null, 2));
  site = exportSite(buildDatabase(file, path.join(work, 'names.kyx')), work, { nav: 'tree', split: 'cols' });
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (work && !process.env.KYX_KEEP) fs.rmSync(work, { recursive: true, force: true });
});

describe('names and links', () => {
  let context;
  let record;
  let tab;
  let nav;
  let content;

  before(async () => {
    ({ context, record } = await newRecordedContext(browser));
    ({ page: tab, nav, content } = await openSite(context, site.index));
  });
  after(async () => context?.close());

  // Opens the item titled title from the tree (every folder is open).
  async function show(title) {
    await nav.evaluate(() => {
      for (const div of document.querySelectorAll('div')) div.style.display = '';
    });
    const link = nav.locator('a[href]').filter({ hasText: new RegExp(`^${title}$`) });
    return navigates(tab, content, () => link.first().click({ position: { x: 4, y: 4 } }));
  }

  it('keeps the frameset and gives the web page named Index.html a page of its own', async () => {
    assert.equal(tab.mainFrame().childFrames().length, 2);
    const url = await show('Manual');
    assert.doesNotMatch(url, /\/index\.html$/i);
    const facts = await content.evaluate(pageFacts);
    assert.equal(facts.headline, 'Manual');
    assert.match(facts.text, /Manual start/);
    assert.equal(content.parentFrame(), tab.mainFrame(), 'no frameset inside the content frame');
  });

  it('follows links between saved web pages to their items\' pages', async () => {
    const steps = [
      { from: 'Manual', link: 'Start', headline: 'Arrays', text: /Arrays text/ },
      { from: 'Arrays', link: 'Next:', headline: 'Next', text: /Next text/, hash: '#top' },
      { from: 'Arrays', link: 'Up:', headline: 'Manual', text: /Manual start/ },
      { from: 'Next', link: 'Prev', headline: 'Arrays', text: /Arrays text/ },
    ];
    for (const s of steps) {
      await show(s.from);
      const url = await navigates(tab, content, () => content.locator('a', { hasText: s.link }).first().click());
      const facts = await content.evaluate(pageFacts);
      const label = `${s.from} -> ${s.link}: ${url}`;
      assert.equal(facts.headline, s.headline, label);
      assert.match(facts.text, s.text, label);
      if (s.hash) assert.equal(new URL(url).hash, s.hash, label);
    }
    assert.deepEqual(record.trouble, []);
  });

  it('shows every README under its own name, each opening its own item\'s file', async () => {
    const written = new Set();
    for (const title of READMES) {
      await show(title);
      const m = await content.evaluate(menuFacts);
      assert.equal(m.div2.lines.length, 1, JSON.stringify(m.div2));
      const [line] = m.div2.lines;
      assert.equal(line.text, 'README');
      assert.equal(line.download, 'README');
      written.add(line.href);
      await content.hover('#spn2');
      await navigates(tab, content, () => content.locator('#div2 a').click());
      assert.equal((await content.evaluate(() => document.body.innerText)).trim(), `read me of ${title}`);
    }
    assert.equal(written.size, READMES.length, [...written].join(' '));
    assert.deepEqual(record.trouble, []);
  });
});
