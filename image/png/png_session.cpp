#include "image/png/png_session.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace vorlendaze::image::png {

PngSession::PngSession(ByteSource& source) : source_(&source) {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &OnError, &OnWarning);
  if (png_ != nullptr) info_ = png_create_info_struct(png_);
  if (info_ == nullptr) return;
  png_set_read_fn(png_, this, &OnRead);
  // Nothing but the pixels is used: text and colour-profile chunks are passed over unread,
  // and no other ancillary chunk may make libpng allocate more than a few MiB (a small file
  // can declare a compressed text chunk that inflates to gigabytes).
  static constexpr png_byte kIgnored[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0,
                                          'i', 'C', 'C', 'P', 0, 's', 'P', 'L', 'T', 0};
  png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, kIgnored, int(sizeof kIgnored / 5));
  png_set_chunk_malloc_max(png_, kMaxChunkBytes);
}

PngSession::~PngSession() {
  if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
}

void PngSession::OnError(png_structp png, png_const_charp message) {
  auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
  std::snprintf(session->message_, sizeof session->message_, "%s", message);
  png_longjmp(png, 1);
}

void PngSession::OnRead(png_structp png, png_bytep data, std::size_t length) {
  auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
  while (length > 0) {
    if (session->used_ == session->buffered_) {
      session->offset_ += session->buffered_;
      session->used_ = 0;
      session->buffered_ = session->source_->ReadAt(session->offset_, session->buffer_);
      if (session->buffered_ == 0) {
        session->truncated_ = true;
        png_error(png, "truncated");
      }
    }
    const std::size_t count = std::min(length, session->buffered_ - session->used_);
    std::memcpy(data, session->buffer_ + session->used_, count);
    session->used_ += count;
    data += count;
    length -= count;
  }
}

// The three frames below hold libpng's setjmp: trivially destructible locals only.

bool PngSession::ReadHeader(PngHeader& header) {
  if (info_ == nullptr) return false;
  if (setjmp(png_jmpbuf(png_))) return false;
  // Pixel values as stored: no gamma, no colour profile; ancillary chunks with bad CRCs are
  // skipped as libpng does by default.
  png_read_info(png_, info_);
  header.width = png_get_image_width(png_, info_);
  header.height = png_get_image_height(png_, info_);
  header.bit_depth = png_get_bit_depth(png_, info_);
  header.colour_type = png_get_color_type(png_, info_);
  header.interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
  if (header.interlaced) png_set_interlace_handling(png_);
  png_read_update_info(png_, info_);
  header.row_bytes = png_get_rowbytes(png_, info_);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png_, info_, &palette, &entries) != 0 && palette != nullptr) {
    header.palette_size = entries < 0 ? 0 : entries > 256 ? 256 : entries;
    std::memcpy(header.palette, palette, sizeof(png_color) * std::size_t(header.palette_size));
  }
  return true;
}

bool PngSession::ReadRows(std::uint32_t count, std::uint8_t* row, RowSink sink, void* context) {
  if (setjmp(png_jmpbuf(png_))) return false;
  for (std::uint32_t y = 0; y < count; ++y) {
    png_read_row(png_, row, nullptr);
    sink(context, y, row);
  }
  return true;
}

bool PngSession::ReadImage(std::uint8_t** rows) {
  if (setjmp(png_jmpbuf(png_))) return false;
  png_read_image(png_, rows);
  return true;
}

}  // namespace vorlendaze::image::png
