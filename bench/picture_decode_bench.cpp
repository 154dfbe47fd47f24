// Decoding the visible part of a 12-megapixel (4000 × 3000) photo, JPEG (baseline and
// progressive, 4:2:0) and PNG (RGB, 8 bits), at 1920 × 1080 and 3840 × 2160 in its middle,
// against the library's own plain full decode of the same file; judging an unchanged file by
// its identity; and the peak memory of decoding the top-left 1920 × 1080 of a small file that
// declares 60000 × 60000. The pictures are encoded here, once, through the same libraries.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "image/picture_file.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_files.h"

namespace vorlendaze {
namespace {

// Times picture decoding on files it makes itself. The first call of TheFiles() computes one set
// of pixels, encodes it three times into a temporary folder and keeps the paths until the process
// ends. The decode benchmarks choose among the files by a kind number, through PathOf and NameOf,
// and the library decodes size their buffers from these two constants rather than from the file.
// The peak memory benchmark stands apart: it encodes a tiny picture in a folder of its own and
// patches the header bytes before opening it.
constexpr int kWidth = 4000, kHeight = 3000;

// Photo-like RGB: smooth gradients with a little noise (a camera's).
std::vector<std::uint8_t> PhotoRgb() {
  std::vector<std::uint8_t> rgb(std::size_t(kWidth) * kHeight * 3);
  // A fixed seed, and the engine used without a distribution: the standard fixes mt19937's output,
  // so every run encodes the same pixels.
  std::mt19937 random(12);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &rgb[(std::size_t(y) * kWidth + x) * 3];
      // One draw, 0 to 11, shared by the three channels and tripled in green. The masks below wrap
      // the sums that pass 255: at the bottom right red is 249 + 74 + n = 323 + n, stored as 67 +
      // n, so the gradients have a few hard edges. Blue's sum never goes negative, as x / 20 is at
      // most 199.
      const int n = int(random() % 12);
      p[0] = std::uint8_t((x / 16 + y / 40 + n) & 255);
      p[1] = std::uint8_t((y / 12 + 3 * n) & 255);
      p[2] = std::uint8_t((255 - x / 20 + y / 30 + n) & 255);
    }
  }
  return rgb;
}

void WriteJpeg(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb, bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error manager has to be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error, hence no return codes to check
  // here.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  jpeg_stdio_dest(&info, file);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs in_color_space set already, and resets the coding parameters, so quality and progression
  // must come after it. The 4:2:0 chroma sampling comes from these defaults.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline itself. The const_cast is there only because
  // JSAMPROW is not const; the encoder reads the row.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<std::uint8_t*>(&rgb[std::size_t(info.next_scanline) * kWidth * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Writes out what the encoder still buffers, so the file may be closed only afterwards.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

void WritePng(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) png_write_row(png, &rgb[std::size_t(y) * kWidth * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

struct Files {
  // Declared before the paths, so it exists when the constructor builds them.
  testing::TempFolder folder;
  std::filesystem::path jpeg, progressive, png;
  Files() {
    const auto rgb = PhotoRgb();
    jpeg = folder.Path() / "photo.jpg";
    progressive = folder.Path() / "progressive.jpg";
    png = folder.Path() / "photo.png";
    WriteJpeg(jpeg, rgb, false);
    WriteJpeg(progressive, rgb, true);
    WritePng(png, rgb);
  }
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

const std::filesystem::path& PathOf(int kind) {
  // Any kind other than 0 and 1 means PNG. NameOf repeats this mapping and the registered
  // arguments rely on it, so change them together.
  return kind == 0 ? TheFiles().jpeg : kind == 1 ? TheFiles().progressive : TheFiles().png;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators take the raw bytes; formatted ones would skip whitespace values.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* NameOf(int kind) { return kind == 0 ? "JPEG" : kind == 1 ? "progressive JPEG" : "PNG"; }

// Ours: the part of range(1) × range(2) in the middle (the whole for 4000 × 3000), decoded in
// place as the saver's re-reads do.
void BM_VisiblePart(benchmark::State& state) {
  const int kind = int(state.range(0));
  const std::int32_t w = std::int32_t(state.range(1)), h = std::int32_t(state.range(2));
  image::PictureFile file;
  std::string reason;
  if (!file.Open(PathOf(kind), reason)) state.SkipWithError(reason.c_str());
  // For 1920 × 1080 this is left 1040, top 960, right 2960, bottom 2040; for 4000 × 3000 the
  // margins are 0 and it covers the picture.
  const Rect part{(kWidth - w) / 2, (kHeight - h) / 2, (kWidth - w) / 2 + w, (kHeight - h) / 2 + h};
  Bitmap32 out;
  for (auto _ : state) {
    if (!file.Decode(part, out, reason)) state.SkipWithError(reason.c_str());
    benchmark::DoNotOptimize(out.Pixels());
  }
  state.SetLabel(std::string(NameOf(kind)) + " " + std::to_string(w) + "x" + std::to_string(h));
}
// Three separate products keep each width with its own height; a single one would also pair 1920
// with 3000.
BENCHMARK(BM_VisiblePart)
    ->ArgsProduct({{0, 1, 2}, {1920}, {1080}})
    ->ArgsProduct({{0, 1, 2}, {3840}, {2160}})
    ->ArgsProduct({{0, 1, 2}, {4000}, {3000}})
    ->Unit(benchmark::kMillisecond);

// libjpeg-turbo's plain full decode: every row, to RGB.
void BM_LibraryFullJpeg(benchmark::State& state) {
  // Read before the loop, so the timing covers decoding from memory, without file access.
  const auto bytes = ReadBytes(PathOf(int(state.range(0))));
  std::vector<std::uint8_t> rgb(std::size_t(kWidth) * kHeight * 3);
  for (auto _ : state) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    // The source points into bytes without copying, so the vector must outlive the decompression.
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // For the progressive file this call absorbs all the scans before the first row comes out; the
    // baseline file is decoded as rows are asked for.
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = &rgb[std::size_t(info.output_scanline) * kWidth * 3];
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetLabel(NameOf(int(state.range(0))));
}
BENCHMARK(BM_LibraryFullJpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// libpng's plain full decode: every row.
void BM_LibraryFullPng(benchmark::State& state) {
  std::vector<std::uint8_t> rgb(std::size_t(kWidth) * kHeight * 3);
  for (auto _ : state) {
    // Opened anew each time, as a decode consumes the stream; unlike in the JPEG benchmark, file
    // reading is part of the time.
    std::FILE* file = std::fopen(TheFiles().png.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    for (int y = 0; y < kHeight; ++y) png_read_row(png, &rgb[std::size_t(y) * kWidth * 3], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetLabel("PNG");
}
BENCHMARK(BM_LibraryFullPng)->Unit(benchmark::kMillisecond);

// What the re-read of an unchanged file costs when judged by identity alone.
void BM_UnchangedJudgedByIdentity(benchmark::State& state) {
  image::FileIdentity identity;
  std::string reason;
  for (auto _ : state) {
    if (!image::ReadFileIdentity(TheFiles().jpeg, identity, reason)) state.SkipWithError(reason.c_str());
    benchmark::DoNotOptimize(identity);
  }
}
BENCHMARK(BM_UnchangedJudgedByIdentity)->Unit(benchmark::kMicrosecond);

// Peak memory (not time) of the top-left 1920 × 1080 of a small file declaring 60000 × 60000.
void BM_HugeDeclaredPeakMemory(benchmark::State& state) {
  const bool jpeg = state.range(0) == 0;
  testing::TempFolder folder;
  const auto path = folder.Path() / (jpeg ? "huge.jpg" : "huge.png");
  std::vector<std::uint8_t> small;
  {
    // A 64 × 64 picture of the same kind, its declared size then made 60000 × 60000.
    std::vector<std::uint8_t> rgb(64 * 64 * 3, 128);
    std::FILE* file = nullptr;
    if (jpeg) {
      jpeg_compress_struct info{};
      jpeg_error_mgr errors{};
      info.err = jpeg_std_error(&errors);
      jpeg_create_compress(&info);
      file = std::fopen(path.c_str(), "wb");
      jpeg_stdio_dest(&info, file);
      info.image_width = info.image_height = 64;
      info.input_components = 3;
      info.in_color_space = JCS_RGB;
      jpeg_set_defaults(&info);
      jpeg_start_compress(&info, TRUE);
      while (info.next_scanline < 64) {
        JSAMPROW row = &rgb[std::size_t(info.next_scanline) * 64 * 3];
        jpeg_write_scanlines(&info, &row, 1);
      }
      jpeg_finish_compress(&info);
      jpeg_destroy_compress(&info);
    } else {
      file = std::fopen(path.c_str(), "wb");
      png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
      png_infop info = png_create_info_struct(png);
      png_init_io(png, file);
      png_set_IHDR(png, info, 64, 64, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      for (int y = 0; y < 64; ++y) png_write_row(png, &rgb[std::size_t(y) * 64 * 3]);
      png_write_end(png, nullptr);
      png_destroy_write_struct(&png, &info);
    }
    std::fclose(file);
    // Read back only after fclose, which flushes the last buffered bytes.
    small = ReadBytes(path);
  }
  if (jpeg) {
    // Looks for the baseline frame header, FF C0, from just after the two-byte start marker. Two
    // length bytes and one precision byte follow it, then height at i + 5 and width at i + 7, high
    // byte first: 60000 is EA 60. A progressive file would carry FF C2 and not match.
    for (std::size_t i = 2; i + 9 < small.size(); ++i) {
      if (small[i] == 0xFF && small[i + 1] == 0xC0) {
        small[i + 5] = small[i + 7] = 60000 >> 8;
        small[i + 6] = small[i + 8] = 60000 & 255;
        break;
      }
    }
  } else {
    for (int i = 0; i < 2; ++i) {
      const std::uint32_t v = 60000;
      // Width is at byte 16, after the 8-byte signature and the header chunk's length and type,
      // and height at 20; both are big-endian, 00 00 EA 60.
      for (int b = 0; b < 4; ++b) small[std::size_t(16 + 4 * i + b)] = std::uint8_t(v >> (24 - 8 * b));
    }
    // The chunk's checksum covers its 4 type bytes and 13 data bytes, 17 from byte 12, and is
    // stored right after them at 29. Left stale, it would make libpng reject the header.
    const std::uint32_t crc = std::uint32_t(crc32(0, small.data() + 12, 17));
    for (int b = 0; b < 4; ++b) small[std::size_t(29 + b)] = std::uint8_t(crc >> (24 - 8 * b));
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(small.data(), 1, small.size(), file);
  std::fclose(file);
  std::string reason;
  std::int64_t peak = 0;
  for (auto _ : state) {
    // The picture and the bitmap are created inside the measured call, so that their memory
    // counts.
    peak = testing::PeakGrowthBytes([&] {
      image::PictureFile picture;
      Bitmap32 out;
      // A refusal is a valid outcome here: the reason is printed in place of "decoded" and the
      // peak is still reported.
      if (picture.Open(path, reason)) picture.Decode({0, 0, 1920, 1080}, out, reason);
      std::fprintf(stderr, "%s %zu bytes declaring 60000 x 60000: %s\n", jpeg ? "JPEG" : "PNG", small.size(),
                   reason.empty() ? "decoded" : reason.c_str());
    });
  }
  state.counters["peak_MiB"] = double(peak) / (1024.0 * 1024.0);
  state.SetLabel(jpeg ? "JPEG" : "PNG");
}
// One iteration, since each overwrites peak and the time is not the result.
BENCHMARK(BM_HugeDeclaredPeakMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlendaze

BENCHMARK_MAIN();
