// libpng behind a small C-like surface: a session reads one PNG from a ByteSource, turning
// libpng's errors into a message. Only the session's own member functions hold libpng's setjmp
// frame, and they keep nothing that needs destroying, so libpng's longjmp never crosses a C++
// frame that owns resources; the session frees libpng's structures when it goes.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>

#include "image/file/byte_source.h"

namespace vorlendaze::image::png {

// The most libpng may allocate for one chunk's data (IDAT is streamed, not held).
inline constexpr std::size_t kMaxChunkBytes = std::size_t{8} << 20;

// The IHDR and PLTE fields the pixel conversion needs.
struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 0;    // 1, 2, 4, 8 or 16
  int colour_type = 0;  // PNG_COLOR_TYPE_*
  bool interlaced = false;
  std::size_t row_bytes = 0;  // one decoded row, as stored (no transformations)
  int palette_size = 0;
  png_color palette[256]{};
};

class PngSession {
 public:
  explicit PngSession(ByteSource& source);
  ~PngSession();
  PngSession(const PngSession&) = delete;
  PngSession& operator=(const PngSession&) = delete;

  // Reads everything up to the pixel data. False when libpng refuses the file.
  bool ReadHeader(PngHeader& header);
  // Reads the next `count` rows of a non-interlaced PNG into `row`, one after the other,
  // calling sink(context, y, row) after each; y counts from the first row read.
  using RowSink = void (*)(void* context, std::uint32_t y, const std::uint8_t* row);
  bool ReadRows(std::uint32_t count, std::uint8_t* row, RowSink sink, void* context);
  // Reads a whole interlaced PNG, every pass, into rows[0 .. height − 1].
  bool ReadImage(std::uint8_t** rows);

  // Why the last call failed: libpng's message, or "truncated" when the source ran out.
  const char* Message() const { return message_; }
  bool Truncated() const { return truncated_; }

 private:
  static void OnError(png_structp png, png_const_charp message);
  static void OnWarning(png_structp, png_const_charp) {}
  static void OnRead(png_structp png, png_bytep data, std::size_t length);

  ByteSource* source_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::uint64_t offset_ = 0;  // of buffer_[0] within the source
  std::size_t buffered_ = 0;
  std::size_t used_ = 0;
  bool truncated_ = false;
  char message_[160] = "out of memory";
  std::uint8_t buffer_[32768];
};

}  // namespace vorlendaze::image::png
