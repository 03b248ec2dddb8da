// What the shared pages add to the navigation tree's and the headline menus'
// functions: the search of the navigation pane, and what lets the frameset,
// the pane and the pages work together (the address follows the page, the
// tree follows the page, deep links). The build puts this after the scripts of
// kyx2web_jstree.html and kyx2web_headline.html to make kyx2web_shared.js, one
// file for every page of the site; a function defined here again takes the
// place of the one above. Every value is put into a page as text or as an
// attribute value through the DOM, never as markup.

// ---- Words: folded as the export folds them when it writes the index ----
// Letters, marks and digits of every script make words; a word is compared
// by its characters' canonical decomposition without accents, case folded
// ("Άδειες" is "αδειες", "Łódź" "lodz", "ß" "ss"). The table is the one the
// export's writer folds by: the build puts it here from the same file.
var zorbelsoft_words = {
  // Records "W first last" (word characters), "S first count delta" and
  // "R first count delta" (count characters from first, every one or every
  // second one, fold to themselves plus delta), "D first count" (fold to
  // nothing), "M cp folded..." (cp folds to those); hexadecimal but delta.
  table: "@KYX_WORDFOLD_TABLE@",
  ranges: null,    // Int32Array of first, last pairs
  folds: null,     // Map code point -> folded text
  longest: 32,

  setup: function () {
    var records = this.table.split("|"), ranges = [], folds = new Map();
    for (var i = 0; i < records.length; i++) {
      var f = records[i].split(" "), kind = f[0], first = parseInt(f[1], 16);
      if (kind === "W") { ranges.push(first, parseInt(f[2], 16)); continue; }
      if (kind === "M") {
        var text = "";
        for (var k = 2; k < f.length; k++) text += String.fromCodePoint(parseInt(f[k], 16));
        folds.set(first, text);
        continue;
      }
      var count = parseInt(f[2], 16), step = kind === "R" ? 2 : 1, delta = kind === "D" ? 0 : parseInt(f[3], 10);
      for (var n = 0; n < count; n++) {
        var c = first + n * step;
        folds.set(c, kind === "D" ? "" : String.fromCodePoint(c + delta));
      }
    }
    this.ranges = new Int32Array(ranges);
    this.folds = folds;
  },

  isWordChar: function (c) {
    if (c < 0x80) return (c >= 48 && c <= 57) || (c >= 97 && c <= 122) || (c >= 65 && c <= 90);
    if (!this.ranges) this.setup();
    var r = this.ranges, low = 0, high = r.length / 2 - 1;
    while (low <= high) {
      var mid = (low + high) >> 1;
      if (c < r[2 * mid]) high = mid - 1;
      else if (c > r[2 * mid + 1]) low = mid + 1;
      else return true;
    }
    return false;
  },

  foldChar: function (c) {
    if (c < 0x80) return String.fromCharCode(c >= 65 && c <= 90 ? c + 32 : c);
    if (!this.folds) this.setup();
    var folded = this.folds.get(c);
    return folded !== undefined ? folded : String.fromCodePoint(c);
  },

  // The words of text with where each stands: [{word, start, end}], start
  // and end in UTF-16 units of text.
  scan: function (text) {
    var out = [], word = "", start = -1, i = 0;
    text = String(text);
    while (i <= text.length) {
      var c = i < text.length ? text.codePointAt(i) : 32;
      var size = c > 0xFFFF ? 2 : 1;
      if (this.isWordChar(c)) {
        if (start < 0) start = i;
        word += this.foldChar(c);
      } else if (start >= 0) {
        if (word) out.push({ word: Array.from(word).slice(0, this.longest).join(""), start: start, end: i });
        word = "";
        start = -1;
      }
      i += size;
    }
    return out;
  },

  // The distinct folded words of what a reader typed.
  query: function (text) {
    var seen = new Set(), out = [], words = this.scan(text);
    for (var i = 0; i < words.length; i++) {
      if (!seen.has(words[i].word)) out.push(words[i].word);
      seen.add(words[i].word);
    }
    return out;
  },

  // text as nodes, each word that begins with one of words in a mark.
  marked: function (text, words) {
    var fragment = document.createDocumentFragment();
    var at = 0, found = this.scan(text);
    for (var i = 0; i < found.length; i++) {
      if (!this.matches(found[i].word, words)) continue;
      if (found[i].start > at) fragment.appendChild(document.createTextNode(text.slice(at, found[i].start)));
      var mark = document.createElement("mark");
      mark.appendChild(document.createTextNode(text.slice(found[i].start, found[i].end)));
      fragment.appendChild(mark);
      at = found[i].end;
    }
    if (at < text.length) fragment.appendChild(document.createTextNode(text.slice(at)));
    return fragment;
  },

  matches: function (word, words) {
    for (var j = 0; j < words.length; j++)
      if (word.lastIndexOf(words[j], 0) === 0) return true;
    return false;
  }
};

// ---- The index, loaded part by part with script elements ----
// Each file of the index calls zorbelsoft_search_data once. Items are named
// by their number in the pane's list (the tree's or the outline's links in
// order): their titles and pages are there, the index holds the words, the
// level of each item and the snippets of pages that cannot give their own
// (the export's writer, webgen/searchindex.cc, describes the records).
var zorbelsoft_index = {
  // Every table keyed by a word or a name is a Map: no word ("constructor",
  // "__proto__") can meet a property of its own.
  meta: null,      // {docs, block, keys: Map key -> first terms of its parts after the first}
  lists: null,     // {levels, gaps, told}: the texts of the item lists, read when first asked
  terms: new Map(),    // key, or "key-n" for part n -> {text, list: [[term, start, first of the term before], ...]}
  stored: new Map(),   // doc -> the snippet stored for it
  files: new Map(),    // file name -> "loading" | "done"
  waiting: new Map(),  // file name -> callbacks
  // The number form's alphabets, from the file the index's writer is built
  // from (webgen/pagerules.txt).
  lastDigits: "@KYX_LAST_DIGITS@",
  moreDigits: "@KYX_MORE_DIGITS@",
  digitValue: null,
  at: 0,           // where number() reads next

  keyFile: function (key, part) {
    var name = "";
    Array.from(key).forEach(function (ch) {
      var c = ch.codePointAt(0);
      name += (c >= 97 && c <= 122) || (c >= 48 && c <= 57) ? ch : "_" + c.toString(16) + "_";
    });
    return "kyx2web_st_" + name + (part ? "-" + part : "") + ".js";
  },

  keyOf: function (word) { return String.fromCodePoint(word.codePointAt(0)); },

  // Strings in the order of their code points, as the export sorts terms.
  compare: function (a, b) {
    for (var i = 0, j = 0; i < a.length && j < b.length;) {
      var x = a.codePointAt(i), y = b.codePointAt(j);
      if (x !== y) return x < y ? -1 : 1;
      i += x > 0xFFFF ? 2 : 1;
      j += y > 0xFFFF ? 2 : 1;
    }
    return i < a.length ? 1 : j < b.length ? -1 : 0;
  },

  // The parts of key's terms that may hold words beginning with word (all
  // of them when word is not given): from the last one starting at or
  // before word to the last one starting with it.
  parts: function (key, word) {
    var firsts = this.meta.keys.get(key), out = [], from = 0;
    if (!firsts) return out;
    if (word === undefined) {
      for (var a = 0; a <= firsts.length; a++) out.push(a);
      return out;
    }
    for (var i = 0; i < firsts.length; i++) if (this.compare(firsts[i], word) <= 0) from = i + 1;
    out.push(from);
    // A word of one letter is found as it is: it is the first term of its key.
    if (word === key) return out;
    for (var k = from; k < firsts.length && firsts[k].lastIndexOf(word, 0) === 0; k++) out.push(k + 1);
    return out;
  },

  partFiles: function (key, word) {
    var index = this;
    return this.parts(key, word).map(function (part) { return index.keyFile(key, part); });
  },

  // Loads file once; done runs when its data is in (or it failed). Files a
  // reader waits for go before those loaded ahead (ahead).
  load: function (file, done, ahead) {
    if (this.files.get(file) === "done") return done();
    if (!this.waiting.has(file)) this.waiting.set(file, []);
    this.waiting.get(file).push(done);
    if (this.files.get(file) === "loading") return;
    this.files.set(file, "loading");
    var index = this;
    var script = document.createElement("script");
    var finish = function () {
      index.files.set(file, "done");
      var callbacks = index.waiting.get(file) || [];
      index.waiting.delete(file);
      if (script.parentNode) script.parentNode.removeChild(script);
      for (var i = 0; i < callbacks.length; i++) callbacks[i]();
    };
    script.onload = finish;
    script.onerror = finish;
    script.fetchPriority = ahead ? "low" : "high";
    script.src = file;
    document.head.appendChild(script);
  },

  loadAll: function (files, done) {
    var left = files.length;
    if (!left) return done();
    for (var i = 0; i < files.length; i++) this.load(files[i], function () { if (--left === 0) done(); });
  },

  // The next number of text at this.at; -1 where none is.
  number: function (text) {
    var values = this.digitValue, n = 0;
    if (!values) {
      values = this.digitValue = new Int8Array(128).fill(-1);
      for (var d = 0; d < 32; d++) {
        values[this.lastDigits.charCodeAt(d)] = d;
        values[this.moreDigits.charCodeAt(d)] = d + 32;
      }
    }
    while (this.at < text.length) {
      var c = text.charCodeAt(this.at++), v = c < 128 ? values[c] : -1;
      if (v < 0) return -1;
      if (v < 32) return n * 32 + v;
      n = n * 32 + (v - 32);
    }
    return -1;
  },

  signed: function (n) { return n % 2 ? -(n + 1) / 2 : n / 2; },

  numbers: function (text) {
    var out = [];
    this.at = 0;
    while (this.at < text.length) {
      var n = this.number(text);
      if (n < 0) break;
      out.push(n);
    }
    return out;
  },

  data: function (kind, key, text) {
    kind = String(kind);
    text = String(text);
    if (kind === "m") {
      var parts = text.split("\t"), keys = new Map();
      (parts[2] || "").split(" ").forEach(function (k) {
        var firsts = k.split("/");
        if (firsts[0]) keys.set(firsts[0], firsts.slice(1));
      });
      this.meta = { docs: parseInt(parts[0], 10) || 0, block: parseInt(parts[1], 10) || 1, keys: keys };
    } else if (kind === "i") {
      var lists = text.split("\t");
      this.lists = { levels: lists[0] || "", gaps: lists[1] || "", told: lists[2] || "" };
    } else if (kind === "t") {
      // Where each term's record starts; the records are read when asked.
      var list = [], previous = "", first = 0;
      this.at = 0;
      while (this.at < text.length) {
        var shared = this.number(text), blank = text.indexOf(" ", this.at);
        if (shared < 0 || blank < 0) break;
        var term = previous.slice(0, shared) + text.slice(this.at, blank);
        this.at = blank + 1;
        list.push([term, this.at, first]);
        first = this.record(text, this.at, first, null);
        if (first < 0) break;
        previous = term;
      }
      this.terms.set(String(key), { text: text, list: list });
    } else if (kind === "d") {
      var block = parseInt(key, 10) || 0, records = text.split("\t");
      for (var r = 0; r < records.length; r++) {
        this.at = 0;
        var place = this.number(records[r]);
        if (place >= 0) this.stored.set(block * this.meta.block + place, records[r].slice(this.at));
      }
    }
  },

  // Reads the record at start of a term file's text: calls each(doc,
  // weight, firstPosition) for every item holding the term (when each is
  // given) and returns the first item for the record after it (-1 when the
  // record is broken).
  record: function (text, start, previousFirst, each) {
    this.at = start;
    var header = this.number(text);
    if (header < 0) return -1;
    var count = Math.floor(header / 4), lacking = (header & 2) !== 0, differing = (header & 1) !== 0;
    var listed = each ? new Int32Array(count) : null, doc = 0, first = previousFirst;
    for (var i = 0; i < count; i++) {
      var n = this.number(text);
      if (n < 0) return -1;
      doc = i === 0 ? (lacking ? n : previousFirst + this.signed(n)) : doc + n + 1;
      if (listed) listed[i] = doc;
      if (i === 0 && !lacking) first = doc;
    }
    var weight = this.number(text), position = this.number(text), places = null, values = null;
    if (differing) {
      var e = this.number(text), place = -1;
      if (e < 0) return -1;
      places = each ? new Int32Array(e) : null;
      values = each ? new Int32Array(2 * e) : null;
      for (var k = 0; k < e; k++) {
        var gap = this.number(text), w = this.number(text), p = this.number(text);
        if (p < 0) return -1;
        place += gap + 1;
        if (places) { places[k] = place; values[2 * k] = w; values[2 * k + 1] = p; }
      }
    }
    if (position < 0) return -1;
    if (!each) return first;
    var next = 0, placeNow = 0, docs = this.meta.docs;
    var emit = function (d) {
      if (places && next < places.length && places[next] === placeNow) {
        each(d, values[2 * next], values[2 * next + 1]);
        next++;
      } else {
        each(d, weight, position);
      }
      placeNow++;
    };
    if (lacking) {
      for (var d = 0, m = 0; d < docs; d++) {
        if (m < count && listed[m] === d) { m++; continue; }
        emit(d);
      }
    } else {
      for (var j = 0; j < count; j++) emit(listed[j]);
    }
    return first;
  },

  // The item lists (levels, stored snippets, pages that tell their text)
  // are a file of their own, loaded with the first search's terms: the list
  // the pane loads first stays small however many items there are.
  itemsFile: "kyx2web_search_items.js",

  // Each item's parent (-1 at the top): the last item before it one level
  // up; none (all at the top) while the item lists are not in.
  parents: function () {
    var meta = this.meta, lists = this.lists || { levels: "" };
    if (meta.parents) return meta.parents;
    var docs = meta.docs, levels = this.numbers(lists.levels), parents = new Int32Array(docs), last = [], level = 0;
    for (var i = 0; i < docs; i++) {
      level += this.signed(levels[i] || 0);
      if (level < 0) level = 0;
      parents[i] = level > 0 && last.length >= level ? last[level - 1] : -1;
      last.length = level + 1;
      last[level] = i;
    }
    if (this.lists) meta.parents = parents;
    return parents;
  },

  // Whether an item is on a list of the index ("stored": its snippet is in
  // the index, "reports": its page tells its text), one flag per item.
  listed: function (which) {
    var meta = this.meta, lists = this.lists || { gaps: "", told: "" };
    if (!meta[which]) {
      var text = which === "stored" ? lists.gaps : lists.told, flags = new Uint8Array(meta.docs), doc = -1, gap;
      this.at = 0;
      while ((gap = this.number(text)) >= 0 && (doc += gap + 1) < meta.docs) flags[doc] = 1;
      if (!this.lists) return flags;
      meta[which] = flags;
    }
    return meta[which];
  },

  docFile: function (id) { return "kyx2web_sd_" + Math.floor(id / this.meta.block) + ".js"; },

  // Loads the parts of the index one after the other while the pane is
  // idle (letters first, then digits, then the rest), so that a query seldom
  // waits for a file: each one takes a script load of its own.
  preload: function () {
    var index = this;
    this.load("kyx2web_search.js", function () {
      if (!index.meta) return;
      var rank = function (k) { return /^[a-z]$/.test(k) ? 0 : /^[0-9]$/.test(k) ? 1 : 2; };
      var keys = Array.from(index.meta.keys.keys()).sort(function (a, b) { return rank(a) - rank(b) || index.compare(a, b); });
      var files = [index.itemsFile];
      keys.forEach(function (key) { files = files.concat(index.partFiles(key)); });
      var idle = window.requestIdleCallback || function (f) { return setTimeout(f, 50); };
      var next = function () {
        var file = files.shift();
        if (file !== undefined) index.load(file, function () { idle(next); }, true);
      };
      idle(next);
    });
  },

  // Loads the part of the index that words beginning with word need.
  prefetch: function (word) {
    var index = this;
    this.load("kyx2web_search.js", function () {
      if (index.meta) index.loadAll(index.partFiles(index.keyOf(word), word), function () {});
    });
  },

  // The ids of the items that hold every word (as a word's start), best
  // first: title hits above text hits, then more hits, then closer ones.
  // Not ranked when, by the time the files are in, wanted() says the answer
  // is no longer asked for.
  find: function (words, done, wanted) {
    var index = this;
    this.load("kyx2web_search.js", function () {
      if (!index.meta) return done(null);
      var files = [index.itemsFile];
      for (var i = 0; i < words.length; i++) {
        if (!index.meta.keys.has(index.keyOf(words[i]))) return done({ total: 0, docs: [] });
        files = files.concat(index.partFiles(index.keyOf(words[i]), words[i]));
      }
      index.loadAll(files, function () { if (wanted()) done(index.rank(words, zorbelsoft_site.shownLimit)); });
    });
  },

  // At most limit ids, best first, and how many items hold every word. The
  // order is one number per item (title words, hits, closeness, id), so that
  // one numeric sort ranks any number of them.
  rank: function (words, limit) {
    var n = this.meta.docs, lists = [];
    for (var w = 0; w < words.length; w++) {
      var word = words[w], key = this.keyOf(word), parts = this.parts(key, word);
      var hit = { docs: [], count: new Int32Array(n), title: new Uint8Array(n), position: new Int32Array(n), seen: new Uint8Array(n) };
      var exact = Array.from(word).length < 2;
      var add = function (doc, weight, position) {
        if (doc >= n || doc < 0) return;
        if (!hit.seen[doc]) {
          hit.seen[doc] = 1;
          hit.docs.push(doc);
          hit.position[doc] = position;
        } else if (position < hit.position[doc]) {
          hit.position[doc] = position;
        }
        hit.count[doc] += weight >> 2;
        hit.title[doc] |= weight & 1;
      };
      for (var q = 0; q < parts.length; q++) {
        var file = this.terms.get(parts[q] ? key + "-" + parts[q] : key) || { text: "", list: [] }, terms = file.list;
        for (var t = 0; t < terms.length; t++) {
          var term = terms[t][0];
          if (exact ? term !== word : term.lastIndexOf(word, 0) !== 0) continue;
          this.record(file.text, terms[t][1], terms[t][2], add);
        }
      }
      if (!hit.docs.length) return { total: 0, docs: [] };
      lists.push(hit);
    }
    lists.sort(function (a, b) { return a.docs.length - b.docs.length; });
    var first = lists[0].docs, order = new Float64Array(first.length), m = 0;
    for (var i = 0; i < first.length; i++) {
      var doc = first[i], titles = 0, count = 0, low = Infinity, high = -Infinity, all = true;
      for (var k = 0; k < lists.length && all; k++) {
        var h = lists[k];
        if (!h.seen[doc]) { all = false; break; }
        titles += h.title[doc];
        count += h.count[doc];
        if (h.position[doc] < low) low = h.position[doc];
        if (h.position[doc] > high) high = h.position[doc];
      }
      if (!all) continue;
      order[m++] = ((Math.min(titles, 15) * 1024 + Math.min(count, 1023)) * 1024 +
        (1023 - Math.min(high - low, 1023))) * 1048576 + (1048575 - Math.min(doc, 1048575));
    }
    var sorted = order.subarray(0, m).sort(), docs = [];
    for (var j = m - 1; j >= 0 && docs.length < limit; j--) docs.push(1048575 - (sorted[j] % 1048576));
    return { total: m, docs: docs };
  }
};

function zorbelsoft_search_data(kind, key, text) { zorbelsoft_index.data(kind, key, text); }

// ---- The site: frameset, navigation pane and pages talk by messages ----
// Frames opened from disk cannot read each other, so pages tell the
// frameset which page they are (postMessage), the frameset keeps the address
// bar on that page and tells the navigation pane, and the pane opens pages
// in the content frame.
var zorbelsoft_site = {
  contentFrame: "__tsq_data_pane",
  navigationFrame: "zorbelsoft_navigation",
  findPrefix: "#zorbelsoft-find=",
  textHash: "#zorbelsoft-text",
  shownLimit: 50,

  role: function () {
    if (document.getElementsByTagName("frameset").length) return "frameset";
    if (document.getElementById("zorbelsoft_query")) return "navigation";
    return "page";
  },

  // The URL without its fragment.
  bare: function (href) { return String(href).replace(/#.*$/, ""); },

  folder: function () { return this.bare(location.href).replace(/[?].*$/, "").replace(/[^\/]*$/, ""); },

  post: function (target, message) {
    try { if (target && target !== window) target.postMessage(message, "*"); } catch (e) { /* gone */ }
  },

  frame: function (name) {
    try {
      var w = window.top.frames[name];
      if (w) return w;
    } catch (e) { /* fall through */ }
    return null;
  },

  message: function (e) {
    var d = e.data;
    if (!d || typeof d !== "object" || typeof d.zorbelsoft !== "string") return;
    var role = this.role();
    if (role === "frameset") this.framesetMessage(e, d);
    else if (role === "navigation" && d.zorbelsoft === "text") zorbelsoft_snippets.arrived(e.source, d.text);
    else if (role === "navigation") this.navigationMessage(e, d);
    else if (role === "page") this.pageMessage(e, d);
  },

  // ---- frameset ----
  wanted: "",
  lastShown: "",

  // Called by the frameset page from its head, before its frames exist.
  frameset: function () {
    var site = this;
    this.siteTitle = document.title;
    document.addEventListener("DOMContentLoaded", function () { site.adaptSplit(); }, false);
    // Right after the site opens the focus is on the frameset itself.
    document.addEventListener("keydown", function (e) {
      var key = site.siteKey(e);
      if (key) { e.preventDefault(); site.keyAction(key, null); }
    }, false);
    window.addEventListener("beforeprint", function () { site.printSplit(true); }, false);
    window.addEventListener("afterprint", function () { site.printSplit(false); }, false);
    window.addEventListener("resize", function () { site.adaptSplit(); });
    var hash = location.hash.slice(1);
    if (hash) {
      // A page of the site, by its name relative to this folder: no scheme,
      // no way out of the folder.
      var decoded = hash;
      try { decoded = decodeURIComponent(hash); } catch (e) { /* as it is */ }
      var href = "";
      try { href = new URL(hash, this.folder()).href; } catch (e) { href = ""; }
      if (href && !/^[a-zA-Z][a-zA-Z0-9+.\-]*:/.test(decoded) && !/(^|[\/\\])\.\.([\/\\]|$)/.test(decoded) &&
          href.indexOf(this.folder()) === 0)
        this.wanted = this.bare(href);
    }
  },

  // Frames side by side leave a narrow window no room for either: one above
  // the other there, as set again when the window is wide.
  adaptSplit: function () {
    var set = document.getElementsByTagName("frameset")[0];
    if (!set) return;
    if (set.getAttribute("data-cols") === null) set.setAttribute("data-cols", set.getAttribute("cols") || "");
    var cols = set.getAttribute("data-cols"), narrow = window.innerWidth < 600;
    if (!cols || narrow === (set.getAttribute("data-narrow") === "1")) return;
    // Chromium lays a frameset out anew when an attribute changes its value,
    // not when it goes: both stay, the one not in use as "*".
    set.setAttribute("data-narrow", narrow ? "1" : "0");
    set.setAttribute("cols", narrow ? "*" : cols);
    set.setAttribute("rows", narrow ? "40%,60%" : "*");
  },

  // ---- keys that work in every frame ----
  // "/" the search box, F6 the other frame, Ctrl+P (outside the page) the
  // page's print; a key the frame does not keep for itself.
  siteKey: function (e) {
    var tag = e.target && e.target.nodeName, typing = tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" ||
      (e.target && e.target.isContentEditable);
    if (e.key === "F6" && !e.ctrlKey && !e.altKey && !e.metaKey) return e.shiftKey ? "F6back" : "F6";
    if ((e.ctrlKey || e.metaKey) && !e.altKey && (e.key === "p" || e.key === "P")) return "print";
    if (e.key === "/" && !typing && !e.ctrlKey && !e.altKey && !e.metaKey) return "search";
    return "";
  },

  siteTitle: "",
  savedSplit: null,

  // What the frameset does for a key pressed in it or in one of its frames
  // (from: the frame's window, null for the frameset).
  keyAction: function (key, from) {
    var nav = this.frame(this.navigationFrame), content = this.frame(this.contentFrame);
    if (key === "search") {
      this.enter(nav, "search");
    } else if (key === "F6" || key === "F6back") {
      this.enter(from === nav ? content : nav, "focus");
    } else if (key === "print") {
      this.post(content, { zorbelsoft: "print" });
    }
  },

  // Moves the focus into a frame, then asks it to put it where it belongs.
  enter: function (frame, what) {
    if (!frame) return;
    try { frame.focus(); } catch (e) { /* gone */ }
    this.post(frame, { zorbelsoft: what });
  },

  // On paper only the page: the content frame takes the whole sheet.
  printSplit: function (printing) {
    var set = document.getElementsByTagName("frameset")[0];
    if (!set) return;
    if (printing && !this.savedSplit) {
      this.savedSplit = { cols: set.getAttribute("cols"), rows: set.getAttribute("rows") };
      if (set.getAttribute("cols") !== null) set.setAttribute("cols", "0,*");
      if (set.getAttribute("rows") !== null) set.setAttribute("rows", "0,*");
    } else if (!printing && this.savedSplit) {
      var saved = this.savedSplit;
      this.savedSplit = null;
      if (saved.cols !== null) set.setAttribute("cols", saved.cols);
      if (saved.rows !== null) set.setAttribute("rows", saved.rows);
    }
  },

  // In a frame: the site's keys go to the frameset.
  listenKeys: function () {
    var site = this;
    document.addEventListener("keydown", function (e) {
      var key = site.siteKey(e);
      if (!key || (key === "print" && site.role() === "page")) return;
      if (key === "search" && site.role() === "navigation") return;  // the box's own
      e.preventDefault();
      site.post(window.parent, { zorbelsoft: "key", key: key });
    }, false);
  },

  framesetMessage: function (e, d) {
    var nav = this.frame(this.navigationFrame), content = this.frame(this.contentFrame);
    if (d.zorbelsoft === "key" && (e.source === nav || e.source === content)) {
      this.keyAction(String(d.key), e.source);
    } else if (d.zorbelsoft === "ready" && e.source === nav) {
      if (this.wanted) this.post(nav, { zorbelsoft: "open", href: this.wanted });
      else if (this.lastShown) this.post(nav, { zorbelsoft: "shown", href: this.lastShown });
      this.wanted = "";
    } else if (d.zorbelsoft === "shown" && e.source === content) {
      var href = this.bare(d.href), folder = this.folder();
      this.lastShown = href;
      var title = typeof d.title === "string" ? d.title.replace(/\s+/g, " ").trim() : "";
      document.title = title && title !== this.siteTitle ? title + " \u2013 " + this.siteTitle : this.siteTitle;
      if (href.indexOf(folder) === 0 && history.replaceState) {
        var name = href.slice(folder.length);
        try { history.replaceState(history.state, "", "#" + name); } catch (x) { /* not allowed here */ }
      }
      this.post(nav, { zorbelsoft: "shown", href: href });
    }
  },

  // ---- navigation pane ----
  byHref: null,
  currentLink: null,

  links: function () {
    if (this.byHref) return this.byHref;
    this.byHref = {};
    var all = document.links;
    for (var i = 0; i < all.length; i++) {
      if (all[i].getAttribute("target") !== this.contentFrame || this.inResults(all[i])) continue;
      var key = this.bare(all[i].href);
      (this.byHref[key] = this.byHref[key] || []).push(all[i]);
    }
    return this.byHref;
  },

  // The item links to href (an address without its fragment), in order.
  linksOf: function (href) { return this.links()[href]; },

  // The titles above the item, from the top.
  placeOf: function (doc) {
    var titles = [], parents = zorbelsoft_index.parents(), items = this.items(), guard = 0;
    for (var p = parents[doc]; p >= 0 && guard++ < 100000; p = parents[p]) titles.push(items[p].textContent);
    return titles.reverse();
  },

  // The pane's item links in order: the index names items by their place
  // here.
  itemLinks: null,
  items: function () {
    if (this.itemLinks) return this.itemLinks;
    var out = [], all = document.links;
    for (var i = 0; i < all.length; i++)
      if (all[i].getAttribute("target") === this.contentFrame && !this.inResults(all[i])) out.push(all[i]);
    return (this.itemLinks = out);
  },

  inResults: function (node) {
    for (; node; node = node.parentNode) if (node.id === "zorbelsoft_results") return true;
    return false;
  },

  // The search box works as soon as the pane's list of items is begun: on
  // the tree page from the first item on (the box stands above the tree),
  // on the outline page when the page is read.
  searchStarted: false,
  complete: false,   // whether the pane's list of items is whole
  searchPane: function () {
    var box = document.getElementById("zorbelsoft_query"), list = document.getElementById("zorbelsoft_results");
    // A page whose box comes later gets it wired at its end.
    if (this.searchStarted || !box || !list) return;
    this.searchStarted = true;
    zorbelsoft_search_box.attach(box, list);
  },

  navigation: function () {
    var site = this;
    this.searchPane();
    this.complete = true;
    zorbelsoft_search_box.listed();
    this.listenKeys();
    // The first stop of the keyboard: straight to the page (as F6 does).
    var skip = document.createElement("button");
    skip.className = "zorbelsoft-skip";
    skip.setAttribute("type", "button");
    skip.appendChild(document.createTextNode("Skip to the page"));
    skip.addEventListener("click", function (e) {
      e.preventDefault();
      site.post(window.parent, { zorbelsoft: "key", key: "F6" });
    }, false);
    document.body.insertBefore(skip, document.body.firstChild);
    document.addEventListener("click", function (e) {
      for (var n = e.target; n; n = n.parentNode) {
        if (n.nodeName === "A" && n.getAttribute("target") === site.contentFrame && !site.inResults(n)) {
          site.mark(n);
          return;
        }
      }
    }, false);
    this.post(window.parent, { zorbelsoft: "ready" });
  },

  navigationMessage: function (e, d) {
    if (e.source !== window.parent) return;
    var href = this.bare(d.href || "");
    if (d.zorbelsoft === "search") {
      var box = document.getElementById("zorbelsoft_query");
      if (box) { box.focus(); box.select(); }
    } else if (d.zorbelsoft === "focus") {
      // The tree item in the tab order (the page shown), else the first link.
      var to = document.querySelector('#zorbelsoft_tree a[tabindex="0"]') ||
        (this.currentLink && this.currentLink.offsetParent ? this.currentLink : null) || this.items()[0] ||
        document.getElementById("zorbelsoft_query");
      if (to) to.focus();
    } else if (d.zorbelsoft === "open") {
      var found = this.linksOf(href);
      if (found) {
        var content = this.frame(this.contentFrame);
        try { content.location.replace(found[0].href); } catch (x) { /* stays on the default page */ }
      }
    } else if (d.zorbelsoft === "shown") {
      this.follow(href);
    }
  },

  // The tree follows the page: the row of its item marked, its branch open,
  // the row in view. A page that several rows share keeps the row marked
  // already when it is one of them.
  follow: function (href) {
    var found = this.linksOf(href);
    if (!found) return;
    if (this.currentLink && found.indexOf(this.currentLink) >= 0) {
      this.reveal(this.currentLink);
      return;
    }
    this.mark(found[0]);
    this.reveal(found[0]);
  },

  mark: function (link) {
    this.currentLink = link;
    var row = link.parentNode;
    if (row && row.className.indexOf("zorbelsoft-row") >= 0 && window.zorbelsoft_tree) {
      if (zorbelsoft_tree.current !== row) zorbelsoft_tree.select(row);
      return;
    }
    while (row && row.nodeName !== "TR") row = row.parentNode;
    if (!row) return;
    if (this.currentRow) this.currentRow.className = this.currentRow.className.replace(/\s*\bzorbelsoft-current\b/g, "");
    this.currentRow = row;
    row.className += " zorbelsoft-current";
  },

  reveal: function (link) {
    // Every closed division above the row opened, with its control.
    for (var node = link.parentNode; node && node.id !== "zorbelsoft_tree"; node = node.parentNode) {
      if (node.nodeName !== "DIV" || node.style.display !== "none") continue;
      var row = node.previousSibling, control = row && row.querySelector && row.querySelector(".zorbelsoft-toggle");
      if (control && control.firstChild && window.zorbelsoft_tree) zorbelsoft_tree.toggle(control, control.firstChild, node.id);
      else node.style.display = "block";
    }
    var target = link.parentNode || link;
    if (target.scrollIntoView) target.scrollIntoView({ block: "nearest" });
  },

  // ---- pages ----
  page: function () {
    // Asked by the navigation pane (in a hidden frame) for its text.
    if (location.hash === this.textHash) {
      if (window.parent !== window) this.post(window.parent, { zorbelsoft: "text", text: this.readableText() });
      return;
    }
    zorbelsoft_paper.prepare();
    if (window.parent !== window) this.listenKeys();
    var words = [];
    if (location.hash.lastIndexOf(this.findPrefix, 0) === 0) {
      var text = location.hash.slice(this.findPrefix.length);
      try { text = decodeURIComponent(text); } catch (e) { /* as it is */ }
      words = zorbelsoft_words.query(text);
    }
    if (words.length) this.markWords(words);
  },

  announce: function () {
    if (this.role() !== "page" || window.parent === window || location.hash === this.textHash) return;
    var heading = document.querySelector("#zorbelsoft_headline .zorbelsoft-headtitle");
    this.post(window.parent, { zorbelsoft: "shown", href: this.bare(location.href),
      title: heading ? heading.textContent : "" });
  },

  pageMessage: function (e, d) {
    if (e.source !== window.parent) return;
    if (d.zorbelsoft === "print") {
      window.print();
    } else if (d.zorbelsoft === "focus") {
      // Where the note begins: the main part, else the headline's title.
      var to = document.querySelector("main, [role=main]") ||
        document.querySelector("#zorbelsoft_headline .zorbelsoft-headtitle") || document.body;
      if (to.getAttribute("tabindex") === null) to.setAttribute("tabindex", "-1");
      to.focus();
    }
  },

  // Marks the words found in the page's text and scrolls to the first one
  // below the headline.
  markWords: function (words) {
    var texts = [], walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, null, false);
    for (var n = walker.nextNode(); n; n = walker.nextNode()) {
      var skip = false;
      for (var p = n.parentNode; p && p !== document.body; p = p.parentNode) {
        var tag = p.nodeName;
        if (tag === "SCRIPT" || tag === "STYLE" || tag === "MARK" || (p.className && String(p.className).indexOf("zorbelsoft-mainmenu") >= 0) ||
            (p.className && String(p.className).indexOf("zorbelsoft-popup") >= 0)) { skip = true; break; }
      }
      if (!skip) texts.push(n);
    }
    var first = null, firstInNote = null;
    for (var i = 0; i < texts.length; i++) {
      var node = texts[i], value = node.nodeValue, found = zorbelsoft_words.scan(value), hit = false;
      for (var k = 0; k < found.length && !hit; k++) hit = zorbelsoft_words.matches(found[k].word, words);
      if (!hit) continue;
      var fragment = zorbelsoft_words.marked(value, words);
      var marks = fragment.querySelectorAll("mark");
      for (var m = 0; m < marks.length; m++) marks[m].className = "zorbelsoft-found";
      if (!first) first = marks[0];
      if (!firstInNote && !this.inHeadline(node)) firstInNote = marks[0];
      node.parentNode.replaceChild(fragment, node);
    }
    var target = firstInNote || first;
    if (target && target.scrollIntoView) target.scrollIntoView({ block: "center" });
  },

  // What a reader sees of the note: the page's text without the headline
  // and its menus, scripts and styles; block elements part words, inline
  // ones do not (as the export reads pages for the index); every run of
  // white space one blank. Both lists are the writer's, from the same file.
  inlineTags: "@KYX_INLINE_TAGS@",
  hiddenTags: "@KYX_HIDDEN_TAGS@",
  textLimit: 1000000,

  readableText: function () {
    var parts = [], size = 0, stack = [document.body], inline = this.inlineTags, hidden = this.hiddenTags;
    while (stack.length && size < this.textLimit) {
      var node = stack.pop();
      if (typeof node === "string") { parts.push(node); continue; }
      if (node.nodeType === 3) { parts.push(node.nodeValue); size += node.nodeValue.length; continue; }
      if (node.nodeType !== 1 || hidden[node.nodeName] || node.id === "zorbelsoft_headline") continue;
      var block = !inline[node.nodeName];
      if (block) stack.push(" ");
      for (var c = node.lastChild; c; c = c.previousSibling) stack.push(c);
      if (block) stack.push(" ");
    }
    return parts.join("").replace(/[\s\u00a0]+/g, " ").trim().slice(0, this.textLimit);
  },

  inHeadline: function (node) {
    for (; node; node = node.parentNode) if (node.id === "zorbelsoft_headline") return true;
    return false;
  },

  start: function () {
    var site = this;
    window.addEventListener("message", function (e) { site.message(e); }, false);
    window.addEventListener("pageshow", function () { site.announce(); }, false);
    var ready = function () {
      var role = site.role();
      if (role === "navigation") site.navigation();
      else if (role === "page") site.page();
    };
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", ready, false);
    else ready();
  }
};

// ---- The search box of the navigation pane ----
var zorbelsoft_search_box = {
  box: null,
  list: null,
  tree: null,      // what the results take the place of
  serial: 0,
  active: -1,

  live: null,      // the line that says the state of the search to screen readers

  attach: function (box, list) {
    if (!box || !list) return;
    this.box = box;
    this.list = list;
    // The list holds only results; what it says about them is read out
    // from a line of its own beside it.
    this.live = document.createElement("div");
    this.live.className = "zorbelsoft-spoken";
    this.live.setAttribute("role", "status");
    list.parentNode.insertBefore(this.live, list.nextSibling);
    this.tree = document.getElementById("zorbelsoft_tree") || document.getElementById("zorbelsoft_outline");
    var search = this;
    // The list of the index's parts at once, the pane's list of items before
    // the first key, then the parts.
    zorbelsoft_index.preload();
    setTimeout(function () { zorbelsoft_site.items(); }, 0);
    box.addEventListener("input", function () { search.run(box.value); }, false);
    // What was typed before the box listened.
    if (box.value) this.run(box.value);
    box.addEventListener("keydown", function (e) { search.key(e); }, false);
    // Typing anywhere in the pane goes to the box; so does "/".
    document.addEventListener("keydown", function (e) {
      if (e.target === box || e.ctrlKey || e.metaKey || e.altKey) return;
      var tag = e.target && e.target.nodeName;
      if (tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT") return;
      if (e.key === "/") {
        e.preventDefault();
        box.focus();
        box.select();
      } else if (e.key && e.key.length === 1 && e.key !== " ") {
        box.focus();
      }
    }, false);
  },

  key: function (e) {
    var links = this.list.getElementsByTagName("a");
    if (e.key === "ArrowDown" || e.key === "Down") {
      e.preventDefault();
      this.activate(Math.min(this.active + 1, links.length - 1));
    } else if (e.key === "ArrowUp" || e.key === "Up") {
      e.preventDefault();
      this.activate(Math.max(this.active - 1, 0));
    } else if (e.key === "Enter") {
      e.preventDefault();
      var link = links[this.active >= 0 ? this.active : 0];
      if (link) link.click();
    } else if (e.key === "Escape" || e.key === "Esc") {
      e.preventDefault();
      this.box.value = "";
      this.run("");
    }
  },

  activate: function (i) {
    var links = this.list.getElementsByTagName("a");
    if (this.active >= 0 && links[this.active]) {
      links[this.active].className = links[this.active].className.replace(/\s*\bzorbelsoft-active\b/g, "");
      links[this.active].setAttribute("aria-selected", "false");
    }
    this.active = i;
    if (i < 0 || !links[i]) return;
    links[i].className += " zorbelsoft-active";
    links[i].setAttribute("aria-selected", "true");
    this.box.setAttribute("aria-activedescendant", links[i].id);
    if (links[i].scrollIntoView) links[i].scrollIntoView({ block: "nearest" });
  },

  showTree: function (on) {
    if (this.tree) this.tree.style.display = on ? "" : "none";
    var tools = document.querySelector(".zorbelsoft-treetools");
    if (tools) tools.style.display = on ? "" : "none";
    this.list.style.display = on ? "none" : "block";
  },

  status: function (text) {
    var line = document.createElement("div");
    line.className = "zorbelsoft-results-status";
    line.setAttribute("aria-hidden", "true");
    line.appendChild(document.createTextNode(text));
    this.say(text);
    return line;
  },

  say: function (text) {
    if (this.live && this.live.textContent !== text) this.live.textContent = text;
  },

  run: function (query) {
    var serial = ++this.serial, search = this;
    var words = zorbelsoft_words.query(query);
    clearTimeout(this.snippetTimer);
    if (!words.length) {
      this.say("");
      while (this.list.firstChild) this.list.removeChild(this.list.firstChild);
      this.active = -1;
      this.showTree(true);
      return;
    }
    if (words.length === 1 && Array.from(words[0]).length < 2) {
      zorbelsoft_index.prefetch(words[0]);
      this.render(serial, words, null, "Type one more letter to search.");
      return;
    }
    zorbelsoft_index.find(words, function (results) {
      if (serial !== search.serial) return;
      if (!results) return search.render(serial, words, null, "This site has no search index.");
      var site = zorbelsoft_site, listed = site.items().length, docs = zorbelsoft_index.meta.docs;
      if (!site.complete) {
        // The page is still being read: results show once their items are
        // in the list; whether the list and the index agree is seen at its end.
        search.early = true;
        for (var i = 0; i < results.docs.length; i++) if (results.docs[i] >= listed) listed = -1;
        if (listed < 0 || listed > docs) return;
      } else if (listed !== docs) {
        return search.render(serial, words, null, "The search index does not belong to this list of notes.");
      }
      search.render(serial, words, results, "");
    }, function () { return serial === search.serial; });
  },

  early: false,    // whether a query was answered (or held back) before the list was whole

  // The pane's list of items is whole: a query answered before then is
  // answered again when the list and the index disagree or it was held back.
  listed: function () {
    if (!this.early || !this.box) return;
    this.early = false;
    var shown = this.list.getAttribute("data-query") === this.box.value;
    if (!shown || !zorbelsoft_index.meta || zorbelsoft_site.items().length !== zorbelsoft_index.meta.docs) this.run(this.box.value);
  },

  place: function (doc) { return zorbelsoft_site.placeOf(doc).join(" \u203a "); },

  // A stretch of the item's text around the first word found.
  snippet: function (text, words) {
    var found = zorbelsoft_words.scan(text.length > 20000 ? text.slice(0, 20000) : text), at = -1;
    for (var i = 0; i < found.length && at < 0; i++) if (zorbelsoft_words.matches(found[i].word, words)) at = found[i].start;
    if (at < 0 && text.length > 20000) {
      // Further on: where the folded text first has one of the words.
      var later = zorbelsoft_words.scan(text);
      for (var k = 0; k < later.length && at < 0; k++) if (zorbelsoft_words.matches(later[k].word, words)) at = later[k].start;
    }
    var start = at > 50 ? text.lastIndexOf(" ", at - 40) + 1 : 0;
    var piece = text.slice(start, start + 160);
    return (start > 0 ? "\u2026" : "") + piece + (start + 160 < text.length ? "\u2026" : "");
  },

  render: function (serial, words, results, message) {
    var list = this.list;
    while (list.firstChild) list.removeChild(list.firstChild);
    // What the list answers (also for whoever waits for it): the results at
    // once, their snippets when every one is in (data-snippets).
    list.setAttribute("data-query", this.box.value);
    list.removeAttribute("data-snippets");
    this.active = -1;
    this.box.removeAttribute("aria-activedescendant");
    this.showTree(false);
    if (!results) { list.appendChild(this.status(message)); return this.snippetsDone(serial); }
    if (!results.total) {
      list.appendChild(this.status("No notes hold " + (words.length > 1 ? "all of these words." : "this word.")));
      return this.snippetsDone(serial);
    }
    var count = results.total, items = zorbelsoft_site.items(), wanted = [];
    list.appendChild(this.status(count === 1 ? "1 result" : count > zorbelsoft_site.shownLimit
      ? count + " results, the first " + zorbelsoft_site.shownLimit + " shown" : count + " results"));
    var find = zorbelsoft_site.findPrefix + encodeURIComponent(words.join(" "));
    for (var i = 0; i < results.docs.length; i++) {
      var doc = results.docs[i], link = items[doc];
      if (!link) continue;
      var a = document.createElement("a");
      a.className = "zorbelsoft-result";
      a.id = "zorbelsoft_result_" + i;
      a.setAttribute("role", "option");
      a.setAttribute("href", link.getAttribute("href") + find);
      a.setAttribute("target", zorbelsoft_site.contentFrame);
      var title = document.createElement("span");
      title.className = "zorbelsoft-result-title";
      title.appendChild(zorbelsoft_words.marked(link.textContent, words));
      a.appendChild(title);
      var where = this.place(doc);
      if (where) {
        var place = document.createElement("span");
        place.className = "zorbelsoft-result-place";
        place.appendChild(document.createTextNode(where));
        a.appendChild(place);
      }
      list.appendChild(a);
      wanted.push({ doc: doc, link: link, result: a });
    }
    // The snippets once the reader stops typing: stored ones from the
    // index, the others from the pages themselves.
    var search = this;
    this.snippetTimer = setTimeout(function () { search.fillSnippets(serial, words, wanted); }, this.snippetDelay);
  },

  snippetDelay: 120,
  snippetTimer: 0,

  snippetsDone: function (serial) {
    if (serial === this.serial) this.list.setAttribute("data-snippets", this.box.value);
  },

  fillSnippets: function (serial, words, wanted) {
    var search = this, left = wanted.length + 1, index = zorbelsoft_index;
    var done = function () { if (--left === 0) search.snippetsDone(serial); };
    var show = function (w, text) {
      if (serial === search.serial && text) {
        var snippet = document.createElement("span");
        snippet.className = "zorbelsoft-result-snippet";
        snippet.appendChild(zorbelsoft_words.marked(search.snippet(text, words), words));
        w.result.appendChild(snippet);
      }
      done();
    };
    wanted.forEach(function (w) {
      if (index.listed("stored")[w.doc]) {
        index.load(index.docFile(w.doc), function () { show(w, index.stored.get(w.doc) || ""); });
      } else if (index.listed("reports")[w.doc] && zorbelsoft_snippets.asks(w.link)) {
        zorbelsoft_snippets.want(w.link.href, serial, function (text) { show(w, text); });
      } else {
        done();
      }
    });
    done();
  }
};

// ---- The text of result pages, asked of the pages themselves ----
// A page the export wrote (the index names them: never web content, whose
// scripts would run) opened with "#zorbelsoft-text" in a hidden frame of
// the pane posts its text back; the pane keeps it for every later query. Loads
// already begun are finished (never cut off); those not begun yet for an
// earlier query are dropped.
var zorbelsoft_snippets = {
  texts: new Map(),    // page URL -> its text ("" when it gave none)
  waiting: new Map(),  // page URL -> callbacks
  queue: [],       // [{href, serial}]
  workers: [],     // {frame, href, timer}
  parallel: 3,
  timeout: 5000,

  // Whether the item's page can give its text: the site's .html pages
  // carry the shared script; the page of items without one has no text.
  asks: function (link) {
    var path = zorbelsoft_site.bare(link.href).replace(/[?].*$/, "");
    return /\.html$/i.test(path) && !/\/kyx2web_absent\.html$/i.test(path);
  },

  want: function (href, serial, done) {
    href = zorbelsoft_site.bare(href);
    if (this.texts.has(href)) return done(this.texts.get(href));
    if (!this.waiting.has(href)) this.waiting.set(href, []);
    this.waiting.get(href).push({ serial: serial, done: done });
    var queued = false;
    for (var i = 0; i < this.queue.length && !queued; i++) queued = this.queue[i].href === href && this.queue[i].serial === serial;
    if (!queued && !this.loading(href)) this.queue.push({ href: href, serial: serial });
    this.next();
  },

  loading: function (href) {
    for (var i = 0; i < this.workers.length; i++) if (this.workers[i].href === href) return true;
    return false;
  },

  next: function () {
    var current = zorbelsoft_search_box.serial;
    // Pages asked for by an earlier query and not begun yet are dropped:
    // the callbacks of that query get an empty text.
    while (this.queue.length && this.queue[0].serial !== current) {
      var old = this.queue.shift();
      if (!this.loading(old.href)) this.settle(old.href, "", current);
    }
    if (!this.queue.length) return;
    var worker = null;
    for (var i = 0; i < this.workers.length && !worker; i++) if (!this.workers[i].href) worker = this.workers[i];
    if (!worker && this.workers.length < this.parallel) {
      var frame = document.createElement("iframe");
      frame.setAttribute("aria-hidden", "true");
      frame.setAttribute("tabindex", "-1");
      frame.setAttribute("title", "");
      frame.style.cssText = "position:absolute;left:-10000px;top:0;width:10px;height:10px;border:0;visibility:hidden";
      document.body.appendChild(frame);
      worker = { frame: frame, href: "", timer: 0 };
      var snippets = this;
      frame.addEventListener("load", function () {
        var w = worker;
        // The page posts its text as it loads; a page that cannot is given up.
        if (w.href) setTimeout(function () { if (w.href && w.loadedFor === w.href) snippets.finish(w, ""); }, 200);
        w.loadedFor = w.href;
      }, false);
      this.workers.push(worker);
    }
    if (!worker) return;
    var job = this.queue.shift();
    if (this.texts.has(job.href) || this.loading(job.href)) return this.next();
    worker.href = job.href;
    worker.loadedFor = "";
    var me = this, w = worker;
    w.timer = setTimeout(function () { if (w.href === job.href) me.finish(w, ""); }, this.timeout);
    try { w.frame.contentWindow.location.replace(job.href + zorbelsoft_site.textHash); } catch (e) { this.finish(w, ""); }
    this.next();
  },

  arrived: function (source, text) {
    for (var i = 0; i < this.workers.length; i++) {
      var w = this.workers[i];
      if (w.href && w.frame.contentWindow === source) return this.finish(w, typeof text === "string" ? text : "");
    }
  },

  finish: function (worker, text) {
    var href = worker.href;
    clearTimeout(worker.timer);
    worker.href = "";
    worker.loadedFor = "";
    this.texts.set(href, text);
    this.settle(href, text);
    this.next();
  },

  // Answers the callbacks waiting for the page (all, or those of other
  // queries than keep).
  settle: function (href, text, keep) {
    var callbacks = this.waiting.get(href) || [], kept = [];
    this.waiting.delete(href);
    for (var i = 0; i < callbacks.length; i++) {
      if (keep !== undefined && callbacks[i].serial === keep) kept.push(callbacks[i]);
      else callbacks[i].done(text || "");
    }
    if (kept.length) this.waiting.set(href, kept);
  }
};

// ---- Item pages on screen and on paper ----
// A page without colours of its own follows the reader's colour scheme; one
// that sets its own keeps its paper, shown as a sheet on the dark page. On
// paper the page gets its menus' lists after the note, and links leaving the
// site their address. Only classes on the html element and the sheet's
// colour are set here; the style file says what they do.
var zorbelsoft_paper = {
  scanLimit: 20000,   // elements looked at for colours of their own

  ownStyle: function (node) {
    return /(^|[^-])(color|background)/i.test(node.getAttribute("style") || "") ||
      node.hasAttribute("bgcolor") || (node.nodeName === "FONT" && node.hasAttribute("color")) ||
      (node.nodeName === "BODY" && (node.hasAttribute("text") || node.hasAttribute("background")));
  },

  // Whether the page sets a colour itself: in a style sheet of its own, in
  // an element's style or attributes, or on its paper.
  hasOwnColours: function () {
    var sheets = document.querySelectorAll("style, link[rel~=stylesheet]");
    for (var i = 0; i < sheets.length; i++) {
      var sheet = sheets[i];
      if (sheet.nodeName === "LINK") {
        if (!/(^|\/)kyx2web_shared\.css$/i.test(sheet.getAttribute("href") || "")) return true;
      } else if (/(^|[^-])(color|background)\s*:/i.test(sheet.textContent)) {
        return true;
      }
    }
    var clear = function (c) { return c === "transparent" || /rgba\(.*,\s*0\)$/.test(c); };
    if (!clear(getComputedStyle(document.documentElement).backgroundColor) ||
        !clear(getComputedStyle(document.body).backgroundColor)) return true;
    if (this.ownStyle(document.documentElement) || this.ownStyle(document.body)) return true;
    var all = document.body.getElementsByTagName("*");
    for (var k = 0; k < all.length && k < this.scanLimit; k++) {
      if (all[k].id === "zorbelsoft_headline") { k += all[k].getElementsByTagName("*").length; continue; }
      if (this.ownStyle(all[k])) return true;
    }
    return all.length > this.scanLimit;
  },

  // The colour of the page's paper: its body's, else its own html's, else white.
  paperColour: function () {
    var clear = function (c) { return c === "transparent" || /rgba\(.*,\s*0\)$/.test(c); };
    var body = getComputedStyle(document.body).backgroundColor;
    var html = getComputedStyle(document.documentElement).backgroundColor;
    return !clear(body) ? body : !clear(html) ? html : "#ffffff";
  },

  prepare: function () {
    var root = document.documentElement, site = /\bzorbelsoft-(textpage|framepage|absentpage)\b/.test(document.body.className);
    root.className += (root.className ? " " : "") + "zorbelsoft-page";
    // The site's own pages have their colours in the style file.
    if (!site) {
      if (this.hasOwnColours()) {
        root.style.setProperty("--zorbelsoft-paper", this.paperColour());
        root.className += " zorbelsoft-sheet";
      } else {
        root.className += " zorbelsoft-follow";
      }
    }
    // A converted note is the main part of its page.
    var note = document.querySelector(".zorbelsoft-rtf");
    if (note && !document.querySelector("main, [role=main]")) note.setAttribute("role", "main");
    this.printLists();
    this.printAddresses();
  },

  // The menus' lists as plain lists after the note, for paper only.
  printLists: function () {
    var lists = document.createElement("div");
    lists.className = "zorbelsoft-printlists";
    lists.setAttribute("aria-hidden", "true");
    var panels = [["spn1", "div1"], ["spn2", "div2"]];
    for (var i = 0; i < panels.length; i++) {
      var entry = document.getElementById(panels[i][0]), panel = document.getElementById(panels[i][1]);
      if (!entry || !panel) continue;
      var lines = panel.querySelectorAll(".zorbelsoft-menuitem");
      if (!lines.length) continue;
      var heading = document.createElement("h2");
      heading.appendChild(document.createTextNode(entry.textContent.replace(/\s+/g, " ").trim()));
      var list = document.createElement("ul");
      for (var k = 0; k < lines.length; k++) {
        var li = document.createElement("li");
        li.appendChild(document.createTextNode(lines[k].textContent));
        list.appendChild(li);
      }
      lists.appendChild(heading);
      lists.appendChild(list);
    }
    if (lists.firstChild) document.body.appendChild(lists);
  },

  // Links out of the site whose text is not their address print it after them.
  printAddresses: function () {
    var links = document.links;
    for (var i = 0; i < links.length && i < this.scanLimit; i++) {
      var a = links[i], href = a.getAttribute("href") || "";
      if (!/^(https?|ftp|mailto):/i.test(href) || zorbelsoft_site.inHeadline(a)) continue;
      var text = a.textContent.replace(/\s+/g, "").replace(/\/$/, ""), bare = href.replace(/^(https?:\/\/|mailto:|ftp:\/\/)/i, "").replace(/\/$/, "");
      if (text !== href.replace(/\/$/, "") && text !== bare) a.className += (a.className ? " " : "") + "zorbelsoft-printhref";
    }
  }
};

zorbelsoft_site.start();
