#!/usr/bin/env python3
"""Writes the PNG and JPEG test pictures into the folder given, with a manifest per kind.

PNG files are written here byte by byte (zlib only), every colour type, bit depth and
interlacing, each beside the pixels it holds as the reader gives them (<name>.bgra: B, G, R,
A per pixel, 8 bits; see image/png/png_pixels.h). JPEG files are made by ImageMagick's convert
(and libjpeg-turbo's cjpeg for restart markers and arithmetic coding) from PPM pictures written
here; EXIF orientations are inserted here as APP1 segments in either byte order.

Manifests: png.txt lines "name width height"; jpeg.txt lines "name orientation"; for each
orientation file, <name>.upright.ppm is the upright picture it was made from."""
import pathlib
import random
import struct
import subprocess
import sys
import zlib

OUT = pathlib.Path(sys.argv[1] if __name__ == "__main__" else ".")
rng = random.Random(21)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def pack_row(samples, bits):
    if bits == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if bits == 8:
        return bytes(samples)
    out, acc, used = bytearray(), 0, 0
    for s in samples:
        acc = (acc << bits) | s
        used += bits
        if used == 8:
            out.append(acc)
            acc, used = 0, 0
    if used:
        out.append(acc << (8 - used))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(width, height, colour_type, bits, pixels, interlaced, palette=None, extra=b""):
    """pixels[y][x]: a tuple of samples per pixel (an index for palettes)."""
    raw = bytearray()
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = range(x0, width, dx)
        if not xs:
            continue
        for y in range(y0, height, dy):
            row = pack_row([s for x in xs for s in pixels[y][x]], bits)
            sub = rng.random() < 0.5
            raw.append(1 if sub else 0)
            raw += sub_filtered(row, max(1, len(pixels[y][0]) * bits // 8)) if sub else row
    head = struct.pack(">IIBBBBB", width, height, bits, colour_type, 0, 0, 1 if interlaced else 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + extra
    if palette is not None:
        data += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    compressed = zlib.compress(bytes(raw), 9)
    for at in range(0, len(compressed), 500):  # several IDAT chunks
        data += chunk(b"IDAT", compressed[at:at + 500])
    return data + chunk(b"IEND", b"")


def sub_filtered(row, bpp):
    """PNG filter 1 (Sub), on about half the rows, so that libpng's unfiltering takes part."""
    return bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 0xFF for i in range(len(row)))


def scale(v, bits):
    return v * 255 // ((1 << bits) - 1) if bits < 16 else int(v * 255 / 65535 + 0.5)


def write_png_variants():
    lines = []
    w, h = 37, 23
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
    depths = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
    for colour_type, bit_list in depths.items():
        for bits in bit_list:
            for interlaced in (False, True):
                top = (1 << bits) - 1
                palette = None
                if colour_type == 3:
                    # Fewer entries than indices: the rest must come out black.
                    entries = max(1, (1 << bits) - 1) if bits < 8 else 200
                    palette = [tuple(rng.randrange(256) for _ in range(3)) for _ in range(entries)]
                pixels = [[tuple(rng.randrange(top + 1) for _ in range(channels[colour_type])) for _ in range(w)]
                          for _ in range(h)]
                # Ancillary chunks the reader must not apply: gamma, chromaticities, sRGB,
                # transparency (a valid tRNS only where the colour type allows one).
                extra = chunk(b"gAMA", struct.pack(">I", 100000)) + chunk(b"sRGB", b"\x00")
                name = f"ct{colour_type}-{bits}bit{'-interlaced' if interlaced else ''}.png"
                data = png(w, h, colour_type, bits, pixels, interlaced, palette, extra)
                if colour_type == 3:
                    trns = chunk(b"tRNS", bytes([0] * len(palette)))
                    at = data.index(b"IDAT") - 4
                    data = data[:at] + trns + data[at:]
                (OUT / name).write_bytes(data)
                expected = bytearray()
                for row in pixels:
                    for p in row:
                        if colour_type == 3:
                            r, g, b = palette[p[0]] if p[0] < len(palette) else (0, 0, 0)
                            a = 0
                        elif colour_type in (0, 4):
                            r = g = b = scale(p[0], bits)
                            a = scale(p[1], bits) if colour_type == 4 else 0
                        else:
                            r, g, b = (scale(s, bits) for s in p[:3])
                            a = scale(p[3], bits) if colour_type == 6 else 0
                        expected += bytes((b, g, r, a))
                (OUT / (name + ".bgra")).write_bytes(bytes(expected))
                lines.append(f"{name} {w} {h}")
    (OUT / "png.txt").write_text("\n".join(lines) + "\n")


def ppm(path, width, height, pixel):
    body = bytearray()
    for y in range(height):
        for x in range(width):
            body += bytes(pixel(x, y))
    path.write_bytes(b"P6 %d %d 255\n" % (width, height) + bytes(body))


def photo_like(x, y):
    """Smooth colours with fine detail, so that chroma upsampling shows at every edge."""
    n = rng.randrange(24)
    return ((x * 7 + y * 3 + n) % 256, (x * 2 + y * 9 + 3 * n) % 256, (255 - x * 4 + y * 5 + n) % 256)


def quadrants(width, height):
    def pixel(x, y):
        left, top = x < width // 2, y < height // 2
        base = {(True, True): (230, 30, 30), (False, True): (30, 220, 40),
                (True, False): (40, 40, 230), (False, False): (240, 240, 240)}[(left, top)]
        return tuple(min(255, c + (x + y) % 9) for c in base)
    return pixel


def run(*args):
    subprocess.run([str(a) for a in args], check=True)


def exif_app1(orientation, big_endian):
    e = ">" if big_endian else "<"
    order = b"MM" if big_endian else b"II"
    entries = [struct.pack(e + "HHI", 0x0100, 4, 1) + struct.pack(e + "I", 1),  # an unrelated tag first
               struct.pack(e + "HHI", 0x0112, 3, 1) + struct.pack(e + "HH", orientation, 0)]
    tiff = order + struct.pack(e + "HI", 42, 8) + struct.pack(e + "H", len(entries)) + b"".join(entries) + \
        struct.pack(e + "I", 0)
    body = b"Exif\0\0" + tiff
    return b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body


def with_exif(jpeg, orientation, big_endian):
    return jpeg[:2] + exif_app1(orientation, big_endian) + jpeg[2:]


def write_jpeg_variants():
    lines = []
    src = OUT / "photo.ppm"
    ppm(src, 203, 131, photo_like)
    variants = {
        "baseline-420": ["-sampling-factor", "2x2"],
        "baseline-422": ["-sampling-factor", "2x1"],
        "baseline-440": ["-sampling-factor", "1x2"],
        "baseline-444": ["-sampling-factor", "1x1"],
        "baseline-411": ["-sampling-factor", "4x1"],
        "progressive-420": ["-interlace", "JPEG", "-sampling-factor", "2x2"],
        "progressive-444": ["-interlace", "JPEG", "-sampling-factor", "1x1"],
        "grey": ["-colorspace", "Gray"],
        "grey-progressive": ["-colorspace", "Gray", "-interlace", "JPEG"],
        "cmyk": ["-colorspace", "CMYK"],
        "cmyk-progressive": ["-colorspace", "CMYK", "-interlace", "JPEG"],
    }
    for name, options in variants.items():
        run("convert", src, "-quality", "85", *options, OUT / f"{name}.jpg")
        lines.append(f"{name}.jpg 1")
    for name, options in {"restarts-420": ["-restart", "1", "-sample", "2x2"],
                          "restarts-rows": ["-restart", "1B", "-sample", "2x1"],
                          "arithmetic-420": ["-arithmetic", "-sample", "2x2"],
                          "arithmetic-progressive": ["-arithmetic", "-progressive"],
                          "rgb": ["-rgb"]}.items():
        run("cjpeg", "-quality", "85", *options, "-outfile", OUT / f"{name}.jpg", src)
        lines.append(f"{name}.jpg 1")
    # Orientations: each stored file is the upright picture turned the other way.
    upright = OUT / "upright.ppm"
    ppm(upright, 61, 38, quadrants(61, 38))
    undo = {1: [], 2: ["-flop"], 3: ["-rotate", "180"], 4: ["-flip"], 5: ["-transpose"], 6: ["-rotate", "-90"],
            7: ["-transverse"], 8: ["-rotate", "90"]}
    for orientation, options in undo.items():
        for big_endian in (False, True):
            name = f"orientation{orientation}-{'mm' if big_endian else 'ii'}.jpg"
            stored = OUT / "stored.jpg"
            run("convert", upright, *options, "-quality", "92", "-sampling-factor", "2x2", stored)
            (OUT / name).write_bytes(with_exif(stored.read_bytes(), orientation, big_endian))
            lines.append(f"{name} {orientation}")
    (OUT / "jpeg.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    write_png_variants()
    write_jpeg_variants()
