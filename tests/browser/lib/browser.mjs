// Headless Chromium for the tests: the system's browser driven by
// playwright-core (it never downloads one), and a context that records what
// the tests must never see: script errors, console errors, failed loads,
// dialogs, windows opened, and requests that would leave the disk (those are
// stopped before they go out).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

export function findChromium() {
  const candidates = [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'];
  for (const c of candidates) if (c && fs.existsSync(c)) return c;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not on PATH
    }
  }
  throw new Error('no chromium found (set CHROMIUM to its path)');
}

export async function launch() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-features=Translate,MediaRouter', '--font-render-hinting=none'];
  // Chromium will not start as root with its sandbox on; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: findChromium(), headless: true, args });
}

export const fileUrl = (p) => pathToFileURL(p).href;

function fileThere(url) {
  try {
    return url.startsWith('file:') && fs.statSync(fileURLToPath(url)).isFile();
  } catch {
    return false;
  }
}

// A context with its recorder. trouble lists everything that went wrong, as
// text; popups lists the windows opened besides the first page.
export async function newRecordedContext(browser, options = {}) {
  const context = await browser.newContext({
    viewport: { width: 1200, height: 760 },
    locale: 'en-US',
    ...options,
  });
  const record = { trouble: [], requests: [], popups: [] };
  await context.route((url) => url.protocol !== 'file:', (route) => {
    record.trouble.push(`request off the disk: ${route.request().url()}`);
    return route.abort('blockedbyclient');
  });
  context.on('request', (r) => record.requests.push(r.url()));
  const watch = (page) => {
    page.on('pageerror', (e) => record.trouble.push(`script error on ${page.url()}: ${e.message}`));
    page.on('console', (m) => {
      if (m.type() === 'error') record.trouble.push(`console error on ${page.url()}: ${m.text()}`);
    });
    page.on('requestfailed', (r) => {
      // A request the page itself gave up on (an image whose element changed
      // its source before the file came, as a folder opened and closed at
      // once does) is no failed load when the file is there.
      if (r.failure()?.errorText === 'net::ERR_ABORTED' && fileThere(r.url())) return;
      record.trouble.push(`failed load: ${r.url()} (${r.failure()?.errorText})`);
    });
    page.on('dialog', (d) => {
      record.trouble.push(`dialog on ${page.url()}: ${d.type()} ${d.message()}`);
      d.dismiss().catch(() => {});
    });
  };
  context.on('page', (page) => {
    watch(page);
    if (context.pages().length > 1) record.popups.push(page);
  });
  return { context, record };
}

// Opens index.html of a site and waits until both frames have loaded.
// Returns { page, nav, content }.
export async function openSite(context, indexFile) {
  const page = await context.newPage();
  await page.goto(fileUrl(indexFile), { waitUntil: 'load' });
  const frames = page.mainFrame().childFrames();
  const content = frames.find((f) => f.name() === '__tsq_data_pane');
  const nav = frames.find((f) => f !== content);
  if (!content || !nav) throw new Error(`frames of ${indexFile}: ${frames.map((f) => f.name())}`);
  await Promise.all([nav.waitForLoadState('load'), content.waitForLoadState('load')]);
  return { page, nav, content };
}

// Runs action (a click) and waits for the content frame to load the page it
// opens; returns the frame's new URL.
export async function navigates(page, frame, action) {
  const done = page.waitForEvent('framenavigated', { predicate: (f) => f === frame, timeout: 5000 });
  await action();
  await done;
  await frame.waitForLoadState('load');
  return frame.url();
}

// Clicks a link near its start, where a reader would: a long title is cut
// off at the pane's edge, and the middle of its box may lie outside it.
// The tree makes a folder's rows when the folder first opens: with every
// folder opened and closed again through the pane's buttons (clicked
// without moving the focus), every row is there and the tree looks as it
// did. Nothing happens in a pane without them (the outline).
export async function makeEveryRow(nav) {
  await nav.evaluate(() => {
    const tools = Array.from(document.querySelectorAll('.zorbelsoft-treetool'));
    for (const label of ['Open all', 'Close all']) {
      const button = tools.find((b) => b.textContent === label);
      if (button) button.click();
    }
  });
}

export function clickLink(locator) {
  return locator.click({ position: { x: 4, y: 4 } });
}

// Opens the site in a new recorded context and runs test with
// { page, nav, content, context, record }; then nothing may have gone wrong
// (record.trouble), and the context is closed either way.
export async function withSite(browser, indexFile, options, test) {
  const { context, record } = await newRecordedContext(browser, options);
  try {
    const s = await openSite(context, indexFile);
    await test({ ...s, context, record });
    assert.deepEqual(record.trouble, []);
  } finally {
    await context.close();
  }
}
