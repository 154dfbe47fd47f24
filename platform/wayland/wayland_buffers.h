// The frames' shared-memory buffers: at most three of the surface's size, each made once and
// drawn into again as soon as the compositor releases it. Each one remembers the part of the
// picture that changed since it was last drawn, so a frame copies only what it lacks.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/backend.h"

namespace vorlendaze::platform::wayland {

class ShmBuffers {
 public:
  static constexpr std::size_t kMaxBuffers = 3;

  explicit ShmBuffers(wl_shm* shm) : shm_(shm) {}
  ~ShmBuffers();
  ShmBuffers(const ShmBuffers&) = delete;
  ShmBuffers& operator=(const ShmBuffers&) = delete;

  // A buffer the compositor does not hold, brought up to date with `source` (of the same
  // size) and marked busy; null when all are held, or memory for one cannot be had.
  wl_buffer* Draw(const Surface& source, const Rect& changed);
  // Buffers made so far at the current size (for tests and the figures).
  std::size_t Count() const { return buffers_.size(); }
  // Called when one of ours comes back.
  std::function<void()> on_release;

 private:
  struct Buffer {
    ShmBuffers* owner = nullptr;
    wl_buffer* buffer = nullptr;
    void* memory = nullptr;
    std::size_t bytes = 0;
    Size size;
    bool busy = false;
    bool retired = false;  // of an earlier size: destroyed once released
    Rect stale;            // what changed since it was last drawn
  };
  static void Release(void* data, wl_buffer* buffer);
  static void Destroy(Buffer& buffer);
  std::unique_ptr<Buffer> Make(Size size);

  wl_shm* shm_;
  Size size_;
  std::vector<std::unique_ptr<Buffer>> buffers_;
  std::vector<std::unique_ptr<Buffer>> retired_;
};

}  // namespace vorlendaze::platform::wayland
