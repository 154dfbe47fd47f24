#include "platform/wayland/wayland_surface.h"

#include <algorithm>
#include <cstdlib>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/wayland_layer_shell.h"
#include "viewporter-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"

namespace vorlendaze::platform::wayland {

namespace {
void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
// A compositor that never configures the surface is not waited for longer than this.
constexpr int kConfigureRoundtrips = 4;
}

Cover::Cover(Connection& connection, Output* output)
    : connection_(connection), made_for_(output ? output->name : 0) {
  wl_output* on = output ? output->output : nullptr;
  surface_ = wl_compositor_create_surface(connection_.Compositor());
  static const wl_surface_listener surface_listener = {Enter, Leave};
  wl_surface_add_listener(surface_, &surface_listener, this);
  if (connection_.Viewporter()) viewport_ = wp_viewporter_get_viewport(connection_.Viewporter(), surface_);
  if (connection_.FractionalScale() && viewport_) {
    fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(connection_.FractionalScale(), surface_);
    static const wp_fractional_scale_v1_listener listener = {PreferredScale};
    wp_fractional_scale_v1_add_listener(fractional_, &listener, this);
  }
  if (connection_.LayerShell()) {
    layer_ = zwlr_layer_shell_v1_get_layer_surface(connection_.LayerShell(), surface_, on,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "vorlendaze");
    static const zwlr_layer_surface_v1_listener listener = {LayerConfigure, LayerClosed};
    zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
    zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    // −1: over the panels' exclusive zones too, not beside them.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, 1);  // exclusive
  } else {
    xdg_surface_ = xdg_wm_base_get_xdg_surface(connection_.WmBase(), surface_);
    static const xdg_surface_listener listener = {XdgConfigure};
    xdg_surface_add_listener(xdg_surface_, &listener, this);
    toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
    static const xdg_toplevel_listener toplevel_listener = {ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                            ToplevelCapabilities};
    xdg_toplevel_add_listener(toplevel_, &toplevel_listener, this);
    xdg_toplevel_set_app_id(toplevel_, "vorlendaze");
    // The launcher's token is for this program's window; none of its children's.
    if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN")) activation_token_ = token;
    unsetenv("XDG_ACTIVATION_TOKEN");
    xdg_toplevel_set_fullscreen(toplevel_, on);
  }
  wl_surface_commit(surface_);
  for (int i = 0; i < kConfigureRoundtrips && !configured_ && !closed_; ++i) connection_.Roundtrip();
}

Cover::~Cover() {
  if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
  if (viewport_) wp_viewport_destroy(viewport_);
  if (layer_) zwlr_layer_surface_v1_destroy(layer_);
  if (toplevel_) xdg_toplevel_destroy(toplevel_);
  if (xdg_surface_) xdg_surface_destroy(xdg_surface_);
  wl_surface_destroy(surface_);
  connection_.Flush();
}

void Cover::SetTitle(const std::string& title) {
  if (toplevel_) xdg_toplevel_set_title(toplevel_, title.c_str());
}

Output* Cover::OnOutput() const {
  if (made_for_ != 0)
    for (const auto& output : connection_.Outputs())
      if (output->name == made_for_) return output.get();
  if (!entered_.empty())
    if (Output* output = connection_.FindOutput(entered_.back())) return output;
  const auto& outputs = connection_.Outputs();
  // Not shown yet: the only output, else one whose logical size is the configured one.
  if (outputs.size() == 1) return outputs.front().get();
  for (const auto& output : outputs) {
    const OutputMetrics metrics = output->Metrics();
    if (metrics.mode.width / metrics.scale == configured_size_.width &&
        metrics.mode.height / metrics.scale == configured_size_.height)
      return output.get();
  }
  return outputs.empty() ? nullptr : outputs.front().get();
}

void Cover::Place() {
  const Output* output = OnOutput();
  const std::optional<OutputMetrics> metrics = output ? std::optional(output->Metrics()) : std::nullopt;
  const Placement placement =
      PlaceOnOutput(configured_size_, metrics, preferred_120_, viewport_ != nullptr, layer_ != nullptr);
  // Its pixels, or how many of them a unit of the compositor's is (the pointer's reports).
  const bool resized = placement.pixels != placement_.pixels || placement.logical != placement_.logical;
  placement_ = placement;
  if (resized && configured_ && on_resized) on_resized();
}

void Cover::PrepareFor(Size buffer) {
  const Placement& p = placement_;
  std::int32_t scale = 1;
  Size destination;
  if (p.viewport || buffer != p.pixels) {
    // Whatever its size, shown over the whole surface (a viewport), or as large as it is.
    if (viewport_ && p.logical.width > 0 && p.logical.height > 0) destination = p.logical;
  } else {
    scale = p.buffer_scale;
  }
  if (scale != applied_scale_) {
    wl_surface_set_buffer_scale(surface_, scale);
    applied_scale_ = scale;
  }
  if (viewport_ && destination != applied_destination_) {
    if (destination.width > 0)
      wp_viewport_set_destination(viewport_, destination.width, destination.height);
    else
      wp_viewport_set_destination(viewport_, -1, -1);
    applied_destination_ = destination;
  }
}

void Cover::OutputRemoved(const Output& output) {
  const bool ours = made_for_ != 0 ? output.name == made_for_ : !entered_.empty() && entered_.back() == output.output;
  std::erase(entered_, output.output);
  if (ours && on_lost) on_lost();
}

void Cover::LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                           std::uint32_t height) {
  auto* self = static_cast<Cover*>(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  self->configured_size_ = Size{std::int32_t(width), std::int32_t(height)};
  self->configured_ = true;
  self->Place();
}

void Cover::LayerClosed(void* data, zwlr_layer_surface_v1*) {
  auto* self = static_cast<Cover*>(data);
  self->closed_ = true;
  if (self->on_lost) self->on_lost();
}

void Cover::ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
  auto* self = static_cast<Cover*>(data);
  self->toplevel_size_ = Size{width, height};
  bool fullscreen = false, activated = false;
  const auto* state = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof *state; ++i) {
    fullscreen |= state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN;
    activated |= state[i] == XDG_TOPLEVEL_STATE_ACTIVATED;
  }
  self->active_ = fullscreen && activated;
  self->fullscreen_ = fullscreen;
  if (self->active_) self->asked_ = false;
}

void Cover::AskToBeShownIfInactive() {
  // Asked once each time it is found inactive, and only once it is on an output: a compositor
  // activates a mapped window only.
  if (!toplevel_ || !asks_ || active_ || asked_ || entered_.empty()) return;
  asked_ = true;
  if (!activation_token_.empty() && connection_.Activation()) {
    xdg_activation_v1_activate(connection_.Activation(), activation_token_.c_str(), surface_);
    activation_token_.clear();  // good for one activation
  } else {
    const Output* output = made_for_ != 0 ? OnOutput() : nullptr;
    xdg_toplevel_set_fullscreen(toplevel_, output ? output->output : nullptr);
    wl_surface_commit(surface_);
  }
  connection_.Flush();
}

bool Cover::CoversItsOutput() const {
  if (!toplevel_) return true;
  const Output* output = OnOutput();
  if (!output || configured_size_.width <= 0) return false;
  // The output's size in the compositor's units: its logical size, or its mode over its scale
  // where the compositor lays outputs out in their pixels (Mutter, unless told otherwise).
  const Rect logical = output->Logical();
  const OutputMetrics metrics = output->Metrics();
  return configured_size_ == Size{logical.Width(), logical.Height()} ||
         configured_size_ == Size{metrics.mode.width / metrics.scale, metrics.mode.height / metrics.scale};
}

void Cover::KeepOnItsOutput() {
  if (!toplevel_ || made_for_ == 0 || refits_left_ <= 0 || configured_size_.width <= 0) return;
  const Output* output = OnOutput();
  if (!output || output->name != made_for_) return;
  // Its size may be right on the wrong output: Mutter, done rebuilding its monitors, shows
  // another output's fullscreen toplevel on the primary one at that size.
  const bool elsewhere = !entered_.empty() && std::find(entered_.begin(), entered_.end(), output->output) == entered_.end();
  const bool fits = CoversItsOutput();
  // Mutter resizes a fullscreen toplevel that was the wrong size where it stands, its corner
  // left where the smaller one's was: it is made fullscreen afresh to be placed again.
  const bool resized_in_place = fullscreen_ && fits && misfit_;
  if (fullscreen_) misfit_ = !fits;
  if (fits && !elsewhere && !resized_in_place) return;
  // Asked already in this very state: Mutter sends a few configures alike as it rebuilds.
  const AskedIn state{configured_size_, fullscreen_, entered_};
  if (asked_in_ == state) return;
  asked_in_ = state;
  --refits_left_;
  if (resized_in_place) xdg_toplevel_unset_fullscreen(toplevel_);
  xdg_toplevel_set_fullscreen(toplevel_, output->output);
  wl_surface_commit(surface_);
  connection_.Flush();
}

void Cover::XdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* self = static_cast<Cover*>(data);
  xdg_surface_ack_configure(surface, serial);
  self->configured_size_ = self->toplevel_size_;
  self->configured_ = true;
  self->Place();
  self->KeepOnItsOutput();
  self->AskToBeShownIfInactive();
}

void Cover::ToplevelClose(void* data, xdg_toplevel*) {
  auto* self = static_cast<Cover*>(data);
  if (self->on_close) self->on_close();
}

void Cover::Enter(void* data, wl_surface*, wl_output* output) {
  auto* self = static_cast<Cover*>(data);
  std::erase(self->entered_, output);
  self->entered_.push_back(output);
  self->Place();
  self->KeepOnItsOutput();
  self->AskToBeShownIfInactive();
}

void Cover::Leave(void* data, wl_surface*, wl_output* output) {
  auto* self = static_cast<Cover*>(data);
  std::erase(self->entered_, output);
  self->Place();
  self->KeepOnItsOutput();
}

void Cover::PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  auto* self = static_cast<Cover*>(data);
  self->preferred_120_ = std::int32_t(scale);
  self->Place();
}

}  // namespace vorlendaze::platform::wayland
