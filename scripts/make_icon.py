#!/usr/bin/env python3
"""Writes res/Quellmar.ico: a staircase of pastel blocks, 32x32 and 16x16, 8 bpp.

Standard library only and deterministic, so the committed icon can be rebuilt
byte for byte: python3 scripts/make_icon.py [output.ico]
"""

import os
import struct
import sys

# Palette indices. Index 0 must be black: Windows XORs it under the mask.
CLEAR, WHITE, BLUE, GREEN, ORANGE = range(5)
PALETTE = [
    (0, 0, 0),        # under transparent pixels
    (255, 255, 255),  # separator lines
    (150, 198, 242),  # pastel blue
    (160, 222, 160),  # pastel green
    (255, 196, 140),  # pastel orange
]
BLOCK_COLOURS = (BLUE, GREEN, ORANGE)


def draw(size, steps, pitch, closed):
    """Returns rows top-down of palette indices, None where transparent.

    Column c is c + 1 blocks high, blocks pitch pixels apart. Each block
    whitens its left and top edge, which also traces the stepped outline; when
    closed it whitens its right and bottom edge too (16 = 3 * 5 + 1 fits).
    """
    span = pitch + 1 if closed else pitch
    rows = [[None] * size for _ in range(size)]
    blocks = []
    for c in range(steps):
        for r in range(c + 1):
            x0 = c * pitch
            y0 = size - (r + 1) * pitch - (1 if closed else 0)
            # Colouring by c + r makes blocks that share an edge differ.
            blocks.append((x0, y0, BLOCK_COLOURS[(c + r) % 3]))
    for x0, y0, colour in blocks:
        for y in range(y0, y0 + span):
            for x in range(x0, x0 + span):
                rows[y][x] = colour
    for x0, y0, _ in blocks:
        for i in range(span):
            rows[y0][x0 + i] = WHITE
            rows[y0 + i][x0] = WHITE
            if closed:
                rows[y0 + span - 1][x0 + i] = WHITE
                rows[y0 + i][x0 + span - 1] = WHITE
    return rows


def bitmap(rows):
    """BITMAPINFOHEADER, palette, XOR pixels and AND mask, bottom-up."""
    size = len(rows)
    mask_stride = (size + 31) // 32 * 4
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        xor += bytes(CLEAR if p is None else p for p in row)
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 8, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    palette = bytearray()
    for i in range(256):
        r, g, b = PALETTE[i] if i < len(PALETTE) else (0, 0, 0)
        palette += bytes((b, g, r, 0))
    return header + palette + xor + mask


def icon():
    images = [bitmap(draw(32, 4, 8, closed=False)),
              bitmap(draw(16, 3, 5, closed=True))]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for data, size in zip(images, (32, 16)):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 8, len(data), offset)
        offset += len(data)
    return out + b''.join(images)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'res', 'Quellmar.ico')
    with open(path, 'wb') as f:
        f.write(icon())


if __name__ == '__main__':
    main()
