// The search box, deep links and the tree following the page, on a small
// notebook of their own, exported with the script tree and the static
// outline and used from disk as a reader would: type into the box, move
// through the results, open one, come back with Escape; open the site at an
// address copied from the bar; follow a menu and go back.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { fileUrl, launch, navigates, newRecordedContext, openSite } from './lib/browser.mjs';
import { writeManifest } from './lib/fixture.mjs';
import { buildDatabase, exportSite, makeWorkDir } from './lib/site.mjs';

const HOSTILE = '<b onmouseover=window.__pwned=1>Bold</b> <img src=x onerror=window.__pwned=1>';
const SCRIPTED = '<html><body><p>Lighthouse keepers of the bay.</p><script>alert("ran"); window.open("about:blank");' +
  ' parent.postMessage({ zorbelsoft: "text", text: "forged lighthouse" }, "*"); window.top.__pwned = 4;</script></body></html>';
const TRAPS = 'marker </script><script>window.__pwned=2</script> "\\\' \\" \\\\" \u2028 end';

// key, title, note, files, items; links between key paths.
const NOTEBOOK = {
  tree: [
    { key: 'Travel', title: 'Travel', note: 'Trips and places.', items: [
      { key: 'Europe', title: 'Europe', items: [
        { key: 'Zurich', title: 'Z\u00fcrich', note: 'The old town by the lake.\nCr\u00e8me br\u00fbl\u00e9e at the caf\u00e9.' },
        { key: 'Geneva', title: 'Geneva', note: 'A walk by the lake.\n' + 'More lines.\n'.repeat(60) + 'At the end the quokka mural.' },
      ] },
      { key: 'Facts', title: 'Quokka facts', note: 'Small marsupials of Rottnest.' },
    ] },
    { key: 'Office', title: 'Office', note: 'Work things.', items: [
      { key: 'Plans', title: 'Plans', files: [{ name: 'budget-plan.txt', text: 'numbers' }], note: 'See the attachment.' },
      { key: 'Hostile', title: HOSTILE, note: TRAPS },
      { key: 'Empty', title: 'Empty folder' },
      // pages that do not load the site's script: their snippets are stored
      { key: 'Web', title: 'Web guide', files: [{ name: 'guide.htm', text: '<html><body><p>Ferry <b>time</b>tables for the bay.</p></body></html>' }] },
      { key: 'Text', title: 'Packing list', files: [{ name: 'list.txt', text: 'Sunscreen,\r\ntowel and a pocket wombat.' }] },
      // web content that runs script when it loads: the pane must never load it
      { key: 'Scripted', title: 'Scripted page', files: [{ name: 'scripted.html', text: SCRIPTED }] },
      // words enough for their letter's terms to take several files
      { key: 'Glossary', title: 'Glossary', note: Array.from({ length: 45000 }, (_, i) => `j${i}`).join(' ') },
      { key: 'Words', title: 'Object words', note: 'The constructor sets __proto__, hasOwnProperty and valueOf. Rain\u{1F327}\uFE0Ftoday.' },
    ] },
    { key: 'Scripts', title: 'Scripts', items: [
      { key: 'Greek', title: '\u0386\u03b4\u03b5\u03b9\u03b5\u03c2', note: '\u039f\u03b4\u03b7\u03b3\u03af\u03b5\u03c2 \u03b3\u03b9\u03b1 \u03c4\u03b9\u03c2 \u0391\u0394\u0395\u0399\u0395\u03a3.' },
      { key: 'Russian', title: '\u0401\u043b\u043a\u0430', note: '\u041d\u043e\u0432\u043e\u0433\u043e\u0434\u043d\u044f\u044f \u0401\u041b\u041a\u0410 \u0432 \u041c\u043e\u0441\u043a\u0432\u0435.' },
      { key: 'Vietnamese', title: 'Ti\u1ebfng Vi\u1ec7t', note: '\u0110\u01b0\u1eddng ph\u1ed1 H\u00e0 N\u1ed9i.' },
      { key: 'German', title: 'Stra\u00dfe', note: 'Gr\u00fc\u00dfe aus K\u00f6ln.' },
    ] },
  ],
  links: [['Travel/Europe/Zurich', 'Office/Plans']],
};

let browser;
let work;
let db;

before(async () => {
  work = makeWorkDir('search');
  db = buildDatabase(writeManifest(NOTEBOOK, path.join(work, 'db')), path.join(work, 'Search.kyx'));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (work && !process.env.KYX_KEEP) fs.rmSync(work, { recursive: true, force: true });
});

// The pane's state as plain data.
function paneFacts() {
  const results = document.getElementById('zorbelsoft_results');
  const tree = document.getElementById('zorbelsoft_tree') || document.getElementById('zorbelsoft_outline');
  const current = document.querySelector('.zorbelsoft-current a, .zorbelsoft-current > a');
  let open = true;
  if (current) for (let n = current.parentElement; n && n !== tree; n = n.parentElement) if (n.style.display === 'none') open = false;
  const box = current ? current.getBoundingClientRect() : null;
  return {
    query: document.getElementById('zorbelsoft_query').value,
    focused: document.activeElement && document.activeElement.id,
    resultsShown: results.style.display !== 'none',
    treeShown: tree.style.display !== 'none',
    status: (results.querySelector('.zorbelsoft-results-status') || {}).textContent || '',
    results: Array.from(results.querySelectorAll('a.zorbelsoft-result')).map((a) => ({
      title: a.querySelector('.zorbelsoft-result-title').textContent,
      place: (a.querySelector('.zorbelsoft-result-place') || {}).textContent || '',
      snippet: (a.querySelector('.zorbelsoft-result-snippet') || {}).textContent || '',
      marks: Array.from(a.querySelectorAll('mark')).map((m) => m.textContent),
      active: /zorbelsoft-active/.test(a.className),
      href: a.getAttribute('href'),
    })),
    current: current ? current.textContent : null,
    currentOpen: open,
    currentInView: box ? box.top >= 0 && box.bottom <= innerHeight : false,
    pwned: typeof window.__pwned === 'undefined' ? null : String(window.__pwned),
    strayImages: document.querySelectorAll('img[src="x"]').length,
  };
}

function marksFacts() {
  const marks = Array.from(document.querySelectorAll('mark.zorbelsoft-found'));
  const firstInNote = marks.find((m) => !m.closest('#zorbelsoft_headline'));
  const r = firstInNote ? firstInNote.getBoundingClientRect() : null;
  return {
    marks: marks.map((m) => m.textContent),
    inView: r ? r.top >= 0 && r.bottom <= innerHeight : false,
    scrolled: scrollY,
    pwned: typeof window.__pwned === 'undefined' ? null : String(window.__pwned),
  };
}

// Types into the box and waits for the pane to show the answer to it.
async function search(page, nav, text) {
  await nav.click('#zorbelsoft_query');
  await nav.fill('#zorbelsoft_query', '');
  await page.keyboard.type(text);
  await nav.waitForFunction((q) => {
    const r = document.getElementById('zorbelsoft_results');
    return r.getAttribute('data-query') === q && r.getAttribute('data-snippets') === q && r.style.display !== 'none';
  }, text);
  return nav.evaluate(paneFacts);
}

// A deep link replaces the default page, which may still be loading then:
// its loads stopped that way are no trouble, anything else is.
const notStoppedByDeepLink = (trouble) => trouble.filter((t) => !/^failed load: .* \(net::ERR_ABORTED\)$/.test(t));

// The page file of an item, as the pane links it: from the pane's list of
// items, which also holds the items of folders whose rows are not made.
async function pageOf(nav, title) {
  return nav.evaluate((t) => {
    const a = Array.from(zorbelsoft_site.items()).find((x) => x.textContent === t);
    return a ? a.getAttribute('href') : null;
  }, title);
}

for (const nav of ['tree', 'outline']) {
  describe(`search in the ${nav}`, () => {
    let site;
    let context;
    let record;
    before(async () => {
      site = exportSite(db, work, { nav, split: 'cols' });
      ({ context, record } = await newRecordedContext(browser));
    });
    after(async () => { await context?.close(); });

    it('finds words of titles, notes and attachment names, ranked and marked', async () => {
      const { page, nav: pane } = await openSite(context, site.index);
      const cases = [
        // typed, the titles in order, a mark expected in the first result
        { typed: 'quokka', titles: ['Quokka facts', 'Geneva'], mark: 'Quokka' },
        { typed: 'zurich', titles: ['Z\u00fcrich'], mark: 'Z\u00fcrich' },
        { typed: 'CREME', titles: ['Z\u00fcrich'], mark: 'Cr\u00e8me' },
        { typed: 'lake quok', titles: ['Geneva'], mark: 'lake' },
        { typed: 'budget', titles: ['Plans'], mark: null },
        { typed: 'marker', titles: [HOSTILE], mark: 'marker' },
        { typed: 'bold script', titles: [HOSTILE], mark: 'Bold' },
      ];
      for (const c of cases) {
        const facts = await search(page, pane, c.typed);
        assert.deepEqual(facts.results.map((r) => r.title), c.titles, c.typed);
        if (c.mark) assert.ok(facts.results[0].marks.includes(c.mark), `${c.typed}: ${facts.results[0].marks}`);
        assert.equal(facts.treeShown, false, c.typed);
      }
      const geneva = (await search(page, pane, 'quokka')).results[1];
      assert.equal(geneva.place, 'Travel \u203a Europe');
      // The page gives its whole text: the snippet is where the word is,
      // far down the note.
      assert.match(geneva.snippet, /^\u2026.*More lines\. At the end the quokka mural\.$/);
      assert.deepEqual(geneva.marks, ['quokka']);
      assert.match((await search(page, pane, 'walk lake')).results[0].snippet, /^A walk by the lake\. More lines\./);
      assert.match((await search(page, pane, 'rottnest')).results[0].snippet, /^Small marsupials of Rottnest\.$/);
      const stored = [
        { typed: 'timetab', title: 'Web guide', place: 'Office', snippet: 'Ferry timetables for the bay.', marks: ['timetables'] },
        { typed: 'wombat', title: 'Packing list', place: 'Office', snippet: 'Sunscreen, towel and a pocket wombat.', marks: ['wombat'] },
      ];
      for (const c of stored) {
        const r = (await search(page, pane, c.typed)).results;
        assert.deepEqual(r.map((x) => [x.title, x.place, x.snippet, x.marks]), [[c.title, c.place, c.snippet, c.marks]], c.typed);
      }
      const hostile = (await search(page, pane, 'marker')).results[0];
      assert.ok(hostile.snippet.includes('</script><script>window.__pwned=2</script> "\\\' \\" \\\\"'), hostile.snippet);

      // Letters of every script, folded as the index folds them: case,
      // accents, tonos, dialytika, ß.
      const scripts = [
        { typed: '\u03b1\u03b4\u03b5\u03b9\u03b5\u03c2', titles: ['\u0386\u03b4\u03b5\u03b9\u03b5\u03c2'], mark: '\u0386\u03b4\u03b5\u03b9\u03b5\u03c2' },
        { typed: '\u039f\u0394\u0397\u0393\u0399\u0395\u03a3', titles: ['\u0386\u03b4\u03b5\u03b9\u03b5\u03c2'], mark: null },
        { typed: '\u0435\u043b\u043a\u0430 \u043c\u043e\u0441\u043a\u0432', titles: ['\u0401\u043b\u043a\u0430'], mark: '\u0401\u043b\u043a\u0430' },
        { typed: 'tieng viet', titles: ['Ti\u1ebfng Vi\u1ec7t'], mark: 'Ti\u1ebfng' },
        { typed: 'duong ha noi', titles: ['Ti\u1ebfng Vi\u1ec7t'], mark: null },
        { typed: 'STRASSE', titles: ['Stra\u00dfe'], mark: 'Stra\u00dfe' },
        { typed: 'gr\u00fcsse koln', titles: ['Stra\u00dfe'], mark: null },
        // words that are names of an object's own properties
        { typed: 'constructor', titles: ['Object words'], mark: null },
        { typed: '__proto__', titles: ['Object words'], mark: null },
        { typed: 'hasOwnProperty valueOf', titles: ['Object words'], mark: null },
        // a word glued to an emoji is found by its letters
        { typed: 'rain today', titles: ['Object words'], mark: null },
      ];
      for (const c of scripts) {
        const facts = await search(page, pane, c.typed);
        assert.deepEqual(facts.results.map((r) => r.title), c.titles, c.typed);
        if (c.mark) assert.ok(facts.results[0].marks.includes(c.mark), `${c.typed}: ${facts.results[0].marks}`);
      }
      const words = (await search(page, pane, 'constructor')).results[0];
      assert.deepEqual(words.marks, ['constructor'], 'the snippet marks the word');

      // Terms of one letter in several files: a word is found in the file
      // the list names for it, whichever that is.
      const parts = fs.readdirSync(site.dir).filter((n) => /^kyx2web_st_j(-\d+)?\.js$/.test(n));
      assert.ok(parts.length >= 3, parts.join(' '));
      for (const n of parts) assert.ok(fs.statSync(path.join(site.dir, n)).size < 256 * 1024, n);
      for (const typed of ['j7', 'j20000', 'j31234', 'j44999', 'j4499']) {
        const r = (await search(page, pane, typed)).results;
        assert.deepEqual(r.map((x) => x.title), ['Glossary'], typed);
      }
      assert.deepEqual((await search(page, pane, 'j45000')).results, []);

      // Web content gets its stored snippet; its script never runs in the
      // pane (no dialog, no window, no forged text).
      const scripted = (await search(page, pane, 'lighthouse')).results;
      assert.deepEqual(scripted.map((x) => [x.title, x.snippet]), [['Scripted page', 'Lighthouse keepers of the bay.']]);
      assert.equal(record.popups.length, 0);

      const none = await search(page, pane, 'xylophone');
      assert.deepEqual(none.results, []);
      assert.equal(none.status, 'No notes hold this word.');
      const both = await search(page, pane, 'quokka xylophone');
      assert.equal(both.status, 'No notes hold all of these words.');

      const facts = await pane.evaluate(paneFacts);
      assert.equal(facts.pwned, null);
      assert.equal(facts.strayImages, 0);
      assert.deepEqual(record.trouble, []);
    });

    it('opens a result with Enter, marks the words there, and Escape brings the tree back', async () => {
      const { page, nav: pane, content } = await openSite(context, site.index);
      await pane.click('.zorbelsoft-navhead');
      await page.keyboard.press('/');
      assert.equal((await pane.evaluate(paneFacts)).focused, 'zorbelsoft_query', '"/" goes to the box');
      await search(page, pane, 'quokka');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      assert.deepEqual((await pane.evaluate(paneFacts)).results.map((r) => r.active), [false, true]);
      const url = await navigates(page, content, () => page.keyboard.press('Enter'));
      assert.ok(url.includes(await pageOf(pane, 'Geneva')), url);
      await content.waitForFunction(() => document.querySelector('mark.zorbelsoft-found'));
      const marks = await content.evaluate(marksFacts);
      assert.deepEqual(marks.marks, ['quokka']);
      assert.ok(marks.scrolled > 0 && marks.inView, 'the page scrolled to the word');

      await pane.focus('#zorbelsoft_query');
      await page.keyboard.press('Escape');
      const facts = await pane.evaluate(paneFacts);
      assert.equal(facts.query, '');
      assert.equal(facts.treeShown, true);
      assert.equal(facts.resultsShown, false);
      assert.equal(facts.current, 'Geneva', 'the tree marks the page opened');

      const hostilePage = await pageOf(pane, HOSTILE);
      await search(page, pane, 'marker');
      await navigates(page, content, () => page.keyboard.press('Enter'));
      assert.ok(content.url().includes(hostilePage));
      await content.waitForFunction(() => document.querySelector('mark.zorbelsoft-found'));
      assert.equal((await content.evaluate(marksFacts)).pwned, null);
      assert.equal((await pane.evaluate(paneFacts)).pwned, null);
      assert.deepEqual(record.trouble, []);
    });

    it('opens index.html#page at that page with its item marked in the opened branch', async () => {
      const { nav: pane } = await openSite(context, site.index);
      const geneva = await pageOf(pane, 'Geneva');
      const first = await pageOf(pane, 'Travel');
      const cases = [
        { hash: geneva, shown: geneva, current: 'Geneva' },
        { hash: 'no_such_page.html', shown: first, current: null },
        { hash: '..%2F' + path.basename(site.dir) + '%2F' + geneva, shown: first, current: null },
        { hash: 'javascript:window.__pwned=3', shown: first, current: null },
      ];
      for (const c of cases) {
        const page = await context.newPage();
        await page.goto(`${fileUrl(site.index)}#${c.hash}`, { waitUntil: 'load' });
        const content = page.frame({ name: '__tsq_data_pane' });
        const navFrame = page.mainFrame().childFrames().find((f) => f !== content);
        await navFrame.waitForLoadState('load');
        if (c.current) await content.waitForURL((u) => u.pathname.endsWith(`/${c.shown}`));
        else await page.waitForTimeout(300);  // the pane would have opened it by now
        await content.waitForLoadState('load');
        assert.equal(path.basename(new URL(content.url()).pathname), c.shown, c.hash);
        const facts = await navFrame.evaluate(paneFacts);
        if (c.current) {
          await navFrame.waitForFunction(() => document.querySelector('.zorbelsoft-current'));
          const marked = await navFrame.evaluate(paneFacts);
          assert.equal(marked.current, c.current, c.hash);
          assert.ok(marked.currentOpen && marked.currentInView, `${c.hash}: the row is open and in view`);
          // Rows are made for the folders open: the top and the branch of the page.
          const hidden = await navFrame.evaluate(() => Array.from(document.querySelectorAll('#zorbelsoft_tree [role=treeitem]'))
            .filter((a) => !a.getClientRects().length).map((a) => a.textContent));
          assert.deepEqual(hidden, [], `${c.hash}: rows made in closed folders`);
          assert.ok(page.url().endsWith(`#${c.shown}`), page.url());
        }
        assert.equal(facts.pwned, null);
        await page.close();
      }
      assert.deepEqual(notStoppedByDeepLink(record.trouble), []);
    });

    it('moves the address and the mark along a menu link, and back returns', async () => {
      const first = await openSite(context, site.index);
      const zurich = await pageOf(first.nav, 'Z\u00fcrich');
      const plans = await pageOf(first.nav, 'Plans');
      await first.page.close();
      const page = await context.newPage();
      await page.goto(`${fileUrl(site.index)}#${zurich}`, { waitUntil: 'load' });
      const frame = page.frame({ name: '__tsq_data_pane' });
      const navFrame = page.mainFrame().childFrames().find((f) => f !== frame);
      await frame.waitForURL(new RegExp(`${zurich.replace('.', '\\.')}$`));
      await navFrame.waitForFunction(() => document.querySelector('.zorbelsoft-current'));
      await frame.hover('#spn1');
      await navigates(page, frame, () => frame.click(`#div1 a[href="${plans}"]`));
      await navFrame.waitForFunction((t) => (document.querySelector('.zorbelsoft-current a') || {}).textContent === t, 'Plans');
      assert.ok(page.url().endsWith(`#${plans}`), page.url());
      assert.equal((await navFrame.evaluate(paneFacts)).currentOpen, true);

      await page.goBack();
      await frame.waitForURL(new RegExp(`${zurich.replace('.', '\\.')}$`));
      await navFrame.waitForFunction((t) => (document.querySelector('.zorbelsoft-current a') || {}).textContent === t, 'Z\u00fcrich');
      await page.waitForFunction((z) => location.hash === `#${z}`, encodeURI(zurich));
      assert.deepEqual(notStoppedByDeepLink(record.trouble), []);
    });
  });
}

// Copies of the exported site with the tree page changed: a reader who
// types while the page is still being read (its calls cut before the Office
// branch by a script that the page waits for until the test lets it come),
// and calls that name pages otherwise than by a plain file name.
describe('the tree page read in parts, or naming pages otherwise', () => {
  const HOLD = 'http://hold.invalid/hold.js';
  let site;
  let context;
  let record;
  before(async () => {
    site = exportSite(db, work, { nav: 'tree', split: 'rows' });
    ({ context, record } = await newRecordedContext(browser));
  });
  after(async () => { await context?.close(); });

  // A copy of the site whose tree page is edit(the page); its index.html.
  function treeCopy(name, edit) {
    const dir = path.join(work, name);
    fs.cpSync(site.dir, dir, { recursive: true });
    const file = path.join(dir, 'kyx2web_jstree.html');
    fs.writeFileSync(file, edit(fs.readFileSync(file, 'utf8')));
    return path.join(dir, 'index.html');
  }
  // The call of the item titled title in the page.
  const callOf = (title) => new RegExp(`^zorbelsoft_add(leaf|dir)\\([^\\n]*"${title}"[^\\n]*\\n`, 'm');
  // The page file the exported tree names for the item titled title.
  const pageFile = (title) => {
    const call = fs.readFileSync(path.join(site.dir, 'kyx2web_jstree.html'), 'utf8').match(callOf(title));
    return /"([^"]*)"\);\r?\n$/.exec(call[0])[1];
  };

  // A copy whose tree page waits for HOLD before the Office branch; drop
  // names an item whose call the copy leaves out.
  const heldCopy = (name, drop) => treeCopy(name, (page) => {
    const cut = page.search(/^zorbelsoft_adddir\(0,[^\n]*"Office"/m);
    assert.ok(cut > 0, 'the Office branch in the tree page');
    page = `${page.slice(0, cut)}</script>\n<script src="${HOLD}"></script>\n<script>\n${page.slice(cut)}`;
    if (drop) {
      assert.ok(callOf(drop).test(page), drop);
      page = page.replace(callOf(drop), '');
    }
    return page;
  });

  // Opens the copy; the pane with its box there, the rest of the tree held
  // until release() is called.
  async function openHeld(index) {
    const page = await context.newPage();
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.route(HOLD, async (route) => {
      await held;
      await route.fulfill({ contentType: 'text/javascript', body: '' });
    });
    await page.goto(fileUrl(index), { waitUntil: 'commit' });
    let nav;
    while (!(nav = page.frames().find((f) => /kyx2web_jstree\.html$/.test(f.url())))) await page.waitForTimeout(5);
    await nav.waitForSelector('#zorbelsoft_query', { state: 'attached' });
    return { page, nav, release };
  }

  const answered = (nav, q) => nav.waitForFunction((text) => {
    const r = document.getElementById('zorbelsoft_results');
    return r.getAttribute('data-query') === text && r.style.display !== 'none';
  }, q);
  const facts = async (nav) => ({ ...(await nav.evaluate(paneFacts)), reading: await nav.evaluate(() => document.readyState === 'loading') });

  it('answers from the items read so far, holds back results beyond them, and shows those at the end', async () => {
    const { page, nav, release } = await openHeld(heldCopy('held'));
    await nav.fill('#zorbelsoft_query', 'quokka');
    await answered(nav, 'quokka');
    const early = await facts(nav);
    assert.equal(early.reading, true, 'answered before the page was read');
    assert.deepEqual(early.results.map((r) => [r.title, r.place]), [['Quokka facts', 'Travel'], ['Geneva', 'Travel \u203a Europe']]);

    // Packing list stands after the cut: its answer waits for the list.
    await nav.fill('#zorbelsoft_query', 'wombat');
    await nav.waitForFunction(() => zorbelsoft_index.files.get('kyx2web_st_w.js') === 'done');
    const waiting = await facts(nav);
    assert.equal(waiting.reading, true);
    assert.deepEqual(waiting.results.map((r) => r.title), ['Quokka facts', 'Geneva'], 'no answer yet for wombat');

    release();
    await answered(nav, 'wombat');
    const late = await facts(nav);
    assert.equal(late.reading, false);
    assert.deepEqual(late.results.map((r) => [r.title, r.place]), [['Packing list', 'Office']]);
    assert.deepEqual(record.trouble, []);
    await page.close();
  });

  it('says so at the end when the index turns out not to belong to the tree', async () => {
    const { page, nav, release } = await openHeld(heldCopy('held-short', 'Packing list'));
    await nav.fill('#zorbelsoft_query', 'quokka');
    await answered(nav, 'quokka');
    assert.equal((await facts(nav)).results.length, 2, 'answered from the items read so far');
    release();
    await nav.waitForFunction(() => document.readyState !== 'loading');
    await answered(nav, 'quokka');
    const end = await facts(nav);
    assert.deepEqual(end.results, []);
    assert.equal(end.status, 'The search index does not belong to this list of notes.');
    assert.deepEqual(record.trouble, []);
    await page.close();
  });
  it('follows pages whose calls name them otherwise than by a plain file name', async () => {
    const pages = { Geneva: pageFile('Geneva'), 'Z\u00fcrich': pageFile('Z\u00fcrich') };
    const written = { Geneva: `./${pages.Geneva}`, 'Z\u00fcrich': `Europe/../${pages['Z\u00fcrich']}` };
    const index = treeCopy('written-otherwise', (page) => {
      for (const [title, target] of Object.entries(written)) {
        assert.ok(callOf(title).test(page), title);
        page = page.replace(callOf(title), (call) => call.replace(`"${pages[title]}"`, `"${target}"`));
      }
      return page;
    });
    for (const title of Object.keys(written)) {
      const page = await context.newPage();
      await page.goto(`${fileUrl(index)}#${pages[title]}`, { waitUntil: 'load' });
      const content = page.frame({ name: '__tsq_data_pane' });
      const nav = page.mainFrame().childFrames().find((f) => f !== content);
      await content.waitForURL((u) => u.pathname.endsWith(`/${pages[title]}`));
      await nav.waitForFunction(() => document.querySelector('.zorbelsoft-current'));
      const facts = await nav.evaluate(paneFacts);
      assert.equal(facts.current, title, written[title]);
      assert.ok(facts.currentOpen, `${written[title]}: its branch is open`);
      await page.close();
    }
    assert.deepEqual(notStoppedByDeepLink(record.trouble), []);
  });
});
