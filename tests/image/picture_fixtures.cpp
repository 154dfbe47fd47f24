/*
 * Supplies the expected results that the picture tests compare with. The first call of
 * TestPictures runs a Python script that fills a temporary folder, and Manifest reads its lists
 * from there. ReferenceJpeg decodes with libjpeg directly and Oriented turns the result upright,
 * so the expected pixels owe nothing to the reader under test. ExpectEveryPartIsTheWhole takes the
 * decoder as a function, which lets PNG and JPEG tests share it and the rectangles of PartsOf.
 */
#include "tests/image/picture_fixtures.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <jpeglib.h>

#include "tests/support/test_files.h"
#include "tests/support/pixels.h"

namespace vorlendaze::image::testing {

const std::filesystem::path& TestPictures() {
  // Initialised on the first call only, so the script runs once however many tests ask. The static
  // pointer keeps the folder in place until the program exits, and the returned path is valid as
  // long.
  static const auto folder = [] {
    auto made = std::make_unique<vorlendaze::testing::TempFolder>();
    const std::string command = std::string("'") + VORLENDAZE_PYTHON + "' '" + VORLENDAZE_MAKE_PICTURES + "' '" +
                                made->Path().string() + "'";
    // Ends the whole program, because without the pictures each later test would fail on a missing
    // file and hide the cause.
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "make_pictures.py failed: %s\n", command.c_str());
      std::abort();
    }
    return made;
  }();
  return folder->Path();
}

std::vector<std::vector<std::string>> Manifest(const std::string& name) {
  std::ifstream in(TestPictures() / name);
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    // Any run of whitespace separates words, so a name in a manifest cannot contain a space. A
    // blank line gives an empty entry.
    lines.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
  }
  return lines;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators pass on every byte, where istream_iterator would skip whitespace. A
  // file that cannot be opened gives an empty vector, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Replaces what the file held. The temporary stream closes at the end of this statement, so the
  // bytes can be read back as soon as the function returns.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

namespace {

// The manager must stay the first member: the library only knows a pointer to it, and
// ReferenceError casts that pointer back to the whole struct to reach the jump buffer.
struct ReferenceErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so this jumps back to the setjmp in
// DecodeWhole.
void ReferenceError(j_common_ptr info) { std::longjmp(reinterpret_cast<ReferenceErrors*>(info->err)->jump, 1); }
void Quiet(j_common_ptr) {}

// The product of two values from 0 to 255, scaled back to that range and rounded: 100 and 130 give
// (13000 + 127) / 255 = 51.
std::uint8_t Ink(unsigned a, unsigned b) { return std::uint8_t((a * b + 127) / 255); }

// The whole decode in one C-like frame; rows go to a buffer the caller owns.
bool DecodeWhole(const std::vector<std::uint8_t>& jpeg, std::vector<std::uint8_t>& pixels, int& width, int& height,
                 int& components, bool& inverted) {
  jpeg_decompress_struct info{};
  ReferenceErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = &ReferenceError;
  errors.manager.output_message = &Quiet;
  // Reached a second time, with a nonzero value, when the library reports an error. The jump runs
  // no destructors, so no object that needs one may live in this frame; that is why the caller
  // owns the pixel buffer.
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  width = int(info.output_width);
  height = int(info.output_height);
  components = info.output_components;
  inverted = info.saw_Adobe_marker != 0;
  pixels.resize(std::size_t(width) * std::size_t(height) * std::size_t(components));
  // jpeg_read_scanlines itself advances output_scanline, which both ends the loop and picks the
  // next row's place in the buffer.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + std::size_t(info.output_scanline) * std::size_t(width) * std::size_t(components);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool ReferenceJpeg(const std::vector<std::uint8_t>& jpeg, Bitmap32& out) {
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0, components = 0;
  bool inverted = false;
  if (!DecodeWhole(jpeg, pixels, width, height, components, inverted)) return false;
  out.SetSize(width, height);
  TRGB32* to = out.Pixels();
  for (std::size_t i = 0; i < out.PixelCount(); ++i) {
    const std::uint8_t* p = pixels.data() + i * std::size_t(components);
    if (components == 1) {
      to[i] = {p[0], p[0], p[0], 0};
    } else if (components == 3) {
      to[i] = {p[2], p[1], p[0], 0};
    } else {
      // Gives the light an ink lets through, 255 where there is none. Files with an Adobe marker
      // are taken to store that value already; others store the amount of ink and are subtracted
      // from 255. Cyan times black then gives red, magenta green and yellow blue.
      const auto ink = [&](int c) { return inverted ? unsigned(p[c]) : 255u - p[c]; };
      to[i] = {Ink(ink(2), ink(3)), Ink(ink(1), ink(3)), Ink(ink(0), ink(3)), 0};
    }
  }
  return true;
}

namespace {

Bitmap32 Transposed(const Bitmap32& in) {
  Bitmap32 out;
  out.SetSize(in.Height(), in.Width());
  for (std::int32_t y = 0; y < out.Height(); ++y)
    for (std::int32_t x = 0; x < out.Width(); ++x) (*out.ScanLine(y))[x] = in.Row(x)[y];
  return out;
}

Bitmap32 Mirrored(const Bitmap32& in, bool left_right) {
  Bitmap32 out;
  out.SetSize(in.Width(), in.Height());
  for (std::int32_t y = 0; y < out.Height(); ++y)
    for (std::int32_t x = 0; x < out.Width(); ++x)
      (*out.ScanLine(y))[x] = left_right ? in.Row(y)[in.Width() - 1 - x] : in.Row(in.Height() - 1 - y)[x];
  return out;
}

}  // namespace

// Orientations 5 to 8 transpose first, which swaps width and height; the mirroring then works on
// the new rows and columns. For 6, the stored bottom-left pixel ends at the top left. Values
// outside 2 to 8 return the picture unchanged.
Bitmap32 Oriented(const Bitmap32& stored, int orientation) {
  switch (orientation) {
    case 2: return Mirrored(stored, true);
    case 3: return Mirrored(Mirrored(stored, true), false);
    case 4: return Mirrored(stored, false);
    case 5: return Transposed(stored);
    case 6: return Mirrored(Transposed(stored), true);  // a quarter turn clockwise
    case 7: return Mirrored(Mirrored(Transposed(stored), true), false);
    case 8: return Mirrored(Transposed(stored), false);  // a quarter turn anticlockwise
    default: return stored;
  }
}

void ExpectEveryPartIsTheWhole(const PartDecoder& decode, const Bitmap32& whole, const std::vector<Rect>& parts) {
  // One bitmap serves all the parts, so a size or pixels left over from the part before would show
  // up as a difference.
  Bitmap32 part;
  std::string reason;
  for (const Rect& r : parts) {
    SCOPED_TRACE(::testing::Message() << r.left << "," << r.top << " " << r.right << "," << r.bottom);
    ASSERT_TRUE(decode(r, part, reason)) << reason;
    // The decoder must clip as well: its bitmap has the size of the overlap, not of the rectangle
    // asked for.
    const Rect in = r.Intersect({0, 0, whole.Width(), whole.Height()});
    if (in.Empty()) {
      EXPECT_TRUE(part.Empty());
      continue;
    }
    ASSERT_SAME_RGB(part, vorlendaze::testing::Crop(whole, in.left, in.top, in.Width(), in.Height()));
  }
}

// The fixed rectangles may reach past a small picture and are then clipped: in one of 37 × 23,
// {16, 16, 32, 32} leaves 16 × 7 pixels.
std::vector<Rect> PartsOf(std::int32_t w, std::int32_t h) {
  return {
      {0, 0, w, h},                       // the whole
      {-5, -7, w + 9, h + 3},             // larger than the picture
      {1, 1, w - 1, h - 1},               // one in from every edge
      {7, 3, 8, 4},                       // one pixel
      {13, 9, 13 + 17, 9 + 11},           // odd offsets and sizes
      {16, 16, 32, 32},                   // on block boundaries
      {15, 17, w, h},                     // to the bottom-right corner
      {0, h / 2, w / 2, h},               // bottom-left
      {w / 2 + 3, 0, w + 40, h / 3 + 1},  // top-right, past the right edge
      {w - 1, h - 1, w + 5, h + 5},       // the last pixel
      {w, 0, w + 10, 10},                 // wholly outside
  };
}

}  // namespace vorlendaze::image::testing
