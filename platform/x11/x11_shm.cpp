#include "platform/x11/x11_shm.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_connection.h"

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

struct CompletionMatch {
  int type;
  Drawable drawable;
};

Bool IsCompletion(Display*, XEvent* event, XPointer arg) {
  const auto* match = reinterpret_cast<const CompletionMatch*>(arg);
  return event->type == match->type &&
         reinterpret_cast<const XShmCompletionEvent*>(event)->drawable == match->drawable;
}

}  // namespace

BackBufferImage::BackBufferImage(Display* display, Visual* visual, int depth)
    : display_(display), visual_(visual), depth_(depth) {
  if (XShmQueryExtension(display)) {
    completion_type_ = XShmGetEventBase(display) + ShmCompletion;
    int major = 0, minor = 0;
    Bool pixmaps = False;
    shared_pixmaps_ = XShmQueryVersion(display, &major, &minor, &pixmaps) && pixmaps && XShmPixmapFormat(display) == ZPixmap;
  }
  // An ARGB window (compositing desktops make them) takes the fourth byte as alpha: our
  // pixels' spare byte would make it see-through.
  if ((visual_->c_class == TrueColor || visual_->c_class == DirectColor) && depth_ == 32)
    alpha_mask_ = 0xFFFFFFFFul & ~(visual_->red_mask | visual_->green_mask | visual_->blue_mask);
}

BackBufferImage::~BackBufferImage() { Release(); }

void BackBufferImage::Release() {
  WaitForServerRead();
  if (shared_pixmap_ != None) {
    // The server keeps a pixmap it still presents from until it is done with it.
    XFreePixmap(display_, shared_pixmap_);
    shared_pixmap_ = None;
  }
  shared_pixmap_failed_ = false;
  if (shm_attached_) {
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    shm_attached_ = false;
  }
  if (image_) {
    // The pixels are the shared segment or surface_, never XDestroyImage's to free.
    if (shm_.shmaddr || image_is_surface_) image_->data = nullptr;
    if (shm_.shmaddr) {
      shmdt(shm_.shmaddr);
      shm_.shmaddr = nullptr;
    }
    XDestroyImage(image_);
    image_ = nullptr;
  }
  image_is_surface_ = false;
  surface_.clear();
  pixels_ = nullptr;
  width_ = height_ = 0;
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
  if (shm_.shmaddr) shmdt(shm_.shmaddr);
  shm_.shmaddr = nullptr;
  image_->data = nullptr;
  XDestroyImage(image_);
  image_ = nullptr;
  return false;
}

bool BackBufferImage::CreatePlain(std::int32_t width, std::int32_t height) {
  image_ = XCreateImage(display_, visual_, depth_, ZPixmap, 0, nullptr, width, height, 32, 0);
  if (!image_) return false;
  // Our memory order is B, G, R, X: little-endian 0xXXRRGGBB; Xlib swaps for the server.
  image_->byte_order = LSBFirst;
  if (NativeOrder() && alpha_mask_ == 0 && image_->bytes_per_line == width * 4) {
    // XPutImage copies while it is called: the surface itself can be the image.
    image_->data = reinterpret_cast<char*>(surface_.data());
    image_is_surface_ = true;
    pixels_ = surface_.data();
    return true;
  }
  image_->data = static_cast<char*>(std::calloc(std::size_t(image_->bytes_per_line), std::size_t(height)));
  if (!image_->data) {
    XDestroyImage(image_);
    image_ = nullptr;
    return false;
  }
  return true;
}

bool BackBufferImage::NativeOrder() const {
  return (visual_->c_class == TrueColor || visual_->c_class == DirectColor) && image_->bits_per_pixel == 32 &&
         image_->red_mask == 0xFF0000 && image_->green_mask == 0xFF00 && image_->blue_mask == 0xFF &&
         image_->byte_order == LSBFirst && std::endian::native == std::endian::little;
}

bool BackBufferImage::Allocate(std::int32_t width, std::int32_t height, TRGB32 fill) {
  Release();
  if (width <= 0 || height <= 0) return false;
  const std::size_t count = std::size_t(width) * std::size_t(height);
  if (completion_type_ >= 0 && CreateShared(width, height)) {
    if (NativeOrder() && alpha_mask_ == 0 && image_->bytes_per_line == width * 4) {
      // The toolkit draws straight into the shared image: no copy on the way to the server.
      pixels_ = reinterpret_cast<TRGB32*>(image_->data);
      image_is_surface_ = true;
    } else {
      surface_.assign(count, fill);
      pixels_ = surface_.data();
    }
    std::fill_n(pixels_, count, fill);
  } else {
    surface_.assign(count, fill);
    pixels_ = surface_.data();
    if (!CreatePlain(width, height)) {
      surface_.clear();
      pixels_ = nullptr;
      return false;
    }
  }
  width_ = width;
  height_ = height;
  return true;
}

Pixmap BackBufferImage::SharedPixmap(Drawable like) {
  if (shared_pixmap_ != None || shared_pixmap_failed_) return shared_pixmap_;
  if (!shared_pixmaps_ || !shm_attached_ || !image_is_surface_) return None;
  ErrorTrap trap(display_);
  const Pixmap pixmap = XShmCreatePixmap(display_, like, shm_.shmaddr, &shm_, unsigned(width_), unsigned(height_),
                                         unsigned(depth_));
  if (trap.Succeeded()) {
    shared_pixmap_ = pixmap;
  } else {
    shared_pixmap_failed_ = true;  // the other way then, without asking again for this image
  }
  return shared_pixmap_;
}

Surface BackBufferImage::View() {
  if (pixels_ == nullptr) return Surface{};
  // Drawn into next: the server must be done reading the last put from it.
  if (image_is_surface_ && shm_attached_) WaitForServerRead();
  return Surface{pixels_, width_, height_, width_};
}

unsigned long BackBufferImage::NativePixel(TRGB32 pixel) const {
  if (visual_->c_class == TrueColor || visual_->c_class == DirectColor)
    return Channel(pixel.R, visual_->red_mask) | Channel(pixel.G, visual_->green_mask) |
           Channel(pixel.B, visual_->blue_mask) | alpha_mask_;
  // Palette visuals: black or white by brightness, enough to see the picture's place.
  const int brightness = (299 * pixel.R + 587 * pixel.G + 114 * pixel.B) / 1000;
  const int screen = DefaultScreen(display_);
  return brightness >= 128 ? WhitePixel(display_, screen) : BlackPixel(display_, screen);
}

void BackBufferImage::CopyToImage(const Rect& part) {
  if (image_is_surface_) return;
  const bool native = NativeOrder();
  for (std::int32_t y = part.top; y < part.bottom; ++y) {
    const TRGB32* row = pixels_ + std::size_t(y) * std::size_t(width_);
    if (native) {
      char* line = image_->data + std::size_t(y) * std::size_t(image_->bytes_per_line) + std::size_t(part.left) * 4;
      std::memcpy(line, row + part.left, std::size_t(part.Width()) * 4);
      if (alpha_mask_ != 0) {
        auto* words = reinterpret_cast<std::uint32_t*>(line);  // 32-bit aligned: 4-byte pixels
        for (std::int32_t x = 0; x < part.Width(); ++x) words[x] |= std::uint32_t(alpha_mask_);
      }
    } else {
      for (std::int32_t x = part.left; x < part.right; ++x) XPutPixel(image_, x, y, NativePixel(row[x]));
    }
  }
}

void BackBufferImage::WaitForServerRead() {
  if (!put_pending_) return;
  put_pending_ = false;
  CompletionMatch match{completion_type_, pending_drawable_};
  XEvent event;
  // Usually the server finished long ago, while we ran a pass. Otherwise a round trip
  // settles it: the server handles requests in order, so after it the put is done (or
  // failed, when the window went away, and then no completion ever comes).
  if (XCheckIfEvent(display_, &event, IsCompletion, reinterpret_cast<XPointer>(&match))) return;
  XSync(display_, False);
  XCheckIfEvent(display_, &event, IsCompletion, reinterpret_cast<XPointer>(&match));
}

void BackBufferImage::Put(Drawable drawable, GC gc, const Rect& part) {
  if (!image_) return;
  const Rect clipped{std::max(part.left, 0), std::max(part.top, 0), std::min(part.right, width_),
                     std::min(part.bottom, height_)};
  if (clipped.Empty()) return;
  if (shm_attached_) WaitForServerRead();
  CopyToImage(clipped);
  // The window may vanish under us (a preview host destroyed): not worth a report.
  const unsigned long first_request = NextRequest(display_);
  if (shm_attached_) {
    XShmPutImage(display_, drawable, gc, image_, clipped.left, clipped.top, clipped.left, clipped.top,
                 unsigned(clipped.Width()), unsigned(clipped.Height()), True);
    put_pending_ = true;
    pending_drawable_ = drawable;
  } else {
    XPutImage(display_, drawable, gc, image_, clipped.left, clipped.top, clipped.left, clipped.top,
              unsigned(clipped.Width()), unsigned(clipped.Height()));
  }
  MayFailQuietly(display_, first_request, NextRequest(display_) - 1);
  XFlush(display_);
}

}  // namespace vorlendaze::platform::x11
