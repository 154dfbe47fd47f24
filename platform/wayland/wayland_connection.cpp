/*
 * Connects to the Wayland compositor, binds the globals the program uses, and keeps a record of
 * each output and seat as they come and go. Open makes two round trips, one for the globals and
 * one for what the outputs then say, and fails if the essentials are missing. Afterwards Dispatch
 * reads the socket and runs the listeners, which update the Output records and call the on_output_
 * callbacks. An error on the connection after Open ends the process through Lost, so callers of
 * Flush, Roundtrip and Dispatch have no failure to handle.
 */
#include "platform/wayland/wayland_connection.h"

#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/posix/posix_error_line.h"
#include "platform/wayland/wayland_layer_shell.h"
#include "platform/wayland/wayland_seat.h"
#include "presentation-time-client-protocol.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

namespace vorlendaze::platform::wayland {

namespace {

// The versions we speak: damage_buffer needs wl_compositor 4; wl_output 2 has scale and done;
// layer-shell 3 is the last whose keyboard interactivity is a plain "exclusive".
constexpr std::uint32_t kCompositorVersion = 4;
// wl_output 3 brings the release request. An output offered at version 2 is still taken, and is
// then destroyed on our side only.
constexpr std::uint32_t kOutputVersion = 3;
constexpr std::uint32_t kSeatVersion = 5;
constexpr std::uint32_t kLayerShellVersion = 3;
// xdg-output 3: its description ends with wl_output's done.
constexpr std::uint32_t kXdgOutputVersion = 3;

// Binds at the lower of the two versions, since asking for more than is offered is a protocol
// error: offered 6 and wanted 4 gives 4, offered 2 and wanted 3 gives 2. The caller must pass the
// interface that belongs to T.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// Tells the listener that a description already complete is being altered, before the done event
// that completes it again. Silent until the first done, as an output's first description is no
// change. A single update may call this several times, once for each property event.
void Changing(const Output& output) {
  if (output.done && output.connection->on_output_changing) output.connection->on_output_changing();
}

void OutputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t transform) {
  auto* output = static_cast<Output*>(data);
  output->transform = transform;
  output->geometry_position = Point{x, y};
  Changing(*output);
}
void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                std::int32_t refresh) {
  // An output may list modes it is not using; only the current one counts.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  auto* output = static_cast<Output*>(data);
  output->mode = Size{width, height};
  output->refresh_mhz = refresh;
  Changing(*output);
}
// Ends a batch of property events: only now do the fields belong together, so on_output_changed is
// called here and not from the single events. The wl_output argument is unused, which lets
// XdgOutputDone pass null.
void OutputDone(void* data, wl_output*) {
  auto* output = static_cast<Output*>(data);
  output->done = true;
  if (output->connection->on_output_changed) output->connection->on_output_changed(*output);
}
void OutputScale(void* data, wl_output*, std::int32_t factor) {
  static_cast<Output*>(data)->scale = factor;
  Changing(*static_cast<Output*>(data));
}
void OutputText(void*, wl_output*, const char*) {}
// The last two entries are for the name and description events, which came with wl_output 4;
// outputs are bound at 3 at most.
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone, OutputScale, OutputText, OutputText};

void XdgOutputPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
  static_cast<Output*>(data)->position = Point{x, y};
  Changing(*static_cast<Output*>(data));
}
void XdgOutputSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
  static_cast<Output*>(data)->logical_size = Size{width, height};
  Changing(*static_cast<Output*>(data));
}
// Before version 3 the description ends here rather than with wl_output's done.
void XdgOutputDone(void* data, zxdg_output_v1* xdg_output) {
  if (zxdg_output_v1_get_version(xdg_output) < 3) OutputDone(data, nullptr);
}
void XdgOutputText(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgOutputListener = {XdgOutputPosition, XdgOutputSize, XdgOutputDone, XdgOutputText,
                                                    XdgOutputText};

// A compositor may take a client that leaves pings unanswered for hung. The answer leaves with the
// next flush.
void Ping(void*, xdg_wm_base* wm_base, std::uint32_t serial) { xdg_wm_base_pong(wm_base, serial); }
const xdg_wm_base_listener kWmBaseListener = {Ping};

void IgnoreLibraryMessage(const char*, va_list) {}

// What was tried and what the system said: the socket WAYLAND_SOCKET hands over, the one
// WAYLAND_DISPLAY names, or the default one, wayland-0.
std::string ConnectFailure(const char* socket, const char* name, const char* runtime_dir, int why) {
  // A zero errno means the library gave no system reason, so none is added to the message.
  const std::string reason = why != 0 ? std::string(": ") + std::strerror(why) : std::string();
  if (socket && *socket) return "cannot connect to the Wayland compositor through WAYLAND_SOCKET " + std::string(socket) + reason;
  if (name) return "cannot connect to the Wayland compositor \"" + std::string(name) + "\"" + reason;
  struct stat status {};
  const std::string path = std::string(runtime_dir ? runtime_dir : "") + "/wayland-0";
  if (stat(path.c_str(), &status) != 0)
    return "cannot connect to a Wayland compositor: WAYLAND_DISPLAY is not set and there is no wayland-0 socket";
  return "cannot connect to the Wayland compositor \"wayland-0\"" + reason;
}

}  // namespace

// The output's place and size in the compositor's layout. xdg-output's own size is preferred
// because it also holds for fractional scales; without a usable one the size is the turned mode
// divided by the whole-number scale, so 3840x2160 at scale 2 gives 1920x1080.
Rect Output::Logical() const {
  const OutputMetrics metrics = Metrics();
  const Point at = xdg_output ? position : geometry_position;
  Size size = logical_size;
  if (!xdg_output || size.width <= 0 || size.height <= 0)
    size = Size{metrics.mode.width / metrics.scale, metrics.mode.height / metrics.scale};
  return Rect{at.x, at.y, at.x + size.width, at.y + size.height};
}

// The mode is given as the panel scans it, so a quarter turn swaps its sides: 1920x1080 at 90
// degrees becomes 1080x1920. A scale of zero or less counts as 1, which keeps the division in
// Logical valid.
OutputMetrics Output::Metrics() const {
  const bool turned = transform == WL_OUTPUT_TRANSFORM_90 || transform == WL_OUTPUT_TRANSFORM_270 ||
                      transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 || transform == WL_OUTPUT_TRANSFORM_FLIPPED_270;
  return OutputMetrics{turned ? Size{mode.height, mode.width} : mode, scale > 0 ? scale : 1};
}

std::unique_ptr<Connection> Connection::Open(std::string& error) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // libwayland finds a socket named by a relative name in $XDG_RUNTIME_DIR, and says so on
  // stderr when that is not set: on an X11 session (or a plain root shell) that would be a
  // line of noise before the saver goes on to X11.
  const char* socket = std::getenv("WAYLAND_SOCKET");
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  const bool absolute = name && name[0] == '/';
  // A socket already handed over, or a display named by an absolute path, needs no runtime
  // directory; only a relative or default name does.
  if (!(socket && *socket) && !absolute && !(runtime_dir && *runtime_dir)) {
    error = "cannot connect to a Wayland compositor: XDG_RUNTIME_DIR is not set";
    return nullptr;
  }
  // Our line says why; libwayland's own (a socket path too long, ...) stays off stderr.
  wl_log_set_handler_client(&IgnoreLibraryMessage);
  if (!(socket && *socket) && name && !*name) {
    error = "cannot connect to a Wayland compositor: WAYLAND_DISPLAY is set but empty";
    return nullptr;
  }
  // Cleared so that a failure which sets no errno is not reported with the reason of some earlier
  // call.
  errno = 0;
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    const int why = errno;
    error = ConnectFailure(socket, name, runtime_dir, why);
    return nullptr;
  }
  // Owned from here on, so each failing return below runs the destructor, which disconnects.
  std::unique_ptr<Connection> connection(new Connection);
  connection->display_ = display;
  connection->registry_ = wl_display_get_registry(display);
  static const wl_registry_listener listener = {Global, GlobalRemove};
  wl_registry_add_listener(connection->registry_, &listener, connection.get());
  // The globals, then what the outputs say about themselves.
  if (wl_display_roundtrip(display) < 0) {
    error = "the Wayland compositor closed the connection";
    return nullptr;
  }
  // Outputs announced before the layout's manager get their place now.
  for (auto& output : connection->outputs_) connection->DescribeInLayout(*output);
  // The outputs were bound while the first round trip ran its listeners, so their descriptions
  // arrive during this one. Without it the caller could see outputs with no mode or place.
  if (wl_display_roundtrip(display) < 0) {
    error = "the Wayland compositor closed the connection";
    return nullptr;
  }
  // The other globals may stay null, and their users must check for that. compositor_ is also null
  // when the compositor's version is below 4.
  if (!connection->compositor_ || !connection->shm_) {
    error = "the Wayland compositor offers no shared-memory surfaces";
    return nullptr;
  }
  if (!connection->layer_shell_ && !connection->wm_base_) {
    error = "the Wayland compositor offers neither layer-shell nor xdg-shell";
    return nullptr;
  }
  return connection;
}

Connection::~Connection() {
  // Seats were given the relative pointer manager and hold objects of this connection, so they go
  // before the manager and the display.
  seats_.clear();
  for (auto& output : outputs_) {
    if (output->xdg_output) zxdg_output_v1_destroy(output->xdg_output);
    if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
      wl_output_release(output->output);
    else
      wl_output_destroy(output->output);
  }
  if (fractional_scale_) wp_fractional_scale_manager_v1_destroy(fractional_scale_);
  if (relative_pointer_) zwp_relative_pointer_manager_v1_destroy(relative_pointer_);
  if (activation_) xdg_activation_v1_destroy(activation_);
  if (xdg_outputs_) zxdg_output_manager_v1_destroy(xdg_outputs_);
  if (presentation_) wp_presentation_destroy(presentation_);
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  if (wm_base_) xdg_wm_base_destroy(wm_base_);
  if (layer_shell_) zwlr_layer_shell_v1_destroy(layer_shell_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  // Destroy requests are only queued until a flush; this sends what the socket takes before it is
  // closed.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

// Runs for each global, both during Open and later when an output or seat is plugged in. Of the
// single globals the first announced is kept and repeats are ignored; outputs and seats may be
// many. `name` is the registry's number, by which GlobalRemove finds them again.
void Connection::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                        std::uint32_t version) {
  auto* self = static_cast<Connection*>(data);
  const std::string_view which(interface);
  if (which == wl_compositor_interface.name && !self->compositor_) {
    if (version >= kCompositorVersion)
      self->compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
  } else if (which == wl_shm_interface.name && !self->shm_) {
    self->shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (which == zwlr_layer_shell_v1_interface.name && !self->layer_shell_) {
    self->layer_shell_ =
        Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion);
  } else if (which == xdg_wm_base_interface.name && !self->wm_base_) {
    self->wm_base_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
    xdg_wm_base_add_listener(self->wm_base_, &kWmBaseListener, nullptr);
  } else if (which == wp_viewporter_interface.name && !self->viewporter_) {
    self->viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (which == wp_presentation_interface.name && !self->presentation_) {
    self->presentation_ = Bind<wp_presentation>(registry, name, &wp_presentation_interface, version, 1);
  } else if (which == wp_fractional_scale_manager_v1_interface.name && !self->fractional_scale_) {
    self->fractional_scale_ = Bind<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (which == zwp_relative_pointer_manager_v1_interface.name && !self->relative_pointer_) {
    self->relative_pointer_ = Bind<zwp_relative_pointer_manager_v1>(
        registry, name, &zwp_relative_pointer_manager_v1_interface, version, 1);
  } else if (which == xdg_activation_v1_interface.name && !self->activation_) {
    self->activation_ = Bind<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, version, 1);
  } else if (which == zxdg_output_manager_v1_interface.name && !self->xdg_outputs_) {
    self->xdg_outputs_ =
        Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, kXdgOutputVersion);
  } else if (which == wl_output_interface.name && version >= 2) {
    auto output = std::make_unique<Output>();
    output->connection = self;
    output->name = name;
    output->output = Bind<wl_output>(registry, name, &wl_output_interface, version, kOutputVersion);
    // The listener keeps the Output's address. It lives on the heap behind a unique_ptr, so the
    // address stays good when outputs_ grows or the pointer is moved into it.
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    self->DescribeInLayout(*output);
    self->outputs_.push_back(std::move(output));
  } else if (which == wl_seat_interface.name) {
    auto* seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, kSeatVersion);
    self->seats_.push_back(std::make_unique<Seat>(name, seat, self->input_events_, self->relative_pointer_));
  }
}

void Connection::GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto* self = static_cast<Connection*>(data);
  for (auto it = self->outputs_.begin(); it != self->outputs_.end(); ++it) {
    if ((*it)->name != name) continue;
    // Called while the record and its wl_output are still whole, so that the listener can let go
    // of what refers to them. The Output is deleted a few lines below and no pointer to it may be
    // kept.
    if (self->on_output_removed) self->on_output_removed(**it);
    Output& output = **it;
    if (output.xdg_output) zxdg_output_v1_destroy(output.xdg_output);
    if (wl_output_get_version(output.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
      wl_output_release(output.output);
    else
      wl_output_destroy(output.output);
    self->outputs_.erase(it);
    return;
  }
  std::erase_if(self->seats_, [name](const std::unique_ptr<Seat>& seat) { return seat->Name() == name; });
}

// Asks for the output's place in the layout, once per output. It does nothing while the manager is
// unknown, so Global can call it for each new output and Open again for those announced before the
// manager.
void Connection::DescribeInLayout(Output& output) {
  if (!xdg_outputs_ || output.xdg_output) return;
  output.xdg_output = zxdg_output_manager_v1_get_xdg_output(xdg_outputs_, output.output);
  zxdg_output_v1_add_listener(output.xdg_output, &kXdgOutputListener, &output);
}

// Null when the output is not, or no longer, known. The result is good until GlobalRemove takes
// that output away.
Output* Connection::FindOutput(wl_output* output) const {
  for (const auto& candidate : outputs_)
    if (candidate->output == output) return candidate.get();
  return nullptr;
}

void Connection::SetInputEvents(InputEvents* events) {
  // Kept for seats announced later, which get it in their constructor.
  input_events_ = events;
  for (auto& seat : seats_) seat->SetEvents(events);
}

// Reports why the connection ended and does not return. The callers rely on that: they go on as if
// their call had worked. _exit runs no destructors, so nothing tries to use the broken connection
// again.
void Connection::Lost() {
  const int code = wl_display_get_error(display_);
  if (code == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t protocol_code = wl_display_get_protocol_error(display_, &interface, &id);
    char line[256];
    std::snprintf(line, sizeof line, "the Wayland compositor closed the connection: protocol error %u on %s@%u",
                  protocol_code, interface ? interface->name : "?", id);
    posix::WriteErrorLine(line);
  } else {
    posix::WriteErrorLine("lost the connection to the Wayland compositor");
  }
  // Nothing to give back: the compositor drops our surfaces with the connection.
  _exit(1);
}

// Sends everything queued, waiting as long as it takes. EAGAIN means the socket is full, so poll
// waits for room and the flush is tried again; a poll cut short by a signal merely goes round once
// more.
void Connection::Flush() {
  while (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) Lost();
    pollfd fd{wl_display_get_fd(display_), POLLOUT, 0};
    poll(&fd, 1, -1);
  }
}

void Connection::Roundtrip() {
  if (wl_display_roundtrip(display_) < 0) Lost();
}

// Sends what is queued, waits for compositor events or for one of the `also` descriptors, runs the
// listeners and returns how many events were dispatched. No timeout means no waiting, not waiting
// for ever. Only the first four of `also` are watched; a fifth would come back with revents 0.
int Connection::Dispatch(std::optional<timespec> timeout, std::span<pollfd> also) {
  for (pollfd& other : also) other.revents = 0;
  int dispatched = 0;
  // prepare_read refuses while events are still queued, so those are dispatched first. Polling
  // with events left in the queue could sleep although there is work to do. Once it succeeds, it
  // must be matched by one read_events or cancel_read.
  while (wl_display_prepare_read(display_) != 0) {
    const int count = wl_display_dispatch_pending(display_);
    if (count < 0) Lost();
    dispatched += count;
  }
  // A full socket is no loss: the rest stays queued for a later flush.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display_);
    Lost();
  }
  constexpr std::size_t kMostOthers = 4;
  pollfd fds[1 + kMostOthers] = {{wl_display_get_fd(display_), POLLIN, 0}};
  const std::size_t others = std::min(also.size(), kMostOthers);
  std::copy_n(also.begin(), others, fds + 1);
  const timespec none{0, 0};
  // Something dispatched already: only what has arrived besides, no waiting.
  const int ready = ppoll(fds, nfds_t(1 + others), dispatched > 0 || !timeout ? &none : &*timeout, nullptr);
  // A hang-up or error also leads to the read, whose failure then reports the lost connection. On
  // a timeout, a signal or news from the other descriptors alone, the announced read is cancelled
  // instead.
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    if (wl_display_read_events(display_) < 0) Lost();
  } else {
    wl_display_cancel_read(display_);
  }
  // After a timeout or an interrupted wait, the zeros set at the top stand.
  if (ready > 0)
    for (std::size_t i = 0; i < others; ++i) also[i].revents = fds[1 + i].revents;
  // read_events only queues what it read; the listeners run here.
  const int more = wl_display_dispatch_pending(display_);
  if (more < 0) Lost();
  return dispatched + more;
}

}  // namespace vorlendaze::platform::wayland
