// What a picture remembers of the pixels it decoded: those of a costly decode (a photo, or a
// large part of any picture), for a re-read of the unchanged file; the last good ones, for a
// re-read that fails while the last picture is to be kept; and the content tag that lets the
// hue pass know pixels decoded from the same file as it was, at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/pixels.h"
#include "image/file/opened_file.h"
#include "toolkit/types.h"

namespace vorlendaze::toolkit {

class TPictureMemory {
 public:
  struct Decoded {
    std::string file_name;
    image::FileIdentity identity;
    std::int32_t width = 0, height = 0;  // the picture's size
    Rect part;                           // the part the pixels hold
    Bitmap32 pixels;
  };

  // The pixels decoded from file_name, if they are remembered.
  const Decoded* Of(const std::string& file_name) const {
    return decoded_ && decoded_->file_name == file_name ? &*decoded_ : nullptr;
  }
  void Remember(Decoded decoded) { decoded_ = std::move(decoded); }
  void Forget() { decoded_.reset(); }

  // The tag of pixels decoded from this file as it is (its identity), at this size and part:
  // the same again gets the same tag, anything else a new one.
  std::uint64_t TagOf(const std::string& file_name, const image::FileIdentity& identity, std::int32_t width,
                      std::int32_t height, const Rect& part);

 private:
  std::optional<Decoded> decoded_;
  struct Tagged {
    std::string file_name;
    image::FileIdentity identity;
    std::int32_t width = 0, height = 0;
    Rect part;
    std::uint64_t tag = 0;
  };
  Tagged last_tag_;
};

}  // namespace vorlendaze::toolkit
