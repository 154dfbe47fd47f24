#include "bench/bench_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

namespace vorlendaze {

namespace {

// HSV (all 0..1) to 8-bit RGB, the usual hexcone model.
TRGB32 FromHsv(double h, double s, double v) {
  h = (h - std::floor(h)) * 6.0;
  const int sector = int(h) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r, g, b;
  switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  auto byte = [](double c) { return std::uint8_t(std::lround(c * 255.0)); };
  return {byte(b), byte(g), byte(r), 0xFF};
}

}  // namespace

Bitmap32 PhotoLikePicture(int width, int height) {
  const double w = width, hgt = height;
  const double tau = 2 * std::numbers::pi;
  // The discs are placed on 1920 × 1080 and scaled; the bands keep their widths in pixels, so a
  // larger picture has more of them, and more colours, as a photo of more detail has.
  const double sx = w / kBenchWidth, sy = hgt / kBenchHeight, sr = std::min(sx, sy);
  struct Disc { double x, y, r, hue; };
  const Disc discs[] = {{480 * sx, 324 * sy, 216 * sr, 0.0}, {1440 * sx, 306 * sy, 168 * sr, 0.33},
                        {1008 * sx, 774 * sy, 264 * sr, 0.66}};
  Bitmap32 bitmap;
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    TRGB32* row = *bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const double cx = x - w / 2, cy = y - hgt / 2;
      const double angle = std::atan2(cy, cx) / tau;
      const double radius = std::hypot(cx, cy) / std::hypot(w / 2, hgt / 2);
      double hue = x / w * 0.6 + angle * 0.5 + 0.1 * std::sin(y / 89.0);
      double sat = 0.45 + 0.5 * (0.5 + 0.5 * std::cos(radius * 18));
      double val = 0.55 + 0.45 * (0.5 + 0.5 * std::sin(x / 127.0 + y / 170.0));
      for (const Disc& d : discs) {
        const double dist = std::hypot(x - d.x, y - d.y);
        if (dist < d.r) hue = d.hue + dist / d.r * 0.15, sat = 0.95, val = 0.95 - 0.3 * dist / d.r;
      }
      row[x] = FromHsv(hue, sat, val);
    }
  }
  return bitmap;
}

Bitmap32 NoisePicture() {
  std::mt19937 random(20261216);
  Bitmap32 bitmap;
  bitmap.SetSize(kBenchWidth, kBenchHeight);
  TRGB32* pixels = bitmap.Pixels();
  for (std::size_t i = 0; i < bitmap.PixelCount(); ++i) {
    const std::uint32_t c = random();
    pixels[i] = {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), 0xFF};
  }
  return bitmap;
}

namespace {

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

}  // namespace

bool WriteBmp24(const Bitmap32& picture, const char* path) {
  const std::size_t stride = (std::size_t(picture.Width()) * 3 + 3) / 4 * 4;
  const std::size_t pixel_bytes = stride * std::size_t(picture.Height());
  std::vector<std::uint8_t> out(54 + pixel_bytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, std::uint32_t(out.size()));
  Put32(out, 10, 54);
  Put32(out, 14, 40);
  Put32(out, 18, std::uint32_t(picture.Width()));
  Put32(out, 22, std::uint32_t(picture.Height()));  // bottom-up
  out[26] = 1;
  out[28] = 24;
  Put32(out, 34, std::uint32_t(pixel_bytes));
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    std::uint8_t* row = out.data() + 54 + stride * std::size_t(picture.Height() - 1 - y);
    for (std::int32_t x = 0; x < picture.Width(); ++x) {
      const TRGB32 p = picture.Row(y)[x];
      row[3 * x] = p.B;
      row[3 * x + 1] = p.G;
      row[3 * x + 2] = p.R;
    }
  }
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace vorlendaze
