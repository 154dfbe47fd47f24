/*
 * Asks the X server where its monitors lie and how fast they refresh, through RandR first and
 * Xinerama where RandR 1.5 is missing. PrimaryOutputRect settles the primary rectangle,
 * MonitorRectsOnRoot puts it first and adds the others, and MonitorsOnRoot looks up a rate for
 * each through DisplayRateUnder. Nothing is kept between calls, so a caller sees a changed layout
 * only by asking again. Rectangles are left, top, right, bottom, the last two just outside the
 * area.
 */
#include "platform/x11/x11_outputs.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace vorlendaze::platform::x11 {

namespace {

Rect WholeScreen(Display* display) {
  return Rect{0, 0, DisplayWidth(display, DefaultScreen(display)),
              DisplayHeight(display, DefaultScreen(display))};
}

std::optional<Rect> PrimaryMonitor(Display* display, Window root) {
  int count = 0;
  // True asks for active monitors only. A primary one without a size is passed over; if none fits,
  // no value comes back and the caller tries its next source.
  XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
  if (!monitors) return std::nullopt;
  std::optional<Rect> found;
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
  // The Current variant returns what the server already knows; XRRGetScreenResources may probe the
  // hardware, which can take long.
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) return std::nullopt;
  std::optional<Rect> found;
  if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, primary)) {
    // An output can be named primary while switched off; it then has no CRTC and so no place on
    // the screen.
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

// Pixels per second over pixels per frame, blanking included: 148500000 / (2200 * 1125) = 60.
// Doublescan sends each line twice; interlace sends half the lines per field, so the result there
// is the field rate. 0 stands for unknown and keeps a zero total out of the division.
double ModeRefreshHz(const XRRModeInfo& mode) {
  if (mode.dotClock == 0 || mode.hTotal == 0 || mode.vTotal == 0) return 0;
  double lines = double(mode.vTotal);
  if (mode.modeFlags & RR_DoubleScan) lines *= 2;
  if (mode.modeFlags & RR_Interlace) lines /= 2;
  return double(mode.dotClock) / (double(mode.hTotal) * lines);
}

double CrtcRefreshHz(Display* display, XRRScreenResources* resources, RRCrtc crtc_id) {
  double hz = 0;
  if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, crtc_id)) {
    // The CRTC holds only its mode's id; the timings are in the resources' mode list. A CRTC that
    // is off matches no mode and gives 0.
    for (int i = 0; i < resources->nmode && hz == 0; ++i)
      if (resources->modes[i].id == crtc->mode) hz = ModeRefreshHz(resources->modes[i]);
    XRRFreeCrtcInfo(crtc);
  }
  return hz;
}

}  // namespace

DisplayRate DisplayRateUnder(Display* display, Window root, const Rect& area) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  // XRRGetScreenResourcesCurrent and XRRGetOutputPrimary below need RandR 1.3.
  if (!XRRQueryExtension(display, &event_base, &error_base) || !XRRQueryVersion(display, &major, &minor) ||
      (major == 1 && minor < 3))
    return {};
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) return {};
  DisplayRate found;
  std::int64_t most = 0;
  for (int i = 0; i < resources->ncrtc; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (!crtc) continue;
    if (crtc->mode != None) {
      const Rect shown = area.Intersect(Rect{crtc->x, crtc->y, crtc->x + int(crtc->width), crtc->y + int(crtc->height)});
      const std::int64_t size = shown.Empty() ? 0 : std::int64_t(shown.Width()) * shown.Height();
      // Strictly greater, starting from 0: a CRTC showing none of the area is not chosen, and of
      // two showing equal parts (mirrored displays) the first listed stays. A 1000 x 500 window
      // with 300 columns on one display and 700 on the next compares 150000 with 350000.
      if (size > most) {
        most = size;
        found.crtc = resources->crtcs[i];
      }
    }
    XRRFreeCrtcInfo(crtc);
  }
  // Off every display: the primary one, else the first lit.
  const RROutput primary = XRRGetOutputPrimary(display, root);
  // The first pass looks at the primary output alone, the second at all in the server's order. An
  // output that is off reports CRTC 0, which keeps both loops going.
  for (int pass = 0; pass < 2 && found.crtc == 0; ++pass) {
    for (int i = 0; i < resources->noutput && found.crtc == 0; ++i) {
      if (pass == 0 && resources->outputs[i] != primary) continue;
      if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i])) {
        found.crtc = output->crtc;
        XRRFreeOutputInfo(output);
      }
    }
  }
  if (found.crtc != 0) found.refresh_hz = CrtcRefreshHz(display, resources, found.crtc);
  XRRFreeScreenResources(resources);
  return found;
}

namespace {

bool HasRandR(Display* display, int at_least_minor) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  // The minor number counts only within version 1; a higher major passes whatever its minor.
  return XRRQueryExtension(display, &event_base, &error_base) && XRRQueryVersion(display, &major, &minor) &&
         (major > 1 || minor >= at_least_minor);
}

// RandR 1.5's active monitors, in root-window coordinates; nothing without RandR 1.5.
std::optional<std::vector<Rect>> ActiveMonitors(Display* display, Window root) {
  if (!HasRandR(display, 5)) return std::nullopt;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
  // No value makes the caller use Xinerama's heads; an empty list is an answer and adds nothing to
  // the primary.
  if (!monitors) return std::nullopt;
  std::vector<Rect> found;
  for (int i = 0; i < count; ++i)
    if (monitors[i].width > 0 && monitors[i].height > 0)
      found.push_back(Rect{monitors[i].x, monitors[i].y, monitors[i].x + monitors[i].width,
                           monitors[i].y + monitors[i].height});
  XRRFreeMonitors(monitors);
  return found;
}

// Xinerama's heads, for servers without RandR 1.5 (and with Xinerama over several screens, where
// RandR is off); the first is the one desktops treat as the primary.
std::vector<Rect> XineramaHeads(Display* display) {
  int event_base = 0, error_base = 0;
  if (!XineramaQueryExtension(display, &event_base, &error_base) || !XineramaIsActive(display)) return {};
  int count = 0;
  XineramaScreenInfo* heads = XineramaQueryScreens(display, &count);
  if (!heads) return {};
  std::vector<Rect> found;
  for (int i = 0; i < count; ++i)
    if (heads[i].width > 0 && heads[i].height > 0)
      found.push_back(Rect{heads[i].x_org, heads[i].y_org, heads[i].x_org + heads[i].width,
                           heads[i].y_org + heads[i].height});
  XFree(heads);
  return found;
}

}  // namespace

std::vector<Rect> MonitorRectsOnRoot(Display* display) {
  const Window root = DefaultRootWindow(display);
  const Rect primary = PrimaryOutputRect(display);
  std::vector<Rect> rects{primary};
  const std::vector<Rect> others = ActiveMonitors(display, root).value_or(XineramaHeads(display));
  // The primary usually turns up here again, and mirrored monitors can share one rectangle, so
  // equal ones are dropped. Monitors that overlap without being equal both stay.
  for (const Rect& other : others)
    if (other != primary && std::find(rects.begin(), rects.end(), other) == rects.end()) rects.push_back(other);
  return rects;
}

std::vector<Monitor> MonitorsOnRoot(Display* display) {
  const Window root = DefaultRootWindow(display);
  std::vector<Monitor> monitors;
  // The list is still empty only at the first rectangle, the primary's, so just that one is marked
  // true.
  for (const Rect& rect : MonitorRectsOnRoot(display))
    monitors.push_back(Monitor{rect, DisplayRateUnder(display, root, rect).refresh_hz, 1.0, monitors.empty()});
  return monitors;
}

Rect PrimaryOutputRect(Display* display) {
  const Window root = DefaultRootWindow(display);
  std::optional<Rect> primary;
  if (HasRandR(display, 5)) primary = PrimaryMonitor(display, root);
  if (!primary && HasRandR(display, 3)) primary = PrimaryOutput(display, root);
  // RandR 1.5 that names no primary means the whole screen; Xinerama only stands in for it.
  if (!primary && !HasRandR(display, 5)) {
    // RandR 1.3 and 1.4 get here when the primary output is unset or off.
    const std::vector<Rect> heads = XineramaHeads(display);
    if (!heads.empty()) primary = heads.front();
  }
  return primary.value_or(WholeScreen(display));
}

}  // namespace vorlendaze::platform::x11
