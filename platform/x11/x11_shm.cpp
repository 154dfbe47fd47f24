#include "platform/x11/x11_shm.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_display.h"

namespace vorlendaze::platform::x11 {

namespace {

// Scales an 8-bit channel into the bits `mask` selects.
unsigned long Channel(std::uint8_t value, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  unsigned long scaled = bits >= 8 ? (unsigned long)value << (bits - 8) : value >> (8 - bits);
  return (scaled << shift) & mask;
}

}  // namespace

BackBufferImage::BackBufferImage(Display* display, Visual* visual, int depth)
    : display_(display), visual_(visual), depth_(depth),
      shm_available_(XShmQueryExtension(display)) {}

BackBufferImage::~BackBufferImage() { Release(); }

void BackBufferImage::Release() {
  if (shm_attached_) {
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    shm_attached_ = false;
  }
  if (image_) {
    if (shm_.shmaddr) {
      image_->data = nullptr;  // not ours to free(): the shared segment
      shmdt(shm_.shmaddr);
      shm_.shmaddr = nullptr;
    }
    XDestroyImage(image_);
    image_ = nullptr;
  }
  converted_.clear();
}

bool BackBufferImage::CreateShared(std::int32_t width, std::int32_t height) {
  image_ = XShmCreateImage(display_, visual_, depth_, ZPixmap, nullptr, &shm_, width, height);
  if (!image_) return false;
  const std::size_t bytes = std::size_t(image_->bytes_per_line) * std::size_t(height);
  shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shm_.shmid >= 0) {
    void* address = shmat(shm_.shmid, nullptr, 0);
    if (address != reinterpret_cast<void*>(-1)) {
      shm_.shmaddr = image_->data = static_cast<char*>(address);
      shm_.readOnly = False;
      // A server on another machine (or in another IPC namespace) refuses the segment.
      ErrorTrap trap(display_);
      XShmAttach(display_, &shm_);
      shm_attached_ = trap.Succeeded();
    }
    // Marked for removal now; it lives until both sides have detached.
    shmctl(shm_.shmid, IPC_RMID, nullptr);
  }
  if (shm_attached_) return true;
  Release();
  return false;
}

bool BackBufferImage::CreatePlain(std::int32_t width, std::int32_t height) {
  image_ = XCreateImage(display_, visual_, depth_, ZPixmap, 0, nullptr, width, height, 32, 0);
  if (!image_) return false;
  // Our memory order is B, G, R, X: little-endian 0xXXRRGGBB; Xlib swaps for the server.
  image_->byte_order = LSBFirst;
  image_->data = static_cast<char*>(std::calloc(std::size_t(image_->bytes_per_line), std::size_t(height)));
  if (!image_->data) {
    XDestroyImage(image_);
    image_ = nullptr;
    return false;
  }
  return true;
}

bool BackBufferImage::SurfaceIsImageMemory() const {
  return (visual_->c_class == TrueColor || visual_->c_class == DirectColor) &&
         image_->bits_per_pixel == 32 && image_->red_mask == 0xFF0000 &&
         image_->green_mask == 0xFF00 && image_->blue_mask == 0xFF &&
         image_->byte_order == LSBFirst && std::endian::native == std::endian::little;
}

bool BackBufferImage::Allocate(std::int32_t width, std::int32_t height, TRGB32 fill) {
  Release();
  if (width <= 0 || height <= 0) return false;
  if (!(shm_available_ && CreateShared(width, height)) && !CreatePlain(width, height)) return false;
  if (!SurfaceIsImageMemory()) converted_.assign(std::size_t(width) * std::size_t(height), fill);
  const Surface surface = View();
  for (std::int32_t y = 0; y < height; ++y)
    std::fill_n(surface.pixels + std::size_t(y) * std::size_t(surface.stride), width, fill);
  if (ConvertsPixels()) Convert(Rect{0, 0, width, height});
  return true;
}

Surface BackBufferImage::View() {
  if (!image_) return Surface{};
  if (ConvertsPixels()) return Surface{converted_.data(), image_->width, image_->height, image_->width};
  return Surface{reinterpret_cast<TRGB32*>(image_->data), image_->width, image_->height,
                 image_->bytes_per_line / 4};
}

unsigned long BackBufferImage::NativePixel(TRGB32 pixel) const {
  if (visual_->c_class == TrueColor || visual_->c_class == DirectColor)
    return Channel(pixel.R, visual_->red_mask) | Channel(pixel.G, visual_->green_mask) |
           Channel(pixel.B, visual_->blue_mask);
  // Palette visuals: black or white by brightness, enough to see the picture's place.
  const int brightness = (299 * pixel.R + 587 * pixel.G + 114 * pixel.B) / 1000;
  const int screen = DefaultScreen(display_);
  return brightness >= 128 ? WhitePixel(display_, screen) : BlackPixel(display_, screen);
}

void BackBufferImage::Convert(const Rect& part) {
  for (std::int32_t y = part.top; y < part.bottom; ++y) {
    const TRGB32* row = converted_.data() + std::size_t(y) * std::size_t(image_->width);
    for (std::int32_t x = part.left; x < part.right; ++x) XPutPixel(image_, x, y, NativePixel(row[x]));
  }
}

void BackBufferImage::Put(Drawable drawable, GC gc, const Rect& part) {
  if (!image_) return;
  const Rect clipped{std::max(part.left, 0), std::max(part.top, 0),
                     std::min(part.right, image_->width), std::min(part.bottom, image_->height)};
  if (clipped.Empty()) return;
  if (ConvertsPixels()) Convert(clipped);
  // The window may vanish under us (a preview host destroyed): that is not worth a report.
  ErrorTrap trap(display_);
  if (shm_attached_) {
    XShmPutImage(display_, drawable, gc, image_, clipped.left, clipped.top, clipped.left,
                 clipped.top, unsigned(clipped.Width()), unsigned(clipped.Height()), False);
    // The server copies during the request: once it has answered, the memory is free again.
    trap.Succeeded();
  } else {
    XPutImage(display_, drawable, gc, image_, clipped.left, clipped.top, clipped.left, clipped.top,
              unsigned(clipped.Width()), unsigned(clipped.Height()));
    trap.Succeeded();
  }
}

}  // namespace vorlendaze::platform::x11
