// The exported site in a real browser: one database with every kind of item
// (lib/fixture.mjs), exported with `kyx export` in both navigation forms and
// both frame layouts, opened from disk in headless Chromium and used as a
// reader would: expand the tree, open every page, point at the menus, follow
// their links, look at the picture and the note.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { clickLink, fileUrl, launch, makeEveryRow, navigates, newRecordedContext, openSite } from './lib/browser.mjs';
import { linkedTitles } from './lib/fixture.mjs';
import { menuFacts, navEntries, noteFacts, pageFacts } from './lib/page_facts.mjs';
import { exportSite, prepareFixture } from './lib/site.mjs';

const CONFIGS = [
  { nav: 'tree', split: 'cols' },
  { nav: 'tree', split: 'rows' },
  { nav: 'outline', split: 'cols' },
  { nav: 'outline', split: 'rows' },
];

// The database's file name is the site's title: it too must show as typed.
const SITE_TITLE = 'Field & <Notes> "Ünï"';
const ABSENT = 'kyx2web_absent.html';
const HTML_PAGE_KINDS = new Set(['note', 'picture', 'web', 'files-only']);

let browser;
let work;
let fixture;
let entries;
let db;

before(async () => {
  ({ work, fixture, entries, db } = prepareFixture('site', SITE_TITLE));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (work && !process.env.KYX_KEEP) fs.rmSync(work, { recursive: true, force: true });
});

const tvis = (s) => s.replace(/\u00a0/g, ' ');

// How the outline's link title reads: the title, or the counts of the
// item's attachments and listed links (listed only on ".html" pages).
function outlineLinkTitle(entry) {
  const links = HTML_PAGE_KINDS.has(entry.kind) ? linkedTitles(fixture, entry.keyPath).length : 0;
  const attachments = entry.attachments.length;
  return links || attachments ? `Attachments(${attachments}), ItemLinks(${links})` : entry.title;
}

const entryOf = (keyPath) => entries.find((e) => e.keyPath === keyPath);

for (const config of CONFIGS) {
  describe(`${config.nav} navigation, frames split as ${config.split}`, () => {
    let site;
    let context;
    let record;
    let page;
    let nav;
    let content;
    let hrefs; // nav link target per entry, by key path
    let opened; // the tree's links as the site opens

    before(async () => {
      site = exportSite(db, work, config);
      ({ context, record } = await newRecordedContext(browser));
      ({ page, nav, content } = await openSite(context, site.index));
      if (config.nav === 'tree') {
        // The tree makes rows only for open folders: every folder opened
        // and closed again, every row is there, as the site opened.
        opened = await nav.evaluate(navEntries);
        await makeEveryRow(nav);
      }
      const found = await nav.evaluate(navEntries);
      hrefs = new Map(entries.map((e, i) => [e.keyPath, found[i] && found[i].href]));
    });

    after(async () => {
      await context?.close();
    });

    const pageOf = (keyPath) => path.join(site.dir, hrefs.get(keyPath));
    const show = async (keyPath) => {
      // The pointer rests over the navigation, not over where the last
      // page's menu was (a page loaded under it would get a mouseover).
      await page.mouse.move(1, 1);
      await content.goto(fileUrl(pageOf(keyPath)), { waitUntil: 'load' });
    };

    it('shows the navigation frame and the content frame side by side or one above the other', async () => {
      // The first page says which it is by a message: the title follows it.
      await page.waitForFunction((t) => document.title === t, `${entries[0].title} \u2013 ${SITE_TITLE}`, { timeout: 3000 }).catch(() => {});
      const frameset = await page.evaluate(() => {
        const fs = document.querySelector('frameset');
        const frames = Array.from(document.querySelectorAll('frame')).map((f) => {
          const r = f.getBoundingClientRect();
          return { name: f.name, src: f.getAttribute('src'), x: r.x, y: r.y, w: r.width, h: r.height };
        });
        return { cols: fs.getAttribute('cols'), rows: fs.getAttribute('rows'), frames, title: document.title };
      });
      const other = config.split === 'cols' ? 'rows' : 'cols';
      assert.ok(frameset[config.split], `frameset has ${config.split}`);
      assert.equal(frameset[other], null, `frameset has no ${other}`);
      // The frameset's title follows the page shown: the first item's.
      assert.equal(frameset.title, `${entries[0].title} \u2013 ${SITE_TITLE}`);
      assert.equal(frameset.frames.length, 2);
      const [first, second] = frameset.frames;
      assert.equal(second.name, '__tsq_data_pane');
      assert.equal(first.src, config.nav === 'tree' ? 'kyx2web_jstree.html' : 'kyx2web_outline.html');
      if (config.split === 'cols') {
        assert.equal(first.y, second.y);
        assert.ok(second.x >= first.x + first.w - 2, 'content frame right of the navigation');
        assert.ok(second.w > first.w, 'content frame is the wider one');
      } else {
        assert.equal(first.x, second.x);
        assert.ok(second.y >= first.y + first.h - 2, 'content frame below the navigation');
        assert.ok(second.h > first.h, 'content frame is the taller one');
      }
      // The default page is the first item's page, loaded and headed by its title.
      const first_ = entries[0];
      const facts = await content.evaluate(pageFacts);
      assert.equal(path.basename(new URL(facts.url).pathname), encodeURIComponent(hrefs.get(first_.keyPath)));
      assert.equal(facts.headline, first_.title);
      assert.equal(await nav.evaluate(() => document.title), SITE_TITLE);
    });

    it('lists every item in order, titles as typed, indented by depth, opening in the content frame', async () => {
      const found = await nav.evaluate(navEntries);
      assert.deepEqual(found.map((f) => f.text), entries.map((e) => e.title));
      for (const [i, e] of entries.entries()) {
        const f = found[i];
        const label = `${e.keyPath}: ${JSON.stringify(f)}`;
        assert.equal(f.target, '__tsq_data_pane', label);
        assert.equal(config.nav === 'tree' ? f.treeLevel : f.outlineLevel, e.level, label);
        assert.equal(f.title, config.nav === 'tree' ? e.title : outlineLinkTitle(e), label);
        if (e.kind === 'none') assert.equal(f.href, ABSENT, label);
        else assert.notEqual(f.href, ABSENT, label);
      }
    });

    if (config.nav === 'tree') {
      it('starts with the sub-item divisions hidden: only top-level items show', async () => {
        const found = await nav.evaluate(navEntries);
        assert.deepEqual(found.filter((f) => f.visible).map((f) => f.text),
          entries.filter((e) => e.level === 0).map((e) => e.title));
        const hidden = await nav.evaluate(() => Array.from(document.querySelectorAll('[id^="div"]'))
          .filter((d) => /^div\d+$/.test(d.id))
          .map((d) => ({ id: d.id, top: !d.parentElement.closest('[id^="div"]'), display: getComputedStyle(d).display })));
        assert.ok(hidden.length > 0);
        for (const d of hidden) assert.equal(d.display === 'none', !d.top, JSON.stringify(d));
      });

      it('makes rows for the top-level items only until a folder is opened', async () => {
        const top = entries.filter((e) => e.level === 0);
        assert.ok(top.length < entries.length);
        assert.deepEqual(opened.map((f) => [f.text, f.treeLevel, f.visible]), top.map((e) => [e.title, 0, true]));
      });

      it('shows a folder control on folders only; it opens and closes the folder, plus and minus', async () => {
        const links = nav.locator('a[href]');
        for (const [i, e] of entries.entries()) {
          const before = (await nav.evaluate(navEntries))[i];
          if (!e.folder) {
            assert.equal(before.control, null, `${e.keyPath} is a leaf and has no control`);
            continue;
          }
          assert.equal(before.control, 'plus.gif', e.keyPath);
          const children = entries
            .map((c, j) => ({ c, j }))
            .filter(({ c }) => c.keyPath.startsWith(`${e.keyPath}/`) && c.level === e.level + 1);
          assert.ok(children.length > 0);
          const control = links.nth(i).locator('xpath=..').locator('img');
          const state = async () => {
            const now = await nav.evaluate(navEntries);
            return { image: now[i].control, visible: children.map(({ j }) => now[j].visible) };
          };
          assert.deepEqual(await state(), { image: 'plus.gif', visible: children.map(() => false) }, e.keyPath);
          await control.click();
          assert.deepEqual(await state(), { image: 'minus.gif', visible: children.map(() => true) }, e.keyPath);
          await control.click();
          assert.deepEqual(await state(), { image: 'plus.gif', visible: children.map(() => false) }, e.keyPath);
          await control.click(); // leave it open, so that the next level can be reached
        }
        const all = await nav.evaluate(navEntries);
        assert.ok(all.every((f) => f.visible), 'every item reachable with its folders open');
        assert.equal(await nav.evaluate(() => document.querySelectorAll('img[src="minus.gif"]').length),
          entries.filter((e) => e.folder).length);
      });
    }

    // Opens the folders above entry i in the tree, so that its link can be clicked.
    async function reveal(i) {
      if (config.nav !== 'tree') return;
      const links = nav.locator('a[href]');
      for (const [j, e] of entries.entries()) {
        if (!entries[i].keyPath.startsWith(`${e.keyPath}/`)) continue;
        const row = (await nav.evaluate(navEntries))[j];
        if (row.control === 'plus.gif') await links.nth(j).locator('xpath=..').locator('img').click();
      }
    }

    it('opens every page in the content frame, not a new window, with its title as typed', async () => {
      const links = nav.locator('a[href]');
      const popupsBefore = record.popups.length;
      for (const [i, e] of entries.entries()) {
        await reveal(i);
        const url = await navigates(page, content, () => clickLink(links.nth(i)));
        const facts = await content.evaluate(pageFacts);
        const label = `${e.keyPath} (${e.kind}) at ${url}`;
        assert.equal((await nav.evaluate(navEntries))[i].shifted, false, `${label}: its row stays in place`);
        assert.equal(decodeURIComponent(path.basename(new URL(url).pathname)), hrefs.get(e.keyPath), label);
        assert.equal(facts.pwned, null, label);
        assert.equal(facts.strayImages, 0, label);
        for (const img of facts.images) assert.ok(img.loaded, `${label}: picture ${img.src} loads`);
        switch (e.kind) {
          case 'note':
          case 'files-only':
          case 'picture':
            assert.equal(facts.headline, e.title, label);
            assert.equal(facts.title, e.title, label);
            break;
          case 'web':
            assert.equal(facts.headline, e.title, label);
            assert.equal(facts.title, /<title>([^<]*)<\/title>/.exec(fixture.webPage)[1], label);
            break;
          case 'file': {
            const file = e.item.files.find((f) => f.name === e.content);
            assert.equal(facts.text.trim(), file.text.trim(), label);
            assert.equal(facts.headline, null, label);
            break;
          }
          case 'none':
            assert.equal(hrefs.get(e.keyPath), ABSENT, label);
            assert.equal(facts.title, SITE_TITLE, label);
            assert.equal(facts.headline, null, label);
            break;
          default:
            assert.fail(`unknown kind ${e.kind}`);
        }
        if (e.kind === 'files-only') assert.match(facts.text, /Note\/Web contents absent\./, label);
      }
      assert.equal(context.pages().length, 1, 'no window opened');
      assert.equal(record.popups.length, popupsBefore);
    });

    it('lists each page\'s related items and attachments in its menus', async () => {
      for (const e of entries.filter((x) => HTML_PAGE_KINDS.has(x.kind))) {
        await show(e.keyPath);
        const related = linkedTitles(fixture, e.keyPath);
        const expectRelated = related.map((title) => {
          const target = entries.find((x) => x.title === title);
          const href = target.kind === 'none' ? null : hrefs.get(target.keyPath);
          return { text: title, href, target: href ? '_self' : null, download: null };
        });
        const expectAttached = e.attachments.map((n) => ({ text: n, href: n, target: '_self', download: n }));
        let m = await content.evaluate(menuFacts);
        const label = `${e.keyPath}: ${JSON.stringify(m)}`;
        assert.equal(m.div1.shown || m.div2.shown, false, label);
        assert.equal(Boolean(m.spn1), related.length > 0, label);
        assert.equal(Boolean(m.spn2), e.attachments.length > 0, label);
        assert.deepEqual(m.div1.lines, expectRelated, label);
        assert.deepEqual(m.div2.lines, expectAttached, label);
        if (m.spn1) {
          assert.match(m.spn1.text, /Related Items/);
          await content.hover('#spn1');
          m = await content.evaluate(menuFacts);
          assert.deepEqual([m.div1.shown, m.div2.shown], [true, false], label);
        }
        if (m.spn2) {
          assert.match(m.spn2.text, /Attachments/);
          await content.hover('#spn2');
          m = await content.evaluate(menuFacts);
          assert.deepEqual([m.div1.shown, m.div2.shown], [false, true], label);
        }
      }
    });

    it('shows a menu block below its entry on pointing, switches blocks, and hides it on a click elsewhere', async () => {
      const welcome = entryOf('Welcome');
      await show(welcome.keyPath);
      const shown = async () => {
        const m = await content.evaluate(menuFacts);
        return { div1: m.div1.shown, div2: m.div2.shown, m };
      };
      const elsewhere = [
        ['the title', '#zorbelsoft_headline h1'],
        ['the note', 'text=Second line with'],
      ];
      for (const [where, selector] of elsewhere) {
        await content.hover('#spn1');
        let s = await shown();
        assert.deepEqual([s.div1, s.div2], [true, false]);
        const { spn1, div1, viewport } = s.m;
        assert.ok(div1.box.top >= spn1.box.bottom - 1 && div1.box.top <= spn1.box.bottom + 12,
          `div1 just below its entry: ${JSON.stringify([spn1.box, div1.box])}`);
        assert.ok(div1.box.left >= 0 && div1.box.right <= viewport.width, 'div1 inside the window');
        await content.hover('#spn2');
        s = await shown();
        assert.deepEqual([s.div1, s.div2], [false, true], 'pointing at Attachments hides div1');
        assert.ok(s.m.div2.box.top >= s.m.spn2.box.bottom - 1);
        await content.locator(selector).first().click({ position: { x: 2, y: 2 } });
        s = await shown();
        assert.deepEqual([s.div1, s.div2], [false, false], `a click on ${where} hides the block`);
      }
    });

    it('opens the linked page or the attachment from a menu, in the same frame', async () => {
      const welcome = entryOf('Welcome');
      const cases = [
        { menu: '#spn1', block: '#div1', text: entryOf('Welcome/Web').title,
          check: (f) => assert.equal(f.headline, entryOf('Welcome/Web').title) },
        { menu: '#spn1', block: '#div1', text: entryOf('Hostile').title,
          check: (f) => assert.equal(f.headline, entryOf('Hostile').title) },
        { menu: '#spn2', block: '#div2', text: 'report.txt',
          check: (f) => assert.equal(f.text.trim(), welcome.item.files[0].text.trim()) },
        { menu: '#spn2', block: '#div2', text: 'chart.png',
          check: (f) => assert.deepEqual(f.images.map((i) => i.width), [fixture.pictures.chart.width]) },
      ];
      for (const c of cases) {
        await show(welcome.keyPath);
        await content.hover(c.menu);
        const link = content.locator(`${c.block} a`).filter({ hasText: c.text });
        assert.equal(await link.count(), 1, c.text);
        const url = await navigates(page, content, () => link.click());
        const facts = await content.evaluate(pageFacts);
        c.check(facts);
        assert.equal(facts.pwned, null);
        assert.equal(context.pages().length, 1, `${c.text} (${url}) opened in the same frame`);
      }
    });

    it('shows a picture in its frame page with its title and "hint  [date]"', async () => {
      const e = entryOf('Welcome/Picture');
      const file = e.item.files[0];
      await show(e.keyPath);
      const facts = await content.evaluate(pageFacts);
      const picture = facts.images.find((i) => i.src === file.name);
      assert.ok(picture && picture.loaded, JSON.stringify(facts.images));
      assert.equal(picture.width, fixture.pictures.sunset.width);
      const texts = await content.evaluate(() => Array.from(document.body.querySelectorAll('*'))
        .filter((el) => !el.closest('#zorbelsoft_headline') && el.children.length === 0)
        .map((el) => el.textContent));
      assert.ok(texts.includes(e.title), `title shown beside the picture: ${JSON.stringify(texts)}`);
      const hint = texts.find((t) => t.startsWith(file.hint));
      const m = /^(.*)  \[([^\]]*)\]$/.exec(hint || '');
      assert.ok(m, `hint with two blanks and a bracketed date: ${JSON.stringify(hint)}`);
      assert.equal(m[1], file.hint);
      const numbers = (m[2].match(/\d+/g) || []).map(Number);
      assert.ok(numbers.includes(14) && numbers.includes(7) && (numbers.includes(24) || numbers.includes(2024)),
        `date of ${file.time}: ${m[2]}`);
      const fits = await content.evaluate((name) => {
        const img = Array.from(document.images).find((i) => i.getAttribute('src') === name);
        return img.getBoundingClientRect().right <= document.documentElement.clientWidth;
      }, file.name);
      assert.ok(fits, 'picture inside the frame');
    });

    it('shows a plain-text note with its line breaks, blanks and links that open a new window', async () => {
      await show('Welcome');
      const note = await content.evaluate(noteFacts);
      assert.ok(note);
      const lines = fixture.noteText.split('\n');
      assert.equal(note.breaks, lines.length - 1);
      assert.deepEqual(tvis(note.text).replace(/\n+$/, '').split('\n'),
        lines.map((l) => l.replace(/\t/g, ' '.repeat(8))));
      assert.equal(note.bold, 0, 'markup typed in the note is text');
      assert.deepEqual(note.links, fixture.noteLinks.map((l) => ({ ...l, target: '_blank' })));
      // The file:// link opens its file in a new window; the others would
      // leave the disk, so only their targets are checked above.
      const [popup] = await Promise.all([
        context.waitForEvent('page'),
        content.locator(`a[href="${fixture.outsideUrl}"]`).click(),
      ]);
      await popup.waitForLoadState('load');
      assert.equal(popup.url(), fixture.outsideUrl);
      assert.match(await popup.evaluate(() => document.body.innerText), /reached through a file:\/\/ link/);
      await popup.close();
      assert.equal(context.pages().length, 1);
    });

    it('runs nothing of a title as script, on any page', async () => {
      for (const e of entries) {
        await show(e.keyPath);
        for (const frame of [nav, content]) {
          const facts = await frame.evaluate(pageFacts);
          assert.equal(facts.pwned, null, `${e.keyPath}: ${frame.url()}`);
          assert.equal(facts.strayImages, 0, `${e.keyPath}: ${frame.url()}`);
        }
      }
      assert.equal(await page.evaluate(() => typeof window.__pwned), 'undefined');
    });

    it('has no script error, no failed load, and no request off the disk', async () => {
      assert.deepEqual(record.trouble, []);
      assert.ok(record.requests.length > entries.length, 'requests were seen');
      assert.deepEqual(record.requests.filter((u) => !u.startsWith('file://')), []);
    });
  });
}
