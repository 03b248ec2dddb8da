// Layout checks for the screenshots: boxes of what a reader sees, and the
// pairs of them that overlap. Runs in a frame (frame.evaluate).

// selectors: [name, css] pairs; every element each matches, if it is shown.
export function visibleBoxes(selectors) {
  const out = [];
  for (const [name, css] of selectors) {
    document.querySelectorAll(css).forEach((el, i) => {
      if (!el.getClientRects().length) return;
      const s = getComputedStyle(el);
      if (s.visibility === 'hidden' || s.display === 'none') return;
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) return;
      out.push({ name: `${name}[${i}]`, left: r.left, top: r.top, right: r.right, bottom: r.bottom });
    });
  }
  return {
    boxes: out,
    width: document.documentElement.clientWidth,
    scrollWidth: document.documentElement.scrollWidth,
  };
}

// Pairs of boxes that overlap by more than a pixel each way.
export function overlapping(boxes) {
  const hits = [];
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      const a = boxes[i];
      const b = boxes[j];
      const x = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const y = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (x > 1 && y > 1) hits.push(`${a.name} overlaps ${b.name}`);
    }
  }
  return hits;
}
