// Pictures of every kind: BMP, PNG and JPEG, told apart by their first bytes.
#include "image/opened_picture.h"
#include "image/picture_file.h"

namespace vorlendaze::image {
namespace {

// Puts PictureFile behind the OpenedPicture surface: Open lets it choose the reader from the
// content, and the overrides forward to that choice.
class OpenedAnyPicture final : public OpenedPicture {
 public:
  bool Open(const std::filesystem::path& path, std::string& reason) { return file_.Open(path, reason); }
  std::int32_t Width() const override { return file_.Width(); }
  std::int32_t Height() const override { return file_.Height(); }
  const FileIdentity& Identity() const override { return file_.Identity(); }
  // kNone would count as costly too, but OpenAnyPicture hands out a picture only after Open
  // succeeded, when the kind is set.
  bool CostlyToDecode() const override { return file_.Kind() != PictureKind::kBmp; }
  bool Decode(const Rect& part, Bitmap32& out, std::string& reason) const override {
    return file_.Decode(part, out, reason);
  }

 private:
  PictureFile file_;
};

}  // namespace

std::unique_ptr<OpenedPicture> OpenAnyPicture(const std::filesystem::path& path, std::string& reason) {
  auto picture = std::make_unique<OpenedAnyPicture>();
  // The reason is the one Open gave; the half-opened picture is freed on return.
  if (!picture->Open(path, reason)) return nullptr;
  return picture;
}

}  // namespace vorlendaze::image
