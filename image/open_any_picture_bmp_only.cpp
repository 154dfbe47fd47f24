// Where the build has no photo readers (Windows), every picture is a BMP.
#include "image/opened_picture.h"

namespace vorlendaze::image {

std::unique_ptr<OpenedPicture> OpenAnyPicture(const std::filesystem::path& path, std::string& reason) {
  return OpenBmpPicture(path, reason);
}

}  // namespace vorlendaze::image
