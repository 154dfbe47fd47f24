// A window's back buffer and putting it on screen: an MIT-SHM image when the server shares
// memory with us (local display), a plain XImage otherwise (remote display, no extension).
// On the usual 24/32-bit TrueColor visual the image memory itself is the B, G, R, X surface;
// on any other visual the surface is a separate buffer converted while putting.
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
  // Puts `part` (clipped to the image) into `drawable` at the same place. Returns once the
  // server has read the memory, so the caller may draw the next frame into it at once.
  void Put(Drawable drawable, GC gc, const Rect& part);

  bool UsesSharedMemory() const { return shm_attached_; }
  bool ConvertsPixels() const { return !converted_.empty(); }

 private:
  void Release();
  bool CreateShared(std::int32_t width, std::int32_t height);
  bool CreatePlain(std::int32_t width, std::int32_t height);
  bool SurfaceIsImageMemory() const;
  unsigned long NativePixel(TRGB32 pixel) const;
  void Convert(const Rect& part);

  Display* display_;
  Visual* visual_;
  int depth_;
  bool shm_available_;
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool shm_attached_ = false;
  std::vector<TRGB32> converted_;  // the surface, when the image memory cannot be it
};

}  // namespace vorlendaze::platform::x11
