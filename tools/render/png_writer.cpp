// PNG through libpng; the animation chunks (acTL, fcTL, fdAT) are wrapped around libpng's own
// IDAT streams, one libpng-encoded frame at a time.
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string_view>

#include "tools/render/image_writers.h"

namespace vorlendaze::tools::render {
namespace {

// Handed to libpng as both its error pointer and its I/O pointer, which is how the callbacks reach
// it. It lives in EncodePng's frame, outside the longjmp, so its string is still destroyed
// normally.
struct WriteContext {
  std::vector<std::uint8_t>* out;
  std::string error;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* context = static_cast<WriteContext*>(png_get_io_ptr(png));
  context->out->insert(context->out->end(), data, data + length);
}
void NoFlush(png_structp) {}
// libpng requires that an error handler not return; the jump lands in EncodeRows' setjmp, with the
// message already copied.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  static_cast<WriteContext*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Kept free of C++ objects with destructors: libpng reports errors by longjmp.
bool EncodeRows(WriteContext& context, png_bytepp rows, png_uint_32 width, png_uint_32 height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error below comes back here as a nonzero setjmp. Both pointers are set before it and
  // not changed afterwards, so they are still valid for the cleanup; a null info skips setjmp and
  // is accepted by the destroy call.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &context, AppendBytes, NoFlush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows);
  // The bitmap holds B, G, R, X: swap to R, G, B and drop the fourth byte.
  png_write_png(png, info, PNG_TRANSFORM_BGR | PNG_TRANSFORM_STRIP_FILLER_AFTER, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodePng(const Bitmap32& bitmap, std::vector<std::uint8_t>& out, std::string& reason) {
  if (bitmap.Empty()) {
    reason = "empty bitmap";
    return false;
  }
  std::vector<png_bytep> rows(std::size_t(bitmap.Height()));
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    // The rows point straight into the bitmap, without a copy. The const_cast only satisfies
    // libpng's row type: libpng applies its transforms to its own row buffer.
    rows[std::size_t(y)] = const_cast<png_bytep>(reinterpret_cast<const png_byte*>(bitmap.Row(y)));
  }
  // AppendBytes only appends, so old contents must go first. After a failure the buffer may hold
  // part of a stream.
  out.clear();
  WriteContext context{&out, {}};
  if (!EncodeRows(context, rows.data(), png_uint_32(bitmap.Width()), png_uint_32(bitmap.Height()))) {
    // The message stays empty when a libpng struct could not be allocated without an error being
    // raised.
    reason = context.error.empty() ? std::string("PNG encoding failed") : "PNG encoding failed: " + context.error;
    return false;
  }
  return true;
}

namespace {

// Both members are views into the encoded PNG, so that vector must outlive the chunk and stay
// unchanged.
struct Chunk {
  std::string_view type;
  std::span<const std::uint8_t> data;
};

std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}
void PutBe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

// The chunks of a PNG file libpng just wrote (so well-formed by construction).
std::vector<Chunk> ChunksOf(const std::vector<std::uint8_t>& png) {
  std::vector<Chunk> chunks;
  // Skips the eight-byte PNG signature.
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = Be32(&png[at]);
    chunks.push_back({std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4),
                      std::span<const std::uint8_t>(&png[at + 8], length)});
    // The 12 covers length, type and CRC, four bytes each: a 13-byte IHDR at 8 puts the next chunk
    // at 33.
    at += 12 + length;
  }
  return chunks;
}

void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  PutBe32(out, std::uint32_t(data.size()));
  // The CRC covers type and data but not the length, so its start is taken after the length is
  // written.
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, &out[start], uInt(out.size() - start));
  PutBe32(out, std::uint32_t(crc));
}

}  // namespace

ApngEncoder::ApngEncoder(std::uint32_t frame_count, std::uint16_t frame_delay_ms)
    : frame_count_(frame_count), frame_delay_ms_(frame_delay_ms) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  file_.assign(std::begin(kSignature), std::end(kSignature));
}

// All checks and the encoding come before the first change to file_, so a refused frame leaves the
// animation as it was.
bool ApngEncoder::AddFrame(const Bitmap32& frame, std::string& reason) {
  if (frames_added_ == frame_count_) {
    reason = "more frames than announced";
    return false;
  }
  if (frames_added_ > 0 && (frame.Width() != width_ || frame.Height() != height_)) {
    reason = "frames differ in size";
    return false;
  }
  std::vector<std::uint8_t> frame_png, body;
  if (!EncodePng(frame, frame_png, reason)) return false;
  const std::vector<Chunk> chunks = ChunksOf(frame_png);
  const bool first = frames_added_ == 0;
  if (first) {
    width_ = frame.Width();
    height_ = frame.Height();
    // libpng writes IHDR first, and the first frame's serves the whole animation: later frames
    // have the same size and pixel format. The frame count goes out here too, ahead of the image
    // data, which is why it must be announced.
    PutChunk(file_, "IHDR", chunks.at(0).data);
    PutBe32(body, frame_count_);
    PutBe32(body, 0);  // loop forever
    PutChunk(file_, "acTL", body);
  }
  body.clear();
  // fcTL and fdAT share one sequence without gaps. With one IDAT per frame, the first frame uses
  // 0, the second 1 and 2, the third 3 and 4.
  PutBe32(body, sequence_++);
  PutBe32(body, std::uint32_t(width_));
  PutBe32(body, std::uint32_t(height_));
  PutBe32(body, 0);
  PutBe32(body, 0);
  // The delay is a fraction of a second: 50 over 1000 shows a frame for 50 ms.
  PutBe16(body, frame_delay_ms_);
  PutBe16(body, 1000);
  body.push_back(0);  // dispose: none
  body.push_back(0);  // blend: source
  PutChunk(file_, "fcTL", body);
  for (const Chunk& chunk : chunks) {
    if (chunk.type != "IDAT") continue;
    // The first frame stays in plain IDAT chunks, so a viewer that knows nothing of animation
    // still shows it.
    if (first) {
      PutChunk(file_, "IDAT", chunk.data);
    } else {
      body.clear();
      PutBe32(body, sequence_++);
      body.insert(body.end(), chunk.data.begin(), chunk.data.end());
      PutChunk(file_, "fdAT", body);
    }
  }
  ++frames_added_;
  return true;
}

// Good for one file only: the signature is written in the constructor and leaves with the moved
// bytes.
bool ApngEncoder::Finish(std::vector<std::uint8_t>& out, std::string& reason) {
  if (frames_added_ != frame_count_) {
    reason = "fewer frames than announced";
    return false;
  }
  PutChunk(file_, "IEND", {});
  out = std::move(file_);
  file_.clear();
  return true;
}

}  // namespace vorlendaze::tools::render
