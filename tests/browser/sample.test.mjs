// The sample notebook of examples/sample, exported as a user would export
// it: every item of its manifest is in the tree under its title, every page
// opens in the content frame headed by that title, its pictures load, and
// nothing goes wrong on the way.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { clickLink, launch, navigates, newRecordedContext, openSite } from './lib/browser.mjs';
import { navEntries, pageFacts } from './lib/page_facts.mjs';
import { REPO, buildDatabase, exportSite, makeWorkDir } from './lib/site.mjs';

const MANIFEST = path.join(REPO, 'examples', 'sample', 'manifest.json');

// The manifest's items in depth-first order: title (the item's hint),
// level, and whether the item has any file (an item without one has no page).
function manifestItems() {
  const out = [];
  const walk = (items, level) => {
    for (const item of items || []) {
      out.push({ title: item.hint || '', level, hasFiles: Boolean(item.files && item.files.length) });
      walk(item.items, level + 1);
    }
  };
  walk(JSON.parse(fs.readFileSync(MANIFEST, 'utf8')).items, 0);
  return out;
}

let browser;
let work;
let db;

before(async () => {
  work = makeWorkDir('sample');
  db = buildDatabase(MANIFEST, path.join(work, 'sample.kyx'));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (work && !process.env.KYX_KEEP) fs.rmSync(work, { recursive: true, force: true });
});

describe('the sample notebook', () => {
  for (const config of [{ nav: 'tree', split: 'cols' }, { nav: 'outline', split: 'rows' }]) {
    it(`opens every item's page from the ${config.nav} (${config.split})`, async () => {
      const site = exportSite(db, work, config);
      const items = manifestItems();
      const { context, record } = await newRecordedContext(browser);
      try {
        const { page, nav, content } = await openSite(context, site.index);
        const found = await nav.evaluate(navEntries);
        assert.deepEqual(found.map((f) => f.text), items.map((i) => i.title));
        const links = nav.locator('a[href]');
        for (const [i, item] of items.entries()) {
          if (config.nav === 'tree') {
            // Open every closed folder above the link.
            for (let j = 0; j < i; j++) {
              const rows = await nav.evaluate(navEntries);
              const above = items.slice(j + 1, i + 1).every((x) => x.level > items[j].level);
              if (above && rows[j].control === 'plus.gif') {
                await links.nth(j).locator('xpath=..').locator('img').click();
              }
            }
          }
          await navigates(page, content, () => clickLink(links.nth(i)));
          const facts = await content.evaluate(pageFacts);
          const label = `${item.title}: ${facts.url}`;
          if (!item.hasFiles) assert.match(facts.url, /\/kyx2web_absent\.html$/, label);
          else if (/\.html$/.test(facts.url)) assert.equal(facts.headline, item.title, label);
          for (const img of facts.images) assert.ok(img.loaded, `${label}: ${img.src} loads`);
        }
        assert.equal(context.pages().length, 1, 'no window opened');
        assert.deepEqual(record.trouble, []);
      } finally {
        await context.close();
      }
    });
  }
});
