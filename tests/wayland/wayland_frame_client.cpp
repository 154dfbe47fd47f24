// What a compositor gives a client that draws on every frame callback: a fullscreen xdg-shell
// toplevel that, on each callback, changes a WIDTH × HEIGHT part in its middle and commits it.
// After a second to settle, prints "FRAMES SECONDS" for the callbacks that came in SECONDS.
//   wayland_frame_client SECONDS WIDTH HEIGHT
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace {

// Measures the rate of frame callbacks with a loop that feeds itself: Draw asks for a callback and
// commits, and Done counts the callback and calls Draw again whenever main dispatches events.
// These globals carry the state between main and the listeners. The order matters: the interfaces
// must be bound before the surface is made, the size must be known before MakeBuffers, and both
// buffers must exist before the first Draw.
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
xdg_wm_base* wm_base = nullptr;
std::int32_t width = 0, height = 0;
bool configured = false;
wl_surface* surface = nullptr;
wl_buffer* buffers[2] = {};
std::uint32_t* pixels[2] = {};
int damage_width = 0, damage_height = 0;
std::uint64_t callbacks = 0;
std::uint32_t shade = 0;

double Seconds() {
  // The monotonic clock is not moved by changes to the system time, which would distort the
  // measured span.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  // Interfaces not named here are ignored, and one that is not announced leaves its pointer null
  // for main to check. The compositor is bound at version 4 because wl_surface_damage_buffer, used
  // in Draw, came with that version.
  if (std::strcmp(interface, wl_compositor_interface.name) == 0)
    compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  else if (std::strcmp(interface, wl_shm_interface.name) == 0)
    shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
    wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

void MakeBuffers() {
  // Four bytes a pixel: 1920 × 1080 needs 8,294,400 bytes for each buffer.
  const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
  for (int i = 0; i < 2; ++i) {
    const int fd = memfd_create("frame-client", 0);
    if (fd < 0 || ftruncate(fd, off_t(size)) != 0) std::exit(1);
    pixels[i] = static_cast<std::uint32_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    // Draw repaints only the middle, so the rest of both buffers has to be filled once here.
    std::memset(pixels[i], 0xff, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, std::int32_t(size));
    buffers[i] = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side and the mapping keeps it
    // here, so the pool and the descriptor can both go.
    wl_shm_pool_destroy(pool);
    close(fd);
  }
}

void Draw();
void Done(void*, wl_callback* callback, std::uint32_t) {
  // A frame callback fires once, so it is destroyed here and Draw requests a new one.
  wl_callback_destroy(callback);
  ++callbacks;
  Draw();
}

void Draw() {
  // The count's parity picks the buffer: 0 for the first draw, 1 after the first callback, then 0
  // again, so two draws in a row never write to the same one.
  const int i = int(callbacks % 2);
  // Centres the part: 400 wide on a 1920 wide output starts at 760.
  const int left = (width - damage_width) / 2, top = (height - damage_height) / 2;
  // A new colour on every draw makes each commit a real change of content.
  shade += 0x010203;
  for (int y = top; y < top + damage_height; ++y)
    for (int x = left; x < left + damage_width; ++x) pixels[i][y * width + x] = shade;
  wl_surface_attach(surface, buffers[i], 0, 0);
  wl_surface_damage_buffer(surface, left, top, damage_width, damage_height);
  static const wl_callback_listener listener = {Done};
  // The callback request is part of what the next commit applies, so it must come before
  // wl_surface_commit; without it no Done would follow and the loop would stop.
  wl_callback_add_listener(wl_surface_frame(surface), &listener, nullptr);
  wl_surface_commit(surface);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: wayland_frame_client SECONDS WIDTH HEIGHT\n");
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  damage_width = std::atoi(argv[2]);
  damage_height = std::atoi(argv[3]);
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wayland_frame_client: no compositor\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener registry_listener = {Global, GlobalRemove};
  wl_registry_add_listener(registry, &registry_listener, nullptr);
  // The registry's announcements arrive during this round trip, so the pointers can be checked
  // right after it.
  wl_display_roundtrip(display);
  if (!compositor || !shm || !wm_base) {
    std::fprintf(stderr, "wayland_frame_client: no xdg-shell\n");
    return 1;
  }
  static const xdg_wm_base_listener wm_listener = {[](void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
  }};
  xdg_wm_base_add_listener(wm_base, &wm_listener, nullptr);
  surface = wl_compositor_create_surface(compositor);
  xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
  static const xdg_surface_listener surface_listener = {[](void*, xdg_surface* s, std::uint32_t serial) {
    xdg_surface_ack_configure(s, serial);
    configured = true;
  }};
  xdg_surface_add_listener(xdg, &surface_listener, nullptr);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
  static const xdg_toplevel_listener toplevel_listener = {
      [](void*, xdg_toplevel*, std::int32_t w, std::int32_t h, wl_array*) {
        // A size of zero leaves the choice to the client; it is passed over, and main goes on
        // waiting for a real one.
        if (w > 0 && h > 0) width = w, height = h;
      },
      [](void*, xdg_toplevel*) { std::exit(0); }, nullptr, nullptr};
  xdg_toplevel_add_listener(toplevel, &toplevel_listener, nullptr);
  xdg_toplevel_set_title(toplevel, "frame client");
  xdg_toplevel_set_fullscreen(toplevel, nullptr);
  // A commit without a buffer asks for the first configure, which xdg-shell requires before a
  // buffer may be attached.
  wl_surface_commit(surface);
  while (!configured || width == 0)
    if (wl_display_dispatch(display) < 0) return 1;
  // A part larger than the output would give Draw a negative left or top and make it write outside
  // the buffer.
  if (damage_width > width) damage_width = width;
  if (damage_height > height) damage_height = height;
  MakeBuffers();
  Draw();
  const double settle = Seconds() + 1.0;
  while (Seconds() < settle)
    if (wl_display_dispatch(display) < 0) return 1;
  const std::uint64_t first = callbacks;
  const double start = Seconds();
  while (Seconds() < start + seconds)
    if (wl_display_dispatch(display) < 0) return 1;
  // The clock is looked at only between dispatches, so the span can run past the requested
  // seconds; the time that really passed is printed, for a true rate.
  std::printf("%llu %.3f\n", static_cast<unsigned long long>(callbacks - first), Seconds() - start);
  return 0;
}
