// What a reader sees of a formatted note page, read in the page
// (page.evaluate) as plain data.

// The computed style of the element whose own text is exactly the words,
// or null: weight, style, colour, size (and the body's), alignment, the
// text decorations of it and its ancestors, the vertical alignment (its own
// or that of an element around it in its block), the line height in px
// (null for "normal"), the font family, the nearest heading or list item's
// tag and its indents (first line, left, right, in px), and the address of
// the link around it.
export function wordFacts(words) {
  const root = document.querySelector('.zorbelsoft-rtf');
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (n.nodeValue.trim() !== words) continue;
    const e = n.parentElement;
    const s = getComputedStyle(e);
    const block = e.closest('h1,h2,h3,h4,h5,h6,li,td,p');
    const b = block ? getComputedStyle(block) : null;
    // Raised or lowered by itself or by an element around it in its block.
    let verticalAlign = s.verticalAlign;
    for (let a = e; a && a !== block && verticalAlign === 'baseline'; a = a.parentElement) {
      verticalAlign = getComputedStyle(a).verticalAlign;
    }
    const decorations = [];
    for (let a = e; a && a !== document.body; a = a.parentElement) decorations.push(getComputedStyle(a).textDecorationLine);
    return {
      weight: Number(s.fontWeight), style: s.fontStyle, color: s.color, background: s.backgroundColor,
      size: parseFloat(s.fontSize), bodySize: parseFloat(getComputedStyle(root).fontSize),
      align: s.textAlign, decorations: decorations.join(' '), verticalAlign, family: s.fontFamily,
      lineHeight: s.lineHeight === 'normal' ? null : parseFloat(s.lineHeight),
      block: block?.tagName ?? null,
      indents: b ? [b.textIndent, b.marginLeft, b.marginRight].map(parseFloat) : null,
      link: e.closest('a')?.getAttribute('href') ?? null,
      // The text box or frame it stands in: the width of its line (0 for a
      // frame) and its own width in px; null outside one.
      box: (() => {
        const x = e.closest('.zorbelsoft-rtf-box, .zorbelsoft-rtf-frame');
        return x ? { border: parseFloat(getComputedStyle(x).borderTopWidth), width: x.getBoundingClientRect().width } : null;
      })(),
    };
  }
  return null;
}

// Every list item's own text, marker, nesting depth and number.
export function listFacts() {
  return [...document.querySelectorAll('.zorbelsoft-rtf li')]
    .filter((li) => !li.closest('.zorbelsoft-rtf-footnotes'))
    .map((li) => ({
      text: li.firstElementChild?.textContent,
      marker: getComputedStyle(li).listStyleType,
      depth: (() => { let d = 0; for (let a = li.parentElement; a; a = a.parentElement) if (a.tagName === 'LI') d++; return d; })(),
      number: [...li.parentElement.children].indexOf(li) + (Number(li.parentElement.getAttribute('start')) || 1),
    }));
}

// Every picture: where it comes from, whether it loaded, its size on the page.
export function pictureFacts() {
  return [...document.images].map((img) => ({
    src: img.getAttribute('src'), loaded: img.complete && img.naturalWidth > 0,
    width: img.getBoundingClientRect().width, height: img.getBoundingClientRect().height,
  }));
}

// Every cell of the outermost tables: its text, spans and top border.
export function cellFacts() {
  return [...document.querySelectorAll('.zorbelsoft-rtf td')].map((td) => ({
    text: td.firstElementChild?.textContent.trim(), colSpan: td.colSpan, rowSpan: td.rowSpan,
  }));
}
