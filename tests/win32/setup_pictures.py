#!/usr/bin/env python3
"""Pictures for the setup program's end-to-end run (tests/win32/setup_e2e.sh).

  setup_pictures.py write PATH WIDTH HEIGHT SEED   a 24-bit BMP, colours from SEED, never white
  setup_pictures.py shown SHOT.ppm PICTURE.bmp     exit 0 when the screenshot shows the picture

A picture is shown when it sits centred on white and every sampled pixel keeps the brightest
and the darkest of its three channels: the saver turns hues, which moves the colours between
the channels but keeps the value (the brightest) and, up to rounding, the darkest. Any other
picture, the desktop, or a picture in another place fails that at nearly every sample.
"""
import struct
import sys


def write(path, width, height, seed):
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up, as most BMPs are
        row = bytearray()
        for x in range(width):
            r = (x * 3 + seed * 50) % 200 + 20
            g = (y * 5 + seed * 30) % 200 + 20
            b = ((x + y) * 2 + seed * 70) % 200 + 20
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def read_bmp(path):  # 24-bit, bottom-up: what the setup program ships and write() makes
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    assert bits == 24 and height > 0, f"{path}: not a bottom-up 24-bit BMP"
    stride = (width * 3 + 3) // 4 * 4

    def pixel(x, y):
        i = offset + (height - 1 - y) * stride + x * 3
        b, g, r = data[i:i + 3]
        return r, g, b
    return width, height, pixel


def read_ppm(path):  # import -depth 8 ... shot.ppm: P6, 8 bits a channel
    data = open(path, "rb").read()
    magic, size, maxval, pixels = data.split(b"\n", 3)
    assert magic == b"P6" and maxval == b"255", f"{path}: not an 8-bit P6"
    width, height = map(int, size.split())

    def pixel(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])
    return width, height, pixel


def centre(screen, picture):  # round half to even, as the saver centres
    d = screen - picture
    q = d // 2
    if d % 2 and q % 2:
        q += 1
    return q


def shown(shot_path, picture_path):
    sw, sh, shot = read_ppm(shot_path)
    pw, ph, picture = read_bmp(picture_path)
    left, top = centre(sw, pw), centre(sh, ph)
    faults = []
    white = (255, 255, 255)
    for x, y in ((left - 1, top), (left + pw, top + ph - 1), (left, top - 1), (left + pw - 1, top + ph)):
        if 0 <= x < sw and 0 <= y < sh and shot(x, y) != white:
            faults.append(f"({x},{y}) is {shot(x, y)}, not the white around the picture")
    for fy in (0, 1, 3, 5, 7, 8):
        for fx in (0, 2, 4, 6, 8):
            x, y = (pw - 1) * fx // 8, (ph - 1) * fy // 8
            want, got = picture(x, y), shot(left + x, top + y)
            if max(got) != max(want) or abs(min(got) - min(want)) > 2:
                faults.append(f"picture ({x},{y}) is {want}, screen ({left + x},{top + y}) {got}")
    for fault in faults[:4]:
        print(fault)
    return not faults


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    elif sys.argv[1] == "shown":
        sys.exit(0 if shown(sys.argv[2], sys.argv[3]) else 1)
    else:
        sys.exit(f"unknown command {sys.argv[1]}")
