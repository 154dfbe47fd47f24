// The picture a picture control shows: read from a file or from embedded PNG bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/pixels.h"
#include "image/file/opened_file.h"
#include "toolkit/bitmap.h"
#include "toolkit/picture_memory.h"
#include "toolkit/types.h"

namespace vorlendaze::image {
class OpenedPicture;
}

namespace vorlendaze::toolkit {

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
  // makes the program's exit status 1), keeps the picture as it was, and returns false. The
  // file of a picture that was decoded and shown, failing when read again (here, or to
  // decode in Bitmap()), is said once until a read succeeds, leaving the exit status alone.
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
  // Decodes what Bitmap() would hold now; false when the decoding failed (reported as above).
  bool Decode();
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
  bool ReadAgainUnchanged(const std::string& file_name);
  // The last good pixels kept (KeepLastPictureOnFailedReread) and a read of `file_name`
  // failed: shows them again and says why, once. False when there are none to show.
  bool KeepLastPicture(const std::string& file_name, const std::string& reason);
  bool KeepsDecoded() const;
  // A read of file_name failed: an error, or said once when its picture was shown before.
  void ReportFailure(const std::string& file_name, const std::string& reason);
  // Takes pixels the memory held: copied into the memory the picture holds (no fresh pages
  // to fault in), tagged as decoded from that file.
  void TakeRemembered(const TPictureMemory::Decoded& decoded);
  // Tags the bitmap's pixels as decoded from this file as it is.
  void TagDecoded(const std::string& file_name, const image::FileIdentity& identity, const Rect& part);
  TPictureMemory memory_;
  std::string file_name_;                        // the file the picture came from, or ""
  bool any_kind_ = false;                        // the file may be of any kind (read instead)
  std::unique_ptr<image::OpenedPicture> file_;   // opened, its pixels not decoded yet
  bool reread_failure_reported_ = false;
  std::string shown_file_;  // the file the pixels were last decoded from, or ""
  bool decoded_ = true;                 // the bitmap holds what was loaded last
  TBitmap bitmap_;
  Bitmap32 spare_;  // the pixels held before the last load, to decode the next ones into
};

}  // namespace vorlendaze::toolkit
