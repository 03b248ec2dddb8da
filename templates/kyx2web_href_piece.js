// What a link value becomes in the tree's and the menus' href(): the one
// body both templates' href() have (the build puts it into
// kyx2web_jstree.html and kyx2web_headline.html where their
// "// @KYX_PIECE kyx2web_href_piece.js@" line stands; this header stays
// out).
// @KYX_PIECE_START@
    var v = this.text(value).replace(/[\t\n\r]/g, "");
    var scheme = /^([a-zA-Z][a-zA-Z0-9+.\-]*):/.exec(v);
    if (scheme && /^(https?|ftp|mailto|file)$/i.test(scheme[1])) return v;
    v = v.replace(/%/g, "%25").replace(/#/g, "%23").replace(/\?/g, "%3F");
    return scheme || /^[\u0000-\u0020]/.test(v) ? "./" + v : v;
