/*
 * Turns one seat's Wayland events into calls on InputEvents. The capabilities event makes or
 * releases the pointer and keyboard, whose listeners all get the Seat itself as their data. An
 * enter is passed on at once, while a motion is held until its frame ends, so that it can be
 * paired with a relative motion from the same frame. That pairing matters only for the first
 * motion after an enter, and each enter starts it afresh.
 */
#include "platform/wayland/wayland_seat.h"

#include <unistd.h>

#include "relative-pointer-unstable-v1-client-protocol.h"

namespace vorlendaze::platform::wayland {

namespace {

void SeatName(void*, wl_seat*, const char*) {}

// Events of no interest still need a handler: libwayland aborts when one arrives for a null
// listener entry.
void PointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

// The keymap is not needed (the saver looks at no key), but its descriptor is ours to close.
void Keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); }
void Modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

}  // namespace

// Holds a reference to the caller's manager pointer and reads it whenever a pointer is made, so
// that variable must outlive the seat.
Seat::Seat(std::uint32_t name, wl_seat* seat, InputEvents* events, zwp_relative_pointer_manager_v1* const& relative)
    : name_(name), seat_(seat), events_(events), relative_manager_(relative) {
  // Static because libwayland keeps the listener's address, not a copy.
  static const wl_seat_listener listener = {Capabilities, SeatName};
  wl_seat_add_listener(seat_, &listener, this);
}

// The devices go before the seat they came from. A release request tells the compositor; on a
// version without one, only the client's own proxy can be destroyed.
Seat::~Seat() {
  ReleasePointer();
  ReleaseKeyboard();
  if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION)
    wl_seat_release(seat_);
  else
    wl_seat_destroy(seat_);
}

// Does nothing without a pointer, so both the destructor and every capabilities event lacking one
// may call it.
void Seat::ReleasePointer() {
  if (!pointer_) return;
  if (relative_) zwp_relative_pointer_v1_destroy(relative_);
  relative_ = nullptr;
  // A pointer that goes away is not one that moved off the square.
  if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION)
    wl_pointer_release(pointer_);
  else
    wl_pointer_destroy(pointer_);
  pointer_ = nullptr;
  // No leave will come from a released pointer, so the focus is cleared here.
  pointer_focus_ = nullptr;
}

void Seat::ReleaseKeyboard() {
  if (!keyboard_) return;
  if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
    wl_keyboard_release(keyboard_);
  else
    wl_keyboard_destroy(keyboard_);
  keyboard_ = nullptr;
  keyboard_focus_ = nullptr;
}

// The event carries the whole current set, not a change: a device already held is kept when it is
// announced again, and one missing from the set is released.
void Seat::Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto* self = static_cast<Seat*>(data);
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  if (pointer && !self->pointer_) {
    static const wl_pointer_listener listener = {PointerEnter, PointerLeave, PointerMotion, PointerButton,
                                                 PointerAxis,  PointerFrame, PointerAxisSource, PointerAxisStop,
                                                 PointerAxisDiscrete, PointerAxisValue120};
    self->pointer_ = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(self->pointer_, &listener, self);
    // Without the manager no relative motion is ever seen, and PointerCameFrom is not called.
    if (self->relative_manager_) {
      static const zwp_relative_pointer_v1_listener relative_listener = {RelativeMotion};
      self->relative_ = zwp_relative_pointer_manager_v1_get_relative_pointer(self->relative_manager_, self->pointer_);
      zwp_relative_pointer_v1_add_listener(self->relative_, &relative_listener, self);
    }
  } else if (!pointer) {
    self->ReleasePointer();
  }
  if (keyboard && !self->keyboard_) {
    static const wl_keyboard_listener listener = {Keymap, KeyboardEnter, KeyboardLeave, Key, Modifiers, RepeatInfo};
    self->keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(self->keyboard_, &listener, self);
  } else if (!keyboard) {
    self->ReleaseKeyboard();
  }
}

void Seat::PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                        wl_fixed_t y) {
  auto* self = static_cast<Seat*>(data);
  self->pointer_focus_ = surface;
  // What was gathered before this enter belongs to another stay, perhaps on another surface, and
  // must not be paired with the first motion here.
  self->moved_since_enter_ = false;
  self->relative_seen_ = false;
  self->motion_.reset();
  // The surface is null if we destroyed it while the event was on its way.
  if (!self->events_ || !surface) return;
  // The cursor image is the client's business on each enter; none at all hides it.
  if (self->events_->HidesPointer(surface)) wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
  self->events_->PointerAt(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void Seat::PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
  auto* self = static_cast<Seat*>(data);
  // With the focus gone, a motion still held for this frame is dropped in PointerFrame.
  self->pointer_focus_ = nullptr;
  if (self->events_ && surface) self->events_->PointerLeft(surface);
}

void Seat::PointerMotion(void* data, wl_pointer* pointer, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
  auto* self = static_cast<Seat*>(data);
  // A later motion in the same frame replaces this one, so only the last position is reported.
  self->motion_ = Motion{wl_fixed_to_double(x), wl_fixed_to_double(y)};
  // Without frames (a seat before version 5) each event stands alone.
  if (wl_pointer_get_version(pointer) < WL_POINTER_FRAME_SINCE_VERSION) PointerFrame(data, pointer);
}

void Seat::PointerFrame(void* data, wl_pointer*) {
  // The relative motion may come before or after the motion in the frame (wlroots, Mutter).
  auto* self = static_cast<Seat*>(data);
  // Both are copied out and cleared before the early return, so that nothing carries over into the
  // next frame.
  const std::optional<Motion> motion = self->motion_;
  const bool relative = self->relative_seen_;
  // Only a relative motion in the same frame as the motion: one alone moved nothing here.
  self->motion_.reset();
  self->relative_seen_ = false;
  if (!motion || !self->events_ || !self->pointer_focus_) return;
  // A first motion to (405, 302) with a relative motion of (5, 2) came from (400, 300). That is
  // reported before the new position, since the origin is of use only while the pointer has not
  // yet moved.
  if (!self->moved_since_enter_ && relative)
    self->events_->PointerCameFrom(self->pointer_focus_, motion->x - self->relative_dx_, motion->y - self->relative_dy_);
  // Set even when no relative motion came along: a later one could not tell where the pointer
  // stood on entering.
  self->moved_since_enter_ = true;
  self->events_->PointerAt(self->pointer_focus_, motion->x, motion->y);
}

void Seat::RelativeMotion(void* data, zwp_relative_pointer_v1*, std::uint32_t, std::uint32_t, wl_fixed_t dx,
                          wl_fixed_t dy, wl_fixed_t, wl_fixed_t) {
  auto* self = static_cast<Seat*>(data);
  // The motion is sent beside it: only the first since the enter is of use.
  if (self->moved_since_enter_ || self->relative_seen_) return;
  // Holds for this frame only; PointerFrame clears it. The deltas kept are the accelerated ones,
  // which match how far the pointer itself moved.
  self->relative_seen_ = true;
  self->relative_dx_ = wl_fixed_to_double(dx);
  self->relative_dy_ = wl_fixed_to_double(dy);
}

void Seat::KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
  // Keys held down on entering were pressed elsewhere (the one that started us): not ours.
  static_cast<Seat*>(data)->keyboard_focus_ = surface;
}

// A key event names no surface, so Key relies on the focus kept here, and passes null after a
// leave.
void Seat::KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
  static_cast<Seat*>(data)->keyboard_focus_ = nullptr;
}

void Seat::Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t state) {
  auto* self = static_cast<Seat*>(data);
  // Only presses count; the release of a key held since before the enter is ignored. The key is
  // passed on as its raw code, as no keymap is read.
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED && self->events_) self->events_->KeyPressed(self->keyboard_focus_, key);
}

}  // namespace vorlendaze::platform::wayland
