#!/usr/bin/env python3
"""Draws the built-in preview picture, the Vorlendaze logo: 228 x 168, 8-bit RGB, no
transparency. Rainbow bands above and below the word "Vorlendaze" on white.
Usage: make_preview.py OUTPUT.png"""
import colorsys, struct, sys, zlib

W, H = 228, 168

# 5 x 7 glyphs, one string per row, '#' set.
GLYPHS = {
    'V': ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    'o': [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    'r': [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    'l': [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    'e': [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    'n': [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    'd': ["....#", "....#", ".##.#", "#..##", "#...#", "#...#", ".####"],
    'a': [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    'z': [".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"],
}
WORD, SCALE, GAP = "Vorlendaze", 3, 1

def rainbow(x, shade):
    return [round(c * 255) for c in colorsys.hsv_to_rgb(x / W, 0.85, shade)]

def picture():
    rows = [[[255, 255, 255] for _ in range(W)] for _ in range(H)]
    for y in range(H):
        for x in range(W):
            if y < 40:
                rows[y][x] = rainbow((x + y) % W, 1.0 - 0.4 * (y // 8 % 2))
            elif y >= H - 40:
                rows[y][x] = rainbow((W - 1 - x + y) % W, 0.6 + 0.4 * (y // 8 % 2))
    text_w = len(WORD) * (5 + GAP) * SCALE - GAP * SCALE
    left, top = (W - text_w) // 2, (H - 7 * SCALE) // 2
    for i, ch in enumerate(WORD):
        for gy, line in enumerate(GLYPHS[ch]):
            for gx, bit in enumerate(line):
                if bit != '#':
                    continue
                for sy in range(SCALE):
                    for sx in range(SCALE):
                        x = left + (i * (5 + GAP) + gx) * SCALE + sx
                        y = top + gy * SCALE + sy
                        rows[y][x] = rainbow(x * 2 % W, 0.55)
    return rows

def png(rows):
    raw = b''.join(b'\x00' + bytes(c for px in row for c in px) for row in rows)
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    ihdr = struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0)  # 8-bit, colour type 2: RGB
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')

with open(sys.argv[1], 'wb') as f:
    f.write(png(picture()))
