/*
 * Reads a JPEG in two steps that share only the source and a few header facts. Open checks the
 * header, refuses multi-scan files whose coefficients would take too much memory, and records the
 * size, orientation and colour layout. Decode starts a new session on the same source, confirms
 * that the header still matches, and converts just the rows and columns the wanted upright part
 * needs. Each converted row is then written along a row or a column of the output, as the
 * orientation asks.
 */
#include "image/jpeg/jpeg_reader.h"

#include <jerror.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "image/jpeg/exif_orientation.h"
#include "image/jpeg/jpeg_session.h"
#include "image/jpeg/orientation.h"
#include "image/part_bitmap.h"

namespace vorlendaze::image::jpeg {
namespace {

// The whole-image coefficient buffer a multi-scan JPEG decodes into (jdcoefct.c: every
// component rounded up to whole sampling units of blocks).
std::uint64_t CoefficientBytes(const jpeg_decompress_struct& info) {
  // A component of 5 by 3 blocks with sampling factors 2 by 2 counts as 6 by 4, so 24 blocks; at
  // 64 two-byte coefficients each, that is 3072 bytes. The sum is kept in 64 bits because large
  // dimensions would overflow 32.
  std::uint64_t total = 0;
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& comp = info.comp_info[c];
    const auto round_up = [](std::uint64_t v, std::uint64_t unit) { return (v + unit - 1) / unit * unit; };
    total += round_up(comp.width_in_blocks, std::uint64_t(comp.h_samp_factor)) *
             round_up(comp.height_in_blocks, std::uint64_t(comp.v_samp_factor)) * sizeof(JBLOCK);
  }
  return total;
}

JpegPixels PixelsOf(const jpeg_decompress_struct& info) {
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE: return JpegPixels::kGrey;
    case JCS_CMYK:
    case JCS_YCCK: return info.saw_Adobe_marker ? JpegPixels::kInvertedCmyk : JpegPixels::kCmyk;
    default: return JpegPixels::kRgb;
  }
}

// Both CMYK kinds ask the library for the same output; the inversion is left to ConvertJpegRow.
J_COLOR_SPACE OutputSpace(JpegPixels pixels) {
  switch (pixels) {
    case JpegPixels::kGrey: return JCS_GRAYSCALE;
    case JpegPixels::kRgb: return JCS_RGB;
    default: return JCS_CMYK;
  }
}

int OrientationOf(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
    if (m->marker != JPEG_APP0 + 1) continue;
    const int orientation = ExifOrientation({m->data, m->data_length});
    // A JPEG may hold several APP1 segments, XMP among them, so one that yields 1 does not end the
    // search.
    if (orientation != 1) return orientation;
  }
  return 1;
}

}  // namespace

std::string JpegReason(const JpegSession& session) {
  // Truncation is tested first and so wins over whatever message code the session also holds.
  if (session.Truncated()) return "truncated JPEG";
  switch (session.MessageCode()) {
    case 0: return "truncated JPEG";  // rows asked for past the data, without an error
    case JERR_NO_SOI: return "not a JPEG file";
    case JERR_ARITH_NOTIMPL: return "unsupported JPEG: arithmetic coding";
    case JERR_SOF_UNSUPPORTED: return "unsupported JPEG: lossless or hierarchical";
    case JERR_CONVERSION_NOTIMPL: return "unsupported JPEG: colour conversion";
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE: return "JPEG too large for memory";
    default: break;
  }
  std::string message = session.Message();
  if (!message.empty()) message[0] = char(std::tolower(static_cast<unsigned char>(message[0])));
  return "bad JPEG: " + message;
}

bool JpegPicture::Open(ByteSource& source, std::string& reason) {
  JpegSession session(source);
  if (!session.ReadHeader(true)) {
    reason = JpegReason(session);
    return false;
  }
  const jpeg_decompress_struct& info = session.Info();
  if (jpeg_has_multiple_scans(&session.Info())) {
    const std::uint64_t bytes = CoefficientBytes(info);
    // Checked before anything is decoded, because a small file can declare dimensions whose
    // coefficient buffer would be huge.
    if (bytes > kMaxCoefficientBytes) {
      reason = "progressive JPEG too large (" + std::to_string(bytes >> 20) + " MiB of coefficients, at most " +
               std::to_string(kMaxCoefficientBytes >> 20) + ")";
      return false;
    }
    // Allows 1024 coefficient bytes for each file byte, plus 64 KiB: a 1000-byte file may need up
    // to 1,089,536 bytes. A file that asks for more is reported as cut short.
    if (bytes > source.Size() * 1024 + 65536) {
      reason = "truncated JPEG";
      return false;
    }
  }
  // The members are set only after every check, so a failed Open leaves them as they were. Only
  // the source's address is kept, so the source must outlive later calls to Decode.
  source_ = &source;
  stored_ = {std::int32_t(info.image_width), std::int32_t(info.image_height)};
  orientation_ = OrientationOf(info);
  upright_ = UprightSize(orientation_, stored_);
  colour_space_ = info.jpeg_color_space;
  pixels_ = PixelsOf(info);
  return true;
}

bool JpegPicture::Decode(const Rect& wanted, Bitmap32& out, std::string& reason) const {
  const Rect part = wanted.Intersect({0, 0, Width(), Height()});
  if (part.Empty() || source_ == nullptr) {
    out = Bitmap32{};
    return true;
  }
  if (!SizeForPart(part, out, reason)) return false;
  // Empties the bitmap, so that an error halfway through does not leave a partly filled picture
  // with the caller.
  const auto fail = [&](std::string why) {
    out = Bitmap32{};
    reason = std::move(why);
    return false;
  };
  JpegSession session(*source_);
  if (!session.ReadHeader(false)) return fail(JpegReason(session));
  const jpeg_decompress_struct& info = session.Info();
  // The output buffer and the orientation arithmetic rest on what Open recorded, so a header that
  // now differs must stop the decoding. Comparing pixels_ also catches an Adobe marker that has
  // come or gone while the colour space stayed CMYK.
  if (std::int64_t(info.image_width) != stored_.width || std::int64_t(info.image_height) != stored_.height ||
      info.jpeg_color_space != colour_space_ || PixelsOf(info) != pixels_) {
    return fail("file changed while reading");
  }

  // The stored pixels the part shows, widened by an iMCU so that the upsampling of the
  // outermost ones sees the neighbours it sees in a full decode.
  const Rect stored = StoredPart(orientation_, stored_, part);
  const std::int32_t imcu_width = info.max_h_samp_factor * DCTSIZE;
  const std::int32_t imcu_height = info.max_v_samp_factor * DCTSIZE;
  // With stored.left 100 and an iMCU 16 pixels wide, the request starts at column 84. Start
  // receives left and width by pointer, so the row buffer and the visible offset are worked out
  // only after it, from the values it leaves there.
  JDIMENSION left = JDIMENSION(std::max(0, stored.left - imcu_width));
  JDIMENSION width = JDIMENSION(std::min(stored_.width, stored.right + imcu_width)) - left;
  const std::int32_t first = std::max(0, stored.top - imcu_height);
  if (!session.Start(OutputSpace(pixels_), &left, &width, JDIMENSION(first))) return fail(JpegReason(session));

  const int bytes = PixelBytes(pixels_);
  std::vector<std::uint8_t> row(std::size_t(width) * std::size_t(bytes));
  // If left is 80 and stored.left is 100, the wanted pixels begin 20 pixels into the row, 60 bytes
  // for RGB.
  const std::uint8_t* const visible = row.data() + std::size_t(stored.left - std::int32_t(left)) * std::size_t(bytes);
  // Where a stored row's pixels go: its first pixel's upright place, and the step from one
  // to the next (a column of the upright picture for orientations 5 to 8).
  const std::ptrdiff_t out_width = part.Width();
  const Point origin = UprightPoint(orientation_, stored_, {0, 0});
  const Point next = UprightPoint(orientation_, stored_, {1, 0});
  // The step is the same everywhere in the picture, so two neighbouring pixels at the corner are
  // enough to find it. It is 1 for orientation 1, -1 for orientation 3 (half a turn), and
  // out_width for orientation 6 (a quarter turn), where stored rows become columns.
  const std::ptrdiff_t step = std::ptrdiff_t(next.x - origin.x) + std::ptrdiff_t(next.y - origin.y) * out_width;
  // Orientation 1 needs no scratch row, since its rows are converted straight into the bitmap.
  std::vector<TRGB32> converted(orientation_ == 1 ? 0 : std::size_t(stored.Width()));
  TRGB32* const pixels = out.Pixels();
  for (std::int32_t y = first; y < stored.bottom; ++y) {
    if (!session.ReadRow(row.data())) return fail(JpegReason(session));
    // Rows above the part must still be read, as they come first in the session's order, but they
    // are not written.
    if (y < stored.top) continue;
    if (orientation_ == 1) {
      ConvertJpegRow(pixels_, visible, stored.Width(), pixels + std::size_t(y - stored.top) * std::size_t(out_width));
      continue;
    }
    ConvertJpegRow(pixels_, visible, stored.Width(), converted.data());
    const Point at = UprightPoint(orientation_, stored_, {stored.left, y});
    // The first visible pixel's place, counted from the part's own corner. The index is signed
    // because the step may be negative; after the row's last pixel it may lie outside the bitmap,
    // but it is not used again.
    std::ptrdiff_t target = std::ptrdiff_t(at.y - part.top) * out_width + (at.x - part.left);
    for (const TRGB32& pixel : converted) {
      pixels[target] = pixel;
      target += step;
    }
  }
  return true;
}

}  // namespace vorlendaze::image::jpeg
