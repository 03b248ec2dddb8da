// Opening timings in headless Chromium: for an exported site opened from
// disk, the time from asking for index.html until the navigation tree can be
// used (the first folder control, clicked, opens its folder) and, on a fresh
// page, until the first search result shows for a word typed into the box
// as soon as the box is there. Each is measured on a page of its own in a
// fresh context, several times; the median and the worst are printed, and
// how many first results came while the tree page was still being read.
// Not a test: bench/open_timing.sh exports the benchmark notebook and runs it.
//
//   node bench/open_timing.mjs SITE/index.html [QUERY] [ROUNDS]
import { launch, fileUrl, newRecordedContext } from '../tests/browser/lib/browser.mjs';

const [index, query = 'bold', rounds = '5'] = process.argv.slice(2);
if (!index) {
  console.error('usage: node bench/open_timing.mjs SITE/index.html [QUERY] [ROUNDS]');
  process.exit(2);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The navigation frame once it is there (the one that is not the content
// frame).
function navFrame(page) {
  return page.mainFrame().childFrames().find((f) => f.name() !== '__tsq_data_pane' && f.url() !== 'about:blank');
}

// Polls check in the navigation frame until it answers something true;
// { ms: the time since start in milliseconds, answer }. A frame replaced or
// still loading answers false.
async function until(page, start, check, arg) {
  for (;;) {
    const nav = navFrame(page);
    if (nav) {
      const answer = await nav.evaluate(check, arg).catch(() => false);
      if (answer) return { ms: performance.now() - start, answer };
    }
    if (performance.now() - start > 60000) throw new Error('not within a minute');
    await sleep(1);
  }
}

// Clicks the first closed folder control of the tree; true once that opened
// the folder (its control shows minus).
function treeUsable() {
  const control = document.querySelector('img[src="plus.gif"], img[src="minus.gif"]');
  if (!control) return false;
  if (control.getAttribute('src') === 'plus.gif') control.click();
  return control.getAttribute('src') === 'minus.gif';
}

// Types q into the search box when it is there; once a result for it
// shows, the page's readyState then ("loading" while it is still read). The box is there before the script that listens to it has run, so
// the typing is told again (every 20 ms) until the pane answers.
function searchAnswered(q) {
  const box = document.getElementById('zorbelsoft_query');
  const list = document.getElementById('zorbelsoft_results');
  if (!box || !list) return false;
  if (list.getAttribute('data-query') !== q && !(performance.now() < window.kyxTypedAt + 20)) {
    window.kyxTypedAt = performance.now();
    box.value = q;
    box.dispatchEvent(new Event('input'));
  }
  return list.getAttribute('data-query') === q && list.style.display !== 'none' &&
    list.querySelector('a.zorbelsoft-result') !== null && document.readyState;
}

async function measure(browser, check, arg) {
  const { context, record } = await newRecordedContext(browser);
  try {
    const page = await context.newPage();
    const start = performance.now();
    await page.goto(fileUrl(index), { waitUntil: 'commit' });
    const { ms, answer } = await until(page, start, check, arg);
    return { ms, answer, trouble: record.trouble };
  } finally {
    await context.close();
  }
}

const summary = (times) => {
  const sorted = [...times].sort((a, b) => a - b);
  return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(0).padStart(5)} ms, ` +
    `worst ${sorted[sorted.length - 1].toFixed(0).padStart(5)} ms`;
};

const browser = await launch();
try {
  const tree = [], search = [], trouble = new Set();
  let reading = 0;
  for (let i = 0; i < Number(rounds); i++) {
    const t = await measure(browser, treeUsable);
    const s = await measure(browser, searchAnswered, query);
    tree.push(t.ms);
    search.push(s.ms);
    if (s.answer === 'loading') reading++;
    for (const x of [...t.trouble, ...s.trouble]) trouble.add(x);
  }
  console.log(`tree usable:         ${summary(tree)}`);
  console.log(`first search result: ${summary(search)}  (${JSON.stringify(query)}; ` +
    `${reading} of ${rounds} while the tree page was still read)`);
  if (trouble.size) console.log(`trouble:\n${[...trouble].slice(0, 5).join('\n')}`);
} finally {
  await browser.close();
}
