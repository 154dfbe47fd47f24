// A window's back buffer and putting it on screen. On the usual 24/32-bit TrueColor visual of a
// local display the surface the toolkit draws into is an MIT-SHM image itself, which the
// server reads from while we go on with the next pass; on a remote display (no extension) it
// is our own memory, sent as a plain image. Any other visual gets its pixels converted into
// a separate image on the way.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <vector>

#include "platform/backend.h"

namespace vorlendaze::platform::x11 {

class BackBufferImage {
 public:
  BackBufferImage(Display* display, Visual* visual, int depth);
  ~BackBufferImage();
  BackBufferImage(const BackBufferImage&) = delete;
  BackBufferImage& operator=(const BackBufferImage&) = delete;

  // width × height, every pixel `fill`. False when no image of that size could be made.
  bool Allocate(std::int32_t width, std::int32_t height, TRGB32 fill);
  Surface View();
  // Puts `part` (clipped to the surface) into `drawable` at the same place. The surface may
  // be drawn into again as soon as this returns.
  void Put(Drawable drawable, GC gc, const Rect& part);

  bool UsesSharedMemory() const { return shm_attached_; }

  // The surface as a pixmap of the server's, made on the shared image itself, so that a frame
  // can be presented from it without first copying it into a pixmap; None where the server
  // makes no shared pixmaps or the surface is not the shared image. `like` gives its screen.
  // Until the server has shown a frame presented from it, the surface must not be drawn into.
  // Valid until the next Allocate.
  Pixmap SharedPixmap(Drawable like);

 private:
  void Release();
  bool CreateShared(std::int32_t width, std::int32_t height);
  bool CreatePlain(std::int32_t width, std::int32_t height);
  bool NativeOrder() const;
  unsigned long NativePixel(TRGB32 pixel) const;
  void CopyToImage(const Rect& part);
  // Until the server has read the shared image for the last put, it must not be written.
  void WaitForServerRead();

  Display* display_;
  Visual* visual_;
  int depth_;
  unsigned long alpha_mask_ = 0;  // a depth-32 visual's bits beyond red, green, blue: set, opaque
  int completion_type_ = -1;  // ShmCompletion's event number; -1: no MIT-SHM
  std::vector<TRGB32> surface_;  // the surface, unless it is the shared image itself
  TRGB32* pixels_ = nullptr;     // the surface's pixels
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  XImage* image_ = nullptr;
  bool image_is_surface_ = false;  // the image's data is the surface's pixels
  XShmSegmentInfo shm_{};
  bool shm_attached_ = false;
  bool put_pending_ = false;
  Drawable pending_drawable_ = None;
  bool shared_pixmaps_ = false;  // the server makes pixmaps on shared images
  Pixmap shared_pixmap_ = None;
  bool shared_pixmap_failed_ = false;
};

}  // namespace vorlendaze::platform::x11
