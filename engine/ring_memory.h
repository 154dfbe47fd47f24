// Memory for the hue cycle's ring: tens of MiB, written once per cycle, so its cost is the
// pages (a fault per 4 KiB page, around 13 µs each in some virtual machines). Where the system
// offers large pages for such an area, it gets them: a fault per 2 MiB instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlendaze {

class RingMemory {
 public:
  RingMemory() = default;
  ~RingMemory();
  RingMemory(const RingMemory&) = delete;
  RingMemory& operator=(const RingMemory&) = delete;

  // Room for `entries` values, not yet touched; what was held before is released.
  void Reserve(std::size_t entries);
  std::uint32_t* get() const { return data_; }

 private:
  void Release();
  std::uint32_t* data_ = nullptr;
};

}  // namespace vorlendaze
