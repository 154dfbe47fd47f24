/*
 * Drives libjpeg-turbo one step at a time, each step arming its own jump target, so that a library
 * error ends as a false return with its code and text kept in the session. ReadHeader comes first,
 * then Start, then ReadRow once per row. The library pulls its input through OnFill and OnSkip,
 * which share next_offset_, the file position just past the buffered bytes.
 */
#include "image/jpeg/jpeg_session.h"

#include <jerror.h>

namespace vorlendaze::image::jpeg {
namespace {

// Bounds libjpeg's own allocations (a whole-image coefficient buffer beyond it fails, as the
// library has no backing store); the reader refuses such pictures beforehand with a reason.
constexpr long kMaxLibraryMemory = 768L << 20;

JpegSession* SessionOf(j_common_ptr info) { return static_cast<JpegSession*>(info->client_data); }

}  // namespace

JpegSession::~JpegSession() {
  if (created_) jpeg_destroy_decompress(&info_);
}

void JpegSession::OnError(j_common_ptr info) {
  JpegSession* session = SessionOf(info);
  session->code_ = info->err->msg_code;
  (*info->err->format_message)(info, session->message_);
  std::longjmp(session->jump_, 1);
}

void JpegSession::OnEmit(j_common_ptr info, int level) {
  // libjpeg passes warnings at level -1 and traces from 0 up; this one warning is turned into a
  // failure, and OnError does not return.
  if (level == -1 && info->err->msg_code == JWRN_HIT_MARKER) {
    SessionOf(info)->truncated_ = true;
    OnError(info);
  }
}

boolean JpegSession::OnFill(j_decompress_ptr info) {
  auto* session = static_cast<JpegSession*>(info->client_data);
  const std::size_t count = session->source_->ReadAt(session->next_offset_, session->buffer_);
  // A short read is fine, zero bytes mean the end. truncated_ is set first, as ERREXIT jumps away.
  if (count == 0) {
    session->truncated_ = true;
    ERREXIT(info, JERR_INPUT_EOF);
  }
  session->next_offset_ += count;
  info->src->next_input_byte = session->buffer_;
  info->src->bytes_in_buffer = count;
  return TRUE;
}

void JpegSession::OnSkip(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  auto* session = static_cast<JpegSession*>(info->client_data);
  jpeg_source_mgr& src = *info->src;
  if (std::size_t(count) <= src.bytes_in_buffer) {
    src.next_input_byte += count;
    src.bytes_in_buffer -= std::size_t(count);
  } else {
    // With 100 bytes buffered and 5000 to skip, next_offset_ moves on by 4900; the emptied buffer
    // makes the library call OnFill from there.
    session->next_offset_ += std::uint64_t(count) - src.bytes_in_buffer;
    src.bytes_in_buffer = 0;
  }
}

// The frames below hold the setjmp: trivially destructible locals only.

bool JpegSession::ReadHeader(bool keep_app1) {
  info_.err = jpeg_std_error(&errors_);
  errors_.error_exit = &OnError;
  errors_.output_message = &OnMessage;
  errors_.emit_message = &OnEmit;
  // Needed before jpeg_create_decompress: an error inside it already reaches OnError, which finds
  // the session through this pointer.
  info_.client_data = this;
  if (setjmp(jump_)) return false;
  created_ = true;  // jpeg_destroy_decompress is safe on a half-made decompressor
  jpeg_create_decompress(&info_);
  info_.client_data = this;
  info_.mem->max_memory_to_use = kMaxLibraryMemory;
  reader_.init_source = &OnInit;
  reader_.fill_input_buffer = &OnFill;
  reader_.skip_input_data = &OnSkip;
  reader_.resync_to_restart = &jpeg_resync_to_restart;
  reader_.term_source = &OnInit;
  info_.src = &reader_;
  if (keep_app1) jpeg_save_markers(&info_, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&info_, TRUE);
  return true;
}

bool JpegSession::Start(J_COLOR_SPACE out_space, JDIMENSION* left, JDIMENSION* width, JDIMENSION skip) {
  if (setjmp(jump_)) return false;
  info_.out_color_space = out_space;
  jpeg_start_decompress(&info_);
  // output_width is known only once decompression has started, and the crop must come before the
  // first row is read or skipped.
  if (*left != 0 || *width != info_.output_width) jpeg_crop_scanline(&info_, left, width);
  if (skip > 0 && jpeg_skip_scanlines(&info_, skip) != skip) return false;
  return true;
}

bool JpegSession::ReadRow(std::uint8_t* row) {
  // The frame that Start armed has returned, so jump_ must be set afresh before the library is
  // called.
  if (setjmp(jump_)) return false;
  JSAMPROW rows[1] = {row};
  return jpeg_read_scanlines(&info_, rows, 1) == 1;
}

}  // namespace vorlendaze::image::jpeg
