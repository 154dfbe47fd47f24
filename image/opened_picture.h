// A picture file opened and checked, its pixels decoded on request, whatever reader it needs:
// the one surface the toolkit loads pictures through.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/geometry.h"
#include "engine/pixels.h"
#include "image/file/opened_file.h"

namespace vorlendaze::image {

class OpenedPicture {
 public:
  virtual ~OpenedPicture() = default;
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  // What the file system said of the file when it was opened (device, inode, size, times).
  virtual const FileIdentity& Identity() const = 0;
  // Whether decoding costs far more than reading the file (compressed photos): worth keeping
  // the decoded pixels for a re-read of the unchanged file.
  virtual bool CostlyToDecode() const = 0;
  // As bmp::BmpPicture::Decode: the part inside `part` into out, an out of that size keeping
  // its memory; false with a reason, out empty, when the file cannot give the pixels.
  virtual bool Decode(const Rect& part, Bitmap32& out, std::string& reason) const = 0;
};

// A BMP file, whatever its name (the picture beside the program).
std::unique_ptr<OpenedPicture> OpenBmpPicture(const std::filesystem::path& path, std::string& reason);

// A picture of any kind this build reads, told apart by its content: BMP, PNG and JPEG on
// Linux; BMP on Windows, which has no photo readers.
std::unique_ptr<OpenedPicture> OpenAnyPicture(const std::filesystem::path& path, std::string& reason);

}  // namespace vorlendaze::image
