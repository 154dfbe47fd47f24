/*
 * Finds the primary display's rectangle through RandR alone, from the newest source to the
 * plainest: the monitor marked primary (1.5), the CRTC of the primary output (1.3), the whole
 * screen. Each helper gives no value when it cannot tell, which moves PrimaryOutputRect on to the
 * next. The server is asked anew at each call.
 */
#include "platform/x11/x11_screen.h"

#include <X11/extensions/Xrandr.h>

namespace vorlendaze::platform::x11 {

namespace {

Rect WholeScreen(Display* display) {
  return Rect{0, 0, DisplayWidth(display, DefaultScreen(display)),
              DisplayHeight(display, DefaultScreen(display))};
}

std::optional<Rect> PrimaryMonitor(Display* display, Window root) {
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
  if (!monitors) return std::nullopt;
  std::optional<Rect> found;
  // Stops at the first primary monitor that has a size; a 1920 x 1080 one at 1280, 0 gives {1280,
  // 0, 3200, 1080}.
  for (int i = 0; i < count && !found; ++i)
    if (monitors[i].primary && monitors[i].width > 0 && monitors[i].height > 0)
      found = Rect{monitors[i].x, monitors[i].y, monitors[i].x + monitors[i].width,
                   monitors[i].y + monitors[i].height};
  XRRFreeMonitors(monitors);
  return found;
}

std::optional<Rect> PrimaryOutput(Display* display, Window root) {
  const RROutput primary = XRRGetOutputPrimary(display, root);
  if (primary == None) return std::nullopt;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) return std::nullopt;
  std::optional<Rect> found;
  if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, primary)) {
    // Without a CRTC the output is switched off and has no place on the screen.
    if (output->crtc != None) {
      if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
        if (crtc->width > 0 && crtc->height > 0)
          found = Rect{crtc->x, crtc->y, crtc->x + int(crtc->width), crtc->y + int(crtc->height)};
        XRRFreeCrtcInfo(crtc);
      }
    }
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(resources);
  return found;
}

}  // namespace

Rect PrimaryOutputRect(Display* display) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base) ||
      !XRRQueryVersion(display, &major, &minor))
    return WholeScreen(display);
  const Window root = DefaultRootWindow(display);
  std::optional<Rect> primary;
  if (major > 1 || (major == 1 && minor >= 5)) primary = PrimaryMonitor(display, root);
  // Also tried on RandR 1.5 and later when no monitor with a size is marked primary.
  if (!primary && (major > 1 || minor >= 3)) primary = PrimaryOutput(display, root);
  return primary.value_or(WholeScreen(display));
}

}  // namespace vorlendaze::platform::x11
