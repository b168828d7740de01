#!/usr/bin/env python3
"""Draws the program's icons from the background picture.

usage: scripts/make-icons.py BKGND OUT_DIR

BKGND is the background picture expanded, as mkbkgnd writes it:
  shellpack unpack data/BKGND.SHL /tmp/bkgnd && scripts/make-icons.py /tmp/bkgnd packaging/icons

Writes OUT_DIR/48x48/starvane-shell.png and OUT_DIR/256x256/starvane-shell.png:
the 80x25 screen, 8x16 pixels a cell, shrunk to the icon's width and centred
on a transparent square.  Each cell is drawn as one colour, its background
mixed with its foreground as much as its character covers the cell, so no
font is needed.  The files are committed (packaging/icons); the test
e2e.package checks that they are what this script makes of data/BKGND.SHL.
"""
import os
import struct
import sys
import zlib

COLS, ROWS = 80, 25
HEADER = 7

PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]

# How much of its cell a character covers.  Stars and the frame count for
# more than their ink, so that they still show at icon size.
COVER = {0x00: 0.0, 0x20: 0.0, 0xFF: 0.0,
         0xB0: 0.25, 0xB1: 0.5, 0xB2: 0.75, 0xDB: 1.0,
         0xDC: 0.5, 0xDD: 0.5, 0xDE: 0.5, 0xDF: 0.5,
         0xFA: 0.45, 0xF9: 0.55, 0x2A: 0.6, 0x0F: 0.75, 0xF7: 0.45,
         0xCD: 0.5, 0xBA: 0.5, 0xC9: 0.5, 0xBB: 0.5, 0xC8: 0.5, 0xBC: 0.5,
         0xB5: 0.5, 0xC6: 0.5}
LETTER_COVER = 0.35


def cell_colours(image):
    cells = []
    for i in range(COLS * ROWS):
        ch, attr = image[HEADER + 2 * i], image[HEADER + 2 * i + 1]
        fg, bg = PALETTE[attr & 0x0F], PALETTE[(attr >> 4) & 0x07]
        cover = COVER.get(ch, LETTER_COVER)
        cells.append(tuple(b + (f - b) * cover for f, b in zip(fg, bg)))
    return cells


def shrink(cells, width, height):
    """Area-weighted average of the cells under each pixel of width x height."""
    def spans(count, pixels):
        out = []
        for p in range(pixels):
            lo, hi = p * count / pixels, (p + 1) * count / pixels
            part = []
            c = int(lo)
            while c < hi and c < count:
                weight = min(hi, c + 1) - max(lo, c)
                if weight > 1e-9:
                    part.append((c, weight))
                c += 1
            out.append(part)
        return out
    xs, ys = spans(COLS, width), spans(ROWS, height)
    rows = []
    for yspan in ys:
        row = []
        for xspan in xs:
            total, acc = 0.0, [0.0, 0.0, 0.0]
            for cy, wy in yspan:
                for cx, wx in xspan:
                    w = wx * wy
                    colour = cells[cy * COLS + cx]
                    for k in range(3):
                        acc[k] += colour[k] * w
                    total += w
            row.append(tuple(int(round(a / total)) for a in acc))
        rows.append(row)
    return rows


def png(size, screen):
    top = (size - len(screen)) // 2
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        if top <= y < top + len(screen):
            for r, g, b in screen[y - top]:
                raw += bytes((r, g, b, 255))
        else:
            raw += bytes(4 * size)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-icons.py BKGND OUT_DIR")
    with open(sys.argv[1], "rb") as f:
        image = f.read()
    if len(image) < HEADER + 2 * COLS * ROWS:
        sys.exit(f"make-icons.py: {sys.argv[1]} is too short for a background picture")
    cells = cell_colours(image)
    for size in (48, 256):
        # The screen's shape: 640x400 pixels.
        screen = shrink(cells, size, size * 400 // 640)
        folder = os.path.join(sys.argv[2], f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "starvane-shell.png"), "wb") as f:
            f.write(png(size, screen))


if __name__ == "__main__":
    main()
