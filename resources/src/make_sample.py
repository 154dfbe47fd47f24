#!/usr/bin/env python3
"""Draws the bundled sample picture: a 800 x 600, 24-bit BMP full of saturated colour
(hue bands, soft rings and a few discs), so every area visibly rotates under the hue cycle."""
import colorsys, math, struct, sys

W, H = 800, 600

def pixel(x, y):
    cx, cy = x - W / 2, y - H / 2
    angle = math.atan2(cy, cx) / (2 * math.pi)
    radius = math.hypot(cx, cy) / math.hypot(W / 2, H / 2)
    hue = (x / W * 0.6 + angle * 0.5 + 0.1 * math.sin(y / 37.0)) % 1.0
    sat = 0.45 + 0.5 * (0.5 + 0.5 * math.cos(radius * 18))
    val = 0.55 + 0.45 * (0.5 + 0.5 * math.sin(x / 53.0 + y / 71.0))
    for (dx, dy, r, h) in ((200, 180, 90, 0.0), (600, 170, 70, 0.33), (420, 430, 110, 0.66)):
        d = math.hypot(x - dx, y - dy)
        if d < r:
            hue, sat, val = (h + d / r * 0.15) % 1.0, 0.95, 0.95 - 0.3 * d / r
    return [round(c * 255) for c in colorsys.hsv_to_rgb(hue, sat, val)]

row_bytes = (W * 3 + 3) & ~3
data = bytearray()
for y in range(H - 1, -1, -1):  # bottom-up
    row = bytearray()
    for x in range(W):
        r, g, b = pixel(x, y)
        row += bytes((b, g, r))
    data += row + bytes(row_bytes - len(row))
header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
with open(sys.argv[1], 'wb') as f:
    f.write(header + info + data)
