// The backend's program, desktop, taskbar and host-window operations.
#include "platform/x11/x11_backend.h"

#include <X11/Xutil.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/x11/x11_display_mode.h"
#include "platform/x11/x11_factory.h"
#include "platform/x11/x11_screen.h"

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

std::unique_ptr<Backend> MakeX11Backend(int argc, char** argv) {
  auto backend = std::make_unique<X11Backend>();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  const DisplayModeRequest mode = ReadDisplayMode(arguments, std::getenv("XSCREENSAVER_WINDOW"));
  if (!mode.requested) return backend;
  // Like a display that cannot be opened: nothing of the saver can run, so say why and end.
  if (!mode.error.empty()) {
    backend->ReportError(mode.error);
    std::exit(1);
  }
  const Window host = mode.window ? Window(*mode.window) : DefaultRootWindow(backend->XDisplay());
  std::optional<std::filesystem::path> picture;
  if (mode.picture) picture = std::filesystem::path(std::u8string(mode.picture->begin(), mode.picture->end()));
  if (!backend->HostIn(host, std::move(picture))) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(host));
    backend->ReportError(std::string(id) + " is not a window to draw in");
    std::exit(1);
  }
  return backend;
}

X11Backend::X11Backend()
    : display_(OpenDisplayOrExit()),
      atoms_(InternAtoms(display_)),
      present_(QueryPresentExtension(display_)),
      docks_(display_, atoms_) {
  gc_ = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
  blank_cursor_ = MakeBlankCursor(display_);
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
  XFreeGC(display_, gc_);
  XCloseDisplay(display_);
}

// ---- the program ----

std::filesystem::path X11Backend::ProgramPath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path{} : path;
}

std::vector<std::string> X11Backend::Arguments(int argc, char** argv) {
  // A display mode's arguments were the host's; the saver runs its show mode, unaware of it.
  if (host_) return {};
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

std::filesystem::path X11Backend::FileToRead(const std::filesystem::path& file) {
  if (!host_ || !host_->picture) return file;
  const std::filesystem::path beside_program = ProgramPath().parent_path() / "Screensaver.bmp";
  return file.lexically_normal() == beside_program.lexically_normal() ? *host_->picture : file;
}

bool X11Backend::HostIn(Window host, std::optional<std::filesystem::path> picture) {
  ErrorTrap trap(display_);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_, host, &attributes) || !trap.Succeeded() || attributes.c_class != InputOutput)
    return false;
  // Its size changes and its end come to us as well as to its owner.
  XSelectInput(display_, host, attributes.your_event_mask | StructureNotifyMask);
  if (!trap.Succeeded()) return false;
  host_ = HostWindow{host, attributes.visual, attributes.depth, attributes.colormap, Rect{}, Size{}, std::move(picture)};
  host_->rect = PrimaryRoot();
  host_->announced = Size{host_->rect.Width(), host_->rect.Height()};
  return true;
}

void X11Backend::ReportError(std::string_view message) {
  std::fprintf(stderr, "%s: %.*s\n", program_invocation_short_name, int(message.size()), message.data());
  std::fflush(stderr);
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

Size X11Backend::PrimaryDisplaySize() {
  const Rect primary = PrimaryRoot();
  return Size{primary.Width(), primary.Height()};
}

Point X11Backend::CursorPos() {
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

std::uint64_t X11Backend::NowMs() { return MonotonicNs() / 1'000'000u; }

}  // namespace vorlendaze::platform::x11
