#!/usr/bin/env python3
"""Draws the program's icon: a staircase of pastel blocks.

Writes Quellmar.ico (32x32 and 16x16, 8 bpp, for the window layer),
windows/Quellmar.ico (16, 32 and 48 at 8 bpp, 256 as PNG, for the Windows
executable: Explorer's large icons and the taskbar at 150 %) and
desktop/icons/quellmar-N.png (RGBA, for the desktop's hicolor theme, and at
192 and 512 for the web page's manifest and favicon) into RESDIR, the repository's res/ unless given. Standard library only and
deterministic, so the committed files can be rebuilt byte for byte:

    python3 scripts/make_icon.py [RESDIR]
    python3 scripts/make_icon.py --check   # fails if res/ differs from the drawing
"""

import os
import struct
import sys
import zlib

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


def draw(size, steps, pitch, closed, line=1):
    """Returns rows top-down of palette indices, None where transparent.

    Column c is c + 1 blocks high, blocks pitch pixels apart. Each block
    whitens a line pixels wide along its left and top edge, which also traces
    the stepped outline; when closed it whitens its right and bottom edge too
    (16 = 3 * 5 + 1 fits).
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
            for t in range(line):
                rows[y0 + t][x0 + i] = WHITE
                rows[y0 + i][x0 + t] = WHITE
            if closed:
                rows[y0 + span - 1][x0 + i] = WHITE
                rows[y0 + i][x0 + span - 1] = WHITE
    return rows


def small():
    """The 16-pixel drawing: three closed steps."""
    return draw(16, 3, 5, closed=True)


def large(size):
    """Four open steps; at 64, 128, 192, 256 and 512 the 32-pixel drawing enlarged exactly."""
    return draw(size, 4, size // 4, closed=False, line=max(1, size // 32))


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


def icon(sizes):
    """An .ico of the drawing at each size; 256 is stored as PNG, as Windows
    stores its largest images (the directory writes 256 as 0)."""
    images = [png(theme_rows(size)) if size == 256 else bitmap(theme_rows(size))
              for size in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for data, size in zip(images, sizes):
        bits = 32 if size == 256 else 8
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, bits, len(data),
                           offset)
        offset += len(data)
    return out + b''.join(images)


THEME_SIZES = (16, 32, 48, 64, 128, 256)
# The sizes a web app manifest names for the home screen and the splash screen; the page's
# build copies them from desktop/icons/ into its site.
WEB_SIZES = (192, 512)


def rgba(rows):
    """Rows of RGBA bytes; transparent pixels are black with alpha 0."""
    return [b''.join(bytes(PALETTE[p]) + b'\xff' if p is not None else b'\0\0\0\0'
                     for p in row) for row in rows]


def png(rows):
    """An 8-bit RGBA PNG without ancillary chunks (no time stamp)."""
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data)))
    size = len(rows)
    raw = b''.join(b'\0' + line for line in rgba(rows))
    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def png_rows(data):
    """The RGBA rows of a PNG that png() wrote (filter 0, one IDAT), or None."""
    if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
        return None
    size = struct.unpack('>I', data[16:20])[0]
    at, idat = 8, b''
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        if kind == b'IDAT':
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 4 * size
    lines = [raw[i:i + stride] for i in range(0, len(raw), stride)]
    if any(line[0] != 0 for line in lines):
        return None
    return [line[1:] for line in lines]


def theme_rows(size):
    return small() if size == 16 else large(size)


def outputs(resdir):
    """(path, bytes) of every file the drawing makes."""
    files = [(os.path.join(resdir, 'Quellmar.ico'), icon((32, 16))),
             (os.path.join(resdir, 'windows', 'Quellmar.ico'), icon((16, 32, 48, 256)))]
    for size in THEME_SIZES + WEB_SIZES:
        files.append((os.path.join(resdir, 'desktop', 'icons', 'quellmar-%d.png' % size),
                      png(theme_rows(size))))
    return files


def check(resdir):
    """Lists the files that differ from the drawing: the .ico by its bytes, a PNG
    by its pixels (another zlib may compress the same pixels differently)."""
    stale = []
    for path, data in outputs(resdir):
        try:
            with open(path, 'rb') as f:
                have = f.read()
        except OSError:
            have = b''
        same = (png_rows(have) == png_rows(data) if path.endswith('.png')
                else have == data)
        if not same:
            stale.append(path)
    return stale


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = sys.argv[1:]
    if args[:1] == ['--check']:
        stale = check(args[1] if len(args) > 1 else os.path.join(root, 'res'))
        for path in stale:
            print('differs from the drawing: %s (run scripts/make_icon.py)' % path)
        sys.exit(1 if stale else 0)
    resdir = args[0] if args else os.path.join(root, 'res')
    for path, data in outputs(resdir):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
