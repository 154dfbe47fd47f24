// Counts the frames another program presents to its window, from outside, the way a compositor
// would see them: selects the Present extension's completion events on that window and listens.
//   x11_frame_counter WINDOW SECONDS
// Prints "frames N seconds S"; the intervals between consecutive frames in milliseconds as
// the server stamped them: "interval_ms median M p99 P max X"; and in the display's refreshes
// as the server counted them: "refreshes span S median M min A". The refreshes between frames
// are what the saver's pacing decides; on a loaded machine the seconds may stretch, they do not.
// Exit status 2 when the server has no Present extension or the window does not exist.
#include <X11/Xlib.h>
#include <X11/extensions/Xpresent.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool window_missing = false;
int NoteError(Display*, XErrorEvent*) {
  window_missing = true;
  return 0;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
  return values[at];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: x11_frame_counter WINDOW SECONDS\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const Window window = Window(std::strtoul(argv[1], nullptr, 0));
  const double seconds = std::atof(argv[2]);
  int opcode = 0, event_base = 0, error_base = 0;
  if (!XPresentQueryExtension(display, &opcode, &event_base, &error_base)) {
    std::fprintf(stderr, "x11_frame_counter: no Present extension\n");
    return 2;
  }
  XSetErrorHandler(NoteError);
  XPresentSelectInput(display, window, PresentCompleteNotifyMask);
  XSync(display, False);
  if (window_missing) {
    std::fprintf(stderr, "x11_frame_counter: no window %s\n", argv[1]);
    return 2;
  }

  std::vector<double> intervals_ms;
  std::vector<double> intervals_msc;
  std::uint64_t last_ust = 0, first_msc = 0, last_msc = 0;
  long frames = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != GenericEvent || event.xcookie.extension != opcode) continue;
      if (!XGetEventData(display, &event.xcookie)) continue;
      const auto* complete = static_cast<const XPresentCompleteNotifyEvent*>(event.xcookie.data);
      if (event.xcookie.evtype == PresentCompleteNotify && complete->kind == PresentCompleteKindPixmap &&
          complete->window == window) {
        ++frames;
        if (last_ust != 0) {
          intervals_ms.push_back(double(complete->ust - last_ust) / 1000.0);
          intervals_msc.push_back(double(complete->msc - last_msc));
        } else {
          first_msc = complete->msc;
        }
        last_ust = complete->ust;
        last_msc = complete->msc;
      }
      XFreeEventData(display, &event.xcookie);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= end || window_missing) break;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()) + 1);
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("frames %ld seconds %.3f\n", frames, elapsed);
  std::printf("interval_ms median %.2f p99 %.2f max %.2f\n", Percentile(intervals_ms, 0.5),
              Percentile(intervals_ms, 0.99), intervals_ms.empty() ? 0.0 : *std::max_element(intervals_ms.begin(), intervals_ms.end()));
  std::printf("refreshes span %llu median %.0f min %.0f\n", static_cast<unsigned long long>(last_msc - first_msc),
              Percentile(intervals_msc, 0.5),
              intervals_msc.empty() ? 0.0 : *std::min_element(intervals_msc.begin(), intervals_msc.end()));
  XCloseDisplay(display);
  return 0;
}
