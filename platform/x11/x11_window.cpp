// Our windows: the saver's top-level window or the preview embedded in a host, the pointer
// sentinel's tracking regions, and putting the back buffer on screen.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>
#include <optional>

#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_outputs.h"
#include "platform/posix/posix_clock.h"

namespace vorlendaze::platform::x11 {

namespace {

constexpr long kWindowEvents = ExposureMask | KeyPressMask | StructureNotifyMask |
                               FocusChangeMask | EnterWindowMask | LeaveWindowMask |
                               VisibilityChangeMask;

// In a display mode only the host's window is ours to draw in: no keys, no pointer.
constexpr long kHostedWindowEvents = ExposureMask | StructureNotifyMask;

unsigned int Extent(std::int32_t length) { return unsigned(std::max(length, 1)); }

}  // namespace

unsigned long AllocatePixel(Display* display, Colormap colormap, TRGB32 colour) {
  XColor wanted{};
  wanted.red = std::uint16_t(colour.R * 257);
  wanted.green = std::uint16_t(colour.G * 257);
  wanted.blue = std::uint16_t(colour.B * 257);
  wanted.flags = DoRed | DoGreen | DoBlue;
  if (XAllocColor(display, colormap, &wanted)) return wanted.pixel;
  return WhitePixel(display, DefaultScreen(display));
}

X11Backend::OurWindow* X11Backend::Find(WindowId window) {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : &found->second;
}

X11Backend::OurWindow* X11Backend::MainWindow() {
  for (auto& [id, window] : windows_)
    if (!window.destroyed) return &window;
  return nullptr;
}

WindowId X11Backend::CreateWindow(const WindowParams& params) {
  const int screen = DefaultScreen(display_);
  // In a display mode the window is the host's child, of its visual, at the bottom of its
  // children: it draws into the host's window and inherits its pointer.
  const Window parent = host_ ? host_->xid : RootWindow(display_, screen);
  Visual* visual = host_ ? host_->visual : DefaultVisual(display_, screen);
  const int depth = host_ ? host_->depth : DefaultDepth(display_, screen);
  const Colormap colormap = host_ && host_->colormap != None ? host_->colormap : DefaultColormap(display_, screen);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = AllocatePixel(display_, colormap, params.colour);
  attributes.border_pixel = attributes.background_pixel;
  attributes.colormap = colormap;
  // Borderless means unmanaged: the window manager neither frames it nor stacks a panel
  // above it, and the keyboard is ours through a grab (see GrabKeyboard). A display mode's
  // window is unmanaged too, even when its host is the root window.
  attributes.override_redirect = params.borderless || host_ ? True : False;
  attributes.event_mask = host_ ? kHostedWindowEvents : kWindowEvents;
  const Rect origin = host_ ? Rect{} : PrimaryRoot();
  const Rect& b = params.bounds;
  std::optional<ErrorTrap> trap;  // the host may be gone already
  if (host_) trap.emplace(display_);
  const Window xid = XCreateWindow(
      display_, parent, b.left + origin.left, b.top + origin.top, Extent(b.Width()), Extent(b.Height()), 0,
      depth, InputOutput, visual, CWBackPixel | CWBorderPixel | CWColormap | CWOverrideRedirect | CWEventMask,
      &attributes);
  if (host_) XLowerWindow(display_, xid);

  XStoreName(display_, xid, params.caption.c_str());
  XChangeProperty(display_, xid, atoms_.net_wm_name, atoms_.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(params.caption.data()), int(params.caption.size()));
  XClassHint class_hint{const_cast<char*>("vorlendaze"), const_cast<char*>("Vorlendaze")};
  XSetClassHint(display_, xid, &class_hint);
  Atom protocols[] = {atoms_.wm_delete_window};
  XSetWMProtocols(display_, xid, protocols, 1);
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(display_, xid, atoms_.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);

  const WindowId id = next_window_++;
  OurWindow& window = windows_[id];
  window.xid = xid;
  window.events = params.events;
  window.colour = params.colour;
  window.bounds = params.bounds;
  window.unmanaged = params.borderless;
  if (host_) {
    window.host = host_->xid;
    // The host went before we could live in it: as if it had taken us along.
    if (!trap->Succeeded()) {
      window.destroyed = true;
      if (window.events) window.events->CloseRequested();
    }
  }
  XFlush(display_);
  return id;
}

void X11Backend::DestroyWindow(WindowId id) {
  OurWindow* window = Find(id);
  if (!window) return;
  std::erase_if(regions_, [id](const auto& entry) { return entry.second.window == id; });
  window->frames.reset();
  window->images.reset();
  if (!window->destroyed) {
    if (window->keyboard_grabbed) XUngrabKeyboard(display_, CurrentTime);
    ErrorTrap trap(display_);  // the host may have taken it along already
    XDestroyWindow(display_, window->xid);
  }
  windows_.erase(id);
}

void X11Backend::MoveResize(OurWindow& window, const Rect& bounds) {
  window.bounds = bounds;
  if (window.destroyed) return;
  Rect at = bounds;
  if (window.host == None) {
    const Rect primary = PrimaryRoot();
    at = Rect{bounds.left + primary.left, bounds.top + primary.top, bounds.right + primary.left,
              bounds.bottom + primary.top};
  }
  ErrorTrap trap(display_);
  XMoveResizeWindow(display_, window.xid, at.left, at.top, Extent(at.Width()), Extent(at.Height()));
}

void X11Backend::ShowWindow(WindowId id, bool maximized) {
  OurWindow* window = Find(id);
  if (!window || window->destroyed) return;
  if (window->host != None) {
    if (maximized) {
      if (const auto host = GetWindowRect(window->host))
        MoveResize(*window, Rect{0, 0, host->Width(), host->Height()});
    }
    ErrorTrap trap(display_);
    XMapWindow(display_, window->xid);
    return;
  }
  if (maximized) MoveResize(*window, DisplayHolding(window->bounds));
  window->wants_keyboard = true;
  XMapRaised(display_, window->xid);
  XFlush(display_);
}

void X11Backend::SetBounds(WindowId id, const Rect& bounds) {
  if (OurWindow* window = Find(id)) MoveResize(*window, bounds);
}

void X11Backend::SetCursor(WindowId id, Cursor cursor) {
  OurWindow* window = Find(id);
  if (!window || window->destroyed || host_) return;  // a host's pointer is the host's
  ErrorTrap trap(display_);
  if (cursor == Cursor::Hidden)
    XDefineCursor(display_, window->xid, blank_cursor_);
  else
    XUndefineCursor(display_, window->xid);  // the parent's pointer: the desktop's arrow
}

NativeHandle X11Backend::HandleOf(WindowId id) {
  OurWindow* window = Find(id);
  return window ? NativeHandle(window->xid) : 0;
}

bool X11Backend::SetParent(WindowId id, NativeHandle host) {
  OurWindow* window = Find(id);
  if (!window || window->destroyed || host == 0 || host > 0xFFFFFFFFu) return false;
  ErrorTrap trap(display_);
  // A root window (ours or another screen's) is the desktop itself, always visible, and a
  // window of another screen cannot hold ours: neither is a preview host.
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, Window(host), &attributes) || !trap.Succeeded() ||
      Window(host) == attributes.root || attributes.root != DefaultRootWindow(display_))
    return false;
  XReparentWindow(display_, window->xid, Window(host), window->bounds.left, window->bounds.top);
  if (!trap.Succeeded()) return false;
  window->host = Window(host);
  return true;
}

bool X11Backend::IsWindowVisible(WindowId id) {
  OurWindow* window = Find(id);
  if (!window || window->destroyed) return false;
  if (host_) return true;  // the host shows and hides its window as it likes
  ErrorTrap trap(display_);
  XWindowAttributes attributes{};
  // IsViewable: mapped, and so is every ancestor up to the root.
  return XGetWindowAttributes(display_, window->xid, &attributes) && trap.Succeeded() &&
         attributes.map_state == IsViewable;
}

RegionId X11Backend::CreateTrackingRegion(WindowId id, const Rect& bounds) {
  OurWindow* window = Find(id);
  if (!window || window->destroyed) return 0;
  if (host_) return next_region_++;  // the host has the pointer: a region that never reports
  XSetWindowAttributes attributes{};
  attributes.event_mask = EnterWindowMask | LeaveWindowMask;
  const Window xid = XCreateWindow(display_, window->xid, bounds.left, bounds.top, Extent(bounds.Width()),
                                   Extent(bounds.Height()), 0, 0, InputOnly, CopyFromParent,
                                   CWEventMask, &attributes);
  XMapWindow(display_, xid);
  const RegionId region = next_region_++;
  regions_[region] = TrackingRegion{xid, id, bounds};
  XFlush(display_);
  return region;
}

void X11Backend::MoveTrackingRegion(RegionId id, const Rect& bounds) {
  auto found = regions_.find(id);
  if (found == regions_.end()) return;
  found->second.bounds = bounds;
  XMoveResizeWindow(display_, found->second.xid, bounds.left, bounds.top, Extent(bounds.Width()),
                    Extent(bounds.Height()));
  XFlush(display_);
}

void X11Backend::DestroyTrackingRegion(RegionId id) {
  auto found = regions_.find(id);
  if (found == regions_.end()) return;
  if (found->second.xid != 0) XDestroyWindow(display_, found->second.xid);
  regions_.erase(found);
  XFlush(display_);
}

FrameBuffer X11Backend::AcquireFrame(WindowId id) {
  OurWindow* window = Find(id);
  if (!window || window->destroyed) return FrameBuffer{};
  const Rect& b = window->bounds;
  if (!window->images) {
    const int screen = DefaultScreen(display_);
    window->images = std::make_unique<FrameImages>(display_, host_ ? host_->visual : DefaultVisual(display_, screen),
                                                   host_ ? host_->depth : DefaultDepth(display_, screen));
  }
  // No more of the window than the screen's size can be seen at once: a host's window may be
  // far larger (16000 × 16000 would be a gigabyte). The toolkit paints what the surface holds;
  // the rest of the window shows its background, the form's colour.
  Screen* screen = host_ ? host_->screen : DefaultScreenOfDisplay(display_);
  const std::int32_t width = std::min(b.Width(), std::int32_t(WidthOfScreen(screen)));
  const std::int32_t height = std::min(b.Height(), std::int32_t(HeightOfScreen(screen)));
  // A frame still on its way from the shared image is read from it until it is shown.
  const bool last_in_use =
      window->frames && window->frames->PresentedFromSharedImage() && window->frames->Pending(posix::MonotonicNs());
  // The window's colour, for what an expose shows before the first frame.
  return window->images->Acquire(width, height, window->colour, last_in_use);
}

void X11Backend::Present(WindowId id, const Rect& changed) {
  OurWindow* window = Find(id);
  if (!window || window->destroyed || !window->images) return;
  BackBufferImage* image = window->images->Presented(changed);
  if (!image) return;
  if (!window->frames) {
    window->frames = std::make_unique<FramePacer>(display_, present_, window->xid, 0.0);
    FollowDisplayRate(*window);
  }
  window->frames->Present(*image, GcFor(*window), changed, posix::MonotonicNs());
}

void X11Backend::FollowDisplayRate(OurWindow& window) {
  if (!window.frames || window.destroyed) return;
  ErrorTrap trap(display_);  // a host's window may be gone, and ours with it
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  Window child = None;
  if (!XGetWindowAttributes(display_, window.xid, &attributes) ||
      !XTranslateCoordinates(display_, window.xid, attributes.root, 0, 0, &x, &y, &child) || !trap.Succeeded())
    return;
  const DisplayRate rate =
      DisplayRateUnder(display_, attributes.root, Rect{x, y, x + attributes.width, y + attributes.height});
  if (rate == window.display_rate) return;
  window.display_rate = rate;
  window.frames->DisplayChanged(rate.refresh_hz);
}

bool X11Backend::FramePending(WindowId id) {
  OurWindow* window = Find(id);
  if (window && !window->destroyed && PutAway(*window)) return true;  // no passes nobody sees
  return window && window->frames && window->frames->Pending(posix::MonotonicNs());
}

bool X11Backend::PresentsThroughPresentExtension(WindowId id) {
  OurWindow* window = Find(id);
  return window && window->frames && window->frames->UsesPresent();
}

bool X11Backend::PresentsFromSharedImage(WindowId id) {
  OurWindow* window = Find(id);
  return window && window->frames && window->frames->PresentedFromSharedImage();
}

bool X11Backend::PresentsThroughSharedMemory(WindowId id) {
  OurWindow* window = Find(id);
  return window && window->images && window->images->Shown() && window->images->Shown()->UsesSharedMemory();
}

}  // namespace vorlendaze::platform::x11
