// The site for every reader: axe-core (WCAG 2.2 A and AA rules) over every
// kind of page the export writes, in the light and the dark scheme, failing
// on any violation of impact serious or critical; the tree as a tree for
// screen readers; and the keyboard alone: every item of a three-level tree
// opened, a search result opened, the keys that move between the frames,
// the menus as buttons, and the frameset's title following the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { launch, makeEveryRow, navigates, newRecordedContext, openSite, withSite } from './lib/browser.mjs';
import { SCREENSHOTS, exportSite, prepareFixture } from './lib/site.mjs';

const AXE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const TITLE = 'Access notes';

let browser;
let prepared;
let sites;

before(async () => {
  prepared = prepareFixture('access', TITLE);
  sites = {
    tree: exportSite(prepared.db, prepared.work, { nav: 'tree', split: 'cols' }),
    outline: exportSite(prepared.db, prepared.work, { nav: 'outline', split: 'rows' }),
    formatted: exportSite(prepared.db, prepared.work, { nav: 'tree', split: 'rows', word: true }),
  };
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (prepared && !process.env.KYX_KEEP) fs.rmSync(prepared.work, { recursive: true, force: true });
});

// axe in a frame: the serious and critical violations, one line each.
async function violations(frame) {
  if (!(await frame.evaluate(() => Boolean(window.axe)))) await frame.evaluate(AXE);
  const found = await frame.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] },
      resultTypes: ['violations'],
      // Style sheets are read from the page itself: a request for them
      // does not work from the disk.
      preload: false,
    });
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')).slice(0, 3) }));
  });
  return found.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.join(', ')}`);
}

const itemLinks = (nav) => nav.evaluate(() => Array.from(document.querySelectorAll('a[target="__tsq_data_pane"]'))
  .filter((a) => !a.closest('#zorbelsoft_results')).map((a) => ({ title: a.textContent, href: a.getAttribute('href') })));

// Every page the site links to once, by what kind of item it belongs to.
function pagesByKind(entries, links) {
  const out = [];
  const seen = new Set();
  for (const e of entries) {
    const link = links.find((l) => l.title === e.title);
    if (!link || seen.has(link.href) || !/\.html$/.test(link.href)) continue;
    seen.add(link.href);
    out.push({ label: `${e.kind} page "${e.title}"`, href: link.href });
  }
  return out;
}

describe('axe finds nothing serious', () => {
  for (const scheme of ['light', 'dark']) {
    for (const kind of ['tree', 'outline', 'formatted']) {
      it(`on every page of the ${kind} site, ${scheme}`, async () => {
        const { context, record } = await newRecordedContext(browser, { colorScheme: scheme });
        try {
          const s = await openSite(context, sites[kind].index);
          const problems = [];
          const check = async (frame, label) => {
            for (const v of await violations(frame)) problems.push(`${label}: ${v}`);
          };
          await check(s.page.mainFrame(), 'frameset');
          await check(s.nav, 'navigation pane');
          // Every folder of a tree open, so that every page's row is there.
          if (await s.nav.locator('text=Open all').count()) {
            await s.nav.click('text=Open all');
            await check(s.nav, 'navigation pane, every folder open');
          }
          const pages = pagesByKind(prepared.entries, await itemLinks(s.nav));
          const kinds = new Set(prepared.entries.filter((e) => pages.some((p) => p.label.includes(`"${e.title}"`))).map((e) => e.kind));
          for (const k of ['note', 'web', 'picture', 'files-only', 'none']) assert.ok(kinds.has(k), `a ${k} page is checked`);
          for (const p of pages) {
            await navigates(s.page, s.content, () => s.nav.evaluate((href) => Array.from(document.querySelectorAll('a'))
              .find((a) => a.getAttribute('href') === href).click(), p.href));
            await check(s.content, p.label);
            // The note is the main part of the page; pages written by others
            // are as they are.
            if (!p.label.startsWith('web')) {
              assert.ok(await s.content.evaluate(() => document.querySelectorAll('main, [role=main]').length === 1), `${p.label}: one main part`);
            }
            if (await s.content.evaluate(() => Boolean(document.getElementById('spn1')))) {
              await s.content.hover('#spn1');
              await check(s.content, `${p.label} with its menu open`);
            }
          }
          for (const [label, typed] of [['with results', 'level'], ['with none', 'zzzqqq'], ['one letter', 'l']]) {
            await s.nav.fill('#zorbelsoft_query', '');
            await s.nav.focus('#zorbelsoft_query');
            await s.page.keyboard.type(typed);
            await s.nav.waitForFunction((t) => document.getElementById('zorbelsoft_results').getAttribute('data-snippets') === t, typed);
            if (label === 'with results') {
              assert.ok(await s.nav.evaluate(() => document.querySelectorAll('#zorbelsoft_results [role=option]').length > 0));
              await s.page.keyboard.press('ArrowDown');
            }
            await check(s.nav, `search pane ${label}`);
          }
          assert.deepEqual(problems, []);
          assert.deepEqual(record.trouble, []);
        } finally {
          await context.close();
        }
      });
    }
  }
});

// The tree as screen readers get it: tree, items with their levels and
// whether they are open, groups owned by their folder, the page shown.
function treeFacts() {
  const tree = document.querySelector('[role=tree]');
  const items = Array.from(tree.querySelectorAll('[role=treeitem]'));
  return {
    label: tree.getAttribute('aria-label'),
    items: items.map((a) => {
      const group = a.getAttribute('aria-owns') && document.getElementById(a.getAttribute('aria-owns'));
      return {
        title: a.textContent,
        level: Number(a.getAttribute('aria-level')),
        expanded: a.getAttribute('aria-expanded'),
        group: group ? group.getAttribute('role') : null,
        tabindex: a.getAttribute('tabindex'),
        current: a.getAttribute('aria-current'),
      };
    }),
    focused: document.activeElement && document.activeElement.textContent,
    outline: document.activeElement ? getComputedStyle(document.activeElement).outlineStyle : '',
  };
}

// Waits until the focus in frame is on what matches (a keyboard move across
// frames goes through messages), then says what it is.
async function focusedIn(frame, selector) {
  await frame.waitForFunction((css) => document.hasFocus() && document.activeElement && document.activeElement.matches(css),
    selector, { timeout: 3000 }).catch(() => {});
  return frame.evaluate(() => document.activeElement && (document.activeElement.id || document.activeElement.getAttribute('role') ||
    document.activeElement.nodeName));
}

describe('keyboard alone', () => {
  it('the tree is a tree: levels, open state, its groups, one tab stop, the page shown', async () => {
    await withSite(browser, sites.tree.index, {}, async (s) => {
    await makeEveryRow(s.nav);
    const facts = await s.nav.evaluate(treeFacts);
    assert.equal(facts.label, 'Contents');
    const want = prepared.entries.map((e) => ({ title: e.title, level: e.level + 1, expanded: e.folder ? 'false' : null, group: e.folder ? 'group' : null }));
    assert.deepEqual(facts.items.map(({ title, level, expanded, group }) => ({ title, level, expanded, group })), want);
    assert.equal(facts.items.filter((i) => i.tabindex === '0').length, 1);
    await s.nav.evaluate(() => document.querySelectorAll('[role=treeitem]')[4].click());
    await s.content.waitForLoadState('load');
    const after = await s.nav.evaluate(treeFacts);
    assert.deepEqual(after.items.map((i) => i.current).filter(Boolean), ['page']);
    assert.equal(after.items.findIndex((i) => i.current), 4);
    assert.deepEqual(after.items.map((i) => i.tabindex === '0'), after.items.map((i, k) => k === 4));
    });
  });

  it('opens every item of the tree with arrows, Enter and type-ahead, and all folders at once', async () => {
    await withSite(browser, sites.tree.index, {}, async (s) => {
    const key = (k) => s.page.keyboard.press(k);
    // From the frameset, where the focus is when the site opens.
    await key('F6');
    assert.equal(await focusedIn(s.nav, '[role=treeitem]'), 'treeitem');
    assert.equal((await s.nav.evaluate(treeFacts)).outline, 'solid', 'a visible focus ring');
    const expected = prepared.entries;
    const opened = [];
    // Down through every row in view, opening each folder with Right
    // first: every item's page is reached in the tree's order.
    for (let i = 0; i < expected.length; i++) {
      const here = await s.nav.evaluate(() => ({ title: document.activeElement.textContent, expanded: document.activeElement.getAttribute('aria-expanded'),
        href: document.activeElement.getAttribute('href') }));
      if (here.expanded === 'false') {
        await key('ArrowRight');
        assert.equal(await s.nav.evaluate(() => document.activeElement.getAttribute('aria-expanded')), 'true', here.title);
      }
      opened.push(here.title);
      if (/\.html$/.test(here.href) && !/kyx2web_absent/.test(here.href)) {
        const url = await navigates(s.page, s.content, () => key('Enter'));
        assert.ok(url.endsWith('/' + here.href), `${here.title}: ${url}`);
        // F6 to the page and back to the row.
        await key('F6');
        assert.notEqual(await focusedIn(s.content, 'main, [role=main], .zorbelsoft-headtitle'), 'BODY', `F6 to ${here.title}`);
        await key('F6');
        await focusedIn(s.nav, '[role=treeitem]');
        assert.equal(await s.nav.evaluate(() => document.activeElement.textContent), here.title, 'F6 returns to the row');
      }
      if (i === 3) {
        fs.mkdirSync(SCREENSHOTS, { recursive: true });
        await s.page.screenshot({ path: path.join(SCREENSHOTS, 'tree-focus.png') });
      }
      if (i < expected.length - 1) await key('ArrowDown');
    }
    assert.deepEqual(opened, expected.map((e) => e.title));

    // Left climbs to the parent and closes it; Home, End, type-ahead.
    const focused = () => s.nav.evaluate(() => document.activeElement.textContent);
    await key('Home');
    assert.equal(await focused(), expected[0].title);
    await key('End');
    assert.equal(await focused(), expected[expected.length - 1].title);
    await key('ArrowLeft');
    const parent = expected.filter((e) => e.folder && e.level === 0).pop();
    assert.equal(await focused(), parent.title);
    await key('ArrowLeft');
    assert.equal(await s.nav.evaluate(() => document.activeElement.getAttribute('aria-expanded')), 'false');
    await key('Home');
    const target = expected.find((e) => e.level === 0 && e.title !== expected[0].title);
    await s.page.keyboard.type(target.title.slice(0, 3));
    assert.equal(await focused(), target.title, 'type-ahead');

    // "-" closes every folder, "+" and the button open them all, "*" the siblings.
    const openFolders = () => s.nav.evaluate(() => Array.from(document.querySelectorAll('[role=treeitem][aria-expanded=true]')).length);
    await key('-');
    assert.equal(await openFolders(), 0);
    await key('+');
    assert.equal(await openFolders(), expected.filter((e) => e.folder).length);
    await s.nav.click('text=Close all');
    assert.equal(await openFolders(), 0);
    await key('Tab');
    assert.equal(await focusedIn(s.nav, '[role=treeitem]'), 'treeitem', 'Tab from the buttons into the tree');
    await key('Home');
    await key('*');
    assert.equal(await openFolders(), expected.filter((e) => e.folder && e.level === 0).length);

    // A folder without a page: Enter opens it, and shows no "No content".
    await key('+');
    const bare = expected.find((e) => e.folder && e.kind === 'none');
    await s.nav.evaluate((t) => Array.from(document.querySelectorAll('[role=treeitem]')).find((a) => a.textContent === t).focus(), bare.title);
    const before = s.content.url();
    const expanded = () => s.nav.evaluate(() => document.activeElement.getAttribute('aria-expanded'));
    await key('Enter');
    assert.equal(await expanded(), 'false', 'Enter closes the open folder');
    await key('Enter');
    assert.equal(await expanded(), 'true', 'and opens it again');
    assert.equal(s.content.url(), before);
    });
  });

  it('"/" searches from every frame, a result opens with Enter, F6 and the skip link move between the frames', async () => {
    await withSite(browser, sites.tree.index, {}, async (s) => {
    const box = () => focusedIn(s.nav, '#zorbelsoft_query');
    const key = (k) => s.page.keyboard.press(k);
    await key('/');
    assert.equal(await box(), 'zorbelsoft_query', 'right after the site opens');
    await s.page.keyboard.type('three levels');
    await s.nav.waitForFunction(() => document.getElementById('zorbelsoft_results').getAttribute('data-query') === 'three levels');
    await key('ArrowDown');
    const url = await navigates(s.page, s.content, () => key('Enter'));
    const wanted = prepared.entries.find((e) => e.title === 'Ελληνικά & 日本語');
    // The title follows the page, and the tree opens the page's branch.
    await s.page.waitForFunction((t) => document.title === t, `${wanted.title} \u2013 ${TITLE}`);
    await s.nav.waitForFunction((t) => Array.from(document.querySelectorAll('a[target="__tsq_data_pane"]'))
      .some((a) => !a.closest('#zorbelsoft_results') && a.textContent === t), wanted.title);
    const link = (await itemLinks(s.nav)).find((l) => l.title === wanted.title);
    assert.ok(url.includes(link.href), url);

    await key('F6');
    assert.equal(await focusedIn(s.content, 'main'), 'MAIN', 'F6 to the page');
    await key('/');
    assert.equal(await box(), 'zorbelsoft_query', 'from the page');
    await key('Escape');
    await key('F6');
    assert.equal(await focusedIn(s.content, 'main'), 'MAIN', 'F6 from the pane to the page');
    await key('F6');
    assert.equal(await focusedIn(s.nav, '[role=treeitem]'), 'treeitem', 'and back to the tree');
    // The skip link is the pane's first stop and goes to the page.
    const firstStop = await s.nav.evaluate(() => Array.from(document.querySelectorAll('a[href], button, input, [tabindex]'))
      .find((el) => el.tabIndex >= 0).className);
    assert.equal(firstStop, 'zorbelsoft-skip');
    await s.nav.focus('.zorbelsoft-skip');
    await key('Enter');
    assert.equal(await focusedIn(s.content, 'main'), 'MAIN', 'the skip link to the page');
    });
  });

  it('the menus are buttons: Enter opens, arrows move, Escape closes and gives the focus back', async () => {
    await withSite(browser, sites.tree.index, {}, async (s) => {
    const first = prepared.entries[0];
    assert.ok(first.attachments.length > 1);
    const menu = () => s.content.evaluate(() => ({
      expanded: document.getElementById('spn2').getAttribute('aria-expanded'),
      shown: getComputedStyle(document.getElementById('div2')).display !== 'none',
      focused: document.activeElement.textContent,
    }));
    assert.equal(await s.content.evaluate(() => document.getElementById('spn2').getAttribute('role')), 'button');
    await s.content.focus('#spn2');
    await s.page.keyboard.press('Escape');
    assert.equal((await menu()).expanded, 'false');
    await s.page.keyboard.press('Enter');
    assert.deepEqual(await menu(), { expanded: 'true', shown: true, focused: first.attachments[0] });
    await s.page.keyboard.press('ArrowDown');
    assert.equal((await menu()).focused, first.attachments[1]);
    await s.page.keyboard.press('Escape');
    const closed = await menu();
    assert.equal(closed.expanded, 'false');
    assert.equal(closed.shown, false);
    assert.match(closed.focused, /Attachments/);
    });
  });
});
