/*
 * Turns the first bytes of a BMP file into a BmpLayout, or refuses them with a reason.
 * ReadBmpLayout() drives it: the info header, whatever its size, is reduced to InfoFields, then
 * ChooseEncoding() settles the encoding, CheckDimensions() the size and SetMasks() the channels,
 * with the palette last. The order matters, since CheckDimensions() reads the encoding and
 * SetMasks() the bit count stored by earlier steps. A refusal can leave the layout partly filled,
 * so use it only after true is returned.
 */
#include "image/bmp/bmp_layout.h"

#include <algorithm>
#include <bit>

#include "image/bmp/little_endian.h"

namespace vorlendaze::image::bmp {
namespace {

constexpr std::uint64_t kFileHeaderBytes = 14;

// Compression codes of the Windows headers.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitFields = 3;
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;
constexpr std::uint32_t kBiAlphaBitFields = 6;
constexpr std::uint32_t kBiCmyk = 11;
constexpr std::uint32_t kBiCmykRle4 = 13;
// OS/2 2.x gives 3 and 4 other meanings.
constexpr std::uint32_t kOs2Huffman1D = 3;
constexpr std::uint32_t kOs2Rle24 = 4;

// Decides how a compression code is read: 3 means bit fields in a Windows header but Huffman 1D in
// an OS/2 2.x one.
enum class HeaderKind { kOs2Core, kOs2v2, kWindows };

// The info header's fields that matter, whatever its version.
struct InfoFields {
  HeaderKind kind = HeaderKind::kWindows;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t bit_count = 0;
  // The 12- and 16-byte headers are too short to hold this field, so they keep the default,
  // uncompressed.
  std::uint32_t compression = kBiRgb;
  // 0 stands for a full palette, which is also what the short headers get.
  std::uint32_t colours_used = 0;
  std::uint32_t palette_entry_bytes = 4;
  bool masks_in_header = false;  // 52 bytes and up: R, G, B masks; 56 and up: A too
  bool alpha_mask_in_header = false;
};

bool KnownHeaderSize(std::uint32_t header_size) {
  switch (header_size) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124:
      return true;
    default:
      return false;
  }
}

// h points at a header of a known size, all of it inside the file.
void ReadInfoFields(const std::uint8_t* h, std::uint32_t header_size, InfoFields& f) {
  switch (header_size) {
    case 12:  // OS/2 1.x BITMAPCOREHEADER: unsigned 16-bit sizes, 3-byte palette entries
      f.kind = HeaderKind::kOs2Core;
      f.width = ReadU16(h + 4);
      f.height = ReadU16(h + 6);
      f.bit_count = ReadU16(h + 10);
      f.palette_entry_bytes = 3;
      return;
    case 16:  // OS/2 2.x, shortened to its first four fields
    case 64:
      f.kind = HeaderKind::kOs2v2;
      break;
    default:  // 40, 52, 56, 108, 124
      f.kind = HeaderKind::kWindows;
      f.masks_in_header = header_size >= 52;
      f.alpha_mask_in_header = header_size >= 56;
      break;
  }
  // Signed here, unlike the 12-byte header's sizes: a negative height marks top-down rows, and a
  // negative width is refused later.
  f.width = ReadI32(h + 4);
  f.height = ReadI32(h + 8);
  f.bit_count = ReadU16(h + 14);
  if (header_size >= 40) {
    f.compression = ReadU32(h + 16);
    f.colours_used = ReadU32(h + 32);
  }
}

// How the pixels are stored, from compression and bit count; refuses what no reader decodes.
bool ChooseEncoding(const InfoFields& f, PixelEncoding& encoding, bool& bit_fields,
                    bool& alpha_bit_fields, std::string& reason) {
  bit_fields = false;
  alpha_bit_fields = false;
  std::uint32_t c = f.compression;
  // OS/2 codes are sorted out first, so only 0, 1 and 2, which mean the same in both families,
  // reach the shared switch.
  if (f.kind == HeaderKind::kOs2v2) {
    if (c == kOs2Huffman1D) {
      reason = "Huffman 1D compression not supported";
      return false;
    }
    if (c == kOs2Rle24) {
      reason = "RLE24 compression not supported";
      return false;
    }
    if (c > kBiRle4) {
      reason = "unknown compression " + std::to_string(c);
      return false;
    }
  }
  switch (c) {
    case kBiRgb:
      break;
    case kBiRle8:
    case kBiRle4:
      break;
    case kBiBitFields:
      bit_fields = true;
      break;
    case kBiAlphaBitFields:
      bit_fields = true;
      alpha_bit_fields = true;
      break;
    case kBiJpeg:
      reason = "JPEG inside BMP not supported";
      return false;
    case kBiPng:
      reason = "PNG inside BMP not supported";
      return false;
    default:
      if (c >= kBiCmyk && c <= kBiCmykRle4) {
        reason = "CMYK bitmap not supported";
      } else {
        reason = "unknown compression " + std::to_string(c);
      }
      return false;
  }
  const std::uint32_t bits = f.bit_count;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    reason = "invalid bit count " + std::to_string(bits);
    return false;
  }
  // From here the compression is known, and the bit count must agree with it: RLE8 with 4 bits is
  // refused, not reinterpreted.
  if (c == kBiRle8) {
    if (bits != 8) {
      reason = "RLE8 needs 8 bits per pixel, not " + std::to_string(bits);
      return false;
    }
    encoding = PixelEncoding::kRle8;
  } else if (c == kBiRle4) {
    if (bits != 4) {
      reason = "RLE4 needs 4 bits per pixel, not " + std::to_string(bits);
      return false;
    }
    encoding = PixelEncoding::kRle4;
  } else if (bit_fields) {
    if (bits != 16 && bits != 32) {
      reason = "bit fields need 16 or 32 bits per pixel, not " + std::to_string(bits);
      return false;
    }
    encoding = PixelEncoding::kMasked;
  } else if (bits <= 8) {
    encoding = PixelEncoding::kIndexed;
  } else if (bits == 24) {
    encoding = PixelEncoding::kRgb24;
  } else {
    // Only plain 16 and 32 bits get here; ReadBmpLayout() supplies their fixed masks, so they
    // share the bit-field path.
    encoding = PixelEncoding::kMasked;
  }
  return true;
}

bool CheckDimensions(const InfoFields& f, BmpLayout& layout, std::string& reason) {
  if (f.width <= 0) {
    reason = f.width == 0 ? "zero width" : "negative width";
    return false;
  }
  if (f.height == 0) {
    reason = "zero height";
    return false;
  }
  const bool top_down = f.height < 0;
  // Negated in 64 bits, so even -2^31 has a positive counterpart, which the size check then
  // refuses.
  const std::int64_t height = top_down ? -f.height : f.height;
  if (top_down && (layout.encoding == PixelEncoding::kRle8 || layout.encoding == PixelEncoding::kRle4)) {
    reason = "top-down RLE bitmap not allowed";
    return false;
  }
  // SizeAllowed() would refuse this too; testing it first gives the user the more exact reason.
  if (f.width > kMaxRowPixels) {
    reason = "row too wide (over 536870911 pixels)";
    return false;
  }
  if (!Bitmap32::SizeAllowed(f.width, height)) {
    reason = "bitmap too large (" + std::to_string(f.width) + " x " + std::to_string(height) +
             " pixels, 2 GiB or more)";
    return false;
  }
  // Narrowing loses nothing: an allowed bitmap has fewer than 2^29 pixels, so neither side can
  // exceed that.
  layout.width = std::int32_t(f.width);
  layout.height = std::int32_t(height);
  layout.top_down = top_down;
  return true;
}

// A channel mask must be one run of set bits within the pixel.
bool MakeChannelMask(std::uint32_t mask, int bit_count, ChannelMask& out) {
  // Shifting a 32-bit value by 32 is undefined, so full-width pixels skip this test; no mask can
  // be too wide for them.
  if (bit_count < 32 && (mask >> bit_count) != 0) return false;
  out = ChannelMask{};
  // An absent channel is valid and keeps max 0. Returning here also avoids a shift by 32, which
  // countr_zero gives for 0.
  if (mask == 0) return true;
  const int shift = std::countr_zero(mask);
  const std::uint32_t max = mask >> shift;
  // A run of ones plus 1 shares no bit with it: 0x03E0 shifts by 5 to 31, and 31 & 32 is 0. Mask 5
  // fails, as 5 & 6 is 4. For a full 32-bit mask the sum wraps to 0 and passes.
  if ((max & (max + 1)) != 0) return false;  // not contiguous
  out = ChannelMask{mask, shift, max};
  return true;
}

bool SetMasks(const std::uint32_t (&masks)[4], BmpLayout& layout, std::string& reason) {
  // Collects the bits claimed so far, so each mask is compared with all earlier ones at once.
  std::uint32_t seen = 0;
  for (int i = 0; i < 4; ++i) {
    if (!MakeChannelMask(masks[i], layout.bit_count, layout.masks[i])) {
      reason = "bit-field mask not contiguous or wider than the pixel";
      return false;
    }
    if ((seen & masks[i]) != 0) {
      reason = "bit-field masks overlap";
      return false;
    }
    seen |= masks[i];
  }
  return true;
}

}  // namespace

bool ReadBmpLayout(std::span<const std::uint8_t> file, std::uint64_t size, BmpLayout& layout,
                   std::string& reason) {
  // Once this holds, a field within both size and kLayoutBytes is also within file, so later
  // checks can compare with size alone.
  if (file.size() < std::min<std::uint64_t>(size, kLayoutBytes)) {
    reason = "read error";
    return false;
  }
  if (size == 0) {
    reason = "empty file";
    return false;
  }
  if (size < 2 || file[0] != 'B' || file[1] != 'M') {
    reason = "not a BMP file";
    return false;
  }
  // The 4 extra bytes are the info header's own size field, read below before the header's length
  // is known.
  if (size < kFileHeaderBytes + 4) {
    reason = "truncated file header";
    return false;
  }
  const std::uint64_t pixel_offset = ReadU32(file.data() + 10);
  const std::uint32_t header_size = ReadU32(file.data() + kFileHeaderBytes);
  if (!KnownHeaderSize(header_size)) {
    reason = "unknown info header size " + std::to_string(header_size);
    return false;
  }
  if (kFileHeaderBytes + header_size > size) {
    reason = "truncated info header";
    return false;
  }
  InfoFields f;
  ReadInfoFields(file.data() + kFileHeaderBytes, header_size, f);
  bool bit_fields = false;
  bool alpha_bit_fields = false;
  if (!ChooseEncoding(f, layout.encoding, bit_fields, alpha_bit_fields, reason)) return false;
  layout.bit_count = int(f.bit_count);
  if (!CheckDimensions(f, layout, reason)) return false;

  // Masks: inside the larger headers, else (bit fields only) right after the 40-byte one.
  const std::uint8_t* h = file.data() + kFileHeaderBytes;
  // Where the palette may begin; masks stored after a 40-byte header push it on, from 54 to 66 for
  // three or 70 for four.
  std::uint64_t headers_end = kFileHeaderBytes + header_size;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  if (bit_fields) {
    if (f.masks_in_header) {
      for (int i = 0; i < 3; ++i) masks[i] = ReadU32(h + 40 + 4 * i);
      if (f.alpha_mask_in_header) masks[3] = ReadU32(h + 52);
    } else {
      const int count = alpha_bit_fields ? 4 : 3;
      if (headers_end + 4 * count > size) {
        reason = "truncated bit-field masks";
        return false;
      }
      for (int i = 0; i < count; ++i) masks[i] = ReadU32(file.data() + headers_end + 4 * i);
      headers_end += 4 * count;
    }
    if (!SetMasks(masks, layout, reason)) return false;
  } else if (layout.encoding == PixelEncoding::kMasked) {
    // Plain 16 bits are 5-5-5; plain 32 bits are B, G, R and a fourth byte kept as A.
    const bool sixteen = layout.bit_count == 16;
    const std::uint32_t plain[4] = {sixteen ? 0x7C00u : 0xFF0000u, sixteen ? 0x03E0u : 0xFF00u,
                                    sixteen ? 0x001Fu : 0xFFu, sixteen ? 0u : 0xFF000000u};
    if (!SetMasks(plain, layout, reason)) return false;
  }

  if (pixel_offset < headers_end) {
    reason = "pixel data offset inside the headers";
    return false;
  }
  // An offset equal to the size passes here; whether enough pixel data follows is checked by
  // BmpPicture::Open().
  if (pixel_offset > size) {
    reason = "pixel data offset past the end of the file";
    return false;
  }
  layout.pixel_offset = pixel_offset;

  // Palette: biClrUsed entries (0: all 2^bits), as many as fit before the pixel data.
  layout.palette.fill(TRGB32{0, 0, 0, 0});
  if (layout.bit_count <= 8) {
    const std::uint64_t full = std::uint64_t{1} << layout.bit_count;
    std::uint64_t count = f.colours_used == 0 || f.colours_used > full ? full : f.colours_used;
    // The gap before the pixels limits the palette: with 4-byte entries, headers ending at 54 and
    // pixels at 854 leave room for 200, and indices from 200 up stay black. It also keeps the
    // reads below inside the head, since even a 124-byte header with 256 entries ends at 1162.
    const std::uint64_t room = (pixel_offset - headers_end) / f.palette_entry_bytes;
    if (count > room) count = room;
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint8_t* e = file.data() + headers_end + i * f.palette_entry_bytes;
      // Entries are stored B, G, R; a fourth byte, if there is one, is ignored and A is set to 0.
      layout.palette[i] = TRGB32{e[0], e[1], e[2], 0};
    }
  }
  return true;
}

}  // namespace vorlendaze::image::bmp
