// The backend's program, desktop and window operations.
#include "platform/wayland/wayland_backend.h"

#include <algorithm>

#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_error_line.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_program.h"
#include "platform/wayland/wayland_factory.h"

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
  };
}

WaylandBackend::~WaylandBackend() {
  while (!windows_.empty()) DestroyWindow(windows_.begin()->first);
  prepared_.reset();
  connection_->SetInputEvents(nullptr);
  connection_->on_output_removed = nullptr;
}

bool WaylandBackend::Prepare(std::string& error) {
  prepared_ = MakeCover();
  if (prepared_->Closed() || !prepared_->Configured() || prepared_->Where().pixels.width <= 0) {
    error = prepared_->Closed() ? "the Wayland compositor closed our surface at once (has it an output?)"
                                : "the Wayland compositor gave our surface no size";
    prepared_.reset();
    return false;
  }
  return true;
}

std::unique_ptr<Cover> WaylandBackend::MakeCover() { return std::make_unique<Cover>(*connection_); }

void WaylandBackend::Watch(WindowId id, Cover& cover) {
  cover.on_close = [this, id] {
    if (OurWindow* window = Find(id)) window->close_due = true;
  };
  cover.on_resized = [this, id] {
    if (OurWindow* window = Find(id)) window->resize_due = true;
  };
  if (cover.Closed())
    if (OurWindow* window = Find(id)) window->close_due = true;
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

// A client is told no layout of the outputs: the display is the output the surface covers.
std::vector<Monitor> WaylandBackend::Monitors() {
  const Cover* cover = prepared_.get();
  if (OurWindow* main = MainWindow(); main && main->cover) cover = main->cover.get();
  if (!cover) return {Monitor{Rect{}, 0, 1.0, true}};
  const Size pixels = cover->Where().pixels;
  const Output* output = cover->OnOutput();
  return {Monitor{Rect{0, 0, pixels.width, pixels.height}, output ? output->RefreshHz() : 0.0,
                  output ? double(output->Metrics().scale) : 1.0, true}};
}

std::optional<Point> WaylandBackend::CursorPos() {
  if (pointer_) return *pointer_;
  return first_seen_;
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

WaylandBackend::OurWindow* WaylandBackend::MainWindow() {
  for (auto& [id, window] : windows_)
    if (!window.closed) return &window;
  return nullptr;
}

WindowId WaylandBackend::CreateWindow(const WindowParams& params) {
  const WindowId id = next_window_++;
  OurWindow& window = windows_[id];
  window.events = params.events;
  window.colour = params.colour;
  window.bounds = params.bounds;
  window.cover = prepared_ ? std::move(prepared_) : MakeCover();
  window.cover->SetTitle(params.caption);
  Watch(id, *window.cover);
  return id;
}

void WaylandBackend::DestroyWindow(WindowId id) {
  OurWindow* window = Find(id);
  if (!window) return;
  std::erase_if(regions_, [id](const auto& entry) { return entry.second.window == id; });
  window->frames.reset();  // before the surface it draws on
  window->cover.reset();
  windows_.erase(id);
}

void WaylandBackend::ShowWindow(WindowId id, bool maximized) {
  OurWindow* window = Find(id);
  if (!window || window->closed) return;
  // The surface covers the output whatever the bounds; maximized, the back buffer does too.
  if (maximized) {
    const Size display = window->cover->Where().pixels;
    window->bounds = Rect{0, 0, display.width, display.height};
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
  return window && window->shown && !window->closed && window->cover && window->cover->Configured();
}

Rect WaylandBackend::Placed(const Rect& bounds) const {
  // Placed around where CursorPos said the pointer was before it was seen: around where it
  // was first seen instead.
  if (!first_seen_ || !bounds.Contains(kPointerNotSeen)) return bounds;
  const std::int32_t left = first_seen_->x - bounds.Width() / 2, top = first_seen_->y - bounds.Height() / 2;
  return Rect{left, top, left + bounds.Width(), top + bounds.Height()};
}

RegionId WaylandBackend::CreateTrackingRegion(WindowId id, const Rect& bounds) {
  if (!Find(id)) return 0;
  const RegionId region = next_region_++;
  regions_[region] = TrackingRegion{id, bounds, false};
  regions_[region].bounds = Placed(bounds);
  return region;
}

void WaylandBackend::MoveTrackingRegion(RegionId id, const Rect& bounds) {
  auto found = regions_.find(id);
  if (found != regions_.end()) found->second.bounds = Placed(bounds);
}

void WaylandBackend::DestroyTrackingRegion(RegionId id) { regions_.erase(id); }

Surface WaylandBackend::BackBuffer(WindowId id) {
  OurWindow* window = Find(id);
  if (!window) return Surface{};
  const Size size{std::max(window->bounds.Width(), 0), std::max(window->bounds.Height(), 0)};
  if (size != window->pixels_size) {
    window->pixels.assign(std::size_t(size.width) * std::size_t(size.height), window->colour);
    window->pixels_size = size;
  }
  return Surface{window->pixels.data(), size.width, size.height, size.width};
}

void WaylandBackend::Present(WindowId id, const Rect& changed) {
  OurWindow* window = Find(id);
  if (!window || window->closed || window->pixels.empty() || !window->cover) return;
  if (!window->frames) window->frames = std::make_unique<FramePacer>(*connection_, *window->cover);
  const Size size = window->pixels_size;
  window->frames->Present(Surface{window->pixels.data(), size.width, size.height, size.width}, changed,
                          posix::MonotonicNs());
}

bool WaylandBackend::FramePending(WindowId id) {
  OurWindow* window = Find(id);
  return window && !window->closed && window->frames && window->frames->Pending(posix::MonotonicNs());
}

bool WaylandBackend::UsesLayerShell(WindowId id) {
  OurWindow* window = Find(id);
  return window && window->cover && window->cover->UsesLayerShell();
}

std::size_t WaylandBackend::BufferCount(WindowId id) {
  OurWindow* window = Find(id);
  return window && window->frames ? window->frames->BufferCount() : 0;
}

// ---- time ----

std::uint64_t WaylandBackend::NowMs() { return posix::MonotonicNs() / 1'000'000u; }

}  // namespace vorlendaze::platform::wayland
