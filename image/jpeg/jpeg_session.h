// libjpeg-turbo behind a small C-like surface: a session decompresses one JPEG from a
// ByteSource and turns the library's errors into a message code and text. Only the session's
// own member functions hold the setjmp frame the error handler jumps back to, and they keep
// nothing that needs destroying, so the longjmp never crosses a C++ frame that owns
// resources; the session destroys the decompressor when it goes. The source never makes up
// an end of image: running out of bytes is an error ("truncated"), and so is the warning that
// a scan's data ended before its last block (the library would fill the rest with grey).
// Other warnings (corrupt but decodable data, as cameras write now and then) are not errors.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include "image/file/byte_source.h"

namespace vorlendaze::image::jpeg {

class JpegSession {
 public:
  explicit JpegSession(ByteSource& source) : source_(&source) {}
  ~JpegSession();
  JpegSession(const JpegSession&) = delete;
  JpegSession& operator=(const JpegSession&) = delete;

  // Creates the decompressor and reads the headers up to the first scan, keeping APP1
  // markers (EXIF) when asked. The library's default accurate IDCT and fancy upsampling
  // stay as they are.
  bool ReadHeader(bool keep_app1);
  jpeg_decompress_struct& Info() { return info_; }

  // Starts decompressing into out_space, keeping only the columns from *left, *width wide
  // (moved out to the library's iMCU boundaries, as jpeg_crop_scanline tells), and skips the
  // first `skip` rows.
  bool Start(J_COLOR_SPACE out_space, JDIMENSION* left, JDIMENSION* width, JDIMENSION skip);
  // Reads the next row into row (width × output components bytes).
  bool ReadRow(std::uint8_t* row);

  int MessageCode() const { return code_; }
  const char* Message() const { return message_; }
  bool Truncated() const { return truncated_; }

 private:
  static void OnError(j_common_ptr info);
  static void OnEmit(j_common_ptr info, int level);
  static void OnMessage(j_common_ptr) {}  // nothing is printed
  static void OnInit(j_decompress_ptr) {}
  static boolean OnFill(j_decompress_ptr info);
  static void OnSkip(j_decompress_ptr info, long count);

  ByteSource* source_;
  jpeg_decompress_struct info_{};
  jpeg_error_mgr errors_{};
  jpeg_source_mgr reader_{};
  bool created_ = false;
  std::jmp_buf jump_{};
  std::uint64_t next_offset_ = 0;  // where the next fill reads from
  bool truncated_ = false;
  int code_ = 0;
  char message_[JMSG_LENGTH_MAX] = "";
  std::uint8_t buffer_[32768];
};

}  // namespace vorlendaze::image::jpeg
