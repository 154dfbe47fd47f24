// Reads Windows bitmap (BMP) files into the 32-bit working bitmap. Trusts no header field:
// every size is checked against the file before anything is allocated, and every refusal
// comes back as a short reason for the user.
//
// Reads: OS/2 1.x (12-byte) and 2.x (16/64-byte) headers, the 40-byte info header, its 52/56-
// byte variants, V4 and V5; 1, 4 and 8 bits with palettes (biClrUsed, 3-byte OS/2 entries),
// 16 bits (plain 5-5-5 or bit fields), 24 bits, 32 bits (plain or bit fields of any width,
// scaled to 8 bits with rounding), RLE8 and RLE4; bottom-up and top-down rows.
//
// The fourth byte, A: what the file's fourth byte of a plain 32-bit pixel holds, as it
// stands; the alpha mask's value, scaled to 8 bits, for bit-field files that have an alpha
// mask; 0 for every other source (palettes, 16 and 24 bits, bit fields without alpha), as a
// desktop toolkit's conversion to 32 bits gives.
//
// Damaged but readable files: palette indices past the file's palette give black; an RLE
// stream cut short, or one that moves past the top, keeps what it painted and leaves the rest
// black (0, 0, 0, A 0), like pixels an end-of-line or delta skips; RLE runs past the right
// edge are cut there. Uncompressed pixel data cut short is refused (only the last row's
// padding may be missing).
//
// Refused, with a reason: other magic, truncated headers, masks or pixel data, unknown
// header sizes, zero or negative sizes, rows over 536,870,911 pixels, bitmaps of 2 GiB or
// more, bit counts other than 1, 4, 8, 16, 24, 32, JPEG or PNG inside BMP, CMYK, OS/2
// Huffman and RLE24, compressions that do not fit the bit count, top-down RLE, masks that are
// not one run of bits or overlap, and RLE bitmaps above 1024 pixels per stream byte (beyond
// 65,536 pixels), so that a small file cannot ask for gigabytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/pixels.h"
#include "image/bmp/bmp_layout.h"
#include "image/file/byte_source.h"
#include "image/file/opened_file.h"

namespace vorlendaze::image::bmp {

// A BMP picture whose headers have been read and checked; its pixels are decoded on request,
// all of them or any part, reading only the bytes that part needs (RLE streams: up to the
// part's top row). A part gives exactly the pixels a whole decode gives there.
class BmpPicture {
 public:
  // Reads and checks the headers from source, which must outlive the picture. On failure
  // returns false with a reason (e.g. "not a BMP file", "truncated pixel data").
  bool Open(ByteSource& source, std::string& reason);

  std::int32_t Width() const { return layout_.width; }
  std::int32_t Height() const { return layout_.height; }

  // Decodes the part of the picture inside `part` into out, sized to that part (0 × 0 when
  // none of it is inside); an out of that size already keeps its memory. False with a reason,
  // out empty, when the source cannot give the bytes the headers promised (a file cut short
  // since it was opened).
  bool Decode(const Rect& part, Bitmap32& out, std::string& reason) const;
  bool DecodeAll(Bitmap32& out, std::string& reason) const {
    return Decode(Rect{0, 0, Width(), Height()}, out, reason);
  }

 private:
  ByteSource* source_ = nullptr;
  BmpLayout layout_;
};

// A picture file opened, checked and its headers read: the file stays open, for decoding
// any part of it later.
class BmpFile {
 public:
  // Opens and checks the file, then its headers; reasons also cover the file system's ("no
  // such file", "permission denied", "not a regular file").
  bool Open(const std::filesystem::path& path, std::string& reason);
  const BmpPicture& Picture() const { return picture_; }
  const FileIdentity& Identity() const { return file_.Identity(); }

 private:
  OpenedFile file_;
  BmpPicture picture_;
};

// Decodes a BMP file held in memory into a top-down 32-bit bitmap. On failure returns false,
// sets reason and leaves out unchanged.
bool DecodeBmp(std::span<const std::uint8_t> file, Bitmap32& out, std::string& reason);

// Opens the file at path and decodes all of it.
bool LoadBmpFile(const std::filesystem::path& path, Bitmap32& out, std::string& reason);

}  // namespace vorlendaze::image::bmp
