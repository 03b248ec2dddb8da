// Screenshots of the exported site as a reader sees it, for people to look
// at: the tree, the outline, an item page with an open menu, a picture frame,
// and the same in a narrow (480 px) window. Each scene also checks its
// layout: nothing a reader needs overlaps, menus stay inside the window, the
// page needs no sideways scrolling.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { clickLink, launch, makeEveryRow, navigates, newRecordedContext, openSite } from './lib/browser.mjs';
import { overlapping, visibleBoxes } from './lib/layout.mjs';
import { SCREENSHOTS, exportSite, prepareFixture } from './lib/site.mjs';

const WIDE = { width: 1200, height: 760 };
const NARROW = { width: 480, height: 820 };

let browser;
let work;
let entries;
let db;
const sites = {};

before(async () => {
  ({ work, entries, db } = prepareFixture('shots', 'Field notes'));
  for (const nav of ['tree', 'outline']) {
    for (const split of ['cols', 'rows']) sites[`${nav}-${split}`] = exportSite(db, work, { nav, split });
  }
  fs.mkdirSync(SCREENSHOTS, { recursive: true });
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (work && !process.env.KYX_KEEP) fs.rmSync(work, { recursive: true, force: true });
});

const indexOf = (keyPath) => entries.findIndex((e) => e.keyPath === keyPath);

// The scene's steps get { page, nav, content, site } and act as a reader.
async function openFolders(s, ...keyPaths) {
  for (const k of keyPaths) {
    await s.nav.locator('a[href]').nth(indexOf(k)).locator('xpath=..').locator('img').click();
  }
}
async function openPage(s, keyPath) {
  await navigates(s.page, s.content, () => clickLink(s.nav.locator('a[href]').nth(indexOf(keyPath))));
}
async function pointAtNav(s, keyPath) {
  await s.nav.locator('a[href]').nth(indexOf(keyPath)).locator('xpath=..').hover({ position: { x: 8, y: 6 } });
}

const NAV_ROWS = [['row', '.zorbelsoft-row'], ['outline row', 'table.zorbelsoft-outline td']];
const HEADLINE = [['title', '.zorbelsoft-headtitle'], ['menu entry', '.zorbelsoft-menuentry']];

const SCENES = [
  {
    file: 'tree.png', site: 'tree-cols', viewport: WIDE,
    steps: async (s) => {
      await openFolders(s, 'Welcome', 'Welcome/Deep', 'Welcome/Deep/Deeper');
      await openPage(s, 'Welcome');
      await pointAtNav(s, 'Welcome/Picture');
    },
    nav: NAV_ROWS,
  },
  {
    file: 'menu.png', site: 'tree-cols', viewport: WIDE,
    steps: async (s) => {
      await openFolders(s, 'Welcome');
      await openPage(s, 'Welcome');
      await s.content.hover('#spn1');
      await s.content.locator('#div1 a').first().hover();
    },
    content: HEADLINE,
    popup: '#div1',
  },
  {
    file: 'picture.png', site: 'tree-cols', viewport: WIDE,
    steps: async (s) => {
      await openFolders(s, 'Welcome');
      await openPage(s, 'Welcome/Picture');
    },
    content: [['title', '.zorbelsoft-headtitle'], ['picture', '.zorbelsoft-frame-picture img'],
      ['picture title', '.zorbelsoft-frame-title'], ['hint', '.zorbelsoft-frame-hint']],
  },
  {
    file: 'outline.png', site: 'outline-cols', viewport: WIDE,
    steps: async (s) => {
      await openPage(s, 'Welcome/Web');
      await pointAtNav(s, 'Welcome/Deep/Deeper/Deepest');
    },
    nav: NAV_ROWS,
  },
  {
    file: 'narrow-menu.png', site: 'tree-rows', viewport: NARROW,
    steps: async (s) => {
      await openFolders(s, 'Welcome');
      await openPage(s, 'Welcome');
      await s.content.hover('#spn2');
    },
    nav: NAV_ROWS,
    content: HEADLINE,
    popup: '#div2',
  },
  {
    file: 'narrow-tree.png', site: 'tree-cols', viewport: NARROW,
    steps: async (s) => {
      await openFolders(s, 'Welcome', 'Welcome/Deep');
      await openPage(s, 'Welcome/Picture');
    },
    nav: NAV_ROWS,
    content: [['title', '.zorbelsoft-headtitle'], ['picture', '.zorbelsoft-frame-picture img']],
  },
];

describe('screenshots', () => {
  for (const scene of SCENES) {
    it(`${scene.file}: ${scene.site} at ${scene.viewport.width}x${scene.viewport.height}`, async () => {
      const { context, record } = await newRecordedContext(browser, { viewport: scene.viewport });
      try {
        const s = await openSite(context, sites[scene.site].index);
        await makeEveryRow(s.nav);
        await scene.steps(s);
        for (const [frame, selectors] of [[s.nav, scene.nav], [s.content, scene.content]]) {
          if (!selectors) continue;
          const { boxes, width, scrollWidth } = await frame.evaluate(visibleBoxes, selectors);
          assert.ok(boxes.length > 0, `${frame.url()}: something to check`);
          assert.deepEqual(overlapping(boxes), [], frame.url());
          if (frame === s.content) assert.ok(scrollWidth <= width, `${frame.url()} needs no sideways scrolling`);
        }
        if (scene.popup) {
          const { boxes, width } = await s.content.evaluate(visibleBoxes, [['popup', scene.popup]]);
          assert.equal(boxes.length, 1, `${scene.popup} shown`);
          assert.ok(boxes[0].left >= 0 && boxes[0].right <= width, `${scene.popup} inside the window`);
        }
        await s.page.waitForTimeout(150); // hover transitions
        await s.page.screenshot({ path: path.join(SCREENSHOTS, scene.file) });
        assert.deepEqual(record.trouble, []);
      } finally {
        await context.close();
      }
    });
  }
});
