/*
 * Picks a reader from a file's first bytes and sends later calls to it. Open records the kind only
 * when that reader has accepted the headers, and Width, Height and Decode switch on it, so a
 * picture that failed to open measures 0 × 0. The PNG reader keeps a pointer to file_, so a
 * PictureFile must stay where it was opened.
 */
#include "image/picture_file.h"

#include <array>
#include <cstring>

namespace vorlendaze::image {

PictureKind SniffPicture(std::span<const std::uint8_t> head) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Each test checks the length before touching the bytes, so an empty or very short head falls
  // through to kNone.
  if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') return PictureKind::kBmp;
  if (head.size() >= 8 && std::memcmp(head.data(), kPng, 8) == 0) return PictureKind::kPng;
  if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return PictureKind::kJpeg;
  return PictureKind::kNone;
}

bool PictureFile::Open(const std::filesystem::path& path, std::string& reason) {
  // Reset first, so that a failed second Open does not leave the earlier kind in force.
  kind_ = PictureKind::kNone;
  if (!file_.Open(path, reason)) return false;
  std::array<std::uint8_t, 8> head{};
  // Only the bytes really read are sniffed; the zero padding of a file shorter than 8 bytes stays
  // out.
  const PictureKind kind = SniffPicture(std::span(head).first(file_.ReadAt(0, head)));
  bool opened = false;
  switch (kind) {
    case PictureKind::kBmp: opened = bmp_.Open(file_, reason); break;
    case PictureKind::kPng: opened = png_.Open(file_, reason); break;
    case PictureKind::kJpeg: opened = jpeg_.Open(file_, reason); break;
    case PictureKind::kNone: reason = "not a BMP, PNG or JPEG file"; break;
  }
  if (opened) kind_ = kind;
  return opened;
}

std::int32_t PictureFile::Width() const {
  switch (kind_) {
    case PictureKind::kBmp: return bmp_.Width();
    case PictureKind::kPng: return png_.Width();
    case PictureKind::kJpeg: return jpeg_.Width();
    default: return 0;
  }
}

std::int32_t PictureFile::Height() const {
  switch (kind_) {
    case PictureKind::kBmp: return bmp_.Height();
    case PictureKind::kPng: return png_.Height();
    case PictureKind::kJpeg: return jpeg_.Height();
    default: return 0;
  }
}

bool PictureFile::Decode(const Rect& part, Bitmap32& out, std::string& reason) const {
  switch (kind_) {
    case PictureKind::kBmp: return bmp_.Decode(part, out, reason);
    case PictureKind::kPng: return png_.Decode(part, out, reason);
    case PictureKind::kJpeg: return jpeg_.Decode(part, out, reason);
    default:
      // With nothing opened there is nothing to show: an empty bitmap counts as success.
      out = Bitmap32{};
      return true;
  }
}

bool LoadPictureFile(const std::filesystem::path& path, Bitmap32& out, std::string& reason) {
  PictureFile file;
  return file.Open(path, reason) && file.DecodeAll(out, reason);
}

}  // namespace vorlendaze::image
