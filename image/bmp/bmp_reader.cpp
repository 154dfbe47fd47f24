#include "image/bmp/bmp_reader.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "image/bmp/bmp_rle.h"
#include "image/bmp/bmp_rows.h"
#include "image/part_bitmap.h"

namespace vorlendaze::image::bmp {

bool BmpPicture::Open(ByteSource& source, std::string& reason) {
  std::vector<std::uint8_t> head(std::min<std::uint64_t>(source.Size(), kLayoutBytes));
  head.resize(source.ReadAt(0, head));
  BmpLayout layout;
  if (!ReadBmpLayout(head, source.Size(), layout, reason)) return false;
  const bool rle = layout.encoding == PixelEncoding::kRle8 || layout.encoding == PixelEncoding::kRle4;
  if (rle && !RleSizePlausible(layout, source.Size() - layout.pixel_offset)) {
    reason = "RLE bitmap too large for its data";
    return false;
  }
  if (!rle && !RowsFitInFile(source.Size(), layout)) {
    reason = "truncated pixel data";
    return false;
  }
  source_ = &source;
  layout_ = layout;
  return true;
}

bool BmpPicture::Decode(const Rect& wanted, Bitmap32& out, std::string& reason) const {
  const Rect part = wanted.Intersect({0, 0, Width(), Height()});
  if (part.Empty() || source_ == nullptr) {
    out = Bitmap32{};
    return true;
  }
  const bool rle = layout_.encoding == PixelEncoding::kRle8 || layout_.encoding == PixelEncoding::kRle4;
  // Decoded in place when the size is the same (a re-read of the same picture): fresh memory
  // would cost a page fault per 4 KiB where the system takes freed memory back at once, tens of
  // milliseconds for a full-screen picture. Every size has been checked against the file, so a
  // new allocation is backed by it.
  const bool in_place = out.Width() == part.Width() && out.Height() == part.Height();
  if (!SizeForPart(part, out, reason)) return false;
  // What an RLE stream skips is 0, as in a new bitmap.
  if (in_place && rle) std::fill_n(out.Pixels(), out.PixelCount(), TRGB32{0, 0, 0, 0});
  if (rle) {
    DecodeRle(*source_, layout_, part, out);
  } else if (!DecodeRows(*source_, layout_, part, out)) {
    out = Bitmap32{};
    reason = "read error";
    return false;
  }
  return true;
}

bool DecodeBmp(std::span<const std::uint8_t> file, Bitmap32& out, std::string& reason) {
  MemoryBytes bytes(file);
  BmpPicture picture;
  return picture.Open(bytes, reason) && picture.DecodeAll(out, reason);
}

}  // namespace vorlendaze::image::bmp
