// What the shared pages add to the navigation tree's and the headline menus'
// functions: the search of the navigation pane, and what lets the frameset,
// the pane and the pages work together (the address follows the page, the
// tree follows the page, deep links). The build puts this after the scripts of
// kyx2web_jstree.html and kyx2web_headline.html to make kyx2web_shared.js, one
// file for every page of the site; a function defined here again takes the
// place of the one above. Every value is put into a page as text or as an
// attribute value through the DOM, never as markup.

// ---- Words: folded as the export folds them when it writes the index ----
// Lower case, accents off ("Zürich" is "zurich"), "ß" "ss", "æ" "ae". The
// export's writer (webgen/searchindex.cc) has the same table and rules; the
// two must change together.
var zorbelsoft_words = {
  // U+00C0..U+017F, one entry each.
  latin: ("a|a|a|a|a|a|ae|c|e|e|e|e|i|i|i|i|d|n|o|o|o|o|o||o|u|u|u|u|y|th|ss|" +
    "a|a|a|a|a|a|ae|c|e|e|e|e|i|i|i|i|d|n|o|o|o|o|o||o|u|u|u|u|y|th|y|" +
    "a|a|a|a|a|a|c|c|c|c|c|c|c|c|d|d|d|d|e|e|e|e|e|e|e|e|e|e|g|g|g|g|g|g|g|g|h|h|h|h|" +
    "i|i|i|i|i|i|i|i|i|i|ij|ij|j|j|k|k|k|l|l|l|l|l|l|l|l|" +
    "l|l|l|n|n|n|n|n|n|n|n|n|o|o|o|o|o|o|oe|oe|r|r|r|r|r|r|s|s|s|s|s|s|s|s|t|t|t|t|t|t|" +
    "u|u|u|u|u|u|u|u|u|u|u|u|w|w|y|y|y|z|z|z|z|z|z|s").split("|"),
  longest: 32,

  isWordChar: function (c) {
    if (c < 0x80) return (c >= 48 && c <= 57) || (c >= 97 && c <= 122) || (c >= 65 && c <= 90);
    if (c === 0xAA || c === 0xB5 || c === 0xBA) return true;
    if (c < 0xC0 || c === 0xD7 || c === 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    if (c >= 0xFE30 && c <= 0xFE4F) return false;
    if (c >= 0xFF00 && c <= 0xFF20) return false;
    if (c === 0xFEFF || c >= 0xFFF0) return c >= 0x10000;
    return true;
  },

  foldChar: function (c) {
    if (c >= 65 && c <= 90) return String.fromCharCode(c + 32);
    if (c >= 0xC0 && c <= 0x17F) return this.latin[c - 0xC0];
    if (c >= 0x300 && c <= 0x36F) return "";
    if (c >= 0x410 && c <= 0x42F) return String.fromCharCode(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return String.fromCharCode(c + 0x50);
    if (c >= 0x391 && c <= 0x3A9 && c !== 0x3A2) return String.fromCharCode(c + 0x20);
    return String.fromCodePoint(c);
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
    var seen = {}, out = [];
    var words = this.scan(String(text).normalize ? String(text).normalize("NFC") : text);
    for (var i = 0; i < words.length; i++) {
      if (!seen[words[i].word]) out.push(words[i].word);
      seen[words[i].word] = true;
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
// Each file of the index calls zorbelsoft_search_data once.
var zorbelsoft_index = {
  meta: null,      // {docs, block, keys: {key: true}}
  terms: {},       // key -> [[term, postings], ...]
  docs: {},        // block number -> [{title, page, parent, excerpt}]
  files: {},       // file name -> "loading" | "done"
  waiting: {},     // file name -> callbacks
  lastDigits: "0123456789abcdefghijklmnopqrstuv",
  moreDigits: "ABCDEFGHIJKLMNOPQRSTUVWXYZwxyz!$",
  digitValue: null,

  keyFile: function (key) {
    var name = "";
    Array.from(key).forEach(function (ch) {
      var c = ch.codePointAt(0);
      name += (c >= 97 && c <= 122) || (c >= 48 && c <= 57) ? ch : "_" + c.toString(16) + "_";
    });
    return "kyx2web_st_" + name + ".js";
  },

  keyOf: function (word) { return Array.from(word).slice(0, 2).join(""); },

  // Loads file once; done runs when its data is in (or it failed).
  load: function (file, done) {
    if (this.files[file] === "done") return done();
    (this.waiting[file] = this.waiting[file] || []).push(done);
    if (this.files[file] === "loading") return;
    this.files[file] = "loading";
    var index = this;
    var script = document.createElement("script");
    var finish = function () {
      index.files[file] = "done";
      var callbacks = index.waiting[file] || [];
      delete index.waiting[file];
      if (script.parentNode) script.parentNode.removeChild(script);
      for (var i = 0; i < callbacks.length; i++) callbacks[i]();
    };
    script.onload = finish;
    script.onerror = finish;
    script.src = file;
    document.head.appendChild(script);
  },

  loadAll: function (files, done) {
    var left = files.length;
    if (!left) return done();
    for (var i = 0; i < files.length; i++) this.load(files[i], function () { if (--left === 0) done(); });
  },

  data: function (kind, key, text) {
    kind = String(kind);
    text = String(text);
    var lines = text.split("\n");
    if (kind === "m") {
      var parts = text.split("\t"), keys = {};
      (parts[2] || "").split(" ").forEach(function (k) { if (k) keys[k] = true; });
      this.meta = { docs: parseInt(parts[0], 10) || 0, block: parseInt(parts[1], 10) || 1, keys: keys };
    } else if (kind === "t") {
      var terms = [];
      for (var i = 0; i < lines.length; i++) {
        var tab = lines[i].indexOf("\t");
        if (tab > 0) terms.push([lines[i].slice(0, tab), lines[i].slice(tab + 1)]);
      }
      this.terms[String(key)] = terms;
    } else if (kind === "d") {
      var docs = [];
      for (var j = 0; j < lines.length; j++) {
        if (!lines[j]) continue;
        var f = lines[j].split("\t");
        docs.push({ title: f[0] || "", page: f[1] || "", parent: f[2] === "" || f[2] === undefined ? -1 : parseInt(f[2], 10), excerpt: f[3] || "" });
      }
      this.docs[String(key)] = docs;
    }
  },

  // Calls each(doc, weight, firstPosition) for every posting of the string.
  postings: function (text, each) {
    if (!this.digitValue) {
      this.digitValue = {};
      for (var d = 0; d < 32; d++) {
        this.digitValue[this.lastDigits.charCodeAt(d)] = d;
        this.digitValue[this.moreDigits.charCodeAt(d)] = d + 32;
      }
    }
    var values = this.digitValue, n = 0, field = 0, doc = 0, weight = 0;
    for (var i = 0; i < text.length; i++) {
      var v = values[text.charCodeAt(i)];
      if (v === undefined) return;
      if (v >= 32) { n = n * 32 + (v - 32); continue; }
      n = n * 32 + v;
      if (field === 0) doc += n;
      else if (field === 1) weight = n;
      else each(doc, weight, n);
      field = (field + 1) % 3;
      n = 0;
    }
  },

  doc: function (id) {
    var block = this.docs[String(Math.floor(id / this.meta.block))];
    return block ? block[id % this.meta.block] : null;
  },

  docFile: function (id) { return "kyx2web_sd_" + Math.floor(id / this.meta.block) + ".js"; },

  // Loads the item table's parts for ids and their parents, then done().
  loadDocs: function (ids, done) {
    var index = this, files = {}, list = [];
    var visit = function (id) {
      while (id >= 0) {
        var d = index.doc(id);
        if (!d) {
          var f = index.docFile(id);
          if (!files[f]) { files[f] = true; list.push(f); }
          return;
        }
        id = d.parent;
      }
    };
    ids.forEach(visit);
    if (!list.length) return done();
    this.loadAll(list, function () { index.loadDocs(ids, done); });
  },

  // The ids of the items that hold every word (as a word's start), best
  // first: title hits above text hits, then more hits, then closer ones.
  find: function (words, done) {
    var index = this;
    this.load("kyx2web_search.js", function () {
      if (!index.meta) return done(null);
      var files = [], keys = [];
      for (var i = 0; i < words.length; i++) {
        var key = index.keyOf(words[i]);
        if (!index.meta.keys[key]) return done({ total: 0, docs: [] });
        keys.push(key);
        files.push(index.keyFile(key));
      }
      index.loadAll(files, function () { done(index.rank(words, keys, zorbelsoft_site.shownLimit)); });
    });
  },

  // At most limit ids, best first, and how many items hold every word. The
  // order is one number per item (title words, hits, closeness, id), so that
  // one numeric sort ranks any number of them.
  rank: function (words, keys, limit) {
    var n = this.meta.docs, lists = [];
    for (var w = 0; w < words.length; w++) {
      var word = words[w], terms = this.terms[keys[w]] || [];
      var hit = { docs: [], count: new Int32Array(n), title: new Uint8Array(n), position: new Int32Array(n), seen: new Uint8Array(n) };
      var exact = Array.from(word).length < 2;
      var add = function (doc, weight, position) {
        if (doc >= n) return;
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
      for (var t = 0; t < terms.length; t++) {
        var term = terms[t][0];
        if (exact ? term !== word : term.lastIndexOf(word, 0) !== 0) continue;
        this.postings(terms[t][1], add);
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
    else if (role === "navigation") this.navigationMessage(e, d);
  },

  // ---- frameset ----
  wanted: "",
  lastShown: "",

  // Called by the frameset page from its head, before its frames exist.
  frameset: function () {
    var site = this;
    document.addEventListener("DOMContentLoaded", function () { site.adaptSplit(); }, false);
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

  framesetMessage: function (e, d) {
    var nav = this.frame(this.navigationFrame), content = this.frame(this.contentFrame);
    if (d.zorbelsoft === "ready" && e.source === nav) {
      if (this.wanted) this.post(nav, { zorbelsoft: "open", href: this.wanted });
      else if (this.lastShown) this.post(nav, { zorbelsoft: "shown", href: this.lastShown });
      this.wanted = "";
    } else if (d.zorbelsoft === "shown" && e.source === content) {
      var href = this.bare(d.href), folder = this.folder();
      this.lastShown = href;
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

  inResults: function (node) {
    for (; node; node = node.parentNode) if (node.id === "zorbelsoft_results") return true;
    return false;
  },

  navigation: function () {
    var site = this;
    zorbelsoft_search_box.attach(document.getElementById("zorbelsoft_query"),
      document.getElementById("zorbelsoft_results"));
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
    if (d.zorbelsoft === "open") {
      var found = this.links()[href];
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
    var found = this.links()[href];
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
    var words = [];
    if (location.hash.lastIndexOf(this.findPrefix, 0) === 0) {
      var text = location.hash.slice(this.findPrefix.length);
      try { text = decodeURIComponent(text); } catch (e) { /* as it is */ }
      words = zorbelsoft_words.query(text);
    }
    if (words.length) this.markWords(words);
  },

  announce: function () {
    if (this.role() !== "page" || window.parent === window) return;
    this.post(window.parent, { zorbelsoft: "shown", href: this.bare(location.href) });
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

  attach: function (box, list) {
    if (!box || !list) return;
    this.box = box;
    this.list = list;
    this.tree = document.getElementById("zorbelsoft_tree") || document.getElementById("zorbelsoft_outline");
    var search = this;
    // The list of the index's parts, before the first key.
    setTimeout(function () { zorbelsoft_index.load("kyx2web_search.js", function () {}); }, 0);
    box.addEventListener("input", function () { search.run(box.value); }, false);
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
    this.list.style.display = on ? "none" : "block";
  },

  status: function (text) {
    var line = document.createElement("div");
    line.className = "zorbelsoft-results-status";
    line.setAttribute("role", "status");
    line.appendChild(document.createTextNode(text));
    return line;
  },

  run: function (query) {
    var serial = ++this.serial, search = this;
    var words = zorbelsoft_words.query(query);
    if (!words.length) {
      while (this.list.firstChild) this.list.removeChild(this.list.firstChild);
      this.active = -1;
      this.showTree(true);
      return;
    }
    if (words.length === 1 && Array.from(words[0]).length < 2) {
      this.render(serial, words, null, "Type one more letter to search.");
      return;
    }
    zorbelsoft_index.find(words, function (results) {
      if (serial !== search.serial) return;
      if (!results) return search.render(serial, words, null, "This site has no search index.");
      zorbelsoft_index.loadDocs(results.docs, function () {
        if (serial === search.serial) search.render(serial, words, results, "");
      });
    });
  },

  place: function (doc) {
    var titles = [], d = zorbelsoft_index.doc(doc), guard = 0;
    while (d && d.parent >= 0 && guard++ < 1000) {
      d = zorbelsoft_index.doc(d.parent);
      if (d) titles.unshift(d.title);
    }
    return titles.join(" \u203a ");
  },

  // A stretch of the item's text around the first word found.
  snippet: function (text, words) {
    var found = zorbelsoft_words.scan(text), at = -1;
    for (var i = 0; i < found.length && at < 0; i++) if (zorbelsoft_words.matches(found[i].word, words)) at = found[i].start;
    var start = at > 50 ? text.lastIndexOf(" ", at - 40) + 1 : 0;
    var piece = text.slice(start, start + 160);
    return (start > 0 ? "\u2026" : "") + piece + (start + 160 < text.length ? "\u2026" : "");
  },

  render: function (serial, words, results, message) {
    var list = this.list;
    while (list.firstChild) list.removeChild(list.firstChild);
    // What the list answers (also for whoever waits for it).
    list.setAttribute("data-query", this.box.value);
    this.active = -1;
    this.box.removeAttribute("aria-activedescendant");
    this.showTree(false);
    if (!results) { list.appendChild(this.status(message)); return; }
    if (!results.total) { list.appendChild(this.status("No notes hold " + (words.length > 1 ? "all of these words." : "this word."))); return; }
    var count = results.total;
    list.appendChild(this.status(count === 1 ? "1 result" : count > zorbelsoft_site.shownLimit
      ? count + " results, the first " + zorbelsoft_site.shownLimit + " shown" : count + " results"));
    var find = zorbelsoft_site.findPrefix + encodeURIComponent(words.join(" "));
    for (var i = 0; i < results.docs.length; i++) {
      var d = zorbelsoft_index.doc(results.docs[i]);
      if (!d) continue;
      var a = document.createElement("a");
      a.className = "zorbelsoft-result";
      a.id = "zorbelsoft_result_" + i;
      a.setAttribute("role", "option");
      a.setAttribute("href", zorbelsoft_tree.href(d.page) + find);
      a.setAttribute("target", zorbelsoft_site.contentFrame);
      var title = document.createElement("span");
      title.className = "zorbelsoft-result-title";
      title.appendChild(zorbelsoft_words.marked(d.title, words));
      a.appendChild(title);
      var where = this.place(results.docs[i]);
      if (where) {
        var place = document.createElement("span");
        place.className = "zorbelsoft-result-place";
        place.appendChild(document.createTextNode(where));
        a.appendChild(place);
      }
      if (d.excerpt) {
        var snippet = document.createElement("span");
        snippet.className = "zorbelsoft-result-snippet";
        snippet.appendChild(zorbelsoft_words.marked(this.snippet(d.excerpt, words), words));
        a.appendChild(snippet);
      }
      list.appendChild(a);
    }
  }
};

zorbelsoft_site.start();
