// A client that keeps the compositor's idle notifications back as a video player does: a
// small visible xdg-shell window holding a zwp_idle_inhibitor_v1 on its surface. Prints "held"
// once the compositor has the inhibitor, then holds it until its standard input ends; then
// destroys it, prints "released" and stays (its window too) until killed.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Shows a window, ties an idle inhibitor to it and reports each change on standard output for
// whoever started the program. Global fills these pointers during the first round trip, and main
// then goes step by step: window role, first configure, buffer, inhibitor. A poll loop afterwards
// watches standard input and the compositor's connection together. The inhibitor pointer doubles
// as the loop's state, being non-null as long as the inhibitor is held.
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
xdg_wm_base* wm_base = nullptr;
zwp_idle_inhibit_manager_v1* inhibit_manager = nullptr;
bool configured = false;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  // An interface the compositor does not announce leaves its pointer null, and main gives up if
  // one of the four is missing.
  if (std::strcmp(interface, wl_compositor_interface.name) == 0)
    compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  else if (std::strcmp(interface, wl_shm_interface.name) == 0)
    shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
    wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0)
    inhibit_manager = static_cast<zwp_idle_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
// A client that leaves pings unanswered may be taken for hung by the compositor.
void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
// The configure must be acknowledged before the first buffer is committed; the flag ends main's
// wait for it.
void Configure(void*, xdg_surface* surface, uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  configured = true;
}
// The proposed size is ignored, so the window keeps the size of its buffer.
void ToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
// A request to close is ignored too, as the window has to outlive the inhibitor.
void ToplevelClose(void*, xdg_toplevel*) {}

// A 64 × 64 grey buffer.
wl_buffer* GreyBuffer() {
  // A row is 64 × 4 = 256 bytes, and 64 rows make 16,384.
  const int width = 64, height = 64, stride = width * 4, size = stride * height;
  const int fd = memfd_create("inhibitor", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return nullptr;
  std::memset(pixels, 0x80, size);
  // The picture never changes, so the mapping is not needed after the fill; the bytes stay in the
  // memory file.
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer holds on to the pool's memory, so the pool and the descriptor can be given up
  // before the buffer is used.
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wayland_idle_inhibitor: no compositor\n");
    return 1;
  }
  static const wl_registry_listener registry_listener = {Global, GlobalRemove};
  wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, nullptr);
  wl_display_roundtrip(display);
  if (!compositor || !shm || !wm_base || !inhibit_manager) {
    std::fprintf(stderr, "wayland_idle_inhibitor: the compositor lacks xdg-shell or idle-inhibit\n");
    return 1;
  }
  static const xdg_wm_base_listener base_listener = {Ping};
  xdg_wm_base_add_listener(wm_base, &base_listener, nullptr);
  wl_surface* surface = wl_compositor_create_surface(compositor);
  xdg_surface* shell_surface = xdg_wm_base_get_xdg_surface(wm_base, surface);
  static const xdg_surface_listener surface_listener = {Configure};
  xdg_surface_add_listener(shell_surface, &surface_listener, nullptr);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(shell_surface);
  static const xdg_toplevel_listener toplevel_listener = {ToplevelConfigure, ToplevelClose, nullptr, nullptr};
  xdg_toplevel_add_listener(toplevel, &toplevel_listener, nullptr);
  xdg_toplevel_set_title(toplevel, "a video plays");
  // This commit carries no buffer: it asks for the first configure, and attaching a buffer before
  // that is a protocol error.
  wl_surface_commit(surface);
  while (!configured && wl_display_dispatch(display) >= 0) {
  }
  wl_surface_attach(surface, GreyBuffer(), 0, 0);
  // Now the window can appear. That matters because an inhibitor counts only while its surface is
  // visible.
  wl_surface_commit(surface);
  zwp_idle_inhibitor_v1* inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(inhibit_manager, surface);
  // The round trip ends once the compositor has handled the requests before it, so "held" is not
  // printed too early.
  wl_display_roundtrip(display);
  std::printf("held\n");
  // Output to a pipe is buffered in full, so without the flush a waiting reader would not see the
  // line.
  std::fflush(stdout);
  pollfd fds[2] = {{0, POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
  for (;;) {
    // Requests wait in a client-side queue. They must be sent before poll sleeps with no timeout,
    // or the compositor might never get them.
    wl_display_flush(display);
    if (poll(fds, inhibitor ? 2 : 1, -1) < 0) continue;
    if (fds[1].revents & POLLIN && wl_display_dispatch(display) < 0) return 1;
    // A closed pipe can report POLLHUP without POLLIN, so both lead to the read.
    if (inhibitor && fds[0].revents & (POLLIN | POLLHUP)) {
      char byte;
      // Bytes that arrive are thrown away; only the end of input or a read error releases the
      // inhibitor.
      if (read(0, &byte, 1) > 0) continue;
      zwp_idle_inhibitor_v1_destroy(inhibitor);
      inhibitor = nullptr;
      // As with "held", the compositor has handled the destruction before the line is printed.
      wl_display_roundtrip(display);
      std::printf("released\n");
      std::fflush(stdout);
      fds[0] = fds[1];  // from now on only the compositor
    }
  }
}
