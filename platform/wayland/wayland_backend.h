// The Wayland desktop backend: the show mode only. Each window covers one output, over its
// panels; input comes from the seats; frames from shared memory.
//
// What this desktop cannot do, stated once (DesktopCapabilities): there are no other clients'
// windows to know (GetWindowRect finds none, SetParent fails: the preview and display modes
// stay X11), no taskbar to find (panels lie below the overlay layer or the fullscreen window),
// no pointer position outside our surface (CursorPos says nothing until the pointer is first
// reported on it, and a tracking region placed around kPointerNotSeen is moved to centre on
// where the pointer is first seen, on whichever of our surfaces that is: wayland_pointer_regions),
// and no default cursor image of our own (Cursor::Default leaves the compositor's).
//
// The displays are the outputs (wayland_layout places them in screen coordinates). The primary
// one is the first output the compositor announces that is still there: sway's first in its
// own order (HEADLESS-1 before the ones create_output adds), KWin's first in its output order
// (its primary), Mutter's first monitor. A top-level window covers the primary one; a window
// made with another display's bounds covers that display. An output that goes takes its
// window's surface with it without a close request (the toolkit drops that window); the
// primary window's goes on on the next primary, and waits, drawing nothing, while there is
// no output at all, or while the desktop has switched every one off to save power (GNOME
// says so on its session bus, and goes on asking for frames of what nobody sees).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/dbus/mutter_power_save.h"
#include "platform/posix/posix_signals.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_frames.h"
#include "platform/wayland/wayland_pointer_regions.h"
#include "platform/wayland/wayland_seat.h"
#include "platform/wayland/wayland_surface.h"

namespace vorlendaze::platform::wayland {

class WaylandBackend final : public Backend, private InputEvents {
 public:
  explicit WaylandBackend(std::unique_ptr<Connection> connection);
  ~WaylandBackend() override;

  // Makes the surface that will cover the primary output, so that the display's size is known
  // before any window; false with a reason when the compositor gives none.
  bool Prepare(std::string& error);

  std::filesystem::path ProgramPath() override;
  void ReportError(std::string_view message) override;

  Capabilities DesktopCapabilities() override;
  std::vector<Monitor> Monitors() override;
  std::optional<Point> CursorPos() override;
  TaskbarId FindTaskbar() override;
  void ShowTaskbar(TaskbarId taskbar, bool visible) override;

  std::optional<Rect> GetWindowRect(NativeHandle window) override;

  WindowId CreateWindow(const WindowParams& params) override;
  void DestroyWindow(WindowId window) override;
  void ShowWindow(WindowId window, bool maximized) override;
  void SetBounds(WindowId window, const Rect& bounds) override;
  void SetCursor(WindowId window, Cursor cursor) override;
  NativeHandle HandleOf(WindowId window) override;
  bool SetParent(WindowId window, NativeHandle host) override;
  bool IsWindowVisible(WindowId window) override;

  RegionId CreateTrackingRegion(WindowId window, const Rect& bounds) override;
  void MoveTrackingRegion(RegionId region, const Rect& bounds) override;
  void DestroyTrackingRegion(RegionId region) override;

  FrameBuffer AcquireFrame(WindowId window) override;
  void Present(WindowId window, const Rect& changed) override;
  bool FramePending(WindowId window) override;

  std::uint64_t NowMs() override;
  void PumpEvents(std::optional<std::uint64_t> wait_until_ms) override;

  // For tests and the figures.
  bool UsesLayerShell(WindowId window);
  std::size_t BufferCount(WindowId window);
  // The registry name of the output the window covers (0: none now).
  std::uint32_t OutputOf(WindowId window);

 private:
  struct OurWindow {
    WindowEvents* events = nullptr;
    TRGB32 colour{};
    Rect bounds;
    std::string caption;
    std::unique_ptr<Cover> cover;  // none while its output is gone
    Size pixels_size;  // of the frames, bounds' size as last acquired
    std::unique_ptr<FramePacer> frames;
    Cursor cursor = Cursor::Default;
    bool shown = false;
    bool activation_due = false;  // Activated() to send at the next pump
    bool close_due = false;       // CloseRequested() to send at the next pump
  };

  OurWindow* Find(WindowId window);
  OurWindow* FindBySurface(wl_surface* surface);
  OurWindow* MainWindow();
  WindowId IdOf(const OurWindow* window) const;
  std::unique_ptr<Cover> MakeCover(Output* output);
  void Watch(WindowId id, Cover& cover);
  void Lose(OurWindow& window);
  // The outputs, the primary first.
  std::vector<Output*> OrderedOutputs() const;
  Output* PrimaryOutput() const;
  Size PixelsOf(const Output& output) const;
  Point OriginOf(WindowId window);
  void DisplaysChangedNow();
  void FollowOutputs();
  bool DeliverDue();
  std::optional<std::uint64_t> NextWakeNs();
  bool DisplaysAsleep() const { return power_save_ && power_save_->Asleep(); }

  // InputEvents
  bool HidesPointer(wl_surface* surface) override;
  void PointerAt(wl_surface* surface, double x, double y) override;
  void PointerLeft(wl_surface* surface) override;
  void PointerCameFrom(wl_surface* surface, double x, double y) override;
  // The pointer's place is taken once the events read with it are in: a compositor may send it
  // in the units of a new scale before the configure of the surface's new size (KWin). The
  // last one is taken again when the surface's size changes.
  struct PendingPointer {
    wl_surface* surface = nullptr;
    std::optional<std::pair<double, double>> came_from, at;
  };
  std::optional<PendingPointer> pending_pointer_;
  struct Reported {
    WindowId window = 0;
    double x = 0, y = 0;  // surface units
  };
  std::optional<Reported> last_reported_;
  bool retake_pointer_ = false;
  void TakePendingPointer();
  std::optional<PointerRegions::Place> PlaceOf(wl_surface* surface, double x, double y);
  Point SurfaceToPixels(const OurWindow& window, double x, double y) const;
  bool DeliverCrossings();
  void KeyPressed(wl_surface* surface, std::uint32_t key) override;

  std::unique_ptr<Connection> connection_;
  posix::TerminationSignals& signals_ = posix::TerminationSignals::OfProcess();
  std::unique_ptr<Cover> prepared_;  // made before any window, taken by the first
  std::map<WindowId, OurWindow> windows_;
  WindowId main_ = 0;  // the first window made: the primary display's
  PointerRegions regions_;
  WindowId next_window_ = 1;
  RegionId next_region_ = 1;
  bool displays_changed_ = false;  // DisplaysChanged() to send at the next pump
  std::unique_ptr<dbus::MutterPowerSave> power_save_;  // none: a desktop that does not say
};

}  // namespace vorlendaze::platform::wayland
