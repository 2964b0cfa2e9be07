#!/usr/bin/env python3
"""Writes the PNG fixtures whose pixels are packed below a byte, which Qt does not write:
palette_4bit.png, 7 x 5 pixels of 4 bits over a 16-entry palette (red 16 i, green 100,
blue 255 - 16 i), pixel (x + 3 y) % 16; grey_2bit.png, 5 x 3 pixels of 2-bit grey, (x + y) % 4.
Run in this folder: python3 packed_png.py"""
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(name, width, height, depth, colour_type, pixel, palette=b""):
    rows = b""
    for y in range(height):
        bits = "".join(format(pixel(x, y), "0%db" % depth) for x in range(width))
        bits += "0" * (-len(bits) % 8)
        rows += b"\0" + int(bits, 2).to_bytes(len(bits) // 8, "big")
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    if palette:
        data += chunk(b"PLTE", palette)
    data += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    with open(name, "wb") as out:
        out.write(data)


png("palette_4bit.png", 7, 5, 4, 3, lambda x, y: (x + 3 * y) % 16,
    b"".join(bytes([16 * i, 100, 255 - 16 * i]) for i in range(16)))
png("grey_2bit.png", 5, 3, 2, 0, lambda x, y: (x + y) % 4)
