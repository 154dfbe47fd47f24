/*
 * Tells a listener when the user goes idle and comes back, as the compositor reports it over a
 * connection of its own. MakeWaylandIdleSource connects, and Connect binds a seat and an idle
 * protocol and asks for one notification after the given time. From then on the caller polls Fd
 * and calls Dispatch, which reads the socket without blocking and passes the events to the
 * listener it was given. When Dispatch returns false the connection has failed.
 */
#include "platform/wayland/wayland_idle_source.h"

#include <poll.h>
#include <wayland-client.h>

#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace vorlendaze::platform::wayland {

namespace {

class WaylandIdleSource : public IdleSource {
 public:
  explicit WaylandIdleSource(wl_display* display) : display_(display) {}
  // The source owns the display from construction, so a failed Connect is cleaned up here too. The
  // objects go before the disconnect, since destroying them still uses the display.
  ~WaylandIdleSource() override {
    if (notification_) ext_idle_notification_v1_destroy(notification_);
    if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
    if (timeout_) org_kde_kwin_idle_timeout_release(timeout_);
    if (kde_idle_) org_kde_kwin_idle_destroy(kde_idle_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }

  bool Connect(std::chrono::milliseconds idle_time, std::string& error) {
    static const wl_registry_listener registry_listener = {&WaylandIdleSource::OnGlobal, &WaylandIdleSource::OnGlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registry_listener, this);
    // The globals are announced during this round trip; OnGlobal has filled in the members when it
    // returns.
    if (wl_display_roundtrip(display_) < 0) {
      error = "the Wayland compositor does not answer";
      return false;
    }
    if (seat_ == nullptr) {
      error = "the Wayland compositor has no seat whose idleness could be told";
      return false;
    }
    // Both protocols take milliseconds: five minutes goes out as 300000.
    const uint32_t ms = uint32_t(idle_time.count());
    // The ext protocol is preferred where both are offered; only one notification is ever made.
    if (notifier_) {
      static const ext_idle_notification_v1_listener listener = {&WaylandIdleSource::OnIdled, &WaylandIdleSource::OnResumed};
      notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, ms, seat_);
      ext_idle_notification_v1_add_listener(notification_, &listener, this);
      name_ = "ext_idle_notifier_v1";
    } else if (kde_idle_) {
      static const org_kde_kwin_idle_timeout_listener listener = {&WaylandIdleSource::OnIdled, &WaylandIdleSource::OnResumed};
      timeout_ = org_kde_kwin_idle_get_idle_timeout(kde_idle_, seat_, ms);
      org_kde_kwin_idle_timeout_add_listener(timeout_, &listener, this);
      name_ = "org_kde_kwin_idle";
    } else {
      error = "the Wayland compositor offers no idle notifications (ext_idle_notifier_v1, org_kde_kwin_idle)";
      return false;
    }
    // Sends the request and waits for the compositor to have handled it, so a refusal shows here
    // rather than in the first Dispatch.
    if (wl_display_roundtrip(display_) < 0) {
      error = "the Wayland compositor does not answer";
      return false;
    }
    return true;
  }

  std::string Name() const override { return name_; }
  int Fd() const override { return wl_display_get_fd(display_); }
  // Reads only what is there: the watcher polls the descriptor itself.
  bool Dispatch(IdleListener& listener) override {
    // Kept for this call alone: the callbacks run inside the dispatching below and reach nobody
    // outside it.
    listener_ = &listener;
    // Reading may be prepared only once the queue is empty, so waiting events are dispatched until
    // it is. A prepared read must then be either carried out or cancelled.
    bool alive = wl_display_dispatch_pending(display_) >= 0;
    while (alive && wl_display_prepare_read(display_) != 0) alive = wl_display_dispatch_pending(display_) >= 0;
    if (alive) {
      pollfd fd = {wl_display_get_fd(display_), POLLIN, 0};
      // A hang-up also makes poll return above 0; the read then fails and the source reports
      // itself dead.
      if (poll(&fd, 1, 0) > 0) alive = wl_display_read_events(display_) >= 0;
      else wl_display_cancel_read(display_);
    }
    alive = alive && wl_display_dispatch_pending(display_) >= 0 && wl_display_flush(display_) >= 0;
    listener_ = nullptr;
    return alive;
  }

 private:
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* self = static_cast<WaylandIdleSource*>(data);
    // The first global of each kind is kept and later ones are passed over, so with several seats
    // only the first announced is watched. Version 1 of wl_seat has no release request, which is
    // why the destructor merely destroys it.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr)
      self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0 && self->notifier_ == nullptr)
      self->notifier_ = static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0 && self->kde_idle_ == nullptr)
      self->kde_idle_ = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }
  static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
  // The two protocols' events differ only in the object's type, so one template fills both
  // listener tables.
  template <typename Object>
  static void OnIdled(void* data, Object*) {
    auto* self = static_cast<WaylandIdleSource*>(data);
    if (self->listener_) self->listener_->Idled();
  }
  template <typename Object>
  static void OnResumed(void* data, Object*) {
    auto* self = static_cast<WaylandIdleSource*>(data);
    if (self->listener_) self->listener_->Resumed();
  }

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle* kde_idle_ = nullptr;
  org_kde_kwin_idle_timeout* timeout_ = nullptr;
  std::string name_;
  IdleListener* listener_ = nullptr;
};

}  // namespace

// compositor_reached tells the two failures apart: false when there is no connection at all, true
// when the compositor answered the connection but Connect could not get notifications from it. The
// result is null and error is set in both.
std::unique_ptr<IdleSource> MakeWaylandIdleSource(std::chrono::milliseconds idle_time, bool& compositor_reached,
                                                  std::string& error) {
  wl_display* display = wl_display_connect(nullptr);
  compositor_reached = display != nullptr;
  if (!display) {
    error = "no Wayland compositor";
    return nullptr;
  }
  auto source = std::make_unique<WaylandIdleSource>(display);
  if (!source->Connect(idle_time, error)) return nullptr;
  return source;
}

}  // namespace vorlendaze::platform::wayland
