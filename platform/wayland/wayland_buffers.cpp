/*
 * Hands out shared-memory buffers to draw frames in and tracks which of them the compositor still
 * holds. Acquire picks an idle buffer or has Make create one, the caller draws at least the stale
 * part, and HandOver marks it busy and gives up its wl_buffer; Release, called as Wayland events
 * are dispatched, makes it idle again. When the size changes, busy buffers wait in retired_ for
 * their release while idle ones go at once.
 */
#include "platform/wayland/wayland_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace vorlendaze::platform::wayland {

namespace {
constexpr std::int32_t kBytesPerPixel = 4;
}

ShmBuffers::~ShmBuffers() {
  for (auto& buffer : buffers_) Destroy(*buffer);
  for (auto& buffer : retired_) Destroy(*buffer);
}

void ShmBuffers::Destroy(Buffer& buffer) {
  if (buffer.buffer) wl_buffer_destroy(buffer.buffer);
  if (buffer.memory) munmap(buffer.memory, buffer.bytes);
  buffer.buffer = nullptr;
  buffer.memory = nullptr;
}

void ShmBuffers::Release(void* data, wl_buffer*) {
  auto* buffer = static_cast<Buffer*>(data);
  buffer->busy = false;
  ShmBuffers* owner = buffer->owner;
  // The compositor may read a retired buffer until this event, so its memory is unmapped only
  // here. The erase deletes `buffer` itself; nothing may use it afterwards.
  if (buffer->retired) {
    auto& retired = owner->retired_;
    auto found = std::find_if(retired.begin(), retired.end(), [buffer](const auto& b) { return b.get() == buffer; });
    if (found != retired.end()) {
      Destroy(**found);
      retired.erase(found);
    }
    return;
  }
  owner->out_of_memory_ = false;  // what the compositor gave back may be enough
}

std::unique_ptr<ShmBuffers::Buffer> ShmBuffers::Make(Size size) {
  // Counted in 64 bits because the pool's size is a 32-bit number: 32768 x 16384 needs
  // 2,147,483,648 bytes, one more than fits, and is refused.
  const std::int64_t stride = std::int64_t(size.width) * kBytesPerPixel;
  const std::int64_t bytes = stride * size.height;
  if (size.width <= 0 || size.height <= 0 || bytes > std::numeric_limits<std::int32_t>::max()) return nullptr;
  const int fd = memfd_create("vorlendaze-frame", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  void* memory = MAP_FAILED;
  if (ftruncate(fd, off_t(bytes)) == 0)
    memory = mmap(nullptr, std::size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  auto buffer = std::make_unique<Buffer>();
  buffer->owner = this;
  buffer->memory = memory;
  buffer->bytes = std::size_t(bytes);
  buffer->size = size;
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, std::int32_t(bytes));
  // XRGB8888 is B, G, R, X in memory: the back buffer's own layout.
  buffer->buffer = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, std::int32_t(stride),
                                             WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  close(fd);
  static const wl_buffer_listener listener = {Release};
  wl_buffer_add_listener(buffer->buffer, &listener, buffer.get());
  // New: every pixel is to be drawn.
  buffer->stale = Rect{0, 0, size.width, size.height};
  return buffer;
}

// Pixels handed out by an earlier Acquire are unmapped here, so a caller must not go on drawing
// into them after asking for another size.
void ShmBuffers::Resize(Size size) {
  for (auto& buffer : buffers_) {
    if (buffer->busy) {
      buffer->retired = true;
      retired_.push_back(std::move(buffer));
    } else {
      Destroy(*buffer);
    }
  }
  buffers_.clear();
  acquired_ = nullptr;
  out_of_memory_ = false;
  size_ = size;
}

bool ShmBuffers::Free() const {
  if (acquired_) return true;
  for (const auto& buffer : buffers_)
    if (!buffer->busy) return true;
  return buffers_.size() < kMaxBuffers && !out_of_memory_;
}

FrameBuffer ShmBuffers::Acquire(Size size, std::size_t most) {
  if (size != size_) Resize(size);
  if (!acquired_) {
    for (auto& buffer : buffers_)
      if (!buffer->busy) {
        acquired_ = buffer.get();
        break;
      }
  }
  if (!acquired_ && buffers_.size() < std::min(most, kMaxBuffers) && !out_of_memory_) {
    auto made = Make(size);
    if (!made) {
      // Remembered so that a failed allocation is not tried again for each frame; a release of a
      // current buffer or a resize clears it.
      out_of_memory_ = true;
      return FrameBuffer{};
    }
    buffers_.push_back(std::move(made));
    acquired_ = buffers_.back().get();
  }
  if (!acquired_) return FrameBuffer{};
  const Rect lacking = acquired_->stale.Intersect(Rect{0, 0, size.width, size.height});
  return FrameBuffer{Surface{static_cast<TRGB32*>(acquired_->memory), size.width, size.height, size.width},
                     lacking.Empty() ? Rect{} : lacking};
}

wl_buffer* ShmBuffers::HandOver(const Rect& changed) {
  Buffer* drawn = acquired_;
  if (!drawn) return nullptr;
  acquired_ = nullptr;
  // With buffers A, B and C, handing over A with a change R adds R to what B and C lack, while A,
  // just drawn, lacks nothing.
  for (auto& buffer : buffers_)
    if (buffer.get() != drawn) buffer->stale = buffer->stale.Union(changed);
  drawn->stale = Rect{};
  drawn->busy = true;
  return drawn->buffer;
}

}  // namespace vorlendaze::platform::wayland
