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

namespace {

// Deterministic on every platform (the standard distributions are not): splitmix64, and an
// approximately normal variate as the sum of four uniform ones, mean 0, deviation 1.
struct Grain {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Four 16-bit uniforms from one draw: their sum's deviation is sqrt(4 / 12) of the range.
  double Normal() {
    const std::uint64_t bits = Next();
    double sum = 0;
    for (int i = 0; i < 4; ++i) sum += double((bits >> (16 * i)) & 0xFFFF) / 65535.0;
    return (sum - 2.0) / 0.5773502691896258;
  }
};

double Smooth(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

}  // namespace

Bitmap32 GrainyPhotoPicture(int width, int height) {
  const double w = width, h = height;
  Grain grain{20261217};
  Bitmap32 bitmap;
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    TRGB32* row = *bitmap.ScanLine(y);
    const double v = y / h;
    for (int x = 0; x < width; ++x) {
      const double u = x / w;
      // Sky: deep blue at the top to a warm haze at the horizon, a sun low on the right.
      double r = 40 + 170 * v + 30 * u, g = 90 + 120 * v - 20 * u, b = 200 - 20 * v - 40 * u * v;
      const double sun = std::exp(-(std::pow((u - 0.72) * 4.0, 2) + std::pow((v - 0.42) * 6.0, 2)));
      r += 60 * sun, g += 45 * sun, b += 10 * sun;
      // Hills in front: green in the light, brown and dark in the shade.
      const double ridge = 0.55 + 0.06 * std::sin(u * 7.0) + 0.03 * std::sin(u * 23.0 + 1.0);
      const double hill = Smooth(ridge - 0.004, ridge + 0.004, v);
      const double shade = 0.35 + 0.65 * (0.5 + 0.5 * std::sin(u * 11.0 - v * 5.0)) *
                                     (0.8 + 0.2 * std::sin(u * 157.0) * std::sin(v * 131.0));
      const double depth = Smooth(ridge, 1.0, v);
      const double hr = (70 + 60 * depth) * shade, hg = (110 - 30 * depth) * shade, hb = (40 + 10 * depth) * shade;
      r += (hr - r) * hill, g += (hg - g) * hill, b += (hb - b) * hill;
      // A meadow of flowers in the foreground: soft patches of every hue, brighter near.
      const double meadow = Smooth(0.78, 0.82, v + 0.02 * std::sin(u * 13.0));
      const TRGB32 flower = FromHsv(0.5 + 0.5 * std::sin(u * 9.0 + std::sin(v * 17.0) * 2.0) * std::cos(v * 6.0 - u * 3.0),
                                    0.5 + 0.4 * std::sin(u * 31.0 + v * 19.0), 0.35 + 0.6 * v * shade);
      r += (flower.R - r) * meadow, g += (flower.G - g) * meadow, b += (flower.B - b) * meadow;
      // A red-roofed barn and its shadow, soft-edged, as anything in a photo is.
      const double barn = Smooth(0.012, 0.0, std::max(std::abs(u - 0.3) - 0.06, std::abs(v - 0.68) - 0.05));
      r += (180 * shade + 40 - r) * barn, g += (40 * shade + 20 - g) * barn, b += (35 * shade + 15 - b) * barn;
      // Camera grain: shot noise (deviation growing with the square root of the light), read
      // noise, and a little colour noise per channel.
      const double light = (r + g + b) / 3;
      const double luma = grain.Normal() * (3.0 + 0.8 * std::sqrt(std::max(light, 0.0)));
      auto channel = [&](double c) {
        return std::uint8_t(std::clamp(std::lround(c + luma + 8.0 * grain.Normal()), 0L, 255L));
      };
      const std::uint8_t red = channel(r), green = channel(g), blue = channel(b);
      row[x] = {blue, green, red, 0xFF};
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
