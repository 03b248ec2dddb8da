// What the tests read off the pages, as plain data. Each function runs in a
// frame (frame.evaluate) and returns only JSON values.

// The links of the navigation pane in document order: text, href, target,
// title, the depth read off the page (tree: the divisions around the link,
// less the top one; outline: the non-breaking spaces before it, three a
// level), the image of the row's control (null without one), and whether
// the link can be seen, and whether its row has been scrolled sideways
// (which would hide the indentation and the control).
export function navEntries() {
  return Array.from(document.querySelectorAll('a[href]')).map((a) => {
    let divisions = 0;
    for (let n = a.parentElement; n; n = n.parentElement) if (/^div\d+$/.test(n.id)) divisions++;
    const row = a.parentElement;
    let before = '';
    for (const node of row.childNodes) {
      if (node === a) break;
      before += node.textContent;
    }
    const image = row.querySelector('img');
    return {
      text: a.textContent,
      href: a.getAttribute('href'),
      target: a.getAttribute('target'),
      title: a.getAttribute('title'),
      treeLevel: divisions - 1,
      outlineLevel: (before.match(/\u00a0/g) || []).length / 3,
      control: image ? image.getAttribute('src') : null,
      controlId: image ? image.id : null,
      visible: a.getClientRects().length > 0,
      shifted: row.scrollLeft !== 0,
    };
  });
}

// The page shown in a frame: its address, title, headline, text, pictures,
// and the traces a title run as markup would leave.
export function pageFacts() {
  const headline = document.querySelector('#zorbelsoft_headline h1');
  return {
    url: location.href,
    title: document.title,
    headline: headline ? headline.textContent : null,
    text: document.body ? document.body.innerText : '',
    images: Array.from(document.images).map((i) => ({
      src: i.getAttribute('src'), loaded: i.complete && i.naturalWidth > 0, width: i.naturalWidth,
    })),
    pwned: typeof window.__pwned === 'undefined' ? null : String(window.__pwned),
    strayImages: document.querySelectorAll('img[src="x"]').length,
  };
}

// The menu entries and the lines of the blocks "div1" and "div2".
export function menuFacts() {
  const box = (el) => {
    if (!el) return null;
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  };
  const block = (id) => {
    const el = document.getElementById(id);
    if (!el) return null;
    const lines = [];
    for (const child of el.children) {
      if (child.tagName === 'SCRIPT') continue;
      const a = child.querySelector('a') || (child.tagName === 'A' ? child : null);
      lines.push({
        text: child.textContent,
        href: a ? a.getAttribute('href') : null,
        target: a ? a.getAttribute('target') : null,
        download: a ? a.getAttribute('download') : null,
      });
    }
    return { shown: getComputedStyle(el).display !== 'none' && el.getClientRects().length > 0, lines, box: box(el) };
  };
  const entry = (id) => {
    const el = document.getElementById(id);
    return el ? { text: el.textContent, box: box(el) } : null;
  };
  return {
    spn1: entry('spn1'), spn2: entry('spn2'), div1: block('div1'), div2: block('div2'),
    viewport: { width: document.documentElement.clientWidth, height: window.innerHeight },
  };
}

// The plain-text note: the element holding its line breaks (outside the
// headline), its text as shown, its line breaks, links and bold elements.
export function noteFacts() {
  const br = Array.from(document.querySelectorAll('br')).find((b) => !b.closest('#zorbelsoft_headline'));
  if (!br) return null;
  const note = br.parentElement;
  return {
    text: note.innerText,
    breaks: note.querySelectorAll('br').length,
    bold: note.querySelectorAll('b, strong').length,
    links: Array.from(note.querySelectorAll('a')).map((a) => ({
      text: a.textContent, href: a.getAttribute('href'), target: a.getAttribute('target'),
    })),
  };
}
