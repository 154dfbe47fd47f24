// The frames' shared-memory buffers: at most three of the surface's size, each made once and
// handed out again as soon as the compositor releases it, to be drawn into in place. Each one
// remembers the part of the frame that changed since it was last drawn: what it lacks.
#pragma once

#include <wayland-client.h>

#include <cstdint>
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

  // A buffer of `size` the compositor does not hold, and the part of the last frame it lacks;
  // the same one until it is handed over. None (null pixels) when the compositor holds every
  // one and `most` are made already (at most kMaxBuffers), or memory for another cannot be had.
  FrameBuffer Acquire(Size size, std::size_t most = kMaxBuffers);
  // The acquired buffer, drawn, for the compositor: marked busy, and every other one lacking
  // `changed` too. Null when none was acquired.
  wl_buffer* HandOver(const Rect& changed);
  // Whether Acquire would give a buffer now. After memory for one could not be had, not until
  // one is released.
  bool Free() const;
  // Buffers made so far at the current size (for tests and the figures).
  std::size_t Count() const { return buffers_.size(); }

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
  void Resize(Size size);

  wl_shm* shm_;
  Size size_;
  std::vector<std::unique_ptr<Buffer>> buffers_;
  std::vector<std::unique_ptr<Buffer>> retired_;
  Buffer* acquired_ = nullptr;
  bool out_of_memory_ = false;
};

}  // namespace vorlendaze::platform::wayland
