#include "toolkit/graphics.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "image/opened_picture.h"
#include "image/png_decoder.h"
#include "toolkit/program.h"

namespace vorlendaze::toolkit {
namespace {

std::string LowerExtension(const std::string& file_name) {
  std::string ext = std::filesystem::path(file_name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.Width() <= 0 || inner.Height() <= 0 ||
         (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
          inner.bottom <= outer.bottom);
}

Rect Clip(const Rect& r, std::int32_t width, std::int32_t height) {
  const Rect c = r.Intersect({0, 0, width, height});
  return c.Empty() ? Rect{} : c;
}

std::string LoadFailure(const std::string& file_name, const std::string& reason) {
  return "Cannot load picture \"" + file_name + "\": " + reason;
}

void ReportLoadError(const std::string& file_name, const std::string& reason) {
  Program().ReportError(LoadFailure(file_name, reason));
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

bool TPicture::LoadFromFile(const std::string& FileName) {
  std::string reason;
  const std::string ext = LowerExtension(FileName);
  // The reader is the one the name asks for, unless the program's main named the picture to
  // show: that one is read as whatever its content is, and a failure names it.
  const std::optional<std::filesystem::path>& shown = Program().ShownPicture();
  const bool any_kind = shown.has_value();
  const std::filesystem::path read =
      any_kind ? *shown : std::filesystem::path(std::u8string(FileName.begin(), FileName.end()));
  const std::u8string read_name = read.u8string();
  const std::string file_name(read_name.begin(), read_name.end());
  if (!any_kind && ext != ".bmp") {
    ReportLoadError(file_name, "unknown picture format \"" + ext + "\"");
    return false;
  }
  if (ReadAgainUnchanged(file_name)) return true;
  std::unique_ptr<image::OpenedPicture> file =
      any_kind ? image::OpenAnyPicture(read, reason) : image::OpenBmpPicture(read, reason);
  if (!file) {
    if (KeepLastPicture(file_name, reason)) return true;
    ReportFailure(file_name, reason);
    return false;
  }
  // The old pixels are what the new ones are decoded into, when they have the same size (a
  // re-read); else they go before the new ones come. Never two pictures' worth.
  spare_ = bitmap_.TakePixels();
  bitmap_.Assign(Bitmap32{}, file->Width(), file->Height(), {});
  file_ = std::move(file);
  file_name_ = file_name;
  any_kind_ = any_kind;
  decoded_ = false;
  if (OnChange) OnChange();
  return true;
}

// A photo takes far longer to decode than a pass: read again unchanged, it takes the pixels it
// was decoded to, if they hold the part needed now.
bool TPicture::ReadAgainUnchanged(const std::string& file_name) {
  const TPictureMemory::Decoded* decoded = memory_.Of(file_name);
  if (decoded == nullptr) return false;
  image::FileIdentity now;
  std::string ignored;
  const std::filesystem::path path(std::u8string(file_name.begin(), file_name.end()));
  if (!image::ReadFileIdentity(path, now, ignored) || now != decoded->identity || !Inside(PartToHold(), decoded->part)) {
    // Kept for a read that fails: given up only once another picture is decoded.
    if (!KeepsDecoded()) memory_.Forget();
    return false;
  }
  TakeRemembered(*decoded);
  reread_failure_reported_ = false;
  shown_file_ = file_name;
  if (OnChange) OnChange();
  return true;
}

// The picture was shown: the saver did what it was asked, and a file being saved, moved or
// removed meanwhile is said once, not counted as the program's failure.
void TPicture::ReportFailure(const std::string& file_name, const std::string& reason) {
  if (file_name != shown_file_) return ReportLoadError(file_name, reason);
  if (!reread_failure_reported_) Program().ReportWarning(LoadFailure(file_name, reason));
  reread_failure_reported_ = true;
}

bool TPicture::KeepsDecoded() const { return Program().KeepsLastPicture(); }

void TPicture::TagDecoded(const std::string& file_name, const image::FileIdentity& identity, const Rect& part) {
  bitmap_.Pixels().TagContent(memory_.TagOf(file_name, identity, Width(), Height(), part));
}

void TPicture::TakeRemembered(const TPictureMemory::Decoded& decoded) {
  Bitmap32 pixels = bitmap_.TakePixels();
  pixels = decoded.pixels;
  file_.reset();
  decoded_ = true;
  bitmap_.Assign(std::move(pixels), decoded.width, decoded.height, decoded.part);
  TagDecoded(decoded.file_name, decoded.identity, decoded.part);
}

bool TPicture::KeepLastPicture(const std::string& file_name, const std::string& reason) {
  const TPictureMemory::Decoded* decoded = memory_.Of(file_name);
  if (!KeepsDecoded() || decoded == nullptr) return false;
  if (!reread_failure_reported_) Program().ReportWarning(LoadFailure(file_name, reason));
  reread_failure_reported_ = true;
  const bool resized = decoded->width != Width() || decoded->height != Height();
  file_name_ = file_name;
  TakeRemembered(*decoded);
  if (resized && OnChange) OnChange();
  return true;
}

bool TPicture::LoadFromPng(std::span<const unsigned char> png, std::string& reason) {
  Bitmap32 decoded;
  if (!image::DecodePng(png, decoded, reason)) return false;
  Replace(std::move(decoded));
  return true;
}

void TPicture::Replace(Bitmap32&& pixels) {
  file_.reset();
  shown_file_.clear();
  memory_.Forget();
  spare_ = Bitmap32{};
  file_name_.clear();
  decoded_ = true;
  const std::int32_t width = pixels.Width(), height = pixels.Height();
  bitmap_.Assign(std::move(pixels), width, height, Rect{0, 0, width, height});
  if (OnChange) OnChange();
}

Rect TPicture::PartToHold() const {
  const Rect all{0, 0, Width(), Height()};
  if (!VisiblePart) return all;
  const std::optional<Rect> seen = VisiblePart();
  return seen ? Clip(*seen, Width(), Height()) : all;
}

TBitmap* TPicture::Bitmap() {
  Decode();
  return &bitmap_;
}

bool TPicture::Decode() {
  if (file_name_.empty()) return true;
  const Rect part = PartToHold();
  if (decoded_ && Inside(part, bitmap_.HeldPart())) return true;
  // A part not held yet, after the file was let go: read again from the file, if it still
  // holds a picture of this size.
  if (!file_) {
    const std::filesystem::path path(std::u8string(file_name_.begin(), file_name_.end()));
    std::string ignored;
    auto file = any_kind_ ? image::OpenAnyPicture(path, ignored) : image::OpenBmpPicture(path, ignored);
    if (!file || file->Width() != Width() || file->Height() != Height()) return true;
    file_ = std::move(file);
  }
  decoded_ = true;
  Bitmap32 pixels = std::move(spare_);
  spare_ = Bitmap32{};
  std::string reason;
  const bool ok = file_->Decode(part, pixels, reason);
  // The file is let go below: on some desktops an open file cannot be replaced or removed.
  if (!ok) {
    file_.reset();
    if (KeepLastPicture(file_name_, reason)) return true;
    memory_.Forget();
    ReportFailure(file_name_, reason);
    bitmap_.Assign(Bitmap32{}, Width(), Height(), {});
    file_name_.clear();
    return false;
  }
  // A part of this many pixels takes longer to decode than a frame lasts, even from a BMP
  // (about 20 ms at 3840 × 2160): its pixels are kept for a re-read of the unchanged file.
  constexpr std::int64_t kKeepDecodedFromPixels = std::int64_t{4} << 20;
  const bool large = std::int64_t(part.Width()) * part.Height() >= kKeepDecodedFromPixels;
  if (file_->CostlyToDecode() || large || KeepsDecoded()) {
    memory_.Remember({file_name_, file_->Identity(), Width(), Height(), part, pixels});
  } else {
    memory_.Forget();
  }
  reread_failure_reported_ = false;
  shown_file_ = file_name_;
  const image::FileIdentity identity = file_->Identity();
  file_.reset();
  bitmap_.Assign(std::move(pixels), Width(), Height(), part);
  TagDecoded(file_name_, identity, part);
  return true;
}

}  // namespace vorlendaze::toolkit
