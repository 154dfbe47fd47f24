// A picture file of any kind the program reads — BMP, PNG or JPEG — told apart by its first
// bytes, not its name: opened and checked once, then any part decoded on request, through the
// reader of its kind (bmp/bmp_reader.h, png/png_reader.h, jpeg/jpeg_reader.h tell what each
// reads, what A holds and what each refuses).
//
// Unchanged files: Identity() is what fstat said when the file was opened (device, inode,
// size, modification and change times); ReadFileIdentity (file/opened_file.h) gives the same
// for the file now at a path. A file whose identity equals the last read's may keep the pixels decoded then.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/geometry.h"
#include "engine/pixels.h"
#include "image/bmp/bmp_reader.h"
#include "image/file/opened_file.h"
#include "image/jpeg/jpeg_reader.h"
#include "image/png/png_reader.h"

namespace vorlendaze::image {

enum class PictureKind { kNone, kBmp, kPng, kJpeg };

// The kind a file's first bytes say ("BM"; PNG's 8-byte signature; JPEG's FF D8 FF).
PictureKind SniffPicture(std::span<const std::uint8_t> head);

class PictureFile {
 public:
  // Opens and checks the file (a regular file only; reasons as OpenedFile gives them),
  // then its headers; "not a BMP, PNG or JPEG file" for other content.
  bool Open(const std::filesystem::path& path, std::string& reason);

  PictureKind Kind() const { return kind_; }
  // The picture's size; for a JPEG, the upright size (after its EXIF orientation).
  std::int32_t Width() const;
  std::int32_t Height() const;
  const FileIdentity& Identity() const { return file_.Identity(); }

  // Decodes the part inside `part` into out, sized to that part (0 × 0 when none of it is
  // inside); an out of that size keeps its memory. False with a reason, out empty, when the
  // file cannot give the pixels (damaged or cut short).
  bool Decode(const Rect& part, Bitmap32& out, std::string& reason) const;
  bool DecodeAll(Bitmap32& out, std::string& reason) const { return Decode({0, 0, Width(), Height()}, out, reason); }

 private:
  OpenedFile file_;
  PictureKind kind_ = PictureKind::kNone;
  bmp::BmpPicture bmp_;
  png::PngPicture png_;
  jpeg::JpegPicture jpeg_;
};

// Opens the file at path and decodes all of it.
bool LoadPictureFile(const std::filesystem::path& path, Bitmap32& out, std::string& reason);

}  // namespace vorlendaze::image
