#!/usr/bin/env python3
"""Draws the bundled sample picture, resources/Screensaver.bmp: 800 x 600, 24-bit BMP.

Everything is a smooth function of the position, so there are no seams: a landscape of soft
colour fields, a disc of fine rings and a rosette of thin petals for detail, and three
pebbles of near-grey, whose colours hardly move while the rest turns round the colour circle.
Shapes blend into the fields through smooth edges a few pixels wide.

    python3 make_sample.py OUT.bmp
"""
import colorsys
import math
import struct
import sys

W, H = 800, 600


def smoothstep(edge0, edge1, v):
    t = min(1.0, max(0.0, (v - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def fields(x, y):
    """Soft colour fields: hue, saturation and value drift slowly over the picture."""
    hue = 0.55 + 0.30 * math.sin(x / 140.0 + 0.8 * math.sin(y / 95.0)) + 0.18 * math.cos(y / 120.0 - x / 310.0)
    sat = 0.70 + 0.25 * math.sin(x / 90.0 - y / 150.0)
    val = 0.78 + 0.18 * math.cos(x / 170.0 + y / 130.0)
    return hue % 1.0, sat, val


def rings(x, y, cx, cy, radius):
    """A disc of fine concentric rings, 4 pixels apart, its hue turning with the distance."""
    d = math.hypot(x - cx, y - cy)
    weight = 1.0 - smoothstep(radius - 6, radius, d)
    hue = (0.02 + d / radius * 0.35) % 1.0
    val = 0.70 + 0.28 * math.cos(d * math.pi / 2.0)
    return weight, (hue, 0.90, val)


def rosette(x, y, cx, cy, radius):
    """Thin petals: a ring of 12 lobes whose edges are a few pixels wide."""
    dx, dy = x - cx, y - cy
    d = math.hypot(dx, dy)
    theta = math.atan2(dy, dx)
    # Whole multiples of the angle: continuous all the way round.
    petal = 0.5 + 0.5 * math.cos(12 * theta + d / 9.0)
    weight = (1.0 - smoothstep(radius - 8, radius, d)) * smoothstep(0.55, 0.75, petal)
    hue = (0.80 + 0.25 * math.sin(6 * theta) + d / radius * 0.2) % 1.0
    return weight, (hue, 0.95, 0.95)


def pebble(x, y, cx, cy, rx, ry, grey):
    """A near-grey pebble with a soft shade: low saturation, so it keeps still."""
    d = math.hypot((x - cx) / rx, (y - cy) / ry)
    weight = 1.0 - smoothstep(0.92, 1.0, d)
    shade = grey * (1.0 - 0.18 * d * d)
    return weight, (0.08, 0.06, shade)


def pixel(x, y):
    hsv = fields(x, y)
    for weight, shape in (rings(x, y, 190, 170, 120), rosette(x, y, 560, 390, 150),
                          pebble(x, y, 640, 120, 70, 48, 0.80), pebble(x, y, 150, 470, 58, 70, 0.62),
                          pebble(x, y, 330, 410, 40, 30, 0.92)):
        if weight > 0:
            # Mix in RGB, so a blend never takes a detour round the hue circle.
            rgb = mix(colorsys.hsv_to_rgb(*hsv), colorsys.hsv_to_rgb(*shape), weight)
            hsv = colorsys.rgb_to_hsv(*rgb)
    return [round(c * 255) for c in colorsys.hsv_to_rgb(*hsv)]


def main():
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


if __name__ == '__main__':
    main()
