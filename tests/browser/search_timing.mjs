// Search timing in headless Chromium: opens an exported site from disk and,
// for each query, types it into the navigation pane's box one key at a time
// and measures, in the pane, the time from each key to the results that
// answer it (index parts loaded, results ranked and shown). Not a test: the
// benchmark (bench/search.sh) runs it and prints one line per query.
//
//   node search_timing.mjs SITE/index.html QUERY...
import { launch, newRecordedContext, openSite } from './lib/browser.mjs';

const [index, ...queries] = process.argv.slice(2);
const browser = await launch();
try {
  const { context, record } = await newRecordedContext(browser);
  const { nav } = await openSite(context, index);
  for (const query of queries) {
    const times = await nav.evaluate(async (q) => {
      const box = document.getElementById('zorbelsoft_query');
      const list = document.getElementById('zorbelsoft_results');
      const answered = (text) => new Promise((resolve) => {
        const check = () => (list.getAttribute('data-query') === text ? resolve() : setTimeout(check, 0));
        check();
      });
      box.value = '';
      box.dispatchEvent(new Event('input'));
      const out = [];
      for (let i = 1; i <= q.length; i++) {
        const text = q.slice(0, i);
        const start = performance.now();
        box.value = text;
        box.dispatchEvent(new Event('input'));
        if (text.trim()) await answered(text);
        out.push(performance.now() - start);
      }
      const status = (list.querySelector('.zorbelsoft-results-status') || {}).textContent || '';
      return { out, status };
    }, query);
    const worst = Math.max(...times.out);
    console.log(`${JSON.stringify(query).padEnd(16)} worst key ${worst.toFixed(1).padStart(7)} ms, ` +
      `last key ${times.out[times.out.length - 1].toFixed(1).padStart(7)} ms: ${times.status}`);
  }
  if (record.trouble.length) console.log('trouble:', record.trouble.join('\n'));
} finally {
  await browser.close();
}
