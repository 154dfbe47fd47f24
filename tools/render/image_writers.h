// Writing the working bitmap out: BMP as the bitmap holds it, PNG and animated PNG as RGB.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/pixels.h"

namespace vorlendaze::tools::render {

// A 32 bits-per-pixel BI_RGB file, bottom-up, the fourth byte as the bitmap holds it.
bool EncodeBmp32(const Bitmap32& bitmap, std::vector<std::uint8_t>& out, std::string& reason);

// An 8-bit RGB PNG (the fourth byte is dropped).
bool EncodePng(const Bitmap32& bitmap, std::vector<std::uint8_t>& out, std::string& reason);

// An animated PNG of equally sized frames, each shown frame_delay_ms, looping forever; frames
// are encoded as they come, so a long cycle never holds more than one bitmap.
class ApngEncoder {
 public:
  ApngEncoder(std::uint32_t frame_count, std::uint16_t frame_delay_ms);
  bool AddFrame(const Bitmap32& frame, std::string& reason);
  // The finished file; false when fewer frames came than announced.
  bool Finish(std::vector<std::uint8_t>& out, std::string& reason);

 private:
  std::uint32_t frame_count_;
  std::uint16_t frame_delay_ms_;
  std::uint32_t frames_added_ = 0;
  std::uint32_t sequence_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<std::uint8_t> file_;
};

}  // namespace vorlendaze::tools::render
