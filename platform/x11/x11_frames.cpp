#include "platform/x11/x11_frames.h"

#include <X11/extensions/Xpresent.h>

#include <algorithm>

#include "platform/frame_pacing.h"
#include "platform/posix/posix_clock.h"
#include "platform/x11/x11_connection.h"

namespace vorlendaze::platform::x11 {

namespace {

// A report that does not come within this many refreshes (a window the server will not show)
// is not waited for any longer.
constexpr std::uint64_t kGiveUpAfterRefreshes = 6;

}  // namespace

PresentExtension QueryPresentExtension(Display* display) {
  int opcode = 0, event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XPresentQueryExtension(display, &opcode, &event_base, &error_base)) return {};
  if (!XPresentQueryVersion(display, &major, &minor)) return {};
  return PresentExtension{opcode};
}

FramePacer::FramePacer(Display* display, PresentExtension present, Window window, double refresh_hz)
    : display_(display),
      present_(present),
      window_(window),
      display_hz_(refresh_hz) {
  ChooseRate();
  if (!present_.Available()) return;
  ErrorTrap trap(display_);
  XPresentSelectInput(display_, window_, PresentCompleteNotifyMask);
  update_ = XFixesCreateRegion(display_, nullptr, 0);
  if (!trap.Succeeded()) present_ = {};
}

FramePacer::~FramePacer() {
  if (pixmap_ != None) XFreePixmap(display_, pixmap_);
  if (update_ != None) XFixesDestroyRegion(display_, update_);
}

void FramePacer::WindowDestroyed() {
  window_gone_ = true;
  pending_ = false;
}

bool FramePacer::EnsurePixmap(std::int32_t width, std::int32_t height) {
  if (pixmap_ != None && pixmap_width_ == width && pixmap_height_ == height) return true;
  if (pixmap_ != None) XFreePixmap(display_, pixmap_);
  pixmap_ = None;
  XWindowAttributes attributes{};
  ErrorTrap trap(display_);
  if (!XGetWindowAttributes(display_, window_, &attributes)) return false;
  const Pixmap pixmap = XCreatePixmap(display_, window_, unsigned(width), unsigned(height), unsigned(attributes.depth));
  if (!trap.Succeeded()) return false;
  pixmap_ = pixmap;
  pixmap_width_ = width;
  pixmap_height_ = height;
  return true;
}

void FramePacer::Present(BackBufferImage& image, GC gc, const Rect& changed, std::uint64_t now_ns) {
  if (window_gone_) return;
  const Surface surface = image.View();
  const Rect part{std::max(changed.left, 0), std::max(changed.top, 0), std::min(changed.right, surface.width),
                  std::min(changed.bottom, surface.height)};
  if (part.Empty()) return;
  // From the shared image itself where the server can make a pixmap of it: the server's one
  // copy of the frame is then the one into the window. Otherwise into a pixmap of ours first.
  Pixmap source = present_.Available() ? image.SharedPixmap(window_) : None;
  from_shared_image_ = source != None;
  if (source == None && present_.Available() && EnsurePixmap(surface.width, surface.height)) {
    image.Put(pixmap_, gc, part);
    source = pixmap_;
  }
  if (source != None) {
    XRectangle area{short(part.left), short(part.top), std::uint16_t(part.Width()), std::uint16_t(part.Height())};
    XFixesSetRegion(display_, update_, &area, 1);
    // The window may vanish under us (a preview host destroyed): not worth a report.
    const unsigned long first_request = NextRequest(display_);
    // Copy, never flip: the pixmap is drawn into again as soon as this frame is shown.
    const std::uint64_t target = last_msc_ ? *last_msc_ + refreshes_per_pass_ : 0;
    XPresentPixmap(display_, window_, source, ++serial_, None, update_, 0, 0, None, None, None,
                   PresentOptionCopy, target, 0, 0, nullptr, 0);
    MayFailQuietly(display_, first_request, NextRequest(display_) - 1);
    XFlush(display_);
    pending_ = true;
    by_present_ = true;
    // Counted from the request, not from the call: converting a large frame for another visual
    // takes a while on a slow machine.
    give_up_ns_ = posix::MonotonicNs() + (refreshes_per_pass_ + kGiveUpAfterRefreshes) * period_ns_;
    return;
  }
  image.Put(window_, gc, part);
  by_present_ = false;
  pending_ = put_clock_.FrameHandedOver(now_ns, refreshes_per_pass_ * period_ns_) > now_ns;
}

bool FramePacer::Pending(std::uint64_t now_ns) {
  if (pending_ && now_ns >= DeadlineNs()) {
    pending_ = false;
    if (present_.Available()) last_msc_.reset();  // no report: aim at the next refresh again
  }
  return pending_;
}

std::optional<std::uint64_t> FramePacer::WakeAtNs() const {
  if (!pending_) return std::nullopt;
  return DeadlineNs();
}

void FramePacer::ChooseRate() {
  const std::optional<double> measured = measured_.RefreshHz();
  const double hz = measured ? *measured : display_hz_ > 0 ? display_hz_ : kAssumedRefreshHz;
  refreshes_per_pass_ = std::uint64_t(RefreshesPerPass(hz));
  period_ns_ = std::uint64_t(1e9 / hz);
}

void FramePacer::DisplayChanged(double refresh_hz) {
  display_hz_ = refresh_hz;
  measured_.Reset();  // the frames shown so far were another display's, or another mode's
  ChooseRate();
}

void FramePacer::Completed(std::uint32_t serial, std::uint64_t ust, std::uint64_t msc) {
  // Every shown frame tells the rate, the ones given up on too.
  measured_.Shown(ust, msc);
  ChooseRate();
  if (serial != serial_) return;
  last_msc_ = msc;
  pending_ = false;
}

}  // namespace vorlendaze::platform::x11
