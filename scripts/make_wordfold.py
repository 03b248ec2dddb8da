#!/usr/bin/env python3
"""Writes webgen/wordfold.txt, the one table of word characters and their
folded form that the search index's writer (C++) and the pane's script are
both built from. Run once when the rules below change; the build reads the
committed file, not this script.

Rules: a word character is a letter, digit or combining mark (general
category L, N, Mn or Mc; not the variation selectors, which choose how an
emoji looks). A word character folds to: its canonical decomposition, without the
combining marks that carry an accent (nonspacing marks of a nonzero
combining class, but not the viramas, which join consonants, nor the kana
voicing marks, which make another syllable: "が" stays), then case
folded (full folding, so "ß" is "ss"); then the letters that have no
decomposition but are read as a base letter with a stroke or as two letters
("ł" "l", "ø" "o", "æ" "ae", the dotless "ı" "i", ...). Repeated until
nothing changes. Hangul syllables stay as they are (their decomposition
removes nothing and would only lengthen the index).

    python3 scripts/make_wordfold.py [OUTPUT]
"""
import sys
import unicodedata as ud

SPECIAL = {'ı': 'i', 'ł': 'l', 'ø': 'o', 'đ': 'd', 'ð': 'd', 'þ': 'th', 'æ': 'ae', 'œ': 'oe',
           'ħ': 'h', 'ŧ': 't', 'ĸ': 'k', 'ŀ': 'l', 'ĳ': 'ij', 'ŉ': 'n', 'ƀ': 'b', 'ɨ': 'i'}


def is_word(ch):
    # Variation selectors and enclosing marks belong to the symbol before
    # them (an emoji's presentation, a keycap), not to a word.
    category = ud.category(ch)
    if 0xFE00 <= ord(ch) <= 0xFE0F or 0xE0100 <= ord(ch) <= 0xE01EF:
        return False
    return category[0] in 'LN' or category in ('Mn', 'Mc')


def is_accent(ch):
    # Viramas (class 9) join consonants and the kana voicing marks (class 8)
    # make another syllable: neither is an accent.
    return ud.category(ch) == 'Mn' and ud.combining(ch) not in (0, 8, 9)


def one_step(text):
    text = ud.normalize('NFD', text)
    text = ''.join(c for c in text if not is_accent(c)).casefold()
    return ''.join(SPECIAL.get(c, c) for c in text)


def fold(ch):
    if 0xAC00 <= ord(ch) <= 0xD7A3:
        return ch
    text = ch
    for _ in range(8):
        folded = one_step(text)
        if folded == text:
            return text
        text = folded
    raise SystemExit('U+%04X does not settle' % ord(ch))


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else 'webgen/wordfold.txt'
    chars = [chr(c) for c in range(0x110000) if not 0xD800 <= c <= 0xDFFF]
    words = [c for c in chars if is_word(c)]
    folds = {}
    for c in words:
        f = fold(c)
        if any(not is_word(x) for x in f):
            raise SystemExit('U+%04X folds to a character that is no word character' % ord(c))
        if f != c:
            folds[ord(c)] = f
    for cp, f in folds.items():
        if ''.join(fold(x) for x in f) != f:
            raise SystemExit('U+%04X: its fold folds again' % cp)
        if len(f) > 3:
            raise SystemExit('U+%04X folds to more than three characters' % cp)

    lines = ['# Word characters and their folded form, for the search index and the pane.',
             '# Made by scripts/make_wordfold.py from the Unicode data of Python %s (Unicode %s);'
             % (sys.version.split()[0], ud.unidata_version),
             '# read by cmake/wordfold.cmake. Code points in hexadecimal.',
             '#   W first last         word characters: first..last',
             '#   R first count delta  first, first+2, ... (count of them, every second one)',
             '#   S first count delta  first, first+1, ... fold to themselves plus delta',
             '#   D first count        first, first+1, ... fold to nothing (accents)',
             '#   M cp folded...       cp folds to the characters after it']
    # Word character ranges.
    start = prev = None
    for c in words:
        cp = ord(c)
        if prev is not None and cp == prev + 1:
            prev = cp
            continue
        if start is not None:
            lines.append('W %X %X' % (start, prev))
        start = prev = cp
    lines.append('W %X %X' % (start, prev))
    # Folds, as runs where they share a step and a distance.
    cps = sorted(folds)
    done = set()
    for cp in cps:
        if cp in done:
            continue
        f = folds[cp]
        if f == '':
            n = 0
            while folds.get(cp + n) == '':
                done.add(cp + n)
                n += 1
            lines.append('D %X %X' % (cp, n))
            continue
        if len(f) == 1:
            delta = ord(f) - cp
            best = None
            for step, kind in ((1, 'S'), (2, 'R')):
                n = 0
                while (cp + n * step) not in done and len(folds.get(cp + n * step, '')) == 1 and \
                        ord(folds[cp + n * step]) - (cp + n * step) == delta:
                    n += 1
                if best is None or n > best[0]:
                    best = (n, step, kind)
            n, step, kind = best
            if n > 1:
                for i in range(n):
                    done.add(cp + i * step)
                lines.append('%s %X %X %d' % (kind, cp, n, delta))
                continue
        done.add(cp)
        lines.append('M %X %s' % (cp, ' '.join('%X' % ord(x) for x in f)))
    with open(out_path, 'w', encoding='ascii') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
