// The sample notebook of examples/sample, exported as a user would export
// it: every item of its manifest is in the tree under its title, every page
// opens in the content frame headed by that title, its pictures load, and
// nothing goes wrong on the way; also after a later export into the same
// folder failed.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { clickLink, launch, makeEveryRow, navigates, newRecordedContext, openSite } from './lib/browser.mjs';
import { navEntries, pageFacts } from './lib/page_facts.mjs';
import { KYX, REPO, buildDatabase, exportSite, makeWorkDir } from './lib/site.mjs';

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

// Opens every item of the manifest from the site's navigation pane: each is
// in the pane under its title, and its page opens in the content frame
// headed by that title, with its pictures, and nothing goes wrong.
async function opensEveryItem(site, config) {
  const items = manifestItems();
  const { context, record } = await newRecordedContext(browser);
  try {
    const { page, nav, content } = await openSite(context, site.index);
    await makeEveryRow(nav);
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
}

describe('the sample notebook', () => {
  for (const config of [{ nav: 'tree', split: 'cols' }, { nav: 'outline', split: 'rows' }]) {
    it(`opens every item's page from the ${config.nav} (${config.split})`, async () => {
      await opensEveryItem(exportSite(db, work, config), config);
    });
  }

  // An export into the folder that stops on a full disk (a file size limit
  // on the run: the system refuses the write that passes it) exits 1, and
  // the site that was there still opens, every page of it.
  it('still opens the earlier site after an export into its folder failed', async () => {
    const config = { nav: 'tree', split: 'cols' };
    const earlier = makeWorkDir('sample-earlier');
    try {
      const site = exportSite(db, earlier, config);
      const config2 = path.join(earlier, 'config-failed');
      fs.mkdirSync(config2, { recursive: true });
      const failed = spawnSync('bash', ['-c', 'trap "" XFSZ; ulimit -f 16; exec "$0" "$@"', KYX,
        'export', db, '--all', '--out', site.dir, '--tree', '--cols', '--no-word'],
      { env: { ...process.env, XDG_CONFIG_HOME: config2 }, encoding: 'utf8' });
      assert.equal(failed.status, 1, failed.stderr);
      assert.doesNotMatch(failed.stderr + failed.stdout, /Successfully/);
      await opensEveryItem(site, config);
    } finally {
      if (!process.env.KYX_KEEP) fs.rmSync(earlier, { recursive: true, force: true });
    }
  });
});
