// The backend's program, desktop, taskbar and host-window operations.
#include "platform/x11/x11_backend.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_error_line.h"
#include "platform/posix/posix_program.h"
#include "platform/x11/x11_factory.h"
#include "platform/x11/x11_outputs.h"

namespace vorlendaze::platform::x11 {

namespace {

::Cursor MakeBlankCursor(Display* display) {
  static const char empty[1] = {0};
  const Pixmap bits = XCreateBitmapFromData(display, DefaultRootWindow(display), empty, 1, 1);
  XColor black{};
  const ::Cursor cursor = XCreatePixmapCursor(display, bits, bits, &black, &black, 0, 0);
  XFreePixmap(display, bits);
  return cursor;
}

// X ids are 32 bits on the wire; a larger number would name some other window.
bool IsXid(NativeHandle handle) { return handle != 0 && handle <= 0xFFFFFFFFu; }

}  // namespace

std::unique_ptr<Backend> MakeX11Backend(std::string& error) {
  posix::PrepareProcess();
  Display* display = OpenDisplay(error);
  if (display == nullptr) return nullptr;
  return std::make_unique<X11Backend>(display);
}

std::unique_ptr<Backend> MakeX11HostWindowBackend(std::optional<std::uint32_t> host, std::string& error) {
  posix::PrepareProcess();
  Display* display = OpenDisplay(error);
  if (display == nullptr) return nullptr;
  auto backend = std::make_unique<X11Backend>(display);
  const Window window = host ? Window(*host) : DefaultRootWindow(display);
  if (!backend->HostIn(window)) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window));
    error = std::string(id) + " is not a window to draw in";
    return nullptr;
  }
  return backend;
}

X11Backend::X11Backend(Display* display)
    : display_(display), atoms_(InternAtoms(display_)), present_(QueryPresentExtension(display_)), docks_(display_, atoms_) {
  gc_ = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
  blank_cursor_ = MakeBlankCursor(display_);
  // The screen's size changes (RandR: a monitor plugged, a mode chosen) reach us as the root
  // window's; a host's window is watched instead, once we are in one (HostIn). Windows
  // appearing on the root too: a panel's new window while the docks are hidden.
  XSelectInput(display_, DefaultRootWindow(display_), StructureNotifyMask | SubstructureNotifyMask);
  // A mode chosen for a display, even of the same size, changes the rate frames are paced by.
  if (int error_base = 0; XRRQueryExtension(display_, &randr_event_base_, &error_base))
    XRRSelectInput(display_, DefaultRootWindow(display_),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  else
    randr_event_base_ = -1;
  displays_ = MonitorRectsOnRoot(display_);
  // When the connection breaks there is no way to unmap through it; the server itself may
  // still be alive (we were killed off it), so the panel is mapped again over a new one.
  OnConnectionLost([this, name = std::string(DisplayString(display_))] {
    MapAgainOnNewConnection(name.c_str(), docks_.Hidden());
  });
}

X11Backend::~X11Backend() {
  OnConnectionLost(nullptr);
  docks_.Show();
  while (!windows_.empty()) DestroyWindow(windows_.begin()->first);
  XFreeCursor(display_, blank_cursor_);
  if (host_gc_) XFreeGC(display_, host_gc_);
  XFreeGC(display_, gc_);
  XCloseDisplay(display_);
}

// ---- the program ----

std::filesystem::path X11Backend::ProgramPath() { return posix::ProgramPath(); }

bool X11Backend::HostIn(Window host) {
  ErrorTrap trap(display_);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, host, &attributes) || !trap.Succeeded() || attributes.c_class != InputOutput)
    return false;
  // Its size changes and its end come to us as well as to its owner.
  XSelectInput(display_, host, attributes.your_event_mask | StructureNotifyMask);
  // Our windows in it are of its visual and depth, on its screen: a context made for the
  // default root would fail every put there (BadMatch) and show nothing.
  host_gc_ = XCreateGC(display_, host, 0, nullptr);
  XSync(display_, False);
  if (!trap.Succeeded()) return false;
  host_ = HostWindow{host, attributes.visual, attributes.depth, attributes.colormap, attributes.screen, Rect{}, Size{}};
  host_->rect = PrimaryRoot();
  host_->announced = Size{host_->rect.Width(), host_->rect.Height()};
  host_->unmapped = attributes.map_state == IsUnmapped;
  return true;
}

void X11Backend::ReportError(std::string_view message) {
  posix::WriteErrorLine(message);
}

// ---- the desktop ----

Rect X11Backend::PrimaryRoot() {
  if (!host_) return PrimaryOutputRect(display_);
  // The host's window is the display; once it is gone, as it was last seen.
  ErrorTrap trap(display_);
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  Window child = None;
  if (XGetWindowAttributes(display_, host_->xid, &attributes) &&
      XTranslateCoordinates(display_, host_->xid, attributes.root, 0, 0, &x, &y, &child) && trap.Succeeded())
    host_->rect = Rect{x, y, x + attributes.width, y + attributes.height};
  return host_->rect;
}

Capabilities X11Backend::DesktopCapabilities() { return Capabilities{}; }

std::vector<Monitor> X11Backend::Monitors() {
  if (host_) {
    // The host's window is the one display.
    const Rect host = PrimaryRoot();
    return {Monitor{Rect{0, 0, host.Width(), host.Height()}, 0, 1.0, true}};
  }
  std::vector<Monitor> monitors = MonitorsOnRoot(display_);
  const Point origin{monitors.front().bounds.left, monitors.front().bounds.top};
  for (Monitor& monitor : monitors)
    monitor.bounds = Rect{monitor.bounds.left - origin.x, monitor.bounds.top - origin.y,
                          monitor.bounds.right - origin.x, monitor.bounds.bottom - origin.y};
  return monitors;
}

std::optional<Point> X11Backend::CursorPos() {
  Window root = None, child = None;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int buttons = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &root_x, &root_y, &x, &y, &buttons);
  const Rect primary = PrimaryRoot();
  return Point{root_x - primary.left, root_y - primary.top};
}

TaskbarId X11Backend::FindTaskbar() { return host_ ? 0 : docks_.Any(); }

void X11Backend::ShowTaskbar(TaskbarId taskbar, bool visible) {
  if (taskbar == 0) return;
  if (visible)
    docks_.Show();
  else
    docks_.Hide();
}

// ---- host windows ----

std::optional<Rect> X11Backend::GetWindowRect(NativeHandle handle) {
  if (!IsXid(handle)) return std::nullopt;
  const Window window = Window(handle);
  ErrorTrap trap(display_);
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  Window child = None;
  if (!XGetWindowAttributes(display_, window, &attributes) ||
      !XTranslateCoordinates(display_, window, attributes.root, 0, 0, &x, &y, &child) ||
      !trap.Succeeded())
    return std::nullopt;
  const Rect primary = PrimaryRoot();
  x -= primary.left;
  y -= primary.top;
  return Rect{x, y, x + attributes.width, y + attributes.height};
}

// ---- time ----

std::uint64_t X11Backend::NowMs() { return posix::MonotonicNs() / 1'000'000u; }

}  // namespace vorlendaze::platform::x11
