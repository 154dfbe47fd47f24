#!/usr/bin/env python3
"""Writes the PNG and JPEG fuzzers' seed files into fuzz/corpus/png/ and fuzz/corpus/jpeg/:
one small picture per colour type, bit depth and interlacing (PNG, written by
tests/image/make_pictures.py's writer), and per JPEG process, sampling, colour space, restart
interval and EXIF orientation byte order (ImageMagick's convert, libjpeg-turbo's cjpeg)."""
import pathlib
import random
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "image"))
import make_pictures as pictures  # noqa: E402

rng = random.Random(7)


def png_seeds(out):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
    depths = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
    for colour_type, bit_list in depths.items():
        for bits in bit_list:
            for interlaced in (False, True):
                w, h = 9, 5
                pixels = [[tuple(rng.randrange(1 << bits) for _ in range(channels[colour_type])) for _ in range(w)]
                          for _ in range(h)]
                palette = [(rng.randrange(256), 0, 255) for _ in range(min(1 << bits, 6))] if colour_type == 3 else None
                data = pictures.png(w, h, colour_type, bits, pixels, interlaced, palette)
                (out / f"ct{colour_type}-{bits}{'-i' if interlaced else ''}.png").write_bytes(data)


def jpeg_seeds(out):
    with tempfile.TemporaryDirectory() as scratch:
        src = pathlib.Path(scratch) / "src.ppm"
        pictures.ppm(src, 19, 11, pictures.photo_like)
        for name, options in {"baseline-420": ["-sampling-factor", "2x2"], "baseline-444": ["-sampling-factor", "1x1"],
                              "baseline-422": ["-sampling-factor", "2x1"],
                              "progressive": ["-interlace", "JPEG"], "grey": ["-colorspace", "Gray"],
                              "cmyk": ["-colorspace", "CMYK"]}.items():
            subprocess.run(["convert", str(src), "-quality", "50", *options, str(out / f"{name}.jpg")], check=True)
        for name, options in {"restarts": ["-restart", "1", "-sample", "2x2"], "arithmetic": ["-arithmetic"],
                              "rgb": ["-rgb"]}.items():
            subprocess.run(["cjpeg", "-quality", "50", *options, "-outfile", str(out / f"{name}.jpg"), str(src)],
                           check=True)
        base = (out / "baseline-420.jpg").read_bytes()
        (out / "exif6-ii.jpg").write_bytes(pictures.with_exif(base, 6, False))
        (out / "exif8-mm.jpg").write_bytes(pictures.with_exif(base, 8, True))


for kind, make in (("png", png_seeds), ("jpeg", jpeg_seeds)):
    folder = HERE / "corpus" / kind
    folder.mkdir(parents=True, exist_ok=True)
    make(folder)
