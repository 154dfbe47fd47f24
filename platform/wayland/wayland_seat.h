// One seat: follows its capabilities (pointers and keyboards come and go at run time) and turns
// what they report into the few events the backend needs.
//
// A compositor may map a surface under a still pointer without an enter (GNOME Shell): the
// first motion then enters at the pointer's new place. The relative motion that comes with it
// (zwp_relative_pointer_v1) tells where the pointer came from.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <optional>

struct zwp_relative_pointer_manager_v1;
struct zwp_relative_pointer_v1;

namespace vorlendaze::platform::wayland {

// Where a seat's input goes. Coordinates are surface-local, in the compositor's units.
class InputEvents {
 public:
  virtual ~InputEvents() = default;
  // Whether the pointer is to be hidden over this surface (asked at every enter).
  virtual bool HidesPointer(wl_surface* surface) = 0;
  // The pointer is at (x, y) on the surface: entered it, or moved on it.
  virtual void PointerAt(wl_surface* surface, double x, double y) = 0;
  virtual void PointerLeft(wl_surface* surface) = 0;
  // Before the pointer's first motion on the surface since it entered: it moved there from (x, y).
  virtual void PointerCameFrom(wl_surface* surface, double x, double y) = 0;
  // A key went down while the surface (null: not known) had the keyboard.
  virtual void KeyPressed(wl_surface* surface, std::uint32_t key) = 0;
};

class Seat {
 public:
  // `relative`: the connection's relative-pointer manager, which may come after the seat.
  Seat(std::uint32_t name, wl_seat* seat, InputEvents* events, zwp_relative_pointer_manager_v1* const& relative);
  ~Seat();
  Seat(const Seat&) = delete;
  Seat& operator=(const Seat&) = delete;

  std::uint32_t Name() const { return name_; }
  void SetEvents(InputEvents* events) { events_ = events; }

 private:
  static void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
  static void PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface,
                           wl_fixed_t x, wl_fixed_t y);
  static void PointerLeave(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface);
  static void PointerMotion(void* data, wl_pointer* pointer, std::uint32_t time, wl_fixed_t x, wl_fixed_t y);
  static void PointerFrame(void* data, wl_pointer* pointer);
  static void RelativeMotion(void* data, zwp_relative_pointer_v1* pointer, std::uint32_t time_high,
                             std::uint32_t time_low, wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t dx_unaccelerated,
                             wl_fixed_t dy_unaccelerated);
  static void KeyboardEnter(void* data, wl_keyboard* keyboard, std::uint32_t serial, wl_surface* surface,
                            wl_array* keys);
  static void KeyboardLeave(void* data, wl_keyboard* keyboard, std::uint32_t serial, wl_surface* surface);
  static void Key(void* data, wl_keyboard* keyboard, std::uint32_t serial, std::uint32_t time, std::uint32_t key,
                  std::uint32_t state);
  void ReleasePointer();
  void ReleaseKeyboard();

  std::uint32_t name_;
  wl_seat* seat_;
  InputEvents* events_;
  zwp_relative_pointer_manager_v1* const& relative_manager_;
  wl_pointer* pointer_ = nullptr;
  zwp_relative_pointer_v1* relative_ = nullptr;
  // Motion since the pointer entered: none yet, and what the relative pointer reported first.
  struct Motion {
    double x, y;
  };
  std::optional<Motion> motion_;  // this frame's
  bool moved_since_enter_ = false;
  bool relative_seen_ = false;
  double relative_dx_ = 0, relative_dy_ = 0;
  wl_keyboard* keyboard_ = nullptr;
  wl_surface* pointer_focus_ = nullptr;
  wl_surface* keyboard_focus_ = nullptr;
};

}  // namespace vorlendaze::platform::wayland
