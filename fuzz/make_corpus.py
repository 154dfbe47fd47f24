#!/usr/bin/env python3
"""Writes the BMP fuzzer's seed files into fuzz/corpus/bmp/: one small file per layout the
reader decodes, so the fuzzer starts with every header, depth and compression covered."""
import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent / "corpus" / "bmp"


def bmp(header_size, width, height, bits, pixels, compression=0, palette=(), masks=(), used=0):
    if header_size == 12:
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        header = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                             len(pixels), 2835, 2835, used, 0)
    after = b""
    if header_size >= 52 and header_size != 64:
        header += b"".join(struct.pack("<I", m) for m in masks)
    else:
        after += b"".join(struct.pack("<I", m) for m in masks)
    header = header[:header_size].ljust(header_size, b"\0")
    entry = 3 if header_size == 12 else 4
    for colour in palette:
        after += struct.pack("<I", colour)[:entry]
    offset = 14 + len(header) + len(after)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + after + pixels


ROWS24 = bytes([255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0])
PAL4 = (0x000000, 0xFF0000, 0x00FF00, 0x0000FF)


def words16(*values):
    return b"".join(struct.pack("<H", v) for v in values)


def words32(*values):
    return b"".join(struct.pack("<I", v) for v in values)


SEEDS = {
    "rgb24": bmp(40, 2, 2, 24, ROWS24),
    "rgb24-top-down": bmp(40, 2, -2, 24, ROWS24),
    "rgb32": bmp(40, 2, 1, 32, words32(0x11223344, 0xFF00FF00)),
    "pal1": bmp(40, 9, 2, 1, bytes([0xA5, 0x80, 0, 0, 0x5A, 0, 0, 0]), palette=(0, 0xFFFFFF)),
    "pal4": bmp(40, 3, 2, 4, bytes([0x21, 0x30, 0, 0, 0x01, 0x20, 0, 0]), palette=PAL4),
    "pal8-used": bmp(40, 3, 1, 8, bytes([0, 1, 9, 0]), palette=PAL4[:2], used=2),
    "core8": bmp(12, 2, 1, 8, bytes([1, 0, 0, 0]), palette=PAL4),
    "core24": bmp(12, 2, 2, 24, ROWS24),
    "os2v2-16": bmp(16, 2, 2, 24, ROWS24),
    "os2v2-64": bmp(64, 2, 1, 8, bytes([0, 1, 0, 0]), palette=PAL4),
    "rgb16": bmp(40, 2, 1, 16, words16(0x7C00, 0x03FF)),
    "bitfields565": bmp(40, 2, 1, 16, words16(0xF800, 0x0821), compression=3,
                        masks=(0xF800, 0x07E0, 0x001F)),
    "v3-4444": bmp(56, 2, 1, 16, words16(0xF00F, 0x1234), compression=3,
                   masks=(0x0F00, 0x00F0, 0x000F, 0xF000)),
    "v4-bitfields": bmp(108, 1, 1, 32, words32(0xAA112233), compression=3,
                        masks=(0xFF, 0xFF00, 0xFF0000, 0)),
    "v5-2101010": bmp(124, 2, 1, 32, words32(0xFFF00000, 0x400FFC00), compression=3,
                      masks=(0x3FF00000, 0x000FFC00, 0x3FF, 0xC0000000)),
    "alphabitfields": bmp(40, 1, 1, 32, words32(0xAA112233), compression=6,
                          masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)),
    "rle8": bmp(40, 4, 3, 8, bytes([2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 3, 2, 0, 1]),
                compression=1, palette=PAL4),
    "rle4": bmp(40, 5, 2, 4, bytes([5, 0x12, 0, 0, 0, 3, 0x32, 0x10, 0, 5, 0x12, 0x31, 0x20, 0, 0, 1]),
                compression=2, palette=PAL4),
}

OUT.mkdir(parents=True, exist_ok=True)
for name, data in SEEDS.items():
    (OUT / f"{name}.bmp").write_bytes(data)
