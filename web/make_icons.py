#!/usr/bin/env python3
"""Draws the page's icons: the logo (rawfiler/brombel.raw) on black, as big as it goes
whole-pixel into a square, in the colours of the VGA's default palette.

    web/make_icons.py PALETTE RAW OUT_DIR

PALETTE has 256 lines of "red green blue" (hosts/web/icon_palette.cpp prints them).
Writes OUT_DIR/icon-192.png and OUT_DIR/icon-512.png: indexed PNGs whose palette is
the VGA's, so every pixel is one of the game's colours.
"""

import os
import struct
import sys
import zlib

SIZES = (192, 512)  # what the web app manifest asks for
MARGIN = 0.9  # the logo keeps a tenth of the square clear around it
TRANSPARENT = 255  # the logo's see-through colour: the black background shows
BLACK = 0


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def icon(size, palette, width, height, pixels):
    scale = max(1, int(size * MARGIN) // max(width, height, 1))
    left, top = (size - width * scale) // 2, (size - height * scale) // 2
    rows = []
    for y in range(size):
        row = bytearray(size)
        ly = (y - top) // scale
        if 0 <= y - top < height * scale:
            for x in range(width * scale):
                index = pixels[ly * width + x // scale]
                row[left + x] = BLACK if index == TRANSPARENT else index
        rows.append(b"\0" + bytes(row))  # filter type 0 on every row
    header = struct.pack(">IIBBBBB", size, size, 8, 3, 0, 0, 0)  # 8-bit indexed
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"PLTE", bytes(palette)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    palette_path, raw_path, out_dir = sys.argv[1:4]
    with open(palette_path) as f:
        palette = [int(level) for line in f for level in line.split()]
    if len(palette) != 256 * 3 or not all(0 <= level <= 255 for level in palette):
        sys.exit(f"{palette_path}: expected 256 lines of three levels 0..255")
    raw = b""
    if os.path.isfile(raw_path):  # without a logo the icons are the black screen alone
        with open(raw_path, "rb") as f:
            raw = f.read()
    # The game's raw picture: its width and height in a byte each, then its pixels.
    width, height = (raw[0], raw[1]) if len(raw) >= 2 else (0, 0)
    pixels = raw[2:2 + width * height].ljust(width * height, bytes([TRANSPARENT]))
    for size in SIZES:
        with open(os.path.join(out_dir, f"icon-{size}.png"), "wb") as f:
            f.write(icon(size, palette, width, height, pixels))
    return 0


if __name__ == "__main__":
    sys.exit(main())
