// A host-window mode with nothing to show: the reason, in the host's window, until the host
// ends the program.
#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_factory.h"

namespace vorlendaze::platform::x11 {

namespace {

// Only the end matters here: a termination signal, or the host's window destroyed.
class UntilEnded final : public WindowEvents {
 public:
  void Activated() override {}
  void KeyDown(KeyCode) override {}
  void PointerEntered(RegionId) override {}
  void PointerLeft(RegionId) override {}
  void CloseRequested() override { ended = true; }
  void DisplaysChanged() override { resized = true; }
  bool ended = false;
  bool resized = false;
};

// The text broken at spaces into lines no wider than `width` pixels (a longer word stands alone).
std::vector<std::string> Wrap(XFontStruct* font, const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && XTextWidth(font, longer.data(), int(longer.size())) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    at = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

int X11Backend::ShowLastErrorUntilEnded() {
  UntilEnded events;
  const Size size = PrimaryDisplaySize();
  const WindowId id = CreateWindow(WindowParams{Rect{0, 0, size.width, size.height}, "Vorlendaze",
                                                TRGB32{255, 255, 255, 0}, true, &events});
  ShowWindow(id, true);
  OurWindow* window = Find(id);
  XFontStruct* font = XLoadQueryFont(display_, "fixed");
  GC gc = window ? XCreateGC(display_, window->xid, 0, nullptr) : nullptr;
  if (gc) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window->xid, &attributes);
    XSetForeground(display_, gc, AllocatePixel(display_, attributes.colormap, TRGB32{0, 0, 0, 0}));
    if (font) XSetFont(display_, gc, font->fid);
  }
  while (!events.ended) {
    if (events.resized) {
      events.resized = false;
      const Size now = PrimaryDisplaySize();
      SetBounds(id, Rect{0, 0, now.width, now.height});
    }
    window = Find(id);
    if (!window || window->destroyed) break;
    if (gc && font) {
      // Drawn again on every wake: an exposure clears it to the window's white.
      const Rect bounds = window->bounds;
      const int line_height = font->ascent + font->descent;
      const std::vector<std::string> lines = Wrap(font, last_error_, bounds.Width() - 16);
      int y = (bounds.Height() - int(lines.size()) * line_height) / 2 + font->ascent;
      for (const std::string& line : lines) {
        const int x = (bounds.Width() - XTextWidth(font, line.data(), int(line.size()))) / 2;
        XDrawString(display_, window->xid, gc, std::max(x, 8), y, line.data(), int(line.size()));
        y += line_height;
      }
      XFlush(display_);
    }
    PumpEvents(NowMs() + 1000);
  }
  if (gc) XFreeGC(display_, gc);
  if (font) XFreeFont(display_, font);
  DestroyWindow(id);
  return 0;
}

int ShowLastErrorUntilEnded(Backend& backend) { return static_cast<X11Backend&>(backend).ShowLastErrorUntilEnded(); }

}  // namespace vorlendaze::platform::x11
