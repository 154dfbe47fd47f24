// BmpFile and LoadBmpFile: the file system's part of reading a picture.
#include "image/bmp/bmp_reader.h"

namespace vorlendaze::image::bmp {

bool BmpFile::Open(const std::filesystem::path& path, std::string& reason) {
  return file_.Open(path, reason) && picture_.Open(file_, reason);
}

bool LoadBmpFile(const std::filesystem::path& path, Bitmap32& out, std::string& reason) {
  BmpFile file;
  return file.Open(path, reason) && file.Picture().DecodeAll(out, reason);
}

}  // namespace vorlendaze::image::bmp
