// The surface that covers the output: a layer-shell surface on the overlay layer, anchored to
// every edge, over the panels and taking the keyboard; where the compositor has no layer-shell
// (GNOME, Weston), an xdg-shell toplevel made fullscreen. On the output it is made for (none:
// the compositor's choice).
// A toplevel shown but not active (GNOME's Overview shows it as a thumbnail) asks to be: with
// the activation token its launcher gave it (XDG_ACTIVATION_TOKEN), else by asking for
// fullscreen again.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_scale.h"

struct zwlr_layer_surface_v1;
struct xdg_surface;
struct xdg_toplevel;
struct wp_viewport;
struct wp_fractional_scale_v1;

namespace vorlendaze::platform::wayland {

class Cover {
 public:
  // Makes the surface and its role on `output` (null: the compositor's choice), and waits for
  // the compositor's first configure.
  Cover(Connection& connection, Output* output);
  ~Cover();
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;

  wl_surface* Surface() const { return surface_; }
  bool Configured() const { return configured_; }
  // The compositor took the surface away (layer-shell's closed: its output went, or was
  // turned off).
  bool Closed() const { return closed_; }
  // The output it was made for (its registry name; 0: the compositor's choice).
  std::uint32_t MadeFor() const { return made_for_; }
  bool UsesLayerShell() const { return layer_ != nullptr; }
  // Its size in the output's pixels, and how buffers are to be shown at it.
  const Placement& Where() const { return placement_; }
  // Whether that size is its output's: a layer surface's always; a toplevel's once the
  // compositor has made it fullscreen there (Mutter first configures a toplevel for another
  // output at the size it would have on the primary one, and moves it about as it rebuilds
  // its monitors).
  bool CoversItsOutput() const;
  // The output it is on (the one it entered last), or the best guess before it is shown.
  Output* OnOutput() const;

  // An xdg toplevel's title (a layer surface has none).
  void SetTitle(const std::string& title);
  // Whether an inactive toplevel asks to be shown (the primary one); the others do not, or
  // two would take the focus from each other in turn.
  void SetAsksToBeShown(bool asks) { asks_ = asks; }

  // Before a buffer of this size is attached: the buffer scale or viewport that shows it pixel
  // for pixel (a buffer of an older size: shown at the logical size all the same).
  void PrepareFor(Size buffer);

  // The compositor asked for it to close (an xdg toplevel's close).
  std::function<void()> on_close;
  // The compositor took it away (layer-shell's closed), or its output went.
  std::function<void()> on_lost;
  // Its size in pixels changed (a configure, another output, another scale).
  std::function<void()> on_resized;

  // The output went away.
  void OutputRemoved(const Output& output);
  // An output's description changed (its mode, scale or place).
  void OutputChanged() {
    refits_left_ = kRefits;
    asked_in_.reset();
    Place();
  }

 private:
  static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                             std::uint32_t height);
  static void LayerClosed(void* data, zwlr_layer_surface_v1* layer);
  static void XdgConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
  static void ToplevelConfigure(void* data, xdg_toplevel* toplevel, std::int32_t width, std::int32_t height,
                                wl_array* states);
  static void ToplevelClose(void* data, xdg_toplevel* toplevel);
  static void Enter(void* data, wl_surface* surface, wl_output* output);
  static void Leave(void* data, wl_surface* surface, wl_output* output);
  static void PreferredScale(void* data, wp_fractional_scale_v1* fractional, std::uint32_t scale);
  void Place();
  void AskToBeShownIfInactive();
  void KeepOnItsOutput();

  Connection& connection_;
  std::uint32_t made_for_ = 0;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_ = nullptr;
  bool configured_ = false;
  bool active_ = false;    // an xdg toplevel's last configure said activated and fullscreen
  bool asked_ = false;     // since it last was
  bool asks_ = true;
  bool fullscreen_ = false;  // an xdg toplevel's last configure said fullscreen
  bool misfit_ = false;      // and its size was not its output's
  // A compositor that rebuilds its monitors moves fullscreen windows where it likes (Mutter:
  // onto the primary one, after configuring them a few times on the way): a toplevel of a
  // given output asks for it again, a few times a change.
  static constexpr int kRefits = 8;
  int refits_left_ = kRefits;
  struct AskedIn {
    Size size;
    bool fullscreen = false;
    std::vector<wl_output*> entered;
    bool operator==(const AskedIn&) const = default;
  };
  std::optional<AskedIn> asked_in_;  // the state it last asked to be fullscreen again in
  std::string activation_token_;
  bool closed_ = false;
  Size configured_size_;        // logical, as configured (0: ours to choose)
  Size toplevel_size_;          // an xdg toplevel's size, applied at its surface's configure
  std::int32_t preferred_120_ = 0;
  std::vector<wl_output*> entered_;
  Placement placement_;
  std::int32_t applied_scale_ = 1;
  Size applied_destination_;
};

}  // namespace vorlendaze::platform::wayland
