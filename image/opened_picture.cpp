/*
 * Offers a BMP file through the OpenedPicture surface. OpenBmpPicture builds the adapter and opens
 * it before handing it out, so a caller holds either a checked picture or null with a reason;
 * size, identity and decoding are then forwarded to the BmpFile it owns.
 */
#include "image/opened_picture.h"

#include "image/bmp/bmp_reader.h"

namespace vorlendaze::image {
namespace {

class OpenedBmp final : public OpenedPicture {
 public:
  bool Open(const std::filesystem::path& path, std::string& reason) { return file_.Open(path, reason); }
  std::int32_t Width() const override { return file_.Picture().Width(); }
  std::int32_t Height() const override { return file_.Picture().Height(); }
  const FileIdentity& Identity() const override { return file_.Identity(); }
  // Constant, so callers are told that keeping decoded pixels for a re-read is not worthwhile.
  bool CostlyToDecode() const override { return false; }
  bool Decode(const Rect& part, Bitmap32& out, std::string& reason) const override {
    return file_.Picture().Decode(part, out, reason);
  }

 private:
  bmp::BmpFile file_;
};

}  // namespace

std::unique_ptr<OpenedPicture> OpenBmpPicture(const std::filesystem::path& path, std::string& reason) {
  auto picture = std::make_unique<OpenedBmp>();
  if (!picture->Open(path, reason)) return nullptr;
  return picture;
}

}  // namespace vorlendaze::image
