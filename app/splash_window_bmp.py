#!/usr/bin/env python3
"""Writes splash_window.bmp: the splash window's picture, a 24-bit bitmap of 160 x 80 pixels with a
dark band over a light field, so that a test can tell its halves apart."""
import struct

WIDTH, HEIGHT = 160, 80
TOP = (0x20, 0x30, 0x60)  # red, green, blue of the upper half
BOTTOM = (0xE0, 0xD0, 0xA0)

row_size = (WIDTH * 3 + 3) & ~3
pixels = bytearray()
for y in range(HEIGHT - 1, -1, -1):  # bottom row first
    r, g, b = TOP if y < HEIGHT // 2 else BOTTOM
    row = bytes((b, g, r)) * WIDTH
    pixels += row + bytes(row_size - len(row))
header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
with open("splash_window.bmp", "wb") as out:
    out.write(file_header + header + pixels)
