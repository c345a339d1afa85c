#!/usr/bin/env python3
"""Writes the window library's cursor and icon files into this folder.

Run once after changing a picture; the outputs are kept in the tree. Each cursor is a
two-colour 32 by 32 picture: a small cross at its hot spot and a square frame whose place
depends on the resource number, so that the cursors can be told apart.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# resource number: hot spot
CURSORS = {
    26638: (7, 8), 26637: (8, 7), 26645: (7, 5), 26644: (7, 5), 26646: (0, 15),
    26642: (0, 3), 26643: (0, 3), 26634: (1, 0), 26635: (0, 0), 26629: (1, 0),
    26630: (0, 0), 26632: (0, 0), 26641: (15, 15), 26640: (0, 0), 26639: (0, 0),
}
# Cursors with a large and a small picture and no cursor id.
TWO_SIZE_CURSORS = (26631, 26633, 26636)


def cursor_picture(size, hot, number):
    """Rows of 'b' (black), 'w' (white) and ' ' (transparent)."""
    rows = [[' '] * size for _ in range(size)]
    hx, hy = hot
    for d in range(-3, 4):
        for x, y in ((hx + d, hy), (hx, hy + d)):
            if 0 <= x < size and 0 <= y < size:
                rows[y][x] = 'b'
    side = size // 3
    ox = (number * 7) % (size - side)
    oy = (number * 11) % (size - side)
    for i in range(side):
        for x, y in ((ox + i, oy), (ox + i, oy + side - 1), (ox, oy + i), (ox + side - 1, oy + i)):
            if rows[y][x] == ' ':
                rows[y][x] = 'w'
    return rows


def cursor_image(rows):
    size = len(rows)
    stride = ((size + 31) // 32) * 4
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack('<BBBBBBBB', 0, 0, 0, 0, 255, 255, 255, 0)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        xbits = bytearray(stride)
        abits = bytearray(stride)
        for x, c in enumerate(row):
            if c == 'w':
                xbits[x // 8] |= 0x80 >> (x % 8)
            if c == ' ':
                abits[x // 8] |= 0x80 >> (x % 8)
        xor += xbits
        mask += abits
    return header + palette + bytes(xor) + bytes(mask)


def write_cursor(path, images):
    """images: list of (size, hot spot, bitmap bytes)."""
    out = struct.pack('<HHH', 0, 2, len(images))
    offset = 6 + 16 * len(images)
    for size, hot, data in images:
        out += struct.pack('<BBBBHHII', size, size, 2, 0, hot[0], hot[1], len(data), offset)
        offset += len(data)
    for _, _, data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


def icon_image(size):
    """A 32-bit picture: a dark disc with a light bar across it."""
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    c = (size - 1) / 2.0
    for y in reversed(range(size)):
        for x in range(size):
            inside = (x - c) ** 2 + (y - c) ** 2 <= (size / 2.0 - 1) ** 2
            if not inside:
                pixels += bytes((0, 0, 0, 0))
            elif abs(y - c) < size / 10.0:
                pixels += bytes((230, 230, 230, 255))
            else:
                pixels += bytes((120, 40, 20, 255))
    mask = bytes(((size + 31) // 32) * 4 * size)
    return header + bytes(pixels) + mask


def write_icon(path, sizes):
    images = [(s, icon_image(s)) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in images:
        out += struct.pack('<BBBBHHII', s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


def main():
    for number, hot in CURSORS.items():
        write_cursor(os.path.join(HERE, '%d.cur' % number),
                     [(32, hot, cursor_image(cursor_picture(32, hot, number)))])
    for number in TWO_SIZE_CURSORS:
        write_cursor(os.path.join(HERE, '%d.cur' % number),
                     [(32, (0, 0), cursor_image(cursor_picture(32, (0, 0), number))),
                      (16, (0, 0), cursor_image(cursor_picture(16, (0, 0), number)))])
    write_icon(os.path.join(HERE, 'about.ico'), (48, 32))


if __name__ == '__main__':
    main()
