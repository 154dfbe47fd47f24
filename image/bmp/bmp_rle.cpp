#include "image/bmp/bmp_rle.h"

#include <algorithm>
#include <vector>

namespace vorlendaze::image::bmp {
namespace {

// The stream read in pieces, so that a long one is never held whole.
class StreamReader {
 public:
  StreamReader(ByteSource& file, std::uint64_t from) : file_(file), next_(from), buffer_(kPieceBytes) {}

  // Copies up to count bytes to into; the number copied, fewer at the end of the stream.
  std::size_t Read(std::uint8_t* into, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
      if (at_ == held_) {
        at_ = 0;
        held_ = file_.ReadAt(next_, buffer_);
        next_ += held_;
        if (held_ == 0) break;
      }
      const std::size_t n = std::min(count - done, held_ - at_);
      std::copy_n(buffer_.data() + at_, n, into + done);
      at_ += n;
      done += n;
    }
    return done;
  }

 private:
  static constexpr std::size_t kPieceBytes = 64 * 1024;
  ByteSource& file_;
  std::uint64_t next_;
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0, held_ = 0;
};

// Where the next pixel goes: x from the left, row from the bottom. Only pixels inside the
// part are written.
class RleCursor {
 public:
  RleCursor(const BmpLayout& layout, const Rect& part, Bitmap32& out)
      : layout_(layout), part_(part), pixels_(out.Pixels()), rows_above_part_(layout.height - part.top) {}

  // Past the top of the picture, or of the part: nothing more can land in it.
  bool Done() const { return row_ >= rows_above_part_; }

  void Put(unsigned index) {
    if (x_ >= layout_.width) return;
    if (TRGB32* row = PartRow(); row && x_ >= part_.left && x_ < part_.right) row[x_ - part_.left] = layout_.palette[index];
    ++x_;
  }

  // count pixels alternating first, second (RLE8: the same twice).
  void PutRun(unsigned count, unsigned first, unsigned second) {
    if (x_ >= layout_.width) return;
    const std::int64_t end = std::min<std::int64_t>(x_ + count, layout_.width);
    if (TRGB32* row = PartRow()) {
      for (std::int64_t x = std::max<std::int64_t>(x_, part_.left); x < std::min<std::int64_t>(end, part_.right); ++x)
        row[x - part_.left] = layout_.palette[(x - x_) % 2 == 0 ? first : second];
    }
    x_ = end;
  }

  void EndOfLine() {
    x_ = 0;
    ++row_;
  }

  void Move(unsigned dx, unsigned dy) {
    x_ += dx;
    row_ += dy;
  }

 private:
  // The current row inside the part, or null.
  TRGB32* PartRow() const {
    const std::int64_t y = layout_.height - 1 - row_;
    if (y < part_.top || y >= part_.bottom) return nullptr;
    return pixels_ + (y - part_.top) * std::int64_t(part_.Width());
  }

  const BmpLayout& layout_;
  const Rect& part_;
  TRGB32* pixels_;
  std::int64_t rows_above_part_;
  std::int64_t x_ = 0;
  std::int64_t row_ = 0;
};

// Pixel i of a run whose pixel bytes are given: RLE8 one byte each, RLE4 two nibbles, high first.
unsigned RunPixel(const std::uint8_t* bytes, unsigned i, bool four_bits) {
  if (!four_bits) return bytes[i];
  const std::uint8_t b = bytes[i / 2];
  return i % 2 == 0 ? b >> 4 : b & 0x0F;
}

}  // namespace

bool RleSizePlausible(const BmpLayout& layout, std::uint64_t stream_bytes) {
  const std::uint64_t pixels = std::uint64_t(layout.width) * std::uint64_t(layout.height);
  return pixels <= kRleAlwaysAllowedPixels || pixels / kRlePixelsPerStreamByte < stream_bytes;
}

void DecodeRle(ByteSource& file, const BmpLayout& layout, const Rect& part, Bitmap32& out) {
  const bool four_bits = layout.encoding == PixelEncoding::kRle4;
  RleCursor cursor(layout, part, out);
  StreamReader stream(file, layout.pixel_offset);
  std::uint8_t p[256];
  while (!cursor.Done() && stream.Read(p, 2) == 2) {
    const unsigned count = p[0];
    const unsigned value = p[1];
    if (count > 0) {  // count pixels of one byte: RLE4 alternates its two nibbles
      cursor.PutRun(count, four_bits ? value >> 4 : value, four_bits ? value & 0x0F : value);
      continue;
    }
    switch (value) {
      case 0:
        cursor.EndOfLine();
        break;
      case 1:
        return;  // end of bitmap
      case 2:
        if (stream.Read(p, 2) < 2) return;
        cursor.Move(p[0], p[1]);
        break;
      default: {  // value literal pixels, padded to a 2-byte boundary
        const std::size_t bytes = four_bits ? (value + 1) / 2 : value;
        const std::size_t padded = (bytes + 1) & ~std::size_t{1};
        const std::size_t got = stream.Read(p, padded);
        const std::size_t present = got >= bytes ? value : (four_bits ? got * 2 : got);
        for (unsigned i = 0; i < present; ++i) cursor.Put(RunPixel(p, i, four_bits));
        if (got < padded) return;
      }
    }
  }
}

}  // namespace vorlendaze::image::bmp
