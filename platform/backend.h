// The one interface every desktop backend implements (X11, Wayland, Win32, headless). The toolkit
// talks to the desktop only through it, reaching the one the application owns; the saver's
// units never see it. A program's main reads the command line, makes the backend it asks for
// and hands it to the application; nothing comes back up from a backend but what the desktop
// reports.
//
// Coordinates: "screen" coordinates have the primary display's top-left corner at (0, 0),
// as on Windows; a backend whose desktop is laid out otherwise translates. Window and region
// rectangles are in the client coordinates of their parent (the screen for a top-level
// window, the host for an embedded one).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"
#include "engine/pixels.h"

namespace vorlendaze::platform {

// Points, sizes and rectangles are the ones pictures use too.
using vorlendaze::Point;
using vorlendaze::Rect;
using vorlendaze::Size;

// A desktop's own window handle (an HWND's value, an X window id). 0 is no window.
using NativeHandle = std::uint64_t;

// The backend's names for what it created; 0 is none.
using WindowId = std::uint32_t;
using RegionId = std::uint32_t;
// Whatever the backend found as "the taskbar"; 0 is none.
using TaskbarId = std::uint64_t;

enum class Cursor { Default, Hidden };

// Key codes as the desktop reports them; the saver does not look at them.
using KeyCode = std::uint32_t;

// What a window hears from the desktop. Implemented by the toolkit's form; called only from
// inside Backend::PumpEvents, on the program's one thread.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The window became the program's focused window.
  virtual void Activated() = 0;
  // A key went down while the window had the keyboard (system keys included).
  virtual void KeyDown(KeyCode key) = 0;
  // The pointer moved onto / off a tracking region of this window.
  virtual void PointerEntered(RegionId region) = 0;
  virtual void PointerLeft(RegionId region) = 0;
  // The desktop asks the program to end: window-manager close, session end, a termination
  // signal (SIGTERM, SIGINT, SIGHUP), a host window destroyed under an embedded window.
  virtual void CloseRequested() = 0;
  // A display came, went, or changed its size or place (X11 display modes: the host's window
  // changed size). Maximized windows follow their displays. Desktops whose displays never
  // change send none.
  virtual void DisplaysChanged() {}
};

// Pixels a window's frame is drawn into: 32-bit B, G, R, X, top-down, `stride` pixels per row.
struct Surface {
  TRGB32* pixels = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;
};

// The buffer a window's next frame is drawn into (Backend::AcquireFrame).
struct FrameBuffer {
  // Null pixels: no buffer is free now (the desktop holds every one); nothing is drawn.
  Surface surface;
  // The part that does not hold the window's last presented frame, clipped to the surface:
  // all of it when the buffer is new, what changed while the desktop held it when it was
  // handed back, nothing on a desktop whose one buffer is always the window's own.
  Rect lacking;
};

// One display of the desktop: where it lies in screen coordinates, its refresh rate (0: the
// desktop does not say), its scale (desktop pixels per logical pixel; 1 where the desktop has
// none), and whether it is the primary one.
struct Monitor {
  Rect bounds;
  double refresh_hz = 0;
  double scale = 1;
  bool primary = false;
  bool operator==(const Monitor&) const = default;
};

// What a desktop can do, stated once rather than faked.
struct Capabilities {
  // CursorPos knows where the pointer is before it is over one of our windows. Without it the
  // pointer is known once it is first seen over one (Wayland), and a tracking region made
  // around kPointerNotSeen is placed around where the pointer is first seen.
  bool knows_pointer_position = true;
  // The taskbar can be found and hidden; without it our windows lie over the panels instead.
  bool hides_taskbar = true;
  // Other programs' windows named by a handle can be looked at and embedded into (preview).
  bool host_windows = true;
  // A top-level window lies where its bounds say; without it each one covers its display
  // whatever they say (a Wayland client cannot place its surfaces).
  bool places_windows = true;
};

// Where the toolkit puts what stands for the pointer's position while the desktop does not
// know it: far outside every display.
inline constexpr Point kPointerNotSeen{-1'000'000, -1'000'000};

struct WindowParams {
  Rect bounds;              // position and client size
  std::string caption;      // UTF-8
  TRGB32 colour{255, 255, 255, 0};
  bool borderless = true;
  WindowEvents* events = nullptr;  // not owned; outlives the window
};

class Backend {
 public:
  virtual ~Backend() = default;

  // ---- the program ----
  // The running executable's full path (never argv[0] or the working folder).
  virtual std::filesystem::path ProgramPath() = 0;
  // Shows an error the desktop's default way (stderr line, message box). UTF-8.
  virtual void ReportError(std::string_view message) = 0;

  // ---- the desktop ----
  virtual Capabilities DesktopCapabilities() = 0;
  // Every display as it is now, the primary one first, with its top-left corner at (0, 0).
  // Never empty: a desktop that cannot tell its displays apart gives the one it shows.
  virtual std::vector<Monitor> Monitors() = 0;
  // The primary display's size in pixels.
  Size PrimaryDisplaySize();
  // The display a maximized top-level window with these bounds covers: the one that holds
  // their centre, else the primary one.
  Rect DisplayHolding(const Rect& bounds);
  // The pointer in screen coordinates; nothing while the desktop does not say where it is
  // (see Capabilities::knows_pointer_position).
  virtual std::optional<Point> CursorPos() = 0;
  // The taskbar as it is now (X11: the set of dock windows, including those this backend
  // hid), or 0 when there is none.
  virtual TaskbarId FindTaskbar() = 0;
  // Hides or shows it again. Showing brings back exactly what hiding took away. The backend
  // is the one that remembers what it hid: it shows it again when it is destroyed, and on the
  // ways out its desktop offers beyond that (X11: the server maps it after SIGKILL; Win32: a
  // crash), so no path out leaves it hidden.
  virtual void ShowTaskbar(TaskbarId taskbar, bool visible) = 0;

  // ---- host windows, named by a handle from outside (preview mode) ----
  // The window's rectangle in screen pixels, or nothing when the handle names no window.
  virtual std::optional<Rect> GetWindowRect(NativeHandle window) = 0;

  // ---- our windows ----
  virtual WindowId CreateWindow(const WindowParams& params) = 0;
  virtual void DestroyWindow(WindowId window) = 0;
  // Shows the window; maximized covers the display that holds the centre of the window's
  // bounds (the primary one when none does) or, once embedded, the host.
  virtual void ShowWindow(WindowId window, bool maximized) = 0;
  virtual void SetBounds(WindowId window, const Rect& bounds) = 0;
  virtual void SetCursor(WindowId window, Cursor cursor) = 0;
  virtual NativeHandle HandleOf(WindowId window) = 0;
  // Makes the window a child of the host; false when that failed: no such host, or one that
  // cannot hold a preview (the desktop's root or desktop window, a window of another screen).
  virtual bool SetParent(WindowId window, NativeHandle host) = 0;
  // False when the window or any of its ancestors is hidden, or it no longer exists.
  virtual bool IsWindowVisible(WindowId window) = 0;

  // An invisible input-only area of a window that reports the pointer entering and leaving.
  virtual RegionId CreateTrackingRegion(WindowId window, const Rect& bounds) = 0;
  virtual void MoveTrackingRegion(RegionId region, const Rect& bounds) = 0;
  virtual void DestroyTrackingRegion(RegionId region) = 0;

  // The buffer to draw the window's next frame into, at its client size (no larger than its
  // screen). Outside `lacking` it holds the window's last presented frame, whether it is the
  // window's one buffer (X11, Win32, headless) or one the desktop handed back (Wayland), so the
  // caller draws only what it changes and what the buffer lacks; the rest of the frame is
  // there. Asked again before Present, it gives the same buffer. Valid until Present or the
  // next call that changes the window's size. Asked while FramePending, it gives one that the
  // pending frame does not need (drawing into it never changes what that frame shows), to be
  // presented once that frame is shown, or none.
  virtual FrameBuffer AcquireFrame(WindowId window) = 0;
  // Shows the buffer AcquireFrame gave, telling the desktop that the new frame differs from
  // the last only in `changed` (the caller has drawn `lacking` too: the whole buffer holds the
  // new frame), at the display's next refresh that keeps the previous frame up for its whole
  // number of refreshes (frame_pacing.h). The buffer then belongs to the backend again. Nothing
  // acquired, or nothing changed: nothing is shown.
  virtual void Present(WindowId window, const Rect& changed) = 0;
  // True while the window's last presented frame is not yet on screen, or while the desktop
  // holds every buffer of the window's. The toolkit draws nothing new meanwhile, so passes
  // follow the display. PumpEvents's wait also ends when the frame is shown or a buffer comes
  // back. It only asks and never waits itself. A backend that cannot tell gives up
  // waiting after a few refreshes. A window in a host's window that its owner has unmapped has
  // a frame pending until it is mapped again: nothing is drawn that nobody can see.
  virtual bool FramePending(WindowId window) = 0;

  // ---- events and time ----
  // Milliseconds on a monotonic clock.
  virtual std::uint64_t NowMs() = 0;
  // Dispatches every pending event to its window's WindowEvents. With a deadline and nothing
  // pending, first waits until an event arrives, a pending frame is shown, or the clock
  // reaches the deadline.
  virtual void PumpEvents(std::optional<std::uint64_t> wait_until_ms) = 0;
};

}  // namespace vorlendaze::platform
