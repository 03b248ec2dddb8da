// The must-show note (testdata/rtf_html/must_show.rtf) exported on both
// targets with the default settings: by kyx on Linux and by kyx.exe under
// wine, where no word processor is registered, so the built-in converter
// writes the page. Both pages, opened in the browser, show the same text,
// the same marked words, lists, cells and pictures (notes.test.mjs checks
// what they are on Linux). Needs the Windows build (KYX_WIN_BIN, default
// build/win32/bin beside KYX_BIN's build) and wine; skipped without them.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { fileUrl, launch, newRecordedContext } from './lib/browser.mjs';
import { cellFacts, listFacts, pictureFacts, wordFacts } from './lib/rich_note.mjs';
import { BIN, KYX, REPO, buildDatabase, makeWorkDir } from './lib/site.mjs';

const WIN_BIN = path.resolve(process.env.KYX_WIN_BIN || path.join(BIN, '..', '..', 'win32', 'bin'));
const KYX_EXE = path.join(WIN_BIN, 'kyx.exe');
const haveWine = spawnSync('sh', ['-c', 'command -v wine'], { encoding: 'utf8' }).status === 0;
const skip = !fs.existsSync(KYX_EXE) || !haveWine ? `no ${KYX_EXE} or no wine` : false;

const WORDS = ['bold', 'italic', 'underlined', 'struck', 'red', 'enlarged', '2', 'Centred heading', 'example', 'to the bookmark'];

let browser;
let context;
let record;
const sites = {};

// A path of this machine as wine's Z: drive names it.
const windowsPath = (p) => `Z:${p.replace(/\//g, '\\')}`;

let work;

before(async () => {
  if (skip) return;
  work = makeWorkDir('targets');
  const items = [{
    name: 'MustShow', hint: 'Must show',
    files: [{ name: '_~_~_notes.rtf', source: path.join(REPO, 'testdata', 'rtf_html', 'must_show.rtf'), time: '2024-05-01' }],
  }];
  const manifest = path.join(work, 'manifest.json');
  fs.writeFileSync(manifest, JSON.stringify({ items }));
  const db = buildDatabase(manifest, path.join(work, 'notes.kyx'));
  sites.linux = path.join(work, 'linux');
  execFileSync(KYX, ['export', db, '--all', '--out', sites.linux],
    { env: { ...process.env, XDG_CONFIG_HOME: path.join(work, 'config') }, encoding: 'utf8' });
  // A wine prefix of its own: a clean registry, no word processor in it.
  sites.windows = path.join(work, 'windows');
  const env = { ...process.env, WINEPREFIX: path.join(work, 'wine'), WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=' };
  const command = ['wine', KYX_EXE, 'export', windowsPath(db), '--all', '--out', windowsPath(sites.windows)];
  const run = process.env.DISPLAY ? command : ['xvfb-run', '-a', ...command];
  execFileSync(run[0], run.slice(1), { env, encoding: 'utf8', timeout: 180000, stdio: ['ignore', 'pipe', 'pipe'] });
  browser = await launch();
  ({ context, record } = await newRecordedContext(browser));
});

after(async () => {
  await browser?.close();
  // The folder holds a wine prefix of its own (about 600 MB): its server
  // ends before the folder goes.
  if (work && !process.env.KYX_KEEP) {
    try {
      execFileSync('wineserver', ['-k'], { env: { ...process.env, WINEPREFIX: path.join(work, 'wine') }, stdio: 'ignore' });
    } catch {
      // no server left running
    }
    fs.rmSync(work, { recursive: true, force: true });
  }
});

// What a reader sees of the page of one target.
async function seen(target) {
  const page = await context.newPage();
  await page.goto(fileUrl(path.join(sites[target], 'must_show.html')), { waitUntil: 'load' });
  const facts = {
    text: await page.evaluate(() => document.querySelector('.zorbelsoft-rtf').innerText),
    words: [],
    lists: await page.evaluate(listFacts),
    cells: await page.evaluate(cellFacts),
    pictures: await page.evaluate(pictureFacts),
  };
  for (const words of WORDS) facts.words.push([words, await page.evaluate(wordFacts, words)]);
  await page.close();
  return facts;
}

describe('the must-show note on both targets', { skip }, () => {
  it('shows the same page from kyx on Linux and from kyx.exe under wine without a word processor', async () => {
    const linux = await seen('linux');
    const windows = await seen('windows');
    // The Windows page is the built-in converter's, not the plain text.
    assert.ok(windows.words.every(([, facts]) => facts !== null), JSON.stringify(windows.words));
    assert.equal(windows.pictures.length, 2);
    assert.ok(windows.pictures.every((p) => p.loaded), JSON.stringify(windows.pictures));
    for (const words of ['Καλημέρα', 'Привет', '日本語', 'Markup <b>not bold</b> &']) {
      assert.ok(windows.text.includes(words), words);
    }
    assert.deepEqual(windows, linux);
    assert.deepEqual(fs.readdirSync(path.join(sites.windows, 'must_show_files')).sort(),
      fs.readdirSync(path.join(sites.linux, 'must_show_files')).sort());
    assert.deepEqual(record.trouble, []);
  });
});
