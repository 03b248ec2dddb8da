#!/usr/bin/env python3
"""Draws the small images of the exported site and writes them as GIF files.

    python3 templates/make_gifs.py            # writes the GIFs beside this script
    python3 templates/make_gifs.py --out DIR  # writes them into DIR
    python3 templates/make_gifs.py --preview DIR
                                              # also writes 12x enlarged PNGs to look at

Only the standard library is used. The GIFs are GIF89a with a global colour table,
one transparent colour and LZW-compressed pixel data written by the encoder below;
the files are checked in, so the build does not need Python. The drawing is
deterministic: running the script again gives byte-identical files.

Images:
  plus.gif, minus.gif   11x11 boxed expand/collapse controls of the navigation tree
  itemlinks.gif         16x16 icon of the "Related Items" menu (two chain links)
  attachments.gif       16x16 icon of the "Attachments" menu (a paper clip)
  kyxedit16.gif         16x16 application icon (an outline on a rounded tile)
"""

import argparse
import math
import os
import struct
import zlib

# ---------------------------------------------------------------------------
# GIF writing


def lzw_compress(indices, min_code_size):
    """GIF-flavoured LZW: variable code width, LSB-first bit packing.

    Starts with a clear code, emits a clear code (and starts over) when the
    12-bit table is full, ends with the end-of-information code.
    """
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    acc = 0  # bit accumulator
    nbits = 0

    def emit(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def fresh_table():
        return {(i,): i for i in range(clear)}

    table = fresh_table()
    next_code = end + 1
    width = min_code_size + 1
    emit(clear, width)
    prefix = ()
    for pixel in indices:
        candidate = prefix + (pixel,)
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix], width)
        table[candidate] = next_code
        # The decoder adds each entry one code later than we do, so the width
        # grows once the entry numbered 2**width exists here.
        if next_code == (1 << width) and width < 12:
            width += 1
        next_code += 1
        if next_code == 4096:
            emit(clear, width)
            table = fresh_table()
            next_code = end + 1
            width = min_code_size + 1
        prefix = (pixel,)
    if prefix:
        emit(table[prefix], width)
    emit(end, width)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif_bytes(width, height, palette, pixels, transparent=None):
    """A one-frame GIF89a. palette: list of (r, g, b); pixels: row-major indices."""
    if len(pixels) != width * height:
        raise ValueError("pixel count does not match the size")
    if not palette or max(pixels) >= len(palette):
        raise ValueError("pixel index outside the palette")
    bits = 1
    while (1 << bits) < len(palette):
        bits += 1
    table = list(palette) + [(0, 0, 0)] * ((1 << bits) - len(palette))
    data = bytearray(b"GIF89a")
    # Logical screen: global table present, 8-bit colour resolution.
    data += struct.pack("<HHBBB", width, height, 0x80 | 0x70 | (bits - 1), 0, 0)
    for r, g, b in table:
        data += bytes((r, g, b))
    if transparent is not None:
        # Graphic control extension: no disposal, no delay, transparent index.
        data += bytes((0x21, 0xF9, 4, 0x01, 0, 0, transparent, 0))
    data += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
    min_code_size = max(2, bits)
    data.append(min_code_size)
    stream = lzw_compress(pixels, min_code_size)
    for start in range(0, len(stream), 255):
        block = stream[start:start + 255]
        data.append(len(block))
        data += block
    data.append(0)  # end of image data
    data.append(0x3B)  # trailer
    return bytes(data)


def png_bytes(width, height, rgba_rows):
    """A plain RGBA PNG, used only for the enlarged previews."""
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------------------
# Drawing helpers: shapes are signed-distance functions, sampled 4x4 per pixel;
# the coverage picks one of a few pre-blended shades (GIF has only on/off
# transparency, so edges are blended against a light page background).

SAMPLES = 4
BACKGROUND = (255, 255, 255)


def mix(colour, background, amount):
    return tuple(int(round(c * amount + b * (1 - amount)))
                 for c, b in zip(colour, background))


def seg_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return math.hypot(qx, qy)


def rounded_box_distance(px, py, x0, y0, x1, y1, radius):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - radius


def coverage(size, inside):
    """Fraction of each pixel's samples for which inside(x, y) holds."""
    grid = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    if inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES):
                        hits += 1
            row.append(hits / (SAMPLES * SAMPLES))
        grid.append(row)
    return grid


def stroke_icon(size, colour, strokes, thickness):
    """Palette and pixels for an icon made of line segments and arcs.

    strokes: list of ("seg", ax, ay, bx, by) and ("arc", cx, cy, r, a0, a1),
    angles in degrees, counter-clockwise in screen coordinates (y down).
    """
    pieces = []
    for stroke in strokes:
        if stroke[0] == "seg":
            pieces.append(stroke[1:])
        else:
            _, cx, cy, r, a0, a1 = stroke
            steps = max(4, int(abs(a1 - a0) / 10))
            points = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
                       cy - r * math.sin(math.radians(a0 + (a1 - a0) * i / steps)))
                      for i in range(steps + 1)]
            pieces.extend((p[0], p[1], q[0], q[1]) for p, q in zip(points, points[1:]))
    half = thickness / 2

    def inside(x, y):
        return any(seg_distance(x, y, *p) <= half for p in pieces)

    return shaded(size, colour, coverage(size, inside))


def shaded(size, colour, grid, shades=(0.35, 0.6, 0.85, 1.0)):
    palette = [BACKGROUND] + [mix(colour, BACKGROUND, s) for s in shades]
    pixels = []
    for row in grid:
        for amount in row:
            if amount < 0.18:
                pixels.append(0)
            else:
                best = min(range(len(shades)), key=lambda i: abs(shades[i] - amount))
                pixels.append(best + 1)
    return palette, pixels


def rotate(points, angle, cx, cy):
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c)
            for x, y in points]


# ---------------------------------------------------------------------------
# The images


def tree_box(sign):
    """11x11 rounded box with a plus or a minus, drawn pixel by pixel."""
    border, fill, shade, mark = (0x98, 0xA3, 0xB3), (0xFF, 0xFF, 0xFF), (0xEE, 0xF1, 0xF5), (0x33, 0x41, 0x55)
    palette = [BACKGROUND, border, fill, shade, mark]
    size = 11
    pixels = []
    for y in range(size):
        for x in range(size):
            edge_x, edge_y = x in (0, size - 1), y in (0, size - 1)
            if edge_x and edge_y:
                pixels.append(0)  # rounded corner: transparent
            elif edge_x or edge_y:
                pixels.append(1)
            elif (y == 5 and 3 <= x <= 7) or (sign == "+" and x == 5 and 3 <= y <= 7):
                pixels.append(4)
            else:
                pixels.append(3 if y >= 7 else 2)  # a faint lower shade
    return size, palette, pixels


def item_links_icon():
    """Two interlocked chain links, drawn at 45 degrees."""
    def link(cx, cy):
        # A stadium outline: two half circles joined by straight sides.
        r, half = 2.5, 1.7
        return [("seg", cx - half, cy - r, cx + half, cy - r),
                ("seg", cx - half, cy + r, cx + half, cy + r),
                ("arc", cx + half, cy, r, -90, 90),
                ("arc", cx - half, cy, r, 90, 270)]
    strokes = []
    for stroke in link(4.9, 8.0) + link(11.1, 8.0):
        strokes.append(stroke)
    # Rotate the geometry: segments by their end points, arcs by their centres
    # and angles.
    rotated = []
    for stroke in strokes:
        if stroke[0] == "seg":
            (ax, ay), (bx, by) = rotate([stroke[1:3], stroke[3:5]], -45, 8, 8)
            rotated.append(("seg", ax, ay, bx, by))
        else:
            _, cx, cy, r, a0, a1 = stroke
            (ncx, ncy), = rotate([(cx, cy)], -45, 8, 8)
            rotated.append(("arc", ncx, ncy, r, a0 + 45, a1 + 45))
    palette, pixels = stroke_icon(16, (0x25, 0x63, 0xEB), rotated, 1.45)
    return 16, palette, pixels


def attachments_icon():
    """A paper clip, tilted."""
    # Upright clip in a 16x16 box, then tilted by 35 degrees about the centre.
    left, right, middle = 4.6, 10.4, 7.5
    strokes_up = [
        ("seg", left, 3.2, left, 11.2),                              # outer wire, free top end
        ("arc", (left + right) / 2, 11.2, (right - left) / 2, 180, 360),  # bottom bend
        ("seg", right, 11.2, right, 4.2),                            # right wire
        ("arc", (right + middle) / 2, 4.2, (right - middle) / 2, 0, 180),  # top bend
        ("seg", middle, 4.2, middle, 9.6),                           # inner wire, free end
    ]
    tilted = []
    for stroke in strokes_up:
        if stroke[0] == "seg":
            (ax, ay), (bx, by) = rotate([stroke[1:3], stroke[3:5]], 35, 7.6, 8)
            tilted.append(("seg", ax, ay, bx, by))
        else:
            _, cx, cy, r, a0, a1 = stroke
            (ncx, ncy), = rotate([(cx, cy)], 35, 7.6, 8)
            tilted.append(("arc", ncx, ncy, r, a0 - 35, a1 - 35))
    palette, pixels = stroke_icon(16, (0x47, 0x55, 0x69), tilted, 1.35)
    return 16, palette, pixels


def app_icon():
    """A rounded teal tile with a small white outline (bullets and lines)."""
    tile_top, tile_bottom = (0x14, 0xB8, 0xA6), (0x0F, 0x76, 0x6E)
    white = (0xFF, 0xFF, 0xFF)
    # Each row: bullet column, row (the bullet and the line cover the two pixel
    # rows above it), line start and end; all on pixel edges, so they stay crisp.
    rows = [(3, 5, 6, 13),
            (5, 9, 8, 13),
            (5, 13, 8, 11)]
    palette = [BACKGROUND]
    index = {}

    def colour_index(rgb):
        if rgb not in index:
            index[rgb] = len(palette)
            palette.append(rgb)
        return index[rgb]

    size = 16
    tile = coverage(size, lambda x, y: rounded_box_distance(x, y, 0.5, 0.5, 15.5, 15.5, 3.2) <= 0)

    def bullet(x, y):
        return any(bx <= x < bx + 2 and by - 2 <= y < by for bx, by, _, _ in rows)

    def line(x, y):
        return any(l0 <= x < l1 and by - 2 <= y < by for _, by, l0, l1 in rows)

    bullets = coverage(size, bullet)
    lines = coverage(size, line)
    pixels = []
    for y in range(size):
        # Quantise the vertical gradient to four bands, to keep the palette small.
        band = min(3, y * 4 // size)
        base = mix(tile_bottom, tile_top, band / 3)
        for x in range(size):
            t = tile[y][x]
            if t < 0.25:
                pixels.append(0)
                continue
            colour = base if t > 0.75 else mix(base, BACKGROUND, 0.55)
            if bullets[y][x] > 0.5:
                colour = white
            elif lines[y][x] > 0.5:
                colour = mix(white, colour, 0.78)
            pixels.append(colour_index(colour))
    return size, palette, pixels


IMAGES = {
    "plus.gif": lambda: tree_box("+"),
    "minus.gif": lambda: tree_box("-"),
    "itemlinks.gif": item_links_icon,
    "attachments.gif": attachments_icon,
    "kyxedit16.gif": app_icon,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=here, help="folder for the GIF files")
    parser.add_argument("--preview", help="folder for enlarged PNG previews")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, draw in IMAGES.items():
        size, palette, pixels = draw()
        if len(palette) > 256:
            raise SystemExit(name + ": too many colours")
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(gif_bytes(size, size, palette, pixels, transparent=0))
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            scale = 12
            rows = []
            for y in range(size * scale):
                row = []
                for x in range(size * scale):
                    i = pixels[(y // scale) * size + x // scale]
                    if i == 0:  # transparent: a checkerboard
                        g = 0xDD if ((x // 6) + (y // 6)) % 2 else 0xF6
                        row += [g, g, g, 255]
                    else:
                        row += list(palette[i]) + [255]
                rows.append(row)
            with open(os.path.join(args.preview, name[:-4] + ".png"), "wb") as f:
                f.write(png_bytes(size * scale, size * scale, rows))
        print("wrote", name, "%dx%d, %d colours" % (size, size, len(palette)))


if __name__ == "__main__":
    main()
