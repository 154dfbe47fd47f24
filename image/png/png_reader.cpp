/*
 * Checks a PNG once in Open and decodes parts of it later, each time with a fresh PngSession over
 * the same source. Decode clips the part, sizes the bitmap, reads the headers again and compares
 * them with those Open kept. It then either streams rows through KeepVisibleRow or, for interlaced
 * files, gathers the whole image before converting. A failure at any stage leaves the bitmap empty
 * and a reason set.
 */
#include "image/png/png_reader.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "image/png/png_pixels.h"
#include "image/part_bitmap.h"

namespace vorlendaze::image::png {
namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The bytes of all IDAT chunks, walking the chunk headers only (up to IEND or the end).
std::uint64_t IdatBytes(ByteSource& source) {
  std::uint64_t total = 0;
  std::uint8_t head[8];
  // Chunks start after the 8-byte signature; a header that cannot be read whole ends the walk.
  for (std::uint64_t offset = 8; source.ReadAt(offset, head) == sizeof head;) {
    const std::uint32_t length = BigEndian32(head);
    if (std::memcmp(head + 4, "IDAT", 4) == 0) total += length;
    if (std::memcmp(head + 4, "IEND", 4) == 0) break;
    // The 12 bytes are length, type and CRC. IHDR at 8 with 13 bytes of data puts the next chunk
    // at 33.
    offset += std::uint64_t(length) + 12;
  }
  return total;
}

// Whether the reading of header could be the same picture that Open checked.
bool SamePicture(const PngHeader& a, const PngHeader& b) {
  return a.width == b.width && a.height == b.height && a.bit_depth == b.bit_depth &&
         a.colour_type == b.colour_type && a.interlaced == b.interlaced && a.row_bytes == b.row_bytes;
}

// What KeepVisibleRow needs, passed through the session's untyped context pointer.
struct RowTarget {
  const PngHeader* header;
  Rect part;
  TRGB32* pixels;
};

void KeepVisibleRow(void* context, std::uint32_t y, const std::uint8_t* row) {
  const auto& target = *static_cast<const RowTarget*>(context);
  // Rows above the part still arrive, as the compressed stream must be read from its start; they
  // are dropped here.
  if (std::int64_t(y) < target.part.top) return;
  ConvertPngRow(*target.header, row, target.part.left, target.part.right,
                target.pixels + std::size_t(y - std::uint32_t(target.part.top)) * std::size_t(target.part.Width()));
}

}  // namespace

std::string PngReason(const PngSession& session) {
  if (session.Truncated()) return "truncated PNG";
  std::string message = session.Message();
  if (message == "Not a PNG file" || message == "PNG file corrupted by ASCII conversion") return "not a PNG file";
  // Tested before the pixel data case, which "IDAT: CRC error" would match as well. The text
  // before the colon is the chunk's name.
  const std::size_t crc = message.find(": CRC error");
  if (crc != std::string::npos) return "PNG: bad CRC in " + message.substr(0, crc);
  // zlib's complaints about the pixel data come as "IDAT: ..." (libpng may lower-case the
  // chunk name's first letter).
  if (message.size() > 6 && (message[0] == 'I' || message[0] == 'i') && message.compare(1, 5, "DAT: ") == 0) {
    return "PNG: damaged pixel data (" + message.substr(6) + ")";
  }
  // The message continues a sentence after "PNG: ", so its first letter goes to lower case.
  if (!message.empty()) message[0] = char(std::tolower(static_cast<unsigned char>(message[0])));
  return "PNG: " + message;
}

bool PngPicture::Open(ByteSource& source, std::string& reason) {
  PngSession session(source);
  PngHeader header;
  if (!session.ReadHeader(header)) {
    reason = PngReason(session);
    return false;
  }
  if (header.interlaced) {
    // Widened to 64 bits before multiplying, so that a large picture cannot wrap round and slip
    // under the limit.
    const std::uint64_t bytes = std::uint64_t(header.row_bytes) * header.height;
    if (bytes > kMaxInterlacedBytes) {
      reason = "interlaced PNG too large (" + std::to_string(bytes >> 20) + " MiB, at most " +
               std::to_string(kMaxInterlacedBytes >> 20) + ")";
      return false;
    }
    // Whole rows need at least this much deflate data; rounding each row to whole bytes
    // gives the slack.
    if (bytes > IdatBytes(source) * 1032 + header.height + 65536) {
      reason = "truncated PNG";
      return false;
    }
  }
  // Stored only after every check, so a refused source leaves the picture as it was.
  source_ = &source;
  header_ = header;
  return true;
}

bool PngPicture::Decode(const Rect& wanted, Bitmap32& out, std::string& reason) const {
  const Rect part = wanted.Intersect({0, 0, Width(), Height()});
  // A part wholly outside, or a picture not yet opened, succeeds with an empty bitmap.
  if (part.Empty() || source_ == nullptr) {
    out = Bitmap32{};
    return true;
  }
  if (!SizeForPart(part, out, reason)) return false;
  PngSession session(*source_);
  PngHeader header;
  bool read = session.ReadHeader(header);
  // The size limits were checked in Open against the earlier headers; equal dimensions and row
  // bytes mean they hold for the buffers allocated below.
  if (read && !SamePicture(header, header_)) {
    out = Bitmap32{};
    reason = "file changed while reading";
    return false;
  }
  if (read && !header.interlaced) {
    std::vector<std::uint8_t> row(header.row_bytes);
    RowTarget target{&header, part, out.Pixels()};
    // Reading stops after row part.bottom − 1, so damage further down does not fail this part. One
    // row buffer serves for all rows.
    read = session.ReadRows(std::uint32_t(part.bottom), row.data(), &KeepVisibleRow, &target);
  } else if (read) {
    std::vector<std::uint8_t> image(header.row_bytes * header.height);
    std::vector<std::uint8_t*> rows(header.height);
    // libpng fills an interlaced image over several passes through these row pointers, so all rows
    // must exist at once.
    for (std::uint32_t y = 0; y < header.height; ++y) rows[y] = image.data() + std::size_t(y) * header.row_bytes;
    read = session.ReadImage(rows.data());
    for (std::int32_t y = part.top; read && y < part.bottom; ++y) {
      ConvertPngRow(header, rows[std::size_t(y)], part.left, part.right, out.ScanLine(y - part.top)[0]);
    }
  }
  // A failed header read skips both branches and arrives here too. Rows already converted are
  // thrown away rather than shown in part.
  if (!read) {
    out = Bitmap32{};
    reason = PngReason(session);
    return false;
  }
  return true;
}

}  // namespace vorlendaze::image::png
