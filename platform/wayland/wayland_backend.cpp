// The backend's program, desktop and window operations.
#include "platform/wayland/wayland_backend.h"

#include <algorithm>

#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_error_line.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_program.h"
#include "platform/wayland/wayland_factory.h"
#include "platform/wayland/wayland_layout.h"

namespace vorlendaze::platform::wayland {

std::unique_ptr<Backend> MakeWaylandBackend(std::string& error) {
  posix::PrepareProcess();
  std::unique_ptr<Connection> connection = Connection::Open(error);
  if (!connection) return nullptr;
  auto backend = std::make_unique<WaylandBackend>(std::move(connection));
  if (!backend->Prepare(error)) return nullptr;
  return backend;
}

WaylandBackend::WaylandBackend(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {
  connection_->SetInputEvents(this);
  connection_->on_output_removed = [this](Output& output) {
    if (prepared_) prepared_->OutputRemoved(output);
    for (auto& [id, window] : windows_)
      if (window.cover) window.cover->OutputRemoved(output);
    DisplaysChangedNow();
  };
  connection_->on_output_changing = [this] { regions_.DisplaysChanged(posix::MonotonicNs()); };
  connection_->on_output_changed = [this](Output&) {
    if (prepared_) prepared_->OutputChanged();
    for (auto& [id, window] : windows_)
      if (window.cover) window.cover->OutputChanged();
    DisplaysChangedNow();
  };
}

WaylandBackend::~WaylandBackend() {
  while (!windows_.empty()) DestroyWindow(windows_.begin()->first);
  prepared_.reset();
  connection_->SetInputEvents(nullptr);
  connection_->on_output_removed = nullptr;
  connection_->on_output_changed = nullptr;
  connection_->on_output_changing = nullptr;
}

bool WaylandBackend::Prepare(std::string& error) {
  power_save_ = dbus::MutterPowerSave::Watch();
  prepared_ = MakeCover(PrimaryOutput());
  // Things said before the first window are of the desktop as it was: none is owed to it.
  displays_changed_ = false;
  if (prepared_->Closed() || !prepared_->Configured() || prepared_->Where().pixels.width <= 0) {
    error = prepared_->Closed() ? "the Wayland compositor closed our surface at once (has it an output?)"
                                : "the Wayland compositor gave our surface no size";
    prepared_.reset();
    return false;
  }
  return true;
}

std::unique_ptr<Cover> WaylandBackend::MakeCover(Output* output) { return std::make_unique<Cover>(*connection_, output); }

void WaylandBackend::Watch(WindowId id, Cover& cover) {
  cover.on_close = [this, id] {
    if (OurWindow* window = Find(id)) window->close_due = true;
  };
  // Taken away with its output: no close; the toolkit drops the window, or the primary one
  // goes on on another output.
  cover.on_lost = [this] { DisplaysChangedNow(); };
  cover.on_resized = [this] {
    retake_pointer_ = true;
    DisplaysChangedNow();
  };
}

void WaylandBackend::Lose(OurWindow& window) {
  window.frames.reset();  // before the surface it draws on
  window.cover.reset();
}

void WaylandBackend::DisplaysChangedNow() {
  displays_changed_ = true;
  regions_.DisplaysChanged(posix::MonotonicNs());
}

// ---- the program ----

std::filesystem::path WaylandBackend::ProgramPath() { return posix::ProgramPath(); }

void WaylandBackend::ReportError(std::string_view message) { posix::WriteErrorLine(message); }

// ---- the desktop ----

// The pointer is known only over our surfaces; panels are covered, not hidden; other clients'
// windows are not ours to know.
Capabilities WaylandBackend::DesktopCapabilities() {
  return Capabilities{
      .knows_pointer_position = false, .hides_taskbar = false, .host_windows = false, .places_windows = false};
}

std::vector<Output*> WaylandBackend::OrderedOutputs() const {
  std::vector<Output*> outputs;
  for (const auto& output : connection_->Outputs())
    if (output->done && output->mode.width > 0 && output->mode.height > 0) outputs.push_back(output.get());
  return outputs;
}

Output* WaylandBackend::PrimaryOutput() const {
  const std::vector<Output*> outputs = OrderedOutputs();
  return outputs.empty() ? nullptr : outputs.front();
}

// What covers it: the size of the surface on it, else the size one would get.
Size WaylandBackend::PixelsOf(const Output& output) const {
  const auto covers = [&](const Cover* cover) {
    return cover && cover->Configured() && !cover->Closed() && cover->MadeFor() == output.name &&
           cover->CoversItsOutput();
  };
  if (covers(prepared_.get())) return prepared_->Where().pixels;
  for (const auto& [id, window] : windows_)
    if (covers(window.cover.get())) return window.cover->Where().pixels;
  const OutputMetrics metrics = output.Metrics();
  const Rect logical = output.Logical();
  Size units{logical.Width(), logical.Height()};
  // Larger than its mode at its scale: the output's pixels given as its logical size (Mutter's
  // layout in pixels).
  if (units.width * metrics.scale > metrics.mode.width || units.height * metrics.scale > metrics.mode.height)
    units = Size{metrics.mode.width / metrics.scale, metrics.mode.height / metrics.scale};
  return PlaceOnOutput(units, metrics, 0, connection_->Viewporter() != nullptr, connection_->LayerShell() != nullptr)
      .pixels;
}

std::vector<Monitor> WaylandBackend::Monitors() {
  std::vector<OutputPlace> places;
  for (const Output* output : OrderedOutputs()) places.push_back({output->Logical(), PixelsOf(*output), output->RefreshHz()});
  std::vector<Monitor> monitors = ScreenLayout(places);
  if (!monitors.empty()) return monitors;
  // No output (every one turned off): the primary window keeps its size until one is back.
  const Cover* cover = prepared_.get();
  if (OurWindow* main = MainWindow(); main && main->cover) cover = main->cover.get();
  Size size = cover ? cover->Where().pixels : Size{};
  if (OurWindow* main = MainWindow(); main && size.width <= 0) size = main->pixels_size;
  return {Monitor{Rect{0, 0, size.width, size.height}, 0, 1.0, true}};
}

Point WaylandBackend::OriginOf(WindowId id) {
  OurWindow* window = Find(id);
  if (!window || !window->cover) return Point{};
  const std::vector<Output*> outputs = OrderedOutputs();
  const std::vector<Monitor> monitors = Monitors();
  for (std::size_t i = 0; i < outputs.size() && i < monitors.size(); ++i)
    if (outputs[i]->name == window->cover->MadeFor()) return Point{monitors[i].bounds.left, monitors[i].bounds.top};
  return Point{};
}

std::optional<Point> WaylandBackend::CursorPos() {
  const std::optional<PointerRegions::Place> pointer = regions_.Pointer();
  if (!pointer) return std::nullopt;
  const Point origin = OriginOf(pointer->window);
  return Point{origin.x + pointer->at.x, origin.y + pointer->at.y};
}

// Panels are layer surfaces below the overlay layer (or windows below a fullscreen one):
// covered, never hidden, so there is nothing to find and nothing to give back.
TaskbarId WaylandBackend::FindTaskbar() { return 0; }
void WaylandBackend::ShowTaskbar(TaskbarId, bool) {}

// Other clients' windows are not ours to know on Wayland.
std::optional<Rect> WaylandBackend::GetWindowRect(NativeHandle) { return std::nullopt; }
bool WaylandBackend::SetParent(WindowId, NativeHandle) { return false; }

// ---- our windows ----

WaylandBackend::OurWindow* WaylandBackend::Find(WindowId window) {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : &found->second;
}

WaylandBackend::OurWindow* WaylandBackend::FindBySurface(wl_surface* surface) {
  if (!surface) return nullptr;
  for (auto& [id, window] : windows_)
    if (window.cover && window.cover->Surface() == surface) return &window;
  return nullptr;
}

WaylandBackend::OurWindow* WaylandBackend::MainWindow() { return Find(main_); }

WindowId WaylandBackend::IdOf(const OurWindow* window) const {
  for (const auto& [id, candidate] : windows_)
    if (&candidate == window) return id;
  return 0;
}

WindowId WaylandBackend::CreateWindow(const WindowParams& params) {
  const WindowId id = next_window_++;
  const bool first = windows_.empty() && main_ == 0;
  OurWindow& window = windows_[id];
  window.events = params.events;
  window.colour = params.colour;
  window.bounds = params.bounds;
  window.caption = params.caption;
  if (first) {
    main_ = id;
    window.cover = prepared_ ? std::move(prepared_) : MakeCover(PrimaryOutput());
  } else {
    // Another display's window: on the output whose display these bounds are (or hold the
    // centre of); none while that output is gone.
    const std::vector<Output*> outputs = OrderedOutputs();
    const std::vector<Monitor> monitors = Monitors();
    Output* chosen = nullptr;
    for (std::size_t i = 0; i < outputs.size() && i < monitors.size() && !chosen; ++i)
      if (monitors[i].bounds == params.bounds) chosen = outputs[i];
    const Point centre{params.bounds.left + params.bounds.Width() / 2, params.bounds.top + params.bounds.Height() / 2};
    for (std::size_t i = 0; i < outputs.size() && i < monitors.size() && !chosen; ++i)
      if (monitors[i].bounds.Contains(centre)) chosen = outputs[i];
    if (chosen) window.cover = MakeCover(chosen);
    if (window.cover) window.cover->SetAsksToBeShown(false);
  }
  if (window.cover) {
    window.cover->SetTitle(params.caption);
    Watch(id, *window.cover);
    if (window.cover->Closed()) Lose(window);
  }
  return id;
}

void WaylandBackend::DestroyWindow(WindowId id) {
  OurWindow* window = Find(id);
  if (!window) return;
  regions_.DestroyOn(id);
  Lose(*window);
  windows_.erase(id);
}

void WaylandBackend::ShowWindow(WindowId id, bool maximized) {
  OurWindow* window = Find(id);
  if (!window) return;
  // The surface covers its output whatever the bounds; maximized, the back buffer does too
  // (at the output's size while the compositor has the surface at another for a moment).
  if (maximized && window->cover) {
    const Output* output = window->cover->OnOutput();
    const Size display = output ? PixelsOf(*output) : window->cover->Where().pixels;
    window->bounds = Rect{window->bounds.left, window->bounds.top, window->bounds.left + display.width,
                          window->bounds.top + display.height};
  }
  // It appears with its first frame; the toolkit paints one as soon as it is shown.
  if (!window->shown) window->activation_due = true;
  window->shown = true;
}

void WaylandBackend::SetBounds(WindowId id, const Rect& bounds) {
  if (OurWindow* window = Find(id)) window->bounds = bounds;
}

void WaylandBackend::SetCursor(WindowId id, Cursor cursor) {
  if (OurWindow* window = Find(id)) window->cursor = cursor;
}

NativeHandle WaylandBackend::HandleOf(WindowId id) { return Find(id) ? NativeHandle(id) : 0; }

bool WaylandBackend::IsWindowVisible(WindowId id) {
  OurWindow* window = Find(id);
  return window && window->shown && window->cover && window->cover->Configured();
}

RegionId WaylandBackend::CreateTrackingRegion(WindowId id, const Rect& bounds) {
  if (!Find(id)) return 0;
  const RegionId region = next_region_++;
  regions_.Create(region, id, bounds);
  return region;
}

void WaylandBackend::MoveTrackingRegion(RegionId id, const Rect& bounds) { regions_.Move(id, bounds); }

void WaylandBackend::DestroyTrackingRegion(RegionId id) { regions_.Destroy(id); }

// Drawn straight into the shared-memory buffer the compositor gave back: no copy on the way.
FrameBuffer WaylandBackend::AcquireFrame(WindowId id) {
  OurWindow* window = Find(id);
  if (!window || !window->cover) return FrameBuffer{};
  if (!window->frames) window->frames = std::make_unique<FramePacer>(*connection_, *window->cover);
  window->pixels_size = Size{std::max(window->bounds.Width(), 0), std::max(window->bounds.Height(), 0)};
  return window->frames->Acquire(window->pixels_size);
}

void WaylandBackend::Present(WindowId id, const Rect& changed) {
  OurWindow* window = Find(id);
  if (!window || !window->cover || !window->frames) return;
  window->frames->Present(changed, posix::MonotonicNs());
}

// A window whose output is gone, or switched off, shows nothing: what it would draw waits
// until it is back.
bool WaylandBackend::FramePending(WindowId id) {
  OurWindow* window = Find(id);
  if (!window) return false;
  if (!window->cover || DisplaysAsleep()) return true;
  return window->frames && window->frames->Pending(posix::MonotonicNs());
}

bool WaylandBackend::UsesLayerShell(WindowId id) {
  OurWindow* window = Find(id);
  return window && window->cover && window->cover->UsesLayerShell();
}

std::size_t WaylandBackend::BufferCount(WindowId id) {
  OurWindow* window = Find(id);
  return window && window->frames ? window->frames->BufferCount() : 0;
}

std::uint32_t WaylandBackend::OutputOf(WindowId id) {
  OurWindow* window = Find(id);
  return window && window->cover ? window->cover->MadeFor() : 0;
}

// ---- time ----

std::uint64_t WaylandBackend::NowMs() { return posix::MonotonicNs() / 1'000'000u; }

}  // namespace vorlendaze::platform::wayland
