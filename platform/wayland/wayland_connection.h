// The one connection to the compositor: the globals we use, the outputs it has, reading and
// dispatching its events, and what happens when it goes away.
#pragma once

#include <poll.h>
#include <wayland-client.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/wayland/wayland_scale.h"

struct zwlr_layer_shell_v1;
struct xdg_wm_base;
struct wp_viewporter;
struct wp_presentation;
struct wp_fractional_scale_manager_v1;
struct zwp_relative_pointer_manager_v1;
struct xdg_activation_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace vorlendaze::platform::wayland {

class Seat;
class Connection;
class InputEvents;

struct Output {
  Connection* connection = nullptr;
  std::uint32_t name = 0;  // the registry's
  wl_output* output = nullptr;
  Size mode;               // current mode as sent, before the output's transform
  std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
  std::int32_t scale = 1;
  std::int32_t refresh_mhz = 0;  // 0: not told
  bool done = false;             // a first full description has arrived
  // Where it lies in the compositor's layout and how large it is there (xdg-output; without
  // it, wl_output's position and the mode over the scale).
  zxdg_output_v1* xdg_output = nullptr;
  Point position;
  Point geometry_position;  // wl_output.geometry's x, y
  Size logical_size;        // 0: not told
  Rect Logical() const;

  OutputMetrics Metrics() const;
  double RefreshHz() const { return refresh_mhz > 0 ? refresh_mhz / 1000.0 : 0.0; }
};

class Connection {
 public:
  // Connects to the compositor $WAYLAND_DISPLAY names (else the default socket in
  // $XDG_RUNTIME_DIR) and learns its globals. Null with a one-line reason when none is reached
  // or it lacks what a screen saver needs (shared memory, layer-shell or xdg-shell).
  static std::unique_ptr<Connection> Open(std::string& error);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  wl_display* Display() const { return display_; }
  wl_compositor* Compositor() const { return compositor_; }
  wl_shm* Shm() const { return shm_; }
  zwlr_layer_shell_v1* LayerShell() const { return layer_shell_; }
  xdg_wm_base* WmBase() const { return wm_base_; }
  wp_viewporter* Viewporter() const { return viewporter_; }
  wp_presentation* Presentation() const { return presentation_; }  // may be none
  wp_fractional_scale_manager_v1* FractionalScale() const { return fractional_scale_; }
  zwp_relative_pointer_manager_v1* RelativePointer() const { return relative_pointer_; }  // may be none
  xdg_activation_v1* Activation() const { return activation_; }  // may be none
  zxdg_output_manager_v1* XdgOutputs() const { return xdg_outputs_; }  // may be none
  const std::vector<std::unique_ptr<Output>>& Outputs() const { return outputs_; }
  Output* FindOutput(wl_output* output) const;

  // Where the seats' input goes (the backend); set once, before events are dispatched.
  void SetInputEvents(InputEvents* events);
  // Called when an output goes away, before it is forgotten.
  std::function<void(Output&)> on_output_removed;
  // Called when an output came or one's description changed (after its done).
  std::function<void(Output&)> on_output_changed;
  // Called as each part of a known output's new description arrives, before its done: what
  // the compositor sends with it (the pointer anew) is of the change.
  std::function<void()> on_output_changing;

  // Sends what is queued, reads what has arrived (waiting up to `timeout`, nothing: not at
  // all; also returning when one of `also` is ready, its revents set; a negative fd is not
  // waited on) and dispatches it. Returns the number of events dispatched. A broken
  // connection ends the process.
  int Dispatch(std::optional<timespec> timeout, std::span<pollfd> also);
  // Sends and waits for everything the compositor has to say in answer.
  void Roundtrip();
  void Flush();
  // The connection is broken (the compositor went, or closed it over a protocol error): one
  // line on stderr, status 1. Nothing of ours outlives it on the desktop.
  [[noreturn]] void Lost();

 private:
  Connection() = default;
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  void DescribeInLayout(Output& output);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layer_shell_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_presentation* presentation_ = nullptr;
  wp_fractional_scale_manager_v1* fractional_scale_ = nullptr;
  zwp_relative_pointer_manager_v1* relative_pointer_ = nullptr;
  xdg_activation_v1* activation_ = nullptr;
  zxdg_output_manager_v1* xdg_outputs_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::vector<std::unique_ptr<Seat>> seats_;
  InputEvents* input_events_ = nullptr;
};

}  // namespace vorlendaze::platform::wayland
