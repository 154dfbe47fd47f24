// Pictures and bitmaps: what a picture control shows and the hue loop edits in place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/pixels.h"
#include "image/bmp/opened_file.h"
#include "image/bmp/bmp_layout.h"
#include "toolkit/types.h"

namespace vorlendaze::image {
class OpenedPicture;
}

namespace vorlendaze::toolkit {

// A bitmap held at 32 bits per pixel, B, G, R, A, top row first. It has its picture's full
// size, but may hold the pixels of only a part of it (the part that can be seen, see
// TPicture): then Pixels() is that part and HeldPart() says where it lies.
class TBitmap : public TObject {
 public:
  // Every bitmap is held at 32 bits from loading on, so pf32bit is already the format.
  TPixelFormat PixelFormat() const { return pf32bit; }
  void SetPixelFormat(TPixelFormat) {}

  std::int32_t Width() const { return part_ ? part_->width : pixels_.Width(); }
  std::int32_t Height() const { return part_ ? part_->height : pixels_.Height(); }
  // Resizing keeps the overlapping top-left pixels; the same size changes nothing. A zero or
  // negative side empties the bitmap; a size too large to hold leaves it as it is. A bitmap
  // holding all its pixels grows with new zero pixels; one holding a part keeps the part, cut
  // to the new size.
  void SetWidth(std::int32_t Value);
  void SetHeight(std::int32_t Value);

  // Row y (0 = top) as held, from the held part's first column on; nullptr for a row outside it.
  PRGB32Array ScanLine(std::int32_t y);

  // The held pixels, and where they lie in the picture.
  Bitmap32& Pixels() { return pixels_; }
  const Bitmap32& Pixels() const { return pixels_; }
  Rect HeldPart() const { return part_ ? part_->held : Rect{0, 0, pixels_.Width(), pixels_.Height()}; }
  bool HoldsAll() const { return !part_; }

  // ---- for the picture ----
  // The pixels of `part` of a width × height picture (part: all of it, or inside it).
  void Assign(Bitmap32&& pixels, std::int32_t width, std::int32_t height, const Rect& part);
  // Gives its pixels away, holding none of the picture's.
  Bitmap32 TakePixels();

 private:
  void Resize(std::int32_t width, std::int32_t height);
  // Set while the bitmap holds a part only: the picture's size and where the part lies.
  struct Part {
    std::int32_t width = 0, height = 0;
    Rect held;
  };
  Bitmap32 pixels_;
  std::optional<Part> part_;
};

// A picture: a bitmap read from a file or from embedded PNG bytes.
//
// Cost follows what is seen: loading a file reads and checks only its headers, keeping the file
// open; the pixels are decoded when they are first needed (Bitmap()), and then only the part
// VisiblePart names, however large the file says the picture is. The picture keeps its full
// size for whoever places or sizes it.
class TPicture : public TObject {
 public:
  TPicture();
  ~TPicture() override;

  // Replaces the picture with the file's contents, the reader chosen by the extension (.bmp).
  // The file read may be the picture the program's main named instead
  // (TApplication::PictureShown): its kind is told by its content (BMP, PNG, JPEG where the build reads them). A photo read
  // again while the file is unchanged (the same identity, size and times) takes the pixels it
  // was decoded to then, without decoding again; so does any picture of which 4 megapixels or
  // more are seen.
  // On failure reports "Cannot load picture "<file>": <reason>" the desktop's way (which also
  // makes the program's exit status 1), keeps the picture as it was, and returns false.
  // With TApplication::KeepLastPictureOnFailedReread, a file read again after it was shown
  // that fails (to open here, or to decode in Bitmap()) gives the pixels it was last decoded
  // to instead, reports why once until a read succeeds again, without touching the exit
  // status, and this returns true; the next load tries the file again.
  bool LoadFromFile(const std::string& FileName);
  // Replaces the picture with a PNG image held in memory; false and reason on failure.
  bool LoadFromPng(std::span<const unsigned char> png, std::string& reason);

  // The bitmap, holding at least the part VisiblePart names now. Decoding it (on the first use
  // after a load, or for a part not held before) reports a failure as a load does and leaves
  // the bitmap without pixels.
  TBitmap* Bitmap();
  std::int32_t Width() const { return bitmap_.Width(); }
  std::int32_t Height() const { return bitmap_.Height(); }

  // Called after every replacement (the picture control resizes and repaints).
  std::function<void()> OnChange;
  // The part of the picture that can be seen at all; unset or nothing: all of it. Asked when
  // pixels are needed, so the control showing the picture is placed by then. The file is let
  // go once decoded; a part asked for later that is not held is read again from the file (if
  // it still holds a picture of this size), its edits lost: only a picture that is moved, or
  // whose window grows, after it was first drawn meets this.
  std::function<std::optional<Rect>()> VisiblePart;

 private:
  void Replace(Bitmap32&& pixels);
  Rect PartToHold() const;
  // A photo's pixels as decoded, for reading the unchanged file again.
  struct Decoded {
    std::string file_name;
    image::bmp::FileIdentity identity;
    std::int32_t width = 0, height = 0;
    Rect part;
    Bitmap32 pixels;
  };
  bool ReadAgainUnchanged(const std::string& file_name);
  // The last good pixels kept (KeepLastPictureOnFailedReread) and a read of `file_name`
  // failed: shows them again and says why, once. False when there are none to show.
  bool KeepLastPicture(const std::string& file_name, const std::string& reason);
  bool KeepsDecoded() const;
  // Tags the bitmap's pixels as decoded from this file as it is (its identity), at this size
  // and part: pixels decoded from the same again get the same tag, which lets the hue pass
  // know them at once.
  void TagDecoded(const std::string& file_name, const image::bmp::FileIdentity& identity, const Rect& part);
  struct DecodedTag {
    std::string file_name;
    image::bmp::FileIdentity identity;
    std::int32_t width = 0, height = 0;
    Rect part;
    std::uint64_t tag = 0;
  };
  DecodedTag decoded_tag_;
  std::string file_name_;                        // the file the picture came from, or ""
  bool any_kind_ = false;                        // the file may be of any kind (read instead)
  std::unique_ptr<image::OpenedPicture> file_;   // opened, its pixels not decoded yet
  // A photo's pixels as decoded; with KeepLastPictureOnFailedReread, any picture's, kept until
  // another is decoded.
  std::optional<Decoded> decoded_photo_;
  bool reread_failure_reported_ = false;
  bool decoded_ = true;                 // the bitmap holds what was loaded last
  TBitmap bitmap_;
  Bitmap32 spare_;  // the pixels held before the last load, to decode the next ones into
};

}  // namespace vorlendaze::toolkit
